#include "DarkChartTheme.h"

DarkChartTheme::DarkChartTheme(QObject* parent)
    : ChartTheme(parent)
{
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
        candle->setValue("stickColor", QVariant()); // wicks take their candle's colour
    }
}
