/*
 * Builds a complete set of chart styles, then pushes every later palette change into them.
 * Construction runs setStyles, which lays down the defaults, lets the base configure them and
 * takes the fill flag back from the result. A colour setter hands its colour to the base and then
 * writes it into styles found by kind and index, so the styles must exist before colours are set;
 * a missing style is skipped. m_showFill and m_showPoints hold the current switches, and their
 * setters touch the styles only on a change. updateFromTheme takes over another theme's look
 * through the same setters or by key.
 */
#include "PaletteChartTheme.h"

#include "Log.h"
#include "charts/DarkChartTheme.h"

#include <algorithm>
#include <cmath>

namespace {
// Rounds to the nearest whole pixel and stops at 1, since Qt does not accept a pixel size of 0:
// 13.5 gives 14, and 0.3 gives 1 instead of 0.
QFont futura(double size)
{
    QFont f(QStringLiteral("Futura"));
    // A point is a pixel at scale 1, as for every other text of the app;
    // a point size would draw the labels a third larger than asked.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

// Sets the alpha outright and does not scale the one the colour has: for alpha 0.6, a colour at
// 0.5 and one at 1.0 both come out at 0.6. The argument is a copy, so the caller's colour stays as
// it was.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Replaces entry index of a colour list, or appends when the list is shorter.
void putColour(StyleNode* style, const char* key, int index, const QColor& colour)
{
    // toList gives a copy, so the change reaches the style only through the setValue at the end. A
    // value that was never set reads as an empty list, and the first colour is then appended.
    QVariantList list = style->value(QLatin1String(key)).toList();
    if (index < list.size())
        list[index] = colour;
    else
        list.append(colour);
    style->setValue(QLatin1String(key), list);
}

// Widened from a float, this is about 0.20000000298 and not the double 0.2, so an exact comparison
// with 0.2 fails.
const double kSinglePrecisionFifth = double(0.2f);
} // namespace

PaletteChartTheme::PaletteChartTheme(QObject* parent)
    : ChartTheme(parent)
{
    // Virtual calls do not reach a subclass during construction; the qualified name makes plain
    // that this class's version runs. A subclass with its own setStyles has to run it itself.
    PaletteChartTheme::setStyles();
}

// Joins the two lists the base keeps for a kind, told apart by the flag. The switches and the line
// width go through both, while firstStyle and bandStyle look only in the list for false.
QList<StyleNode*> PaletteChartTheme::allStyles(StyleNode::Kind kind) const
{
    return seriesStyles(kind, false) + seriesStyles(kind, true);
}

StyleNode* PaletteChartTheme::bandStyle(int index) const
{
    // QList::value gives a null pointer for an index out of range, so callers have to test the
    // result before using it.
    return seriesStyles(StyleNode::BandSeries, false).value(index);
}

StyleNode* PaletteChartTheme::firstStyle(StyleNode::Kind kind) const
{
    return seriesStyles(kind, false).value(0);
}

void PaletteChartTheme::setStyles()
{
    // The order matters: configureStyles works on the styles the defaults have just created, and
    // the fill flag can be read back only after both.
    initialiseThemeWithDefaults();
    configureStyles();
    // Configuring may have changed the fill on the styles themselves. The first line style
    // decides, and setShowFill brings the member and the other kinds in step with it; when the
    // value is the same, nothing is written.
    if (StyleNode* line = firstStyle(StyleNode::LineSeries))
        setShowFill(line->flag("showFill", false));
}

// Rebuilds the styles from nothing: six each for lines, columns, bars and scatter series, one per
// palette family, three for bands, and one each for donut, OHLC and candlestick. Most colours are
// left out here, because the palette setters fill them in.
void PaletteChartTheme::initialiseThemeWithDefaults()
{
    // Comes first so that a second run starts with empty lists and the lookups by index do not
    // find styles of the earlier run.
    clearSeriesStyles();
    setWidth(QStringLiteral("lineWidth"), 2.0);
    setWidth(QStringLiteral("columnLineWidth"), 1.0);
    setWidth(QStringLiteral("barLineWidth"), 1.0);
    setWidth(QStringLiteral("pieCrustThickness"), 2.0);
    // No series style exists at this point, so this only settles the flag, which the line, band
    // and donut defaults below read when they are created.
    setShowFill(true);
    setShowPoints(false);

    boxGestureStyle()->setValue("boxLineWidth", 2);
    boxGestureStyle()->setValue("trackingLineWidth", 1);

    StyleNode* chart = chartStyle();
    chart->setValue("backgroundColor", QColor::fromRgbF(0.97f, 0.97f, 0.97f));
    chart->setValue("backgroundColorGradient", QColor::fromRgbF(0.97f, 0.97f, 0.97f));
    // An empty QVariant means no colour is given, which is not the same as Qt::transparent below:
    // that is a real colour with alpha 0.
    chart->setValue("borderColor", QVariant());
    chart->setValue("borderWidth", 0);
    chart->setValue("canvasBackgroundColor", QColor(Qt::transparent));
    chart->setValue("plotAreaBackgroundColor", QVariant());
    chart->setValue("plotAreaBorderColor", QVariant());
    chart->setValue("plotAreaBorderWidth", 0);

    StyleNode* title = chartTitleStyle();
    title->setValue("font", futura(20));
    title->setValue("minimumFontSize", 10);
    title->setValue("textAlign", 1);
    title->setValue("backgroundColor", QColor(Qt::transparent));

    // Counts up with the loop, so the x axis title gets orientation 0 and the y axis title 1.
    // Swapping the axes in the list would swap the orientations.
    int orientation = 0;
    for (StyleNode* axis : {xAxisStyle(), yAxisStyle()}) {
        StyleNode* t = axis->child("titleStyle");
        t->setValue("font", futura(14));
        t->setValue("minimumFontSize", 10);
        t->setValue("textAlign", 1);
        t->setValue("backgroundColor", QColor(Qt::transparent));
        t->setValue("titleOrientation", orientation++);
    }

    StyleNode* legend = legendStyle();
    legend->setValue("font", futura(14));
    legend->setValue("titleFont", futura(15));
    legend->setValue("marginWidth", 10);
    legend->setValue("cornerRadius", 0);
    legend->setValue("verticalPadding", 7);
    legend->setValue("horizontalPadding", 7);
    legend->setValue("showSymbols", true);
    legend->setValue("symbolAlignment", 1);
    legend->setValue("orientation", 0);
    legend->setValue("areaColor", QColor(Qt::transparent));

    for (StyleNode* axis : {xAxisStyle(), yAxisStyle()}) {
        axis->setValue("lineWidth", 2);
        // Only the x axis gets padding between series, about 0.2 against 0.0 on the y axis; the
        // padding between series sets is the same on both.
        axis->setValue("interSeriesPadding", axis == xAxisStyle() ? kSinglePrecisionFifth : 0.0);
        axis->setValue("interSeriesSetPadding", kSinglePrecisionFifth);
        StyleNode* major = axis->child("majorTickStyle");
        major->setValue("labelFont", futura(13));
        major->setValue("lineLength", 5);
        major->setValue("lineWidth", 2);
        major->setValue("showTicks", true);
        major->setValue("showLabels", true);
        StyleNode* minor = axis->child("minorTickStyle");
        minor->setValue("labelFont", futura(8));
        minor->setValue("lineLength", 5);
        minor->setValue("lineWidth", 1);
        minor->setValue("showTicks", true);
        minor->setValue("showLabels", false);
        // Grid lines start hidden, yet have a width and dash pattern ready. Their colour is not
        // set here but comes from setBlackColorLowAlpha.
        StyleNode* grid = axis->child("majorGridLineStyle");
        grid->setValue("showMajorGridLines", false);
        grid->setValue("lineWidth", 1);
        grid->setValue("dashStyle", QVariantList{10, 10});
        StyleNode* stripes = axis->child("gridStripeStyle");
        stripes->setValue("showGridStripes", false);
        stripes->setValue("stripeColor", QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.1f));
        stripes->setValue("alternateStripeColor", QVariant());
    }

    // The crosshair has fixed colours of its own: setBlackColor does not write to it, so a palette
    // change leaves it black on translucent white.
    StyleNode* cross = crosshairStyle();
    cross->setValue("lineColor", QColor(Qt::black));
    cross->setValue("lineWidth", 1);
    cross->setValue("defaultFont", futura(12));
    cross->setValue("defaultTextColor", QColor(Qt::black));
    cross->setValue("defaultLabelBackgroundColor", QColor(Qt::transparent));
    cross->setValue("defaultBackgroundColor", QColor::fromRgbF(1, 1, 1, 0.6f));
    cross->setValue("defaultCornerRadius", 8);
    cross->setValue("defaultBorderWidth", 1);
    cross->setValue("defaultBorderColor", QColor::fromRgbF(0.667f, 0.667f, 0.667f));
    cross->setValue("defaultKeyValuesPerRow", 2);

    // Reads back the width set at the top of the method, which is why the widths have to be set
    // before any series style is created.
    const double lw = lineWidth().toDouble();
    for (int i = 0; i < 6; ++i) {
        auto* line = new StyleNode(StyleNode::LineSeries);
        line->setValue("showFill", m_showFill);
        line->setValue("fillWithGradient", true);
        line->setValue("lineWidth", lw);
        StyleNode* p = line->child("pointStyle");
        p->setValue("showPoints", false);
        p->setValue("gradient", 0);
        p->setValue("radius", 6);
        addSeriesStyle(StyleNode::LineSeries, line);
    }
    // Three bands are enough for six families because each band takes two, one for its high side
    // and one for its low side: red and green in band 0, blue and orange in band 1, purple and
    // yellow in band 2.
    for (int i = 0; i < 3; ++i) {
        auto* band = new StyleNode(StyleNode::BandSeries);
        band->setValue("showFill", m_showFill);
        band->setValue("lineWidth", lw);
        StyleNode* p = band->child("pointStyle");
        p->setValue("showPoints", false);
        p->setValue("gradient", 0);
        p->setValue("radius", 6);
        addSeriesStyle(StyleNode::BandSeries, band);
    }
    for (int i = 0; i < 6; ++i) {
        auto* column = new StyleNode(StyleNode::ColumnSeries);
        column->setValue("lineWidth", columnLineWidth());
        addSeriesStyle(StyleNode::ColumnSeries, column);
    }
    for (int i = 0; i < 6; ++i) {
        auto* bar = new StyleNode(StyleNode::BarSeries);
        bar->setValue("lineWidth", barLineWidth());
        addSeriesStyle(StyleNode::BarSeries, bar);
    }
    for (int i = 0; i < 6; ++i) {
        auto* scatter = new StyleNode(StyleNode::ScatterSeries);
        StyleNode* p = scatter->child("pointStyle");
        // Scatter points start visible although m_showPoints is false. A setShowPoints(false)
        // straight after construction therefore changes nothing here; they are hidden only by
        // switching from true to false.
        p->setValue("showPoints", true);
        p->setValue("gradient", 0);
        p->setValue("radius", 6);
        addSeriesStyle(StyleNode::ScatterSeries, scatter);
    }
    // One donut style serves all families: its slices take their colours from two lists,
    // flavourColors for the light shades and crustColors for the dark ones, and not from a style
    // per index.
    auto* donut = new StyleNode(StyleNode::DonutSeries);
    donut->setValue("crustThickness", pieCrustThickness());
    donut->setValue("initialRotation", 0);
    donut->setValue("protrusion", 0.75);
    donut->setValue("showCrust", true);
    donut->setValue("showFlavour", m_showFill);
    donut->setValue("showLabels", false);
    donut->setValue("chartEffect", 4);
    donut->setValue("labelFont", futura(14));
    donut->setValue("labelFontColor", QColor(Qt::black));
    donut->setValue("labelBackgroundColor", QColor(Qt::transparent));
    addSeriesStyle(StyleNode::DonutSeries, donut);
    auto* ohlc = new StyleNode(StyleNode::OHLCSeries);
    ohlc->setValue("trunkWidth", 3);
    ohlc->setValue("armWidth", 3);
    addSeriesStyle(StyleNode::OHLCSeries, ohlc);
    auto* candle = new StyleNode(StyleNode::CandlestickSeries);
    candle->setValue("outlineWidth", 1);
    candle->setValue("stickWidth", 2);
    addSeriesStyle(StyleNode::CandlestickSeries, candle);
}

// Each call goes to an override that also writes into the styles, so this has an effect on them
// only once initialiseThemeWithDefaults has created them.
void PaletteChartTheme::setColors()
{
    auto rgb = [](double r, double g, double b, double a = 1.0) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); };
    setBlackColor(rgb(0.047, 0.059, 0.059));
    // The same black at 60 percent, used for the tracking line and the major grid lines.
    setBlackColorLowAlpha(rgb(0.047, 0.059, 0.059, 0.6));
    setBlueColorDark(rgb(0.217, 0.344, 0.506));
    setBlueColorLight(rgb(0.283, 0.447, 0.673));
    setGreenColorDark(rgb(0.311, 0.530, 0.334));
    setGreenColorLight(rgb(0.404, 0.705, 0.434));
    // Only green and red have a third, brighter shade. It goes to the candlesticks, and for red to
    // the falling OHLC colour as well; no indexed series uses it.
    setGreenColorBrightLight(rgb(0.404, 0.955, 0.434));
    setOrangeColorDark(rgb(0.653, 0.395, 0.204));
    setOrangeColorLight(rgb(0.868, 0.526, 0.265));
    setPurpleColorDark(rgb(0.356, 0.240, 0.500));
    setPurpleColorLight(rgb(0.473, 0.312, 0.665));
    setRedColorDark(rgb(0.620, 0.191, 0.179));
    setRedColorLight(rgb(0.824, 0.248, 0.232));
    setRedColorBrightLight(rgb(0.950, 0.248, 0.232));
    setYellowColorDark(rgb(0.721, 0.670, 0.227));
    setYellowColorLight(rgb(0.959, 0.891, 0.295));
}

// Spreads one light colour over all kinds that have a style at this index. The colours above and
// below the baseline are always written together, so a series looks the same on both sides of it.
// An invalid colour leaves everything as it was.
void PaletteChartTheme::setLightColourAtIndex(int index, const QColor& c)
{
    if (!c.isValid())
        return;
    if (StyleNode* line = seriesStyles(StyleNode::LineSeries).value(index)) {
        line->setValue("lineColor", c);
        line->setValue("lineColorBelowBaseline", c);
        line->child("pointStyle")->setValue("color", c);
        line->child("pointStyle")->setValue("colorBelowBaseline", c);
    }
    // Area and outline both get the light colour here; setDarkColourAtIndex adds the dark one as
    // the area's gradient, so a column or bar shades from light to dark.
    for (StyleNode::Kind kind : {StyleNode::ColumnSeries, StyleNode::BarSeries})
        if (StyleNode* s = seriesStyles(kind).value(index))
            for (const char* key : {"areaColor", "areaColorBelowBaseline", "lineColor", "lineColorBelowBaseline"})
                s->setValue(QLatin1String(key), c);
    if (StyleNode* scatter = seriesStyles(StyleNode::ScatterSeries).value(index)) {
        StyleNode* p = scatter->child("pointStyle");
        p->setValue("color", c);
        p->setValue("colorBelowBaseline", c);
        // With the fill off, the inside of a point holds the chart background put there by
        // setShowFill, and writing the colour here would make hollow points solid.
        if (m_showFill) {
            p->setValue("innerColor", c);
            p->setValue("innerColorBelowBaseline", c);
        }
    }
    if (StyleNode* donut = firstStyle(StyleNode::DonutSeries))
        putColour(donut, "flavourColors", index, c);
}

// The counterpart for the dark shade: the area under a line, the gradient end of columns and bars,
// and the donut's crust. Scatter styles have no dark part and are left alone.
void PaletteChartTheme::setDarkColourAtIndex(int index, const QColor& c)
{
    if (!c.isValid())
        return;
    if (StyleNode* line = seriesStyles(StyleNode::LineSeries).value(index)) {
        line->setValue("areaColor", c);
        line->setValue("areaColorBelowBaseline", c);
    }
    for (StyleNode::Kind kind : {StyleNode::ColumnSeries, StyleNode::BarSeries})
        if (StyleNode* s = seriesStyles(kind).value(index)) {
            s->setValue("areaColorGradient", c);
            s->setValue("areaColorGradientBelowBaseline", c);
        }
    if (StyleNode* donut = firstStyle(StyleNode::DonutSeries))
        putColour(donut, "crustColors", index, c);
}

void PaletteChartTheme::setShowFill(bool on)
{
    // A call with the current value writes nothing, so a style added or edited since the last
    // switch is not brought in line by repeating the call.
    if (on == m_showFill)
        return;
    m_showFill = on;
    for (StyleNode::Kind kind : {StyleNode::BarSeries, StyleNode::ColumnSeries})
        for (StyleNode* s : allStyles(kind))
            s->setValue("showArea", on);
    for (StyleNode::Kind kind : {StyleNode::LineSeries, StyleNode::BandSeries})
        for (StyleNode* s : allStyles(kind))
            s->setValue("showFill", on);
    for (StyleNode* s : allStyles(StyleNode::DonutSeries))
        s->setValue("showFlavour", on);
    for (StyleNode* s : allStyles(StyleNode::ScatterSeries)) {
        StyleNode* p = s->child("pointStyle");
        // Hollow points show the chart's background inside.
        const QVariant background = chartStyle()->value("backgroundColor");
        // Switching on takes the fill from the point's present colour, so it fits whatever palette
        // is set by then. Switching off copies the background as it is now; a background set later
        // does not reach the points until the next switch.
        p->setValue("innerColor", on ? p->value("color") : background);
        p->setValue("innerColorBelowBaseline", on ? p->value("colorBelowBaseline") : background);
    }
}

// Covers scatter series too, whose points disappear with those of lines and bands when this goes
// from true to false.
void PaletteChartTheme::setShowPoints(bool on)
{
    if (on == m_showPoints)
        return;
    m_showPoints = on;
    for (StyleNode::Kind kind : {StyleNode::LineSeries, StyleNode::BandSeries, StyleNode::ScatterSeries})
        for (StyleNode* s : allStyles(kind))
            s->child("pointStyle")->setValue("showPoints", on);
}

// The base is told first, so that lineWidth() gives the new width to styles created later; the
// loop then updates the existing ones. Columns and bars have widths of their own and do not
// follow.
void PaletteChartTheme::setLineWidth(const QVariant& width)
{
    ChartTheme::setLineWidth(width);
    for (StyleNode::Kind kind : {StyleNode::LineSeries, StyleNode::BandSeries})
        for (StyleNode* s : allStyles(kind))
            s->setValue("lineWidth", width);
}

// An invalid colour still goes to the base, but the styles keep what they had, because
// setDarkColourAtIndex and the check below both stop at it. The other family setters work the same
// way.
void PaletteChartTheme::setRedColorDark(const QColor& c)
{
    ChartTheme::setRedColorDark(c);
    setDarkColourAtIndex(0, c);
    if (!c.isValid())
        return;
    if (StyleNode* candle = firstStyle(StyleNode::CandlestickSeries))
        candle->setValue("fallingColorGradient", c);
    // Band 0 pairs red with green: red fills the normal area, green the inverted one, both at
    // alpha 0.6 whatever alpha the colour came with.
    if (StyleNode* band = bandStyle(0))
        band->setValue("areaColorNormal", withAlpha(c, 0.6));
}

void PaletteChartTheme::setRedColorLight(const QColor& c)
{
    ChartTheme::setRedColorLight(c);
    setLightColourAtIndex(0, c);
    if (!c.isValid())
        return;
    // For falling OHLC bars this light red is the gradient end and the bright red the main colour,
    // whereas falling candles run from bright red to dark red.
    if (StyleNode* ohlc = firstStyle(StyleNode::OHLCSeries))
        ohlc->setValue("fallingColorGradient", c);
    if (StyleNode* band = bandStyle(0)) {
        band->setValue("lineColorHigh", c);
        band->child("pointStyle")->setValue("color", c);
    }
}

void PaletteChartTheme::setRedColorBrightLight(const QColor& c)
{
    ChartTheme::setRedColorBrightLight(c);
    if (!c.isValid())
        return;
    // The bright red is the main falling colour for both kinds; their gradient ends come from the
    // dark red for candles and the light red for OHLC bars.
    if (StyleNode* candle = firstStyle(StyleNode::CandlestickSeries))
        candle->setValue("fallingColor", c);
    if (StyleNode* ohlc = firstStyle(StyleNode::OHLCSeries))
        ohlc->setValue("fallingColor", c);
}

void PaletteChartTheme::setGreenColorDark(const QColor& c)
{
    ChartTheme::setGreenColorDark(c);
    setDarkColourAtIndex(1, c);
    if (!c.isValid())
        return;
    if (StyleNode* ohlc = firstStyle(StyleNode::OHLCSeries))
        ohlc->setValue("risingColorGradient", c);
    if (StyleNode* band = bandStyle(0))
        band->setValue("areaColorInverted", withAlpha(c, 0.6));
}

void PaletteChartTheme::setGreenColorLight(const QColor& c)
{
    ChartTheme::setGreenColorLight(c);
    setLightColourAtIndex(1, c);
    if (!c.isValid())
        return;
    // Light green is the main colour of rising OHLC bars but the gradient end of rising candles,
    // whose main colour is the bright green.
    if (StyleNode* ohlc = firstStyle(StyleNode::OHLCSeries))
        ohlc->setValue("risingColor", c);
    if (StyleNode* candle = firstStyle(StyleNode::CandlestickSeries))
        candle->setValue("risingColorGradient", c);
    // Green is the low side of band 0, so it goes to the low line and to the points below the
    // baseline; red has the high line and the points above.
    if (StyleNode* band = bandStyle(0)) {
        band->setValue("lineColorLow", c);
        band->child("pointStyle")->setValue("colorBelowBaseline", c);
    }
}

void PaletteChartTheme::setGreenColorBrightLight(const QColor& c)
{
    ChartTheme::setGreenColorBrightLight(c);
    if (!c.isValid())
        return;
    if (StyleNode* candle = firstStyle(StyleNode::CandlestickSeries))
        candle->setValue("risingColor", c);
}

namespace {
// The band colours of the blue, orange, purple and yellow families.
void bandHigh(StyleNode* band, const QColor& c)
{
    // The band may be null, since bandStyle passes on a failed lookup; these helpers make the test
    // so that the setters below need not.
    if (!band || !c.isValid())
        return;
    band->setValue("lineColorHigh", c);
    band->child("pointStyle")->setValue("color", c);
}
void bandLow(StyleNode* band, const QColor& c)
{
    if (!band || !c.isValid())
        return;
    band->setValue("lineColorLow", c);
    band->child("pointStyle")->setValue("colorBelowBaseline", c);
}
void bandArea(StyleNode* band, const char* key, const QColor& c)
{
    if (!band || !c.isValid())
        return;
    // Fades a copy to the same 0.6 as the red and green areas of band 0, so the three bands look
    // equally strong.
    QColor faded = c;
    faded.setAlphaF(0.6f);
    band->setValue(QLatin1String(key), faded);
}
} // namespace

// This setter and the seven after it follow one pattern: base first, then the family's index, then
// its side of a band. Blue and purple take the high line and normal area, orange and yellow the
// low line and inverted area.
void PaletteChartTheme::setBlueColorDark(const QColor& c)
{
    ChartTheme::setBlueColorDark(c);
    setDarkColourAtIndex(2, c);
    bandArea(bandStyle(1), "areaColorNormal", c);
}

void PaletteChartTheme::setBlueColorLight(const QColor& c)
{
    ChartTheme::setBlueColorLight(c);
    setLightColourAtIndex(2, c);
    bandHigh(bandStyle(1), c);
}

void PaletteChartTheme::setOrangeColorDark(const QColor& c)
{
    ChartTheme::setOrangeColorDark(c);
    setDarkColourAtIndex(3, c);
    bandArea(bandStyle(1), "areaColorInverted", c);
}

void PaletteChartTheme::setOrangeColorLight(const QColor& c)
{
    ChartTheme::setOrangeColorLight(c);
    setLightColourAtIndex(3, c);
    bandLow(bandStyle(1), c);
}

void PaletteChartTheme::setPurpleColorDark(const QColor& c)
{
    ChartTheme::setPurpleColorDark(c);
    setDarkColourAtIndex(4, c);
    bandArea(bandStyle(2), "areaColorNormal", c);
}

void PaletteChartTheme::setPurpleColorLight(const QColor& c)
{
    ChartTheme::setPurpleColorLight(c);
    setLightColourAtIndex(4, c);
    bandHigh(bandStyle(2), c);
}

void PaletteChartTheme::setYellowColorDark(const QColor& c)
{
    ChartTheme::setYellowColorDark(c);
    setDarkColourAtIndex(5, c);
    bandArea(bandStyle(2), "areaColorInverted", c);
}

void PaletteChartTheme::setYellowColorLight(const QColor& c)
{
    ChartTheme::setYellowColorLight(c);
    setLightColourAtIndex(5, c);
    bandLow(bandStyle(2), c);
}

// Colours the texts and lines that belong to no series: titles, legend, axes with their ticks, the
// gesture box, and the outline and stick of candles. An invalid colour stops before any of them is
// touched.
void PaletteChartTheme::setBlackColor(const QColor& c)
{
    ChartTheme::setBlackColor(c);
    if (!c.isValid())
        return;
    boxGestureStyle()->setValue("boxLineColor", c);
    chartTitleStyle()->setValue("textColor", c);
    legendStyle()->setValue("fontColor", c);
    legendStyle()->setValue("titleFontColor", c);
    legendStyle()->setValue("borderColor", c);
    for (StyleNode* axis : {xAxisStyle(), yAxisStyle()}) {
        axis->child("titleStyle")->setValue("textColor", c);
        axis->setValue("lineColor", c);
        for (const char* tick : {"majorTickStyle", "minorTickStyle"}) {
            axis->child(QLatin1String(tick))->setValue("labelColor", c);
            axis->child(QLatin1String(tick))->setValue("lineColor", c);
        }
    }
    if (StyleNode* candle = firstStyle(StyleNode::CandlestickSeries)) {
        candle->setValue("outlineColor", c);
        candle->setValue("stickColor", c);
    }
}

void PaletteChartTheme::setBlackColorLowAlpha(const QColor& c)
{
    ChartTheme::setBlackColorLowAlpha(c);
    // Written through even when absent: the grid lines then have no colour.
    const QVariant v = c.isValid() ? QVariant(c) : QVariant();
    // The tracking line differs from the grid lines below: an invalid colour leaves it as it was,
    // while the grid lines lose theirs.
    if (c.isValid())
        boxGestureStyle()->setValue("trackingLineColor", c);
    for (StyleNode* axis : {xAxisStyle(), yAxisStyle()})
        axis->child("majorGridLineStyle")->setValue("lineColor", v);
}

void PaletteChartTheme::updateFromTheme(ChartTheme* other)
{
    if (!other)
        return;
    // The background is copied before the kinds of theme part ways, so it is taken over from a
    // midnight theme as well.
    chartStyle()->setValue("backgroundColor", other->chartStyle()->value("backgroundColor"));
    chartStyle()->setValue("backgroundColorGradient", other->chartStyle()->value("backgroundColorGradient"));
    if (auto* midnight = qobject_cast<DarkChartTheme*>(other)) {
        // The midnight theme names its colours by hue; brown stands in for
        // the red family, and one grey serves both black entries.
        const DarkChartTheme::MidnightColours& m = midnight->midnightColours();
        setBlackColor(m.grey);
        setBlackColorLowAlpha(m.grey);
        setBlueColorDark(m.blueDark);
        setBlueColorLight(m.blueLight);
        setGreenColorDark(m.greenDark);
        setGreenColorLight(m.greenLight);
        // There is no bright shade to take, so the light one is used twice. A rising candle then
        // has the same colour at both ends of its gradient, where this theme's own palette has two
        // greens.
        setGreenColorBrightLight(m.greenLight);
        setOrangeColorDark(m.orangeDark);
        setOrangeColorLight(m.orangeLight);
        setPurpleColorDark(m.purpleDark);
        setPurpleColorLight(m.purpleLight);
        setRedColorDark(m.brownDark);
        setRedColorLight(m.brownLight);
        setRedColorBrightLight(m.brownLight);
        setYellowColorDark(m.yellowDark);
        setYellowColorLight(m.yellowLight);
        // Leaves before the copy by key below, which would write over the colours just mapped.
        return;
    }
    // For any other theme the palette goes across by key name. The results are not looked at, so a
    // refused key does not keep the rest from being copied.
    for (const QString& key : ChartTheme::paletteKeys())
        setValueForKey(other->valueForKeyPath(key), key);
}

bool PaletteChartTheme::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    if (!ChartTheme::setValueForKeyPath(value, keyPath)) {
        tyLog(QStringLiteral("Requested keypath (%1) is not assignable").arg(keyPath));
        return false;
    }
    return true;
}

// Handles the two switches itself, so that a value set by key passes through the setters and
// reaches the styles; every other key is left to the base.
bool PaletteChartTheme::setValueForKey(const QVariant& value, const QString& key)
{
    if (key != QLatin1String("showFill") && key != QLatin1String("showPoints"))
        return ChartTheme::setValueForKey(value, key);
    const int id = value.metaType().id();
    // Strings are turned away although Qt would convert them, because toBool makes true of nearly
    // any text, even "no". Numbers pass: 0 switches off and 2 switches on. A refused value leaves
    // the switch as it is.
    if (value.isNull() || id == QMetaType::QString || id == QMetaType::QColor || !value.canConvert<bool>())
        return false;
    if (key == QLatin1String("showFill"))
        setShowFill(value.toBool());
    else
        setShowPoints(value.toBool());
    return true;
}

// Reports true although nothing was stored, so an unknown key counts as dealt with and not as a
// failure.
bool PaletteChartTheme::setValueForUndefinedKey(const QVariant& value, const QString& key)
{
    Q_UNUSED(value);
    tyLog(QStringLiteral("The requested key (%1) is not known").arg(key));
    return true;
}
