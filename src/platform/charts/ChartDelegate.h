#pragma once
#include "ChartDataPoint.h"

#include <QPointF>

class ChartView;
class DonutSeries;
class Label;

// Render and interaction callbacks of a chart; every one is optional.
class ChartDelegate
{
public:
    virtual ~ChartDelegate() = default;
    // Before every render; fullRedraw is true when the data is about to be
    // (re)loaded. Default ranges set here are applied to this render.
    virtual void chartRenderStarted(ChartView* chart, bool fullRedraw)
    {
        Q_UNUSED(chart);
        Q_UNUSED(fullRedraw);
    }
    virtual void chartRenderFinished(ChartView* chart) { Q_UNUSED(chart); }
    // Lets the delegate change a donut slice's label (text, font, colour).
    virtual void alterLabel(ChartView* chart, Label* label, const ChartDataPoint& point, int sliceIndex,
        DonutSeries* series)
    {
        Q_UNUSED(chart);
        Q_UNUSED(label);
        Q_UNUSED(point);
        Q_UNUSED(sliceIndex);
        Q_UNUSED(series);
    }
    virtual void toggledSelectionForRadialPoint(ChartView* chart, const ChartDataPoint& point, DonutSeries* series,
        const QPointF& pixel)
    {
        Q_UNUSED(chart);
        Q_UNUSED(point);
        Q_UNUSED(series);
        Q_UNUSED(pixel);
    }
};
