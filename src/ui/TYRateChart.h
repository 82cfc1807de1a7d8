#pragma once
#include "CustomChartTheme.h"

class ChartDataSource;
class ChartDelegate;
class ChartView;
class CrosshairTooltip;
class View;

// The rate chart of the profit pages and of a portfolio's return page: one
// series of rates in percent over named periods, six periods in view, on the
// flat dark look, its axes panned by gesture.
namespace TYRateChart {

struct Look
{
    CustomChartTheme::DarkLook theme;
    // The axes zoom by gesture too.
    bool zooming = false;
    // The y axis's title lies level instead of along the axis.
    bool levelYTitle = false;
};

// The chart as wide as host and 214 short of the screen's height, named
// "columnChart", with tooltip in its crosshair; added to host and drawn once
// from source.
ChartView* install(View* host, const Look& look, CrosshairTooltip* tooltip, ChartDataSource* source,
                   ChartDelegate* delegate);

// The first render of new data ends at the newest period; firstRender is
// cleared then.
void showNewestAfterFirstRender(ChartView* chart, bool& firstRender);

} // namespace TYRateChart
