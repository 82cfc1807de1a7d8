/*
 * Turns holdings into chart parts. A series index gives a key, the key gives the look of the
 * series, and the same index picks which of a holding's prices becomes y. The points and the y
 * range put each price through the same TYFigureText::shown test, so a price that is not plotted
 * cannot stretch the axis. Nothing is kept between calls, but configureAxes must come before
 * applyYRange, which needs a y axis to work on.
 */
#include "TYPositionChart.h"

#include "Color.h"
#include "TYFigureText.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/NumberAxis.h"
#include "charts/ScatterSeries.h"

#include <algorithm>
#include <cmath>

namespace TYPositionChart {

// An index other than 0 or 1 falls to the target. priceOf falls back the same way, and the two
// must stay in step or a series would draw another one's prices.
QString keyForIndex(int index)
{
    switch (index) {
    case 0: return QStringLiteral("currentPrice");
    case 1: return QStringLiteral("cut_point");
    default: return QStringLiteral("earn_point");
    }
}

namespace {
void shortTicksWithoutGrid(ChartAxis* axis)
{
    StyleNode* style = axis->style();
    style->child(QStringLiteral("majorTickStyle"))->setValue(QStringLiteral("lineLength"), 1.0);
    style->child(QStringLiteral("minorTickStyle"))->setValue(QStringLiteral("lineLength"), 1.0);
    style->child(QStringLiteral("majorGridLineStyle"))->setValue(QStringLiteral("showMajorGridLines"), false);
}
} // namespace

void configureAxes(ChartView* chart)
{
    auto* x = new CategoryAxis();
    x->setEnableGesturePanning(true);
    x->setEnableMomentumPanning(true);
    x->setEnableGestureZooming(false);
    x->setEnableMomentumZooming(false);
    x->style()->child(QStringLiteral("majorTickStyle"))->setValue(QStringLiteral("tickLabelOrientation"), 0);
    shortTicksWithoutGrid(x);
    // The window covers 5.5 units of the axis; panning reaches the holdings beyond it, since
    // zooming is off.
    x->setDefaultRange(ChartRange(-0.5, 5));
    chart->setXAxis(x);

    auto* y = new NumberAxis();
    y->style()->child(QStringLiteral("titleStyle"))->setValue(QStringLiteral("titleOrientation"), 0);
    y->setEnableGesturePanning(true);
    y->setEnableMomentumPanning(true);
    y->setEnableGestureZooming(false);
    y->setEnableMomentumZooming(false);
    shortTicksWithoutGrid(y);
    y->setNumberStyle(NumberAxis::CurrencyStyle);
    y->setCurrencySymbol(QString());
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->setYAxis(y);
}

ChartSeries* seriesForKey(const QString& key, ChartTheme* theme)
{
    if (key == QLatin1String("currentPrice")) {
        auto* columns = new ColumnSeries();
        // The theme's style is cloned so that the colours set below stay with this series. It has
        // to be set before them, because it replaces the style they are written to. With no theme
        // the series keeps its own style.
        if (StyleNode* base = theme ? theme->seriesStyle(StyleNode::ColumnSeries, 5) : nullptr)
            columns->setStyle(base->clone());
        columns->style()->setValue(QStringLiteral("areaColor"), Color::rgb(0, 106, 205));
        columns->style()->setValue(QStringLiteral("areaColorGradient"), Color::rgb(83, 141, 219));
        columns->style()->setValue(QStringLiteral("lineColor"), Color::clear());
        columns->setShowInLegend(false);
        columns->setAnimationEnabled(true);
        return columns;
    }
    auto* points = new ScatterSeries();
    StyleNode* point = points->style()->child(QStringLiteral("pointStyle"));
    // Only the stop-loss key gives green; any other key that reaches here gives red.
    point->setValue(QStringLiteral("innerColor"),
                    key == QLatin1String("cut_point") ? Color::rgb(0, 203, 19) : Color::rgb(203, 0, 0));
    point->setValue(QStringLiteral("color"), Color::clear());
    points->setAnimationEnabled(true);
    return points;
}

namespace {
double priceOf(const TYPositionEntity& position, int seriesIndex)
{
    switch (seriesIndex) {
    case 0: return position.price();
    case 1: return position.cutpoint();
    default: return position.earnpoint();
    }
}
} // namespace

// Only series 0 is ever narrowed: 12.34 becomes about 12.34000015, while stop-loss and target keep
// double precision.
ChartDataPoint dataPoint(const TYPositionEntity& position, int seriesIndex, bool narrowPrice)
{
    const double y = priceOf(position, seriesIndex);
    // A price the figure rule shows as a dash is not plotted: the holding
    // keeps its place on the axis with no column or point of its own.
    if (!TYFigureText::shown(y))
        return ChartDataPoint(position.name(), QVariant());
    return ChartDataPoint(position.name(), seriesIndex == 0 && narrowPrice ? double(float(y)) : y);
}

// With prices of 12.5, 10 and 15.25 the result is 20.25, which applyYRange cuts to 20. Holdings
// whose prices are all dashes give 10, as an empty list does.
double calculateMaxPoint(const QList<TYPositionEntity>& positions)
{
    if (positions.isEmpty())
        return 10.0;
    // The largest of the prices plotted, narrowed as maxPrice narrows them.
    float highest = 0;
    bool any = false;
    for (const TYPositionEntity& p : positions) {
        for (int series = 0; series < kSeriesCount; ++series) {
            const double y = priceOf(p, series);
            if (!TYFigureText::shown(y))
                continue;
            // The first price shown is taken as it is, not compared with the starting 0, so that 0
            // never counts as a price.
            highest = any ? std::max(highest, float(y)) : float(y);
            any = true;
        }
    }
    return any ? double(highest) + 5.0 : 10.0;
}

void applyYRange(ChartView* chart, const QList<TYPositionEntity>& positions)
{
    if (!chart || !chart->yAxis())
        return;
    // Cut toward zero, as a whole number; held as a double, since a price
    // near the figure limit has no int.
    chart->yAxis()->setDefaultRange(ChartRange(0, std::trunc(calculateMaxPoint(positions))));
}

} // namespace TYPositionChart
