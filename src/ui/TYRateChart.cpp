/*
 * Builds a chart with a category x axis and a number y axis, and adds it to a host view. install
 * passes both axes through styleAxis and connects the tooltip, data source and delegate before the
 * first reloadData, so that the first drawing already has them. showNewestAfterFirstRender is a
 * separate step, driven by a flag that the caller keeps and sets again when new data should start
 * at its end.
 */
#include "TYRateChart.h"

#include "Screen.h"
#include "View.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"
#include "charts/NumberAxis.h"

namespace TYRateChart {

namespace {
// Panning is on for either axis; only zooming, with its momentum, depends on the caller's look.
void styleAxis(ChartAxis* axis, bool zooming)
{
    axis->setEnableGesturePanning(true);
    axis->setEnableMomentumPanning(true);
    axis->setEnableGestureZooming(zooming);
    axis->setEnableMomentumZooming(zooming);
    StyleNode* style = axis->style();
    style->setValueForKeyPath(QStringLiteral("majorTickStyle.lineLength"), 1.0);
    style->setValueForKeyPath(QStringLiteral("minorTickStyle.lineLength"), 1.0);
    style->setValueForKeyPath(QStringLiteral("majorGridLineStyle.showMajorGridLines"), true);
}
} // namespace

ChartView* install(View* host, const Look& look, CrosshairTooltip* tooltip, ChartDataSource* source,
                   ChartDelegate* delegate)
{
    auto* chart = new ChartView(QRectF(0, 0, host->frame().width(), Screen::kHeight - 214));
    chart->setObjectName(QStringLiteral("columnChart"));
    chart->setAutoRotates(false);
    CustomChartTheme::applyDarkLook(chart, look.theme);

    auto* xAxis = new CategoryAxis();
    xAxis->setDefaultRange(ChartRange(-1, 6));
    // "2013-07" under each of seven columns would be cut to "201…": every
    // other month (or third) is labelled instead, each label whole.
    xAxis->setThinsLabelsToFit(true);
    styleAxis(xAxis, look.zooming);
    xAxis->style()->setValueForKeyPath(QStringLiteral("majorTickStyle.tickLabelOrientation"), 0);
    chart->setXAxis(xAxis);

    // The label format prints whole numbers with a percent sign and does no scaling: 12.6 reads
    // "13%", and a rate given as 0.126 would read "0%".
    auto* yAxis = new NumberAxis();
    styleAxis(yAxis, look.zooming);
    if (look.levelYTitle)
        yAxis->style()->setValueForKeyPath(QStringLiteral("titleStyle.titleOrientation"), 0);
    // The values are percentages already.
    yAxis->setLabelFormat(QStringLiteral("%.0f%%"));
    chart->setYAxis(yAxis);

    chart->crosshair()->setTooltip(tooltip);
    chart->setDataSource(source);
    chart->setDelegate(delegate);
    host->addSubview(chart);
    chart->reloadData();
    chart->redraw();
    return chart;
}

void showNewestAfterFirstRender(ChartView* chart, bool& firstRender)
{
    // A null chart leaves the flag set, so a later call can still pan. With a chart the flag is
    // cleared even if there is no x axis to pan.
    if (!firstRender || !chart)
        return;
    if (chart->xAxis())
        chart->xAxis()->panToEnd(true);
    firstRender = false;
}

} // namespace TYRateChart
