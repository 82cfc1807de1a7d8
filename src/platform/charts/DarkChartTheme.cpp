/*
 * Lays dark colours over the styles that ChartTheme sets up. setStyles() runs the base version
 * first and then overwrites single keys, so a key not named here keeps its base value. The
 * constructor also fills a separate palette of hues, which setStyles() doesn't read.
 */
#include "DarkChartTheme.h"

namespace {
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}
} // namespace

// The colours are matched to the fields of MidnightColours by position, so both lists must keep
// the same order.
DarkChartTheme::DarkChartTheme(QObject* parent)
    : ChartTheme(parent)
    , m_midnight{rgb(0.75, 0.75, 0.78),
                 rgb(0.20, 0.36, 0.58), rgb(0.36, 0.56, 0.84),
                 rgb(0.24, 0.50, 0.32), rgb(0.42, 0.78, 0.50),
                 rgb(0.70, 0.42, 0.16), rgb(0.95, 0.62, 0.30),
                 rgb(0.40, 0.28, 0.58), rgb(0.62, 0.48, 0.86),
                 rgb(0.50, 0.32, 0.20), rgb(0.76, 0.52, 0.34),
                 rgb(0.72, 0.66, 0.22), rgb(0.96, 0.90, 0.40)}
{
    // Virtual calls don't reach a subclass during construction, so a subclass has to run its own
    // setStyles().
    DarkChartTheme::setStyles();
}

void DarkChartTheme::setStyles()
{
    ChartTheme::setStyles();
    const QColor text(200, 200, 200);
    const QColor background(30, 30, 32);
    chartStyle()->setValue("backgroundColor", background);
    chartStyle()->setValue("backgroundColorGradient", background);
    chartStyle()->setValue("canvasBackgroundColor", background);
    chartStyle()->setValue("plotAreaBackgroundColor", background);
    chartTitleStyle()->setValue("textColor", text);
    legendStyle()->setValue("fontColor", text);
    for (StyleNode* axis : {xAxisStyle(), yAxisStyle()}) {
        axis->setValue("lineColor", QColor(120, 120, 124));
        axis->child("majorTickStyle")->setValue("labelColor", text);
        axis->child("majorTickStyle")->setValue("lineColor", QColor(120, 120, 124));
        axis->child("minorTickStyle")->setValue("lineColor", QColor(120, 120, 124));
        // White at alpha 36 of 255, about 14 per cent opaque, so the grid stays fainter than the
        // axis lines.
        axis->child("majorGridLineStyle")->setValue("lineColor", QColor(255, 255, 255, 36));
        axis->child("titleStyle")->setValue("textColor", text);
    }
    crosshairStyle()->setValue("lineColor", QColor(230, 230, 230));
    crosshairStyle()->setValue("defaultTextColor", QColor(Qt::white));
    crosshairStyle()->setValue("defaultBackgroundColor", QColor(0, 0, 0, 170));
    crosshairStyle()->setValue("defaultBorderColor", QColor(120, 120, 124));
    StyleNode* donut = seriesStyle(StyleNode::DonutSeries, 0);
    donut->setValue("labelFontColor", QColor(Qt::white));
    for (StyleNode* candle : seriesStyles(StyleNode::CandlestickSeries, false) + seriesStyles(StyleNode::CandlestickSeries, true)) {
        candle->setValue("outlineColor", text);
        // The null is stored as an entry of its own: it hides any fallback colour, and color()
        // then returns its caller's default.
        candle->setValue("stickColor", QVariant()); // wicks take their candle's colour
    }
}
