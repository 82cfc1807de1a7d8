#pragma once
#include "TYSecurity.h"
#include "charts/ChartDataPoint.h"

#include <QColor>
#include <QDateTime>
#include <QList>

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

    // A date axis that ends at the newest bar (a spare day after it labelled
    // the axis's end with a date that has no bar; the newest candle shows
    // whole on the end) and a price axis; both show their grid lines. With
    // windowSeconds > 0 the date axis opens on the window of that length
    // (see setWindow); otherwise it spans the data.
    static void configureAxes(ChartView* chart, qint64 windowSeconds, const QList<TYSecurity>& bars = {});
    // The window the date axis opens on: windowSeconds ending at the newest
    // dated bar that is not in the future (after tomorrow). A window ending
    // now would show no candle at all for a stock suspended, or after a
    // holiday, longer than the window; one ending at a bar wrongly dated
    // years ahead would show that bar alone. Without such a bar it ends now.
    static void setWindow(ChartView* chart, qint64 windowSeconds, const QList<TYSecurity>& bars);
    // The same for a chart made before its bars came: its window keeps its
    // length and moves to end at the newest of them. A chart without a
    // window (a fund's, spanning its data) is left alone.
    static void endWindowAtNewestBar(ChartView* chart, const QList<TYSecurity>& bars);
    // Rising candles red, falling green, as the local market draws them.
    static ChartSeries* candleSeries();
    // The fund net-value line, its area filled; colours from the chart's theme.
    static ChartSeries* netValueSeries();
    // The net-value purple of the fund chart's legend and the landscape line.
    static QColor netValueColour();

    // The bar's date ("yyyyMMdd") at its local midnight: the instant and
    // the local date and time that QDateTime::fromString gives, though not
    // always as a local time (a fixed offset from UTC where the zone keeps
    // one around the day). Invalid when the text is not a date, and the
    // chart then leaves the point out.
    static QDateTime barDate(const TYSecurity& record);
    static ChartDataPoint candlePoint(const TYSecurity& record);
    static ChartDataPoint netValuePoint(const TYSecurity& record);
};
