#pragma once
#include "TYSecurity.h"
#include "charts/ChartDataPoint.h"

#include <QColor>
#include <QDateTime>

class ChartSeries;
class ChartView;

// What the detail screen's charts and the landscape chart have in common:
// the date and price axes of a K-line chart, the candle look, and the points
// made from K-line and net-value records.
class TYKLineChart
{
public:
    // One period unit of the visible window: thirty days.
    static constexpr qint64 kWindowUnitSeconds = 2592000;

    // A date axis with one spare day after the newest bar and a price axis;
    // both show their grid lines. With windowSeconds > 0 the date axis opens
    // on the window of that length ending now; otherwise it spans the data.
    static void configureAxes(ChartView* chart, qint64 windowSeconds);
    // Rising candles red, falling green, as the local market draws them.
    static ChartSeries* candleSeries();
    // The fund net-value line, its area filled; colours from the chart's theme.
    static ChartSeries* netValueSeries();
    // The net-value purple of the fund chart's legend and the landscape line.
    static QColor netValueColour();

    // The bar's date ("yyyyMMdd"); invalid when the text is not a date, and
    // the chart then leaves the point out.
    static QDateTime barDate(const TYSecurity& record);
    static ChartDataPoint candlePoint(const TYSecurity& record);
    static ChartDataPoint netValuePoint(const TYSecurity& record);
};
