#pragma once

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
};
