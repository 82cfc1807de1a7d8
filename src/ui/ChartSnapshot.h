#pragma once
#include "Image.h"

#include <QPointF>

class ChartSurface;
class ChartView;
class View;

// Images of a chart's drawing surface, which a plain rendering of the view
// tree leaves blank.
class ChartSnapshot
{
public:
    // The drawing surface read back, at its size in points and its scale.
    static Image snapshot(ChartSurface* surface);
    // The whole chart: its rendering with the surface's image laid over it.
    static Image snapshot(ChartView* chart);
    // base's rendering with the surface's image laid over it, its top left at
    // `at` in base's coordinates: a screen to share with its chart drawn.
    static Image snapshot(View* base, ChartSurface* surface, const QPointF& at);
};
