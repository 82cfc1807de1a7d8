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

void TYKLineChart::configureAxes(ChartView* chart, qint64 windowSeconds)
{
    auto* x = new DateTimeAxis();
    if (windowSeconds > 0) {
        const QDateTime now = Clock::now();
        x->setDefaultRange(now.addSecs(-windowSeconds), now);
    }
    x->setEnableGesturePanning(true);
    x->setEnableGestureZooming(true);
    x->setEnableMomentumPanning(true);
    x->setEnableMomentumZooming(true);
    x->setRangePaddingHighDays(1);
    showGridLines(x, true);
    chart->setXAxis(x);

    // Prices pan with the dates but keep their scale.
    auto* y = new NumberAxis();
    y->setEnableGesturePanning(true);
    y->setEnableGestureZooming(false);
    y->setEnableMomentumPanning(true);
    y->setEnableMomentumZooming(false);
    showGridLines(y, true);
    chart->setYAxis(y);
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
