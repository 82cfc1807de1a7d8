#include "TYKLineChart.h"

#include "Clock.h"
#include "TessalyWidget.h"
#include "charts/CandlestickSeries.h"
#include "charts/ChartView.h"
#include "charts/DateTimeAxis.h"
#include "charts/LineSeries.h"
#include "charts/NumberAxis.h"

namespace {
void showGridLines(ChartAxis* axis, bool shown)
{
    axis->style()->child(QStringLiteral("majorGridLineStyle"))->setValue(QStringLiteral("showMajorGridLines"), shown);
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
    return TessalyWidget::dateFromString(record.dateString(), QStringLiteral("yyyyMMdd"));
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
