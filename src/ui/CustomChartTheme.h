#pragma once
#include <QColor>

class ChartView;
class PaletteChartTheme;

// The app's own chart look: dark and flat, light grey text and lines, no grid
// lines, a purple, blue, orange and yellow palette.
class CustomChartTheme
{
public:
    // A new, filled theme on every call (the caller owns it).
    static PaletteChartTheme* getTheme();
    // Puts a new theme on the chart and hides its legend and title.
    static void configureChartAppearance(ChartView* chart);

    // The flat dark look of the profit and rate charts: the chart, its canvas,
    // plot area and title all on one background, borderless outlines, the title
    // laid over the chart from its left.
    struct DarkLook
    {
        QColor background;
        double borderWidth = 0;
        // The theme's own title colour is kept when invalid.
        QColor titleColour;
        bool titleShadow = false;
    };
    // Gives the chart a new theme in that look (the chart owns it).
    static void applyDarkLook(ChartView* chart, const DarkLook& look);
};
