/*
 * Draws the rates of the weeks, months or years as columns that can be zoomed, and keeps the
 * newest column up to date with the open positions. Rows go from TYPFAnalyzeService into
 * m_chartDataSource, which the chart reads back through the data source methods. At the start of a
 * render the newest rate is worked out and the y range set; at the end the newest columns are
 * brought into view. The chart is made on the first appearance, so rows may arrive before it
 * exists. configMask has to follow a change of rows, because it covers the page when there are
 * none.
 */
#include "TYPalRateViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "Color.h"
#include "CustomChartTheme.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "Screen.h"
#include "Screenshot.h"
#include "TYPFAnalyzeService.h"
#include "TYFigureText.h"
#include "TYPalBarChartTooltip.h"
#include "TYPositionService.h"
#include "TYRateChart.h"
#include "TYShareRoutine.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/Crosshair.h"
#include "charts/ChartTheme.h"
#include "charts/NumberAxis.h"

#include <algorithm>
#include <cmath>

const QString TYPalRateViewController::kShareText = QStringLiteral("#我的收益不错吧！@Kestova");
const QString TYPalRateViewController::kShareEvent = QStringLiteral("shareFromPALView2nd");

namespace {
const QColor kChartBackground(36, 36, 36);

// The height a column is drawn at: a rate the figure rule cannot show (a
// reply's 1e308) stands at the base line, where it cannot take the axis and
// its labels with it; its tooltip reads the dash.
double drawnRate(double rate)
{
    // The test is made on the value after narrowing to float, because the y range is worked out in
    // float too. A rate of 12.5 passes unchanged, while one too large for a float is drawn at 0.
    return TYFigureText::shown(double(float(rate))) ? rate : 0.0;
}

// Weeks, months and years come as different row types. Turning them into one list type lets the
// rest of the page work the same way for all three.
template <class Row>
QList<TYPFDimRateEntity> asRows(const QList<Row>& rows)
{
    QList<TYPFDimRateEntity> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.append(r);
    return out;
}

} // namespace

TYPalRateViewController::TYPalRateViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    m_selectedDimension = 0;
    m_firstRender = true;
}

TYPalRateViewController::~TYPalRateViewController()
{
    // A mask taken out of the page has no parent to delete it, so it is deleted here; one still in
    // the page is left to its parent.
    if (m_emptyMask && !m_emptyMask->parentWidget())
        delete m_emptyMask.data();
}

void TYPalRateViewController::loadView()
{
    // The page as the pager lays it out: the area below the bars.
    auto* root = new View(QRectF(0, 0, Screen::kWidth, Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(root);
}

void TYPalRateViewController::viewDidLoad()
{
    configSubView();
}

void TYPalRateViewController::configSubView()
{
    view()->setBackgroundColor(kChartBackground);
}

void TYPalRateViewController::viewDidAppear(bool)
{
    // The chart's existence marks the first appearance, so coming back to the page does not build
    // a second chart or button. The chart goes first: the rows are loaded into it, and the share
    // button is placed from its frame.
    if (!m_columnChart) {
        configChart();
        loadDataSource();
        configShareButton();
    }
    configMask();
}

void TYPalRateViewController::loadDataSource()
{
    setChartDataSource(asRows(TYPFAnalyzeService::allWeekRateEntities()));
}

void TYPalRateViewController::setChartDataSource(const QList<TYPFDimRateEntity>& rows)
{
    // Every read of the store is a new list, so the chart always reloads.
    m_chartDataSource = rows;
    // Without a chart the rows are just kept; it asks for them through the data source methods
    // once it is there.
    if (m_columnChart) {
        m_columnChart->reloadData();
        m_columnChart->redraw();
    }
}

void TYPalRateViewController::updateChartDisplay(int dimension)
{
    // Raised before the rows are set, because setting them redraws the chart and the end of that
    // render reads the flag.
    m_firstRender = true;
    m_selectedDimension = dimension;
    switch (dimension) {
    case 0:
        setChartDataSource(asRows(TYPFAnalyzeService::allWeekRateEntities()));
        break;
    case 1:
        setChartDataSource(asRows(TYPFAnalyzeService::allMonthRateEntities()));
        break;
    case 2:
        setChartDataSource(asRows(TYPFAnalyzeService::allYearRateEntities()));
        break;
    // An unknown dimension keeps the rows now shown and does not redraw.
    default:
        break;
    }
}

void TYPalRateViewController::updateDisplay()
{
    // Called for its effect, to have the view loaded before the mask is measured from it and added
    // to it.
    view();
    m_firstRender = true;
    // Read again after the synchronisation: a holding it closed has its
    // result in the period profit already.
    m_positions.reset();
    updateChartDisplay(m_selectedDimension);
    configMask();
    emit displayUpdated();
}

void TYPalRateViewController::configChart()
{
    auto* tooltip = new TYPalBarChartTooltip();
    // The tooltip keeps this function, so it holds the controller weakly: once the controller is
    // gone, the drawn value is returned instead.
    QPointer<TYPalRateViewController> self(this);
    tooltip->setRateForColumn([self](int index, double drawn) {
        // The rate is looked up in the rows rather than taken from the column, since drawnRate may
        // have put the column at 0. An index outside the current rows falls back to the drawn
        // value.
        return self && index >= 0 && index < self->m_chartDataSource.size() ? self->m_chartDataSource[index].rate() : drawn;
    });
    m_columnChart = TYRateChart::install(view(),
                                         {.theme = {.background = kChartBackground,
                                                    .borderWidth = 1.0,
                                                    .titleColour = QColor(),
                                                    .titleShadow = false},
                                          .zooming = true},
                                         tooltip, this, this);
}

void TYPalRateViewController::configShareButton()
{
    const Image normal = Images::named(QStringLiteral("share_icon.png"));
    // Without a chart the height falls back to that of the mask: 480 - 214 = 266 on a 480-point
    // screen, which puts the button at 286.
    const QRectF chart = m_columnChart ? m_columnChart->frame() : QRectF(0, 0, 0, Screen::kHeight - 214);
    m_shareButton = new Button(QRectF(QPointF(view()->frame().width() - 40, chart.y() + chart.height() + 20), normal.size()));
    m_shareButton->setObjectName(QStringLiteral("shareButton"));
    m_shareButton->setImage(normal, Control::Normal);
    m_shareButton->setImage(Images::named(QStringLiteral("share_press.png")), Control::Highlighted);
    m_shareButton->setShowsTouchWhenHighlighted(true);
    m_shareButton->addTarget(this, [this] { handleShareTapped(); }, Control::TouchUpInside);
    view()->addSubview(m_shareButton);
}

void TYPalRateViewController::configMask()
{
    if (!m_emptyMask) {
        const double width = view()->frame().width();
        m_emptyMask = new View(QRectF(0, 0, width, Screen::kHeight - 214));
        m_emptyMask->setObjectName(QStringLiteral("emptyMask"));
        m_emptyMask->setBackgroundColor(kChartBackground);
        const Image picture = Images::named(QStringLiteral("emptysy.png"));
        auto* image = new ImageView(QRectF(QPointF((width - picture.size().width()) / 2, 70), picture.size()));
        image->setImage(picture);
        m_emptyMask->addSubview(image);
    }
    // The mask is created once and then only moved in and out. Added again, it comes after the
    // chart among the subviews and so lies over it.
    if (!m_chartDataSource.isEmpty())
        m_emptyMask->removeFromSuperview();
    else
        view()->addSubview(m_emptyMask);
}

// ---- sharing -------------------------------------------------------------------

QImage TYPalRateViewController::shareImage()
{
    // The navigation controller's view is preferred, so that the picture includes the bars around
    // the page.
    NavigationController* nav = navigationController();
    View* base = nav ? nav->view() : view();
    if (!m_columnChart)
        return Screenshot::snapshotWithOpenGLViews(base, {}).toImage();
    View* pager = parentViewController() ? parentViewController()->view() : view();
    // The top of the pager's content measured in the view being captured, because the chart's
    // drawing surface has to be placed in that view's coordinates. With the content at 64 and this
    // page at y 0, the surface goes to 0 + 20 + 64 = 84.
    const double contentTop = pager->convertPointToView(QPointF(0, 0), base).y();
    // Always 20 from the left, whatever page the view stands on.
    return ChartSnapshot::snapshot(base, m_columnChart->drawingSurface(),
                                   QPointF(20, view()->frame().y() + 20 + contentTop))
        .toImage();
}

void TYPalRateViewController::handleShareTapped()
{
    Analytics::event(kShareEvent);
    showShareWidgetWithImage(shareImage(), kShareText, view());
}

void TYPalRateViewController::showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase)
{
    TYShareRoutine::showShareWidgetWithImage(this, image, title, hudBase);
}

void TYPalRateViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYPalRateViewController::showFail()
{
    TYShareRoutine::showFail(view());
}

void TYPalRateViewController::hideHud(View* view)
{
    TYShareRoutine::hideHud(view);
}

// ---- chart ----------------------------------------------------------------------

double TYPalRateViewController::floatProfit()
{
    // The live positions are read once and kept, as this runs several times in a render.
    // updateDisplay drops them, so new prices count only from then on.
    if (!m_positions)
        m_positions = TYPositionService::positionWithStatus(QStringLiteral("LIVE"));
    double profit = 0;
    // Price less cost, times amount: 100 shares bought at 10 and now at 12 add 200, and a position
    // below its cost takes away.
    for (const TYPositionEntity& p : std::as_const(*m_positions))
        profit += (p.price() - p.buy_cost()) * p.amount();
    return profit;
}

void TYPalRateViewController::recomputeNewestRate()
{
    if (m_chartDataSource.isEmpty())
        return;
    // A reference into the list, so the new rate is also what the range, the column and the
    // tooltip read. Only the rate is written and the stored profit stays as it was, so running
    // this again does not add the floating profit twice.
    TYPFDimRateEntity& newest = m_chartDataSource.last();
    // With 200 floating, 300 already in the period's profit and a total cost of 10000, the rate
    // becomes 500 / 10000 * 100 = 5.
    const double sum = floatProfit() + newest.profit();
    // Nothing earned, or no cost to measure it against: no rate.
    if (sum == 0 || newest.total_cost() == 0)
        newest.setRate(0);
    else
        newest.setRate(double(float(sum)) / newest.total_cost() * 100);
}

int TYPalRateViewController::numberOfSeriesInChart(ChartView*)
{
    return 1;
}

ChartSeries* TYPalRateViewController::seriesAtIndex(ChartView* chart, int)
{
    auto* columns = new ColumnSeries();
    // The theme's style is cloned, so the colours set below go to this series' own copy and not to
    // the theme.
    if (StyleNode* base = chart && chart->theme() ? chart->theme()->seriesStyle(StyleNode::ColumnSeries, 5, false) : nullptr)
        columns->setStyle(base->clone());
    StyleNode* style = columns->style();
    // Red above the base line and green below it: gains are red and losses green, as is usual on
    // Chinese markets.
    style->setValue(QStringLiteral("areaColor"), QColor(255, 0, 0));
    style->setValue(QStringLiteral("areaColorGradient"), QColor(150, 14, 14));
    style->setValue(QStringLiteral("areaColorBelowBaseline"), QColor(0, 224, 47));
    style->setValue(QStringLiteral("areaColorGradientBelowBaseline"), QColor(0, 148, 0));
    style->setValue(QStringLiteral("lineColor"), QColor(Qt::black));
    style->setValue(QStringLiteral("lineColorBelowBaseline"), QColor(Qt::black));
    style->setValue(QStringLiteral("lineWidth"), 0.0);
    columns->setShowInLegend(false);
    columns->setAnimationEnabled(true);
    columns->setCrosshairEnabled(true);
    return columns;
}

int TYPalRateViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    return int(m_chartDataSource.size());
}

ChartDataPoint TYPalRateViewController::dataPointAtIndex(ChartView*, int dataIndex, int)
{
    if (dataIndex < 0 || dataIndex >= m_chartDataSource.size())
        return ChartDataPoint();
    // Must come before the row is read below, or the last column would be drawn with the stored
    // rate, without the floating profit.
    if (dataIndex == m_chartDataSource.size() - 1)
        recomputeNewestRate();
    const TYPFDimRateEntity& row = m_chartDataSource[dataIndex];
    return ChartDataPoint(row.displayName(), drawnRate(row.rate()));
}

ChartAxis* TYPalRateViewController::yAxisForSeriesAtIndex(ChartView* chart, int)
{
    return chart ? chart->yAxis() : nullptr;
}

void TYPalRateViewController::chartRenderStarted(ChartView* chart, bool)
{
    // The check for no rows also protects the call to first() below.
    if (!chart || !chart->yAxis() || m_chartDataSource.isEmpty())
        return;
    // The range is taken before the columns are asked for, so the newest one
    // is worked out first: the range then holds the column as it is drawn.
    recomputeNewestRate();
    // Measured on the drawn heights, not the raw rates, so a rate that cannot be shown counts as 0
    // and does not stretch the range.
    float highest = float(drawnRate(m_chartDataSource.first().rate()));
    float lowest = highest;
    for (const TYPFDimRateEntity& row : std::as_const(m_chartDataSource)) {
        highest = std::max(highest, float(drawnRate(row.rate())));
        lowest = std::min(lowest, float(drawnRate(row.rate())));
    }
    // Five points of margin at each end. Rates from -3.4 to 12.3 give -8.4 and 17.3, cut towards
    // zero to a range of -8 to 17; the cut takes less than one point, so the columns still fit.
    // Rates from 7 to 10 give 0 to 15, and rates from -12 to -8 give -17 to 0.
    const float hi = highest + 5.0f;
    const float lo = lowest - 5.0f;
    if (!std::isfinite(hi) || !std::isfinite(lo))
        return;
    // The base line stays in view, also when every period lost: the columns
    // hang from it.
    chart->yAxis()->setDefaultRange(
        ChartRange(lo < 0 ? std::trunc(double(lo)) : 0.0, std::max(0.0, std::trunc(double(hi)))));
}

void TYPalRateViewController::chartRenderFinished(ChartView* chart)
{
    // updateChartDisplay raises the flag again, so a change of dimension or a synchronisation is
    // treated like a first render.
    TYRateChart::showNewestAfterFirstRender(chart, m_firstRender);
}
