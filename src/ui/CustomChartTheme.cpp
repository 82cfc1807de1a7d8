/*
 * Sets the look of charts through themes filled by key path. One theme is written from tables in a
 * fixed order: general rows, then the same axis table once for x and once for y, then the
 * remaining rows. Style nodes are created on the way and stored before the values that live inside
 * them. The dark look starts from a ready-made dark theme instead and overrides a handful of its
 * values. In both cases the theme is complete before the chart receives it.
 */
#include "CustomChartTheme.h"

#include "PaletteChartTheme.h"
#include "charts/ChartView.h"
#include "charts/DarkChartTheme.h"
#include "Label.h"

#include <QFont>
#include <algorithm>
#include <cmath>

namespace {
// Rounds to whole pixels and never goes below 1, as QFont accepts only pixel sizes above zero:
// 12.5 becomes 13 and 0.3 becomes 1.
QVariant futuraMedium(double size)
{
    QFont f(QStringLiteral("Futura-Medium"));
    // A point is a pixel at scale 1, as for every other text of the app;
    // a point size would draw the labels a third larger than asked.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

QVariant rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// The variant carries a bare pointer and does not delete the node when it goes away. Each call
// makes a new node, so no two paths share one.
QVariant node(StyleNode::Kind kind)
{
    return QVariant::fromValue(new StyleNode(kind));
}

// One value and the key path it is stored under. The rows of a list are applied from top to
// bottom.
struct Row
{
    const char* path;
    QVariant value;
};
} // namespace

// Every call builds a new theme with nodes of its own, so changing one returned theme does not
// touch another. The caller gets a bare pointer to it.
PaletteChartTheme* CustomChartTheme::getTheme()
{
    auto* theme = new PaletteChartTheme();
    const QVariant grey = rgb(0.757, 0.780, 0.780);
    const QVariant greyHalf = rgb(0.757, 0.780, 0.780, 0.5);
    // A real colour with zero alpha, unlike the invalid variant below, which stands for no value
    // at all. The tables use both, and they are not interchangeable.
    const QVariant clear = QColor::fromRgbF(0, 0, 0, 0);
    const QVariant none;
    // Takes the path first, as the rows do, while the theme's own setter takes the value first.
    auto set = [theme](const char* path, const QVariant& value) {
        theme->setValueForKeyPath(value, QLatin1String(path));
    };

    // A node's row must stand above the rows that reach into it. Stored later, the new node would
    // take the place of the one already filled, and its values would be lost.
    const QList<Row> head = {
        {"showFill", 1},
        {"showPoints", 0},
        {"chartStyle", node(StyleNode::Chart)},
        {"chartStyle.backgroundColor", rgb(0.141, 0.141, 0.141)},
        {"chartStyle.backgroundColorGradient", rgb(0.141, 0.141, 0.141)},
        {"chartStyle.borderColor", none},
        {"chartStyle.borderWidth", 0.0},
        {"chartStyle.plotAreaBackgroundColor", none},
        {"chartStyle.plotAreaBorderColor", none},
        {"chartStyle.plotAreaBorderWidth", 0.0},
        {"chartStyle.canvasBackgroundColor", clear},
        {"chartTitleStyle", node(StyleNode::MainTitle)},
        {"chartTitleStyle.titleCentresOn", 0},
        {"chartTitleStyle.overlapChartTitle", false},
        {"chartTitleStyle.textColor", grey},
        {"chartTitleStyle.font", futuraMedium(20)},
        {"chartTitleStyle.minimumFontSize", 10.0},
        {"chartTitleStyle.textAlign", 1},
        {"chartTitleStyle.backgroundColor", clear},
        {"chartTitleStyle.position", 0},
        {"legendStyle", node(StyleNode::Legend)},
        {"legendStyle.font", futuraMedium(14)},
        {"legendStyle.fontColor", grey},
        {"legendStyle.textAlignment", 0},
        {"legendStyle.titleFont", futuraMedium(15)},
        {"legendStyle.titleFontColor", grey},
        {"legendStyle.marginWidth", 10.0},
        {"legendStyle.borderColor", grey},
        {"legendStyle.borderWidth", none},
        {"legendStyle.cornerRadius", 0.0},
        {"legendStyle.showSymbols", true},
        {"legendStyle.symbolAlignment", 1},
        {"legendStyle.orientation", 0},
        {"legendStyle.areaColor", clear},
        {"legendStyle.horizontalPadding", 7.0},
        {"legendStyle.verticalPadding", 7.0},
    };
    for (const Row& r : head)
        set(r.path, r.value);

    // Axis rows: (key path, x value, y value); an invalid "skip" marks a row of one axis only.
    struct AxisRow
    {
        const char* path;
        QVariant x;
        QVariant y;
    };
    // The single-precision 0.2 widened to double, about 0.200000003, which is not equal to the
    // double 0.2.
    const double fifth = double(0.2f);
    // Paths here are relative to an axis, and the two columns hold the x and the y value. Rows for
    // a node leave both columns invalid, because the node is made when the row is applied. The
    // "@clear" row is a command, not a path, and must stay below the two padding rows: above them,
    // the paddings would end at the values written there.
    const QList<AxisRow> axisRows = {
        {"", QVariant(), QVariant()}, // the new axis style itself
        {"lineColor", grey, grey},
        {"lineWidth", 1.0, 1.0},
        {"interSeriesPadding", fifth, 0.0},
        {"interSeriesSetPadding", fifth, fifth},
        {"@clear", QVariant(), QVariant()},
        {"majorTickStyle", QVariant(), QVariant()},
        {"majorTickStyle.showTicks", false, true},
        {"majorTickStyle.showTicksSet", true, true},
        {"majorTickStyle.showLabels", true, true},
        {"majorTickStyle.showLabelsSet", true, true},
        {"majorTickStyle.tickLabelOrientation", 0, 0},
        {"majorTickStyle.tickLabelOrientationSet", false, false},
        {"majorTickStyle.lineColor", grey, grey},
        {"majorTickStyle.lineWidth", 2.0, 1.0},
        {"majorTickStyle.lineLength", 5.0, 2.0},
        {"majorTickStyle.labelColor", grey, grey},
        {"majorTickStyle.labelFont", futuraMedium(12), futuraMedium(10)},
        {"majorTickStyle.labelTextShadowColor", none, none},
        {"majorTickStyle.tickGap", 5.0, 5.0},
        {"minorTickStyle", QVariant(), QVariant()},
        {"minorTickStyle.showTicks", false, false},
        {"minorTickStyle.showTicksSet", true, false},
        {"minorTickStyle.showLabels", false, true},
        {"minorTickStyle.showLabelsSet", true, false},
        {"minorTickStyle.tickLabelOrientation", 0, 0},
        {"minorTickStyle.tickLabelOrientationSet", false, false},
        {"minorTickStyle.lineColor", grey, grey},
        {"minorTickStyle.lineWidth", 1.0, 1.0},
        {"minorTickStyle.lineLength", 5.0, 2.0},
        {"minorTickStyle.labelColor", grey, grey},
        {"minorTickStyle.labelFont", futuraMedium(7), futuraMedium(10)},
        {"minorTickStyle.labelTextShadowColor", none, none},
        {"minorTickStyle.tickGap", 5.0, 5.0},
        {"majorGridLineStyle", QVariant(), QVariant()},
        {"majorGridLineStyle.showMajorGridLines", false, false},
        {"majorGridLineStyle.showMajorGridLinesSet", true, true},
        {"majorGridLineStyle.dashedMajorGridLines", false, false},
        {"majorGridLineStyle.dashedMajorGridLinesSet", false, false},
        {"majorGridLineStyle.lineColor", greyHalf, greyHalf},
        {"majorGridLineStyle.lineWidth", 1.0, 1.0},
        {"majorGridLineStyle.dashStyle", QVariantList{10, 10}, QVariantList{10, 10}},
        {"gridStripeStyle", QVariant(), QVariant()},
        {"gridStripeStyle.stripeColor", rgb(0.5, 0.5, 0.5, 0.1), rgb(0.5, 0.5, 0.5, 0.1)},
        {"gridStripeStyle.alternateStripeColor", none, none},
        {"gridStripeStyle.showGridStripes", false, false},
        {"gridStripeStyle.showGridStripesSet", true, true},
        {"titleStyle", QVariant(), QVariant()},
        {"titleStyle.titleOrientation", 0, 1},
        {"titleStyle.textColor", grey, grey},
        {"titleStyle.font", futuraMedium(14), futuraMedium(12)},
        {"titleStyle.minimumFontSize", 10.0, 10.0},
        {"titleStyle.textAlign", 1, 1},
        {"titleStyle.backgroundColor", clear, clear},
        {"titleStyle.position", 2, 2},
    };
    // The rows that stand for a node, with its kind. Only the whole key matches, so
    // "majorTickStyle" creates a node while "majorTickStyle.lineWidth" is an ordinary value. It
    // can be static because it holds kinds and no nodes.
    static const QMap<QString, StyleNode::Kind> childKinds = {{"majorTickStyle", StyleNode::Tick},
        {"minorTickStyle", StyleNode::Tick}, {"majorGridLineStyle", StyleNode::MajorGridLine},
        {"gridStripeStyle", StyleNode::GridStripe}, {"titleStyle", StyleNode::AxisTitle}};
    // The axis is the outer loop, so the complete table is applied to x before y begins. Nodes are
    // made inside the loop, which gives each axis its own tick, grid, stripe and title nodes.
    for (const char* axis : {"xAxisStyle", "yAxisStyle"}) {
        const bool isX = QLatin1String(axis) == QLatin1String("xAxisStyle");
        for (const AxisRow& r : axisRows) {
            const QString key = QLatin1String(r.path);
            // The row "majorTickStyle.lineLength" becomes "xAxisStyle.majorTickStyle.lineLength"
            // with 5.0 and then "yAxisStyle.majorTickStyle.lineLength" with 2.0. The empty key
            // gives the bare axis name, without a dot.
            const QString path = QLatin1String(axis) + (key.isEmpty() ? QString() : QLatin1Char('.') + key);
            if (key.isEmpty()) {
                // First row of the table, so the axis node is in place before anything is stored
                // beneath it.
                theme->setValueForKeyPath(node(StyleNode::Axis), path);
            } else if (key == QLatin1String("@clear")) {
                // Both inter-series paddings end cleared.
                for (int twice = 0; twice < 2; ++twice)
                    for (const char* pad : {"interSeriesPadding", "interSeriesSetPadding"})
                        theme->setValueForKeyPath(QVariant(), QLatin1String(axis) + QLatin1Char('.') + QLatin1String(pad));
            } else if (childKinds.contains(key)) {
                theme->setValueForKeyPath(node(childKinds.value(key)), path);
            } else {
                // Invalid values are written as well, not skipped, so a row with none in its
                // column stores no value explicitly.
                theme->setValueForKeyPath(isX ? r.x : r.y, path);
            }
        }
    }

    // The crosshair and box gesture groups follow the same rule of node first, values after. The
    // rows without a dot go to the theme itself; its "lineWidth" is therefore separate from the
    // axis rows of that name.
    const QList<Row> tail = {
        {"crosshairStyle", node(StyleNode::Crosshair)},
        {"crosshairStyle.lineWidth", 1.0},
        {"crosshairStyle.lineColor", rgb(0, 0, 0)},
        {"crosshairStyle.defaultFont", futuraMedium(12)},
        {"crosshairStyle.defaultTextColor", rgb(0, 0, 0)},
        {"crosshairStyle.defaultLabelBackgroundColor", clear},
        {"crosshairStyle.defaultBackgroundColor", rgb(1, 1, 1, 0.6)},
        {"crosshairStyle.defaultCornerRadius", 8},
        {"crosshairStyle.defaultBorderWidth", 1},
        {"crosshairStyle.defaultBorderColor", rgb(0.667, 0.667, 0.667)},
        {"crosshairStyle.defaultKeyValuesPerRow", 2},
        {"boxGestureStyle", node(StyleNode::BoxGesture)},
        {"boxGestureStyle.boxLineColor", grey},
        {"boxGestureStyle.boxLineWidth", 2.0},
        {"boxGestureStyle.trackingLineColor", greyHalf},
        {"boxGestureStyle.trackingLineWidth", 1.0},
        {"blackColor", grey},
        {"blackColorLowAlpha", greyHalf},
        {"redColorDark", rgb(0.275, 0.231, 0.435)},
        {"redColorLight", rgb(0.412, 0.347, 0.653)},
        {"redColorBrightLight", rgb(0.549, 0.463, 0.871)},
        {"greenColorDark", rgb(0.325, 0.510, 0.851)},
        {"greenColorLight", rgb(0.488, 0.765, 1.0)},
        {"greenColorBrightLight", rgb(0.651, 1.0, 1.0)},
        {"blueColorDark", rgb(0.217, 0.344, 0.506)},
        {"blueColorLight", rgb(0.283, 0.447, 0.673)},
        {"orangeColorDark", rgb(0.653, 0.395, 0.204)},
        {"orangeColorLight", rgb(0.868, 0.526, 0.265)},
        {"purpleColorDark", rgb(0.356, 0.240, 0.500)},
        {"purpleColorLight", rgb(0.473, 0.312, 0.665)},
        {"yellowColorDark", rgb(0.721, 0.670, 0.227)},
        {"yellowColorLight", rgb(0.959, 0.891, 0.295)},
        {"boldFontName", QStringLiteral("Nunito-Bold")},
        {"regularFontName", QStringLiteral("Nunito-Regular")},
        {"lightFontName", QStringLiteral("Nunito-Light")},
        {"lineWidth", 1.2903},
        {"columnLineWidth", 1.0},
        {"barLineWidth", 1.0},
        {"donutCrustThickness", none},
        {"pieCrustThickness", 2.0},
    };
    for (const Row& r : tail)
        set(r.path, r.value);
    return theme;
}

// Gives the chart a freshly built theme and hides its legend and title text. A null chart is left
// alone before any theme is allocated.
void CustomChartTheme::configureChartAppearance(ChartView* chart)
{
    if (!chart)
        return;
    chart->setTheme(getTheme());
    chart->setLegendHidden(true);
    // Position and placement are given by number, so their meaning follows the order of the
    // ChartView enums; reordering those would change this layout without a compile error.
    chart->setLegendPosition(ChartView::LegendPosition(1));
    chart->setLegendPlacement(ChartView::LegendPlacement(0));
    chart->setTitle(QStringLiteral(""));
}

// Applies the caller's colours and border width on top of the dark theme. Values not named here
// stay as DarkChartTheme sets them.
void CustomChartTheme::applyDarkLook(ChartView* chart, const DarkLook& look)
{
    if (!chart)
        return;
    chart->setBackgroundColor(look.background);
    auto* theme = new DarkChartTheme();
    StyleNode* chartStyle = theme->chartStyle();
    // One colour goes to the chart, its gradient, the canvas and the plot area alike, matching the
    // background set on the chart view above.
    for (const char* key : {"backgroundColor", "backgroundColorGradient", "canvasBackgroundColor", "plotAreaBackgroundColor"})
        chartStyle->setValue(QString::fromLatin1(key), look.background);
    chartStyle->setValue(QStringLiteral("borderWidth"), look.borderWidth);
    // The width comes from the look, but the colour is cleared with an invalid variant, here and
    // for the plot area.
    chartStyle->setValue(QStringLiteral("borderColor"), QVariant());
    chartStyle->setValue(QStringLiteral("plotAreaBorderWidth"), look.borderWidth);
    chartStyle->setValue(QStringLiteral("plotAreaBorderColor"), QVariant());
    StyleNode* titleStyle = theme->chartTitleStyle();
    titleStyle->setValue(QStringLiteral("backgroundColor"), look.background);
    // A look without a valid title colour keeps the one the dark theme brings.
    if (look.titleColour.isValid())
        titleStyle->setValue(QStringLiteral("textColor"), look.titleColour);
    titleStyle->setValue(QStringLiteral("titleCentresOn"), 0);
    titleStyle->setValue(QStringLiteral("overlapChartTitle"), true);
    // Handed over only after the overrides are in, so the chart is given the finished theme.
    chart->setTheme(theme);
    // The shadow belongs to the chart's label, not to the theme, so it is set on the chart
    // directly. A look without one leaves the label's shadow settings untouched.
    if (look.titleShadow) {
        chart->titleLabel()->setShadowColor(QColor(37, 37, 39));
        chart->titleLabel()->setShadowOffset(QPointF(0, 1));
    }
}
