#pragma once
#include "ChartDataPoint.h"

class ChartAxis;
class ChartSeries;
class ChartView;

// What a chart asks of the object that feeds it. The chart takes ownership
// of each series it is given; it asks again after every reloadData().
class ChartDataSource
{
public:
    virtual ~ChartDataSource() = default;
    virtual int numberOfSeriesInChart(ChartView* chart) = 0;
    virtual ChartSeries* seriesAtIndex(ChartView* chart, int index) = 0;
    virtual int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) = 0;
    virtual ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) = 0;
    // Optional: null means the chart's first y axis.
    virtual ChartAxis* yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex)
    {
        Q_UNUSED(chart);
        Q_UNUSED(seriesIndex);
        return nullptr;
    }
};
