#include "TYKLineChart.h"

#include "Clock.h"
#include "TessalyWidget.h"
#include "charts/CandlestickSeries.h"
#include "charts/ChartTimeConverter.h"
#include "charts/ChartView.h"
#include "charts/DateTimeAxis.h"
#include "charts/LineSeries.h"
#include "charts/NumberAxis.h"

#include <optional>

namespace {
void showGridLines(ChartAxis* axis, bool shown)
{
    axis->style()->child(QStringLiteral("majorGridLineStyle"))->setValue(QStringLiteral("showMajorGridLines"), shown);
}

// The local offsets of the bars' days, asked of the zone once per stretch
// between its transitions. Made anew when TZ changes, as the C library
// follows it too.
ChartTimeConverter& localDays()
{
    thread_local QByteArray zone;
    thread_local std::optional<ChartTimeConverter> days;
    const QByteArray tz = qgetenv("TZ");
    if (!days || tz != zone || tz.isNull() != zone.isNull()) {
        days.emplace();
        zone = tz;
    }
    return *days;
}

// "yyyyMMdd" as eight digits; nullopt for any other text.
std::optional<QDate> eightDigitDate(const QString& text)
{
    if (text.size() != 8)
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    qsizetype at = 0;
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < widths[f]; ++i, ++at) {
            const char16_t c = text.at(at).unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            fields[f] = fields[f] * 10 + (c - u'0');
        }
    }
    return QDate(fields[0], fields[1], fields[2]);
}
} // namespace

void TYKLineChart::configureAxes(ChartView* chart, qint64 windowSeconds, const QList<TYSecurity>& bars)
{
    auto* x = new DateTimeAxis();
    x->setEnableGesturePanning(true);
    x->setEnableGestureZooming(true);
    x->setEnableMomentumPanning(true);
    x->setEnableMomentumZooming(true);
    showGridLines(x, true);
    chart->setXAxis(x);
    setWindow(chart, windowSeconds, bars);

    // Prices pan with the dates but keep their scale.
    auto* y = new NumberAxis();
    y->setEnableGesturePanning(true);
    y->setEnableGestureZooming(false);
    y->setEnableMomentumPanning(true);
    y->setEnableMomentumZooming(false);
    showGridLines(y, true);
    chart->setYAxis(y);
}

void TYKLineChart::setWindow(ChartView* chart, qint64 windowSeconds, const QList<TYSecurity>& bars)
{
    auto* x = chart ? qobject_cast<DateTimeAxis*>(chart->xAxis()) : nullptr;
    if (!x || windowSeconds <= 0)
        return;
    // A bar dated after tomorrow (a day's grace for the feed's time zone) is
    // a wrong date: a window ending there would show it alone, the real bars
    // off screen.
    const QDateTime latest = Clock::now().addDays(1);
    QDateTime newest;
    for (const TYSecurity& bar : bars) {
        const QDateTime at = barDate(bar);
        if (at.isValid() && at <= latest && (!newest.isValid() || at > newest))
            newest = at;
    }
    const QDateTime end = newest.isValid() ? newest : Clock::now();
    x->setDefaultRange(end.addSecs(-windowSeconds), end);
}

void TYKLineChart::endWindowAtNewestBar(ChartView* chart, const QList<TYSecurity>& bars)
{
    const ChartRange window = chart && chart->xAxis() ? chart->xAxis()->defaultRange() : ChartRange();
    if (window.isValid())
        setWindow(chart, qint64(window.span()), bars);
}

ChartSeries* TYKLineChart::candleSeries()
{
    auto* series = new CandlestickSeries();
    StyleNode* style = series->style();
    style->setValue(QStringLiteral("risingColor"), QColor(Qt::red));
    style->setValue(QStringLiteral("fallingColor"), QColor(Qt::green));
    style->setValue(QStringLiteral("risingColorGradient"), QColor(217, 73, 45));
    style->setValue(QStringLiteral("fallingColorGradient"), QColor(75, 170, 37));
    style->setValue(QStringLiteral("outlineWidth"), 0.0);
    style->setValue(QStringLiteral("outlineColor"), QColor(Qt::transparent));
    style->setValue(QStringLiteral("stickWidth"), 1.0);
    return series;
}

ChartSeries* TYKLineChart::netValueSeries()
{
    auto* series = new LineSeries();
    series->style()->child(QStringLiteral("pointStyle"))->setValue(QStringLiteral("showPoints"), false);
    series->style()->setValue(QStringLiteral("showFill"), true);
    series->style()->setValue(QStringLiteral("fillWithGradient"), true);
    return series;
}

QColor TYKLineChart::netValueColour()
{
    return QColor::fromRgbF(0.412f, 0.347f, 0.653f);
}

QDateTime TYKLineChart::barDate(const TYSecurity& record)
{
    // Qt's reader of a date text asks the C library for the day's local
    // offset (mktime), which reads the zone file again for every date when TZ
    // is not set: most of a long chart's time went there. Where the zone
    // keeps one offset around the day, the day's midnight is its fields less
    // that offset, the instant and the local date Qt's reader gives.
    const QString text = record.dateString();
    if (const std::optional<QDate> day = eightDigitDate(text); day && day->isValid()) {
        if (const std::optional<qint64> offset = localDays().dayOffset(*day))
            return QDateTime(*day, QTime(0, 0), Qt::OffsetFromUTC, int(*offset));
    }
    // Any other text, a day near a change of the clocks: Qt reads it.
    return TessalyWidget::dateFromString(text, QStringLiteral("yyyyMMdd"));
}

ChartDataPoint TYKLineChart::candlePoint(const TYSecurity& record)
{
    return ChartDataPoint::multiValue(barDate(record), {{QStringLiteral("Open"), record.openPrice()},
                                                        {QStringLiteral("High"), record.highPrice()},
                                                        {QStringLiteral("Low"), record.lowPrice()},
                                                        {QStringLiteral("Close"), record.closePrice()}});
}

ChartDataPoint TYKLineChart::netValuePoint(const TYSecurity& record)
{
    return ChartDataPoint(barDate(record), record.closePrice());
}
