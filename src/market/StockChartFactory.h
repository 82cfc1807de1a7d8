#pragma once
#include <QRectF>
#include <QString>

class ChartSeries;
class ChartView;

// Ready-made candlestick charts and the series they are fed with.
class StockChartFactory
{
public:
    // A configured chart for the frame, without data source, delegate or series.
    static ChartView* candlestickChartForStockData(const QRectF& frame);
    // A new series for "band", "stock" or "volume" (exact keys); null otherwise.
    static ChartSeries* seriesForKey(ChartView* chart, const QString& key);
};
