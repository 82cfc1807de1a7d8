#pragma once
#include "Image.h"

class ChartSurface;
class ChartView;

// Images of a chart's drawing surface, which a plain rendering of the view
// tree leaves blank.
class ChartSnapshot
{
public:
    // The drawing surface read back, at its size in points and its scale.
    static Image snapshot(ChartSurface* surface);
    // The whole chart: its rendering with the surface's image laid over it.
    static Image snapshot(ChartView* chart);
};
