// The charts of the stock detail screen: three stacked candle charts of a
// stock (day, week, month; the segment control shows one) or the net-value
// line of a fund, and the share button that sends the visible one.
#include "TYStockDetailViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "ScrollView.h"
#include "Screenshot.h"
#include "CustomChartTheme.h"
#include "TYKLineChart.h"
#include "TYShareRoutine.h"
#include "TextBound.h"
#include "View.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/DarkChartTheme.h"
#include "charts/DateTimeAxis.h"
#include "charts/NumberAxis.h"

namespace {
// Seconds in a day, as the chart windows are given in seconds: 30 * kDay is 2,592,000.
constexpr qint64 kDay = 86400;
} // namespace

// Builds one candle chart, hooks it up to this controller and adds it to the container. It does
// not store the pointer: the caller must assign it to the period's field, or the list lookup
// cannot recognise the chart.
ChartView* TYStockDetailViewController::makeCandleChart(qint64 windowSeconds)
{
    const QRectF container = m_candleChartView->frame();
    auto* chart = new ChartView(QRectF(container.x(), 0, container.width(), container.height()));
    chart->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin
                               | View::FlexibleTopMargin | View::FlexibleHeight | View::FlexibleBottomMargin);
    chart->setTheme(new DarkChartTheme());
    chart->setDoubleTapResetsZoom(true);
    chart->setAutoRotates(false);
    TYKLineChart::configureAxes(chart, windowSeconds);
    // From here on the chart gets its series and points from this object and reports finished
    // renders to it, so the controller has to outlive the chart's use of it.
    chart->setDataSource(this);
    chart->setDelegate(this);
    m_candleChartView->addSubview(chart);
    return chart;
}

// Can be called repeatedly: a chart that exists is kept, and one whose pointer has gone null is
// built again.
void TYStockDetailViewController::configCandleChart()
{
    // Only a screen with a grid has a chart area to draw in.
    if (!m_candleChartView)
        return;
    // The windows grow with the candle so that each chart opens on a similar number of them: 30
    // calendar days hold a little over 20 trading days, 150 days about 21 weeks and 600 days about
    // 20 months.
    if (!isFund()) {
        if (!m_candleChartDay)
            m_candleChartDay = makeCandleChart(30 * kDay);
        if (!m_candleChartWeek)
            m_candleChartWeek = makeCandleChart(150 * kDay);
        if (!m_candleChartMonth)
            m_candleChartMonth = makeCandleChart(600 * kDay);
        return;
    }
    // Without this check a second call would stack another line chart over the first.
    if (m_lineChart)
        return;
    const QRectF container = m_candleChartView->frame();
    auto* chart = new ChartView(QRectF(container.x(), 0, container.width(), container.height()));
    chart->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin
                               | View::FlexibleTopMargin | View::FlexibleHeight | View::FlexibleBottomMargin);
    chart->setTheme(new DarkChartTheme());
    chart->setDataSource(this);
    chart->setDelegate(this);
    chart->setAutoRotates(false);
    // A fund's history is drawn whole and holds still.
    auto* x = new DateTimeAxis();
    x->setEnableGesturePanning(true);
    x->setEnableGestureZooming(true);
    x->setEnableMomentumPanning(true);
    x->setEnableMomentumZooming(true);
    // The line ends at the newest net value, and so does the axis.
    x->style()->child(QStringLiteral("majorGridLineStyle"))->setValue(QStringLiteral("showMajorGridLines"), false);
    chart->setXAxis(x);
    auto* y = new NumberAxis();
    y->style()->child(QStringLiteral("titleStyle"))->setValue(QStringLiteral("titleOrientation"), 0);
    // The value axis takes no gestures or momentum, so dragging and pinching act along the dates
    // only.
    y->setEnableGesturePanning(false);
    y->setEnableGestureZooming(false);
    y->setEnableMomentumPanning(false);
    y->setEnableMomentumZooming(false);
    y->setNumberStyle(NumberAxis::CurrencyStyle);
    y->setCurrencySymbol(QString());
    chart->setYAxis(y);
    CustomChartTheme::configureChartAppearance(chart);
    // Set after configureChartAppearance() so that this dark grey stays, whatever background that
    // call applied.
    chart->setBackgroundColor(Color::rgb(42, 42, 42));
    m_candleChartView->addSubview(chart);
    m_lineChart = chart;
}

// Turns a period into its chart; the result can be null for a valid period too, if that chart has
// not been built.
ChartView* TYStockDetailViewController::periodChart(int period) const
{
    switch (period) {
    case Day: return m_candleChartDay;
    case Week: return m_candleChartWeek;
    case Month: return m_candleChartMonth;
    default: return nullptr;
    }
}

// Finds the list by comparing the chart's address with the stored pointers. A fund has a single
// chart, so its branch ignores the argument.
const std::optional<QList<TYSecurity>>& TYStockDetailViewController::listFor(ChartView* chart) const
{
    if (isFund())
        return m_resultArray;
    if (chart == m_candleChartDay)
        return m_dayArray;
    if (chart == m_candleChartWeek)
        return m_weekArray;
    // Reached by the month chart and by any pointer that matched neither field above.
    return m_monthArray;
}

// One series per chart is why the series index is ignored in the methods below.
int TYStockDetailViewController::numberOfSeriesInChart(ChartView*)
{
    return 1;
}

// For a stock, asking for the series also changes state: the result list is replaced, or emptied
// if that period has not loaded. QList shares its storage until one side is modified, so the
// assignment does not copy each record.
ChartSeries* TYStockDetailViewController::seriesAtIndex(ChartView* chart, int)
{
    if (isFund())
        return TYKLineChart::netValueSeries();
    // A stock's working copy is the list of the chart being drawn.
    m_resultArray = listFor(chart);
    return TYKLineChart::candleSeries();
}

int TYStockDetailViewController::numberOfDataPointsForSeriesAtIndex(ChartView* chart, int)
{
    const std::optional<QList<TYSecurity>>& list = listFor(chart);
    // A missing list counts as zero points, so a chart can be drawn before its data arrives. The
    // cast is there because the chart interface counts in int.
    return list ? int(list->size()) : 0;
}

ChartDataPoint TYStockDetailViewController::dataPointAtIndex(ChartView* chart, int dataIndex, int)
{
    const std::optional<QList<TYSecurity>>& list = listFor(chart);
    // Guards against an index that no longer fits the list. With 60 records, index 59 is the last
    // valid one and 60 returns an empty point.
    if (!list || dataIndex < 0 || dataIndex >= list->size())
        return ChartDataPoint();
    const TYSecurity& record = list->at(dataIndex);
    return isFund() ? TYKLineChart::netValuePoint(record) : TYKLineChart::candlePoint(record);
}

// Acts once per controller. For a fund it reveals the marker and title only when the line is
// drawn, so they do not appear over an empty chart.
void TYStockDetailViewController::chartRenderFinished(ChartView*)
{
    if (!m_firstRender)
        return;
    if (isFund()) {
        if (m_marker)
            m_marker->setAlpha(1);
        if (m_titleLabel)
            m_titleLabel->setAlpha(1);
    }
    // Cleared for stocks as well, where the first of the three charts to finish ends the first
    // render for all.
    m_firstRender = false;
}

// ---- sharing ---------------------------------------------------------------------------------

QList<Button*> TYStockDetailViewController::shareButtons() const
{
    QList<Button*> out;
    for (const QPointer<Button>& b : m_shareButtons)
        if (b)
            out << b;
    return out;
}

// Unlike configCandleChart(), each call adds one more button. The scroll view must exist, and the
// grid must be laid out first because the position depends on its bottom edge.
void TYStockDetailViewController::configShareButton()
{
    const Image icon = Images::named(QStringLiteral("icon_share.png"));
    // Takes its size from the icon and sits 5 below the grid: a grid bottom of 300 puts the button
    // at y 305.
    auto* button = new Button(QRectF(QPointF(10, gridBottom() + 5), icon.size()));
    button->setImage(icon, Control::Normal);
    button->setShowsTouchWhenHighlighted(true);
    button->addTarget(this, [this] { handleShareButtonTapped(); }, Control::TouchUpInside);
    m_scrollView->addSubview(button);
    m_shareButtons << button;
}

// Type 1 follows the selected segment. Other types get the line chart, which is null if none was
// built, and the caller must handle that.
ChartView* TYStockDetailViewController::sharedChart() const
{
    if (m_securityType != 1)
        return m_lineChart;
    switch (m_selectedIndex) {
    case Day: return m_candleChartDay;
    case Week: return m_candleChartWeek;
    default: return m_candleChartMonth;
    }
}

void TYStockDetailViewController::handleShareButtonTapped()
{
    Analytics::event(QStringLiteral("shareFromDetailView"));
    NavigationController* nav = navigationController();
    // Capturing from the navigation controller's view takes in what it shows around this page;
    // without one, the page's own view is used.
    View* base = nav ? nav->view() : view();
    Image capture;
    if (ChartView* chart = sharedChart()) {
        // The surface's origin is relative to the canvas, so it is converted to the base view
        // before the two are combined. With the canvas at (0, 100) in the base and the surface at
        // (5, 10), the chart lands at (5, 110).
        ChartSurface* surface = chart->drawingSurface();
        // Laid over the capture exactly where the chart shows on the screen.
        capture = ChartSnapshot::snapshot(
            base, surface, chart->canvas()->convertPointToView(QPointF(surface->x(), surface->y()), base));
    } else {
        // With no chart to lay over, the plain screenshot is shared, so the button still works
        // before the charts exist.
        capture = Screenshot::snapshotWithOpenGLViews(base, {});
    }
    showShareWidgetWithImage(capture, kShareText.arg(TextBound::isolated(m_stockName)), view());
}

void TYStockDetailViewController::showShareWidgetWithImage(const Image& image, const QString& title, View* hudBase)
{
    TYShareRoutine::showShareWidgetWithImage(this, image.toImage(), title, hudBase);
}

// Shows the result on this controller's own view, as showFail() does, and not on the navigation
// controller's view used for the capture.
void TYStockDetailViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYStockDetailViewController::showFail()
{
    TYShareRoutine::showFail(view());
}
