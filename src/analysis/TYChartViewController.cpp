/*
 * Draws the cash flows as columns on a landscape screen and shares a picture of them. viewDidLoad
 * fills m_cashFlowArray first and then builds the chart, which fetches its series and points
 * through the data source callbacks. An entry gets its sign from columnValue and its height from
 * drawnValue, while the tooltip asks back for the signed amount itself. The start of a render fits
 * the y axis to the values, and the end of the first one pans the x axis to the last columns. The
 * back button and device orientation 1 both end in dismissChartVC.
 */
#include "TYChartViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "Color.h"
#include "Device.h"
#include "Image.h"
#include "ImageView.h"
#include "Images.h"
#include "InterfaceOrientation.h"
#include "Label.h"
#include "Notification.h"
#include "Screen.h"
#include "Screenshot.h"
#include "TYShareRoutine.h"
#include "TYCashFlowChatTooltip.h"
#include "TYCashFlowService.h"
#include "TYFigureText.h"
#include "TessalyWidget.h"
#include "View.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartSurface.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/Crosshair.h"
#include "charts/DarkChartTheme.h"
#include "charts/NumberAxis.h"

#include <algorithm>
#include <cmath>

const QString TYChartViewController::kPageName = QStringLiteral("现金流大图界面");
const QString TYChartViewController::kShareText = QStringLiteral("#Kestova#赚点钱不容易，银子就是这么花出去的。@Kestova");

namespace {
const QColor kBackground(36, 36, 36);

// Writes into the axis's existing style and leaves its other entries alone, so each axis can also
// carry settings of its own.
void shortTicksWithGrid(ChartAxis* axis)
{
    StyleNode* style = axis->style();
    style->child(QStringLiteral("majorTickStyle"))->setValue(QStringLiteral("lineLength"), 1.0);
    style->child(QStringLiteral("minorTickStyle"))->setValue(QStringLiteral("lineLength"), 1.0);
    style->child(QStringLiteral("majorGridLineStyle"))->setValue(QStringLiteral("showMajorGridLines"), true);
}

// The column's value: money put in goes below zero.
float columnValue(const TYCashFlow& flow)
{
    // An amount of 5000 becomes -5000 for type 1 and stays 5000 for any other type.
    const float amount = float(flow.amount());
    return flow.cashFlowTypeId() == 1 ? -amount : amount;
}

// The height the chart draws: an amount the figure rule cannot show (the
// closing flow of holdings synced at 1e308) stands at the base line, where
// it cannot take the axis with it; its tooltip reads the dash.
double drawnValue(float value)
{
    return TYFigureText::shown(double(value)) ? double(value) : 0.0;
}
} // namespace

TYChartViewController::TYChartViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYChartViewController::viewDidLoad()
{
    TessalyWidget::registOrientationChangeNotification(this);
    view()->setBackgroundColor(kBackground);
    configBackButton();
    configShareButton();
    // Must come before configBarChart, because the chart reads m_cashFlowArray through the
    // callbacks below.
    loadDataSource();
    // Places the title label and nothing more; the chart itself comes from configBarChart.
    renderChart();
    configBarChart();
}

double TYChartViewController::gap2StatusBar() const
{
    // Moves the two buttons and the title down together: version 7.0 gives 5, version 6.1 gives 0.
    return Device::systemVersion().toDouble() >= 7.0 ? 5.0 : 0.0;
}

void TYChartViewController::configBackButton()
{
    const Image normal = Images::named(QStringLiteral("btn_chart_back.png"));
    m_backButton = new Button(QRectF(QPointF(20, gap2StatusBar() + 20), normal.size()));
    m_backButton->setImage(normal, Control::Normal);
    m_backButton->setImage(Images::named(QStringLiteral("btn_chart_back_press.png")), Control::Highlighted);
    m_backButton->addTarget(this, [this] { handleBackButtonTapped(); }, Control::TouchUpInside);
    view()->addSubview(m_backButton);
    view()->bringSubviewToFront(m_backButton);
}

void TYChartViewController::configShareButton()
{
    const Image icon = Images::named(QStringLiteral("icon_share.png"));
    // The portrait frame's height serves as the landscape width. With a height of 460 and an icon
    // 40 wide, x is 420 and the button ends at 460, short of the full screen length by the status
    // bar's height.
    const double x = Screen::applicationFrame().height() - icon.size().width();
    m_shareButton = new Button(QRectF(QPointF(x, gap2StatusBar() + 20), icon.size()));
    m_shareButton->setImage(icon, Control::Normal);
    m_shareButton->setShowsTouchWhenHighlighted(true);
    m_shareButton->addTarget(this, [this] { handleShareButtonTapped(); }, Control::TouchUpInside);
    view()->addSubview(m_shareButton);
}

void TYChartViewController::loadDataSource()
{
    m_cashFlowArray = TYCashFlowService::allCashFlows();
}

void TYChartViewController::renderChart()
{
    // The landscape screen's length is the portrait application frame's height plus the status bar.
    const double screenWidth = Screen::applicationFrame().height() + Screen::kStatusBarHeight;
    // Centres a label 200 wide: a screen length of 480 gives x 140.
    m_titleLabel = new Label(QRectF((screenWidth - 200) / 2, gap2StatusBar() + 7, 200, 45));
    m_titleLabel->setText(QStringLiteral("现金流"));
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setTextColor(Color::lightText());
    m_titleLabel->setShadowColor(Color::lightTextShadow());
    m_titleLabel->setShadowOffset(QPointF(0, 1));
    view()->addSubview(m_titleLabel);
}

void TYChartViewController::configBarChart()
{
    // A second call keeps the chart that is already there, with its axes and scroll position.
    if (m_columnChart)
        return;
    const QRectF app = Screen::applicationFrame();
    const double screenWidth = app.height() + Screen::kStatusBarHeight;
    // Width and height are swapped against the portrait frame: a frame 320 wide leaves a chart 255
    // high below a top of 65.
    m_columnChart = new ChartView(QRectF(0, kChartTop, screenWidth, app.width() - kChartTop));
    // The screen turns itself; the chart must not turn again inside it.
    m_columnChart->setAutoRotates(false);
    m_columnChart->setBackgroundColor(kBackground);

    auto* theme = new DarkChartTheme();
    StyleNode* chartStyle = theme->chartStyle();
    chartStyle->setValue(QStringLiteral("borderColor"), QVariant());
    chartStyle->setValue(QStringLiteral("borderWidth"), 0.0);
    chartStyle->setValue(QStringLiteral("plotAreaBorderColor"), QVariant());
    chartStyle->setValue(QStringLiteral("plotAreaBorderWidth"), 1.0);
    chartStyle->setValue(QStringLiteral("canvasBackgroundColor"), kBackground);
    chartStyle->setValue(QStringLiteral("plotAreaBackgroundColor"), kBackground);
    StyleNode* titleStyle = theme->chartTitleStyle();
    titleStyle->setValue(QStringLiteral("backgroundColor"), kBackground);
    titleStyle->setValue(QStringLiteral("titleCentresOn"), 0);
    titleStyle->setValue(QStringLiteral("overlapChartTitle"), true);
    m_columnChart->setTheme(theme);
    // Written through the theme the chart holds, after setTheme, so this border width of 1 comes
    // later than the 0 set above.
    m_columnChart->theme()->chartStyle()->setValue(QStringLiteral("borderWidth"), 1.0);
    m_columnChart->theme()->chartStyle()->setValue(QStringLiteral("backgroundColor"), kBackground);
    if (Label* title = m_columnChart->titleLabel()) {
        title->setTextColor(QColor(139, 138, 138));
        title->setShadowColor(QColor(37, 37, 39));
        title->setShadowOffset(QPointF(0, 1));
    }

    // The chart's questions and render reports come to this object. The axes are set further down,
    // and the callbacks that use them test for null.
    m_columnChart->setDataSource(this);
    m_columnChart->setDelegate(this);

    auto* x = new CategoryAxis();
    // The window is six units wide, from -1 to 5, so a longer list has to be panned.
    // chartRenderFinished moves it to the end after the first render.
    x->setDefaultRange(ChartRange(-1, 5));
    x->style()->child(QStringLiteral("majorTickStyle"))->setValue(QStringLiteral("tickLabelOrientation"), 0);
    x->setEnableGesturePanning(true);
    x->setEnableMomentumPanning(true);
    x->setEnableGestureZooming(false);
    x->setEnableMomentumZooming(true);
    shortTicksWithGrid(x);
    m_columnChart->setXAxis(x);

    // No default range is given here: it depends on the amounts, and chartRenderStarted sets it
    // for each render.
    auto* y = new NumberAxis();
    y->style()->child(QStringLiteral("titleStyle"))->setValue(QStringLiteral("titleOrientation"), 0);
    y->setEnableGesturePanning(true);
    y->setEnableMomentumPanning(true);
    y->setEnableGestureZooming(false);
    y->setEnableMomentumZooming(true);
    shortTicksWithGrid(y);
    // The format wins over the percent style: the labels are plain amounts.
    y->setNumberStyle(NumberAxis::PercentStyle);
    y->setLabelFormat(QStringLiteral("%.0f"));
    m_columnChart->setYAxis(y);

    auto* tooltip = new TYCashFlowChatTooltip();
    // The amounts as the ledger holds them, the dashes included.
    QPointer<TYChartViewController> self(this);
    // Holds the QPointer rather than a bare this: once the screen is gone, the tooltip falls back
    // to the drawn value. An index outside the list gets the same fallback.
    tooltip->setAmountForColumn([self](int index, float drawn) {
        return self && index >= 0 && index < self->m_cashFlowArray.size() ? columnValue(self->m_cashFlowArray[index]) : drawn;
    });
    m_columnChart->crosshair()->setTooltip(tooltip);
    view()->addSubview(m_columnChart);
}

// ---- appearance and rotation ---------------------------------------------------------

void TYChartViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYChartViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

bool TYChartViewController::shouldAutorotate() const
{
    return true;
}

int TYChartViewController::supportedInterfaceOrientations() const
{
    // Together with shouldAutorotate this keeps the screen in landscape;
    // shouldAutorotateToInterfaceOrientation expresses the same limit for a single orientation, so
    // change them together.
    return InterfaceOrientation::MaskLandscape;
}

bool TYChartViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return InterfaceOrientation::isLandscape(orientation);
}

void TYChartViewController::orientationChanged(const Notification&)
{
    // Only value 1 closes the chart; other orientations leave it open.
    if (Device::currentDevice()->orientation() == 1)
        dismissChartVC();
}

void TYChartViewController::handleBackButtonTapped()
{
    dismissChartVC();
}

void TYChartViewController::dismissChartVC()
{
    dismissViewController(true);
}

// ---- chart ------------------------------------------------------------------------------

int TYChartViewController::numberOfSeriesInChart(ChartView*)
{
    return 1;
}

ChartSeries* TYChartViewController::seriesAtIndex(ChartView* chart, int)
{
    auto* columns = new ColumnSeries();
    ChartTheme* theme = chart ? chart->theme() : nullptr;
    // The theme's style is cloned because the colours below are written into it; without the copy
    // they would change the theme itself. Without a chart or theme the series keeps the style it
    // was created with.
    if (StyleNode* base = theme ? theme->seriesStyle(StyleNode::ColumnSeries, 5) : nullptr)
        columns->setStyle(base->clone());
    // Fetched after setStyle, so that the values go into the clone and not into the style it
    // replaced.
    StyleNode* s = columns->style();
    // Red stands above the base line for money taken out, green below it for money put in,
    // matching the ledger's amount colours.
    s->setValue(QStringLiteral("areaColor"), QColor(255, 0, 0));
    s->setValue(QStringLiteral("areaColorGradient"), QColor(150, 14, 14));
    s->setValue(QStringLiteral("lineColor"), QColor(Qt::black));
    s->setValue(QStringLiteral("areaColorBelowBaseline"), QColor(0, 224, 47));
    s->setValue(QStringLiteral("areaColorGradientBelowBaseline"), QColor(0, 148, 0));
    s->setValue(QStringLiteral("lineColorBelowBaseline"), QColor(Qt::black));
    s->setValue(QStringLiteral("lineWidth"), 0.0);
    columns->setShowInLegend(false);
    columns->setAnimationEnabled(true);
    columns->setCrosshairEnabled(true);
    return columns;
}

int TYChartViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    // The same list and order as in dataPointAtIndex and the tooltip's callback; an index must
    // mean the same entry in all three.
    return int(m_cashFlowArray.size());
}

ChartDataPoint TYChartViewController::dataPointAtIndex(ChartView*, int dataIndex, int)
{
    // An index outside the list yields a default point instead of reading past the end.
    if (dataIndex < 0 || dataIndex >= m_cashFlowArray.size())
        return ChartDataPoint();
    const TYCashFlow& flow = m_cashFlowArray[dataIndex];
    return ChartDataPoint(TessalyWidget::stringFromDate(flow.happenDate(), QStringLiteral("yyyy-MM-dd")),
                          drawnValue(columnValue(flow)));
}

ChartAxis* TYChartViewController::yAxisForSeriesAtIndex(ChartView* chart, int)
{
    return chart ? chart->yAxis() : nullptr;
}

QList<float> TYChartViewController::sortedValues() const
{
    // Sorts a copy, since the order of m_cashFlowArray decides the order of the columns. It takes
    // the drawn heights, so an amount that cannot be shown counts as 0 and does not stretch the
    // axis.
    QList<float> values;
    for (const TYCashFlow& flow : m_cashFlowArray)
        values.append(float(drawnValue(columnValue(flow))));
    std::sort(values.begin(), values.end());
    return values;
}

double TYChartViewController::calculateMaxPoint() const
{
    const QList<float> values = sortedValues();
    // Leaves 500 of room above the highest column. Drawn values of -2000 and 3000 give 3500 here
    // and -2500 in calculateMinPoint.
    return values.isEmpty() ? 0.0 : double(values.last()) + 500;
}

double TYChartViewController::calculateMinPoint() const
{
    const QList<float> values = sortedValues();
    return values.isEmpty() ? 0.0 : double(values.first()) - 500;
}

void TYChartViewController::chartRenderStarted(ChartView* chart, bool)
{
    // Without entries the axis keeps the range it has.
    if (m_cashFlowArray.isEmpty() || !chart || !chart->yAxis())
        return;
    // A positive lower end is replaced by 0 so that the base line stays in view: values 800 and
    // 1000 give 300 and 1500, and the range becomes 0 to 1500. Fractions are cut off, so 1734.56
    // becomes 1734.
    const double lowest = calculateMinPoint();
    const double highest = calculateMaxPoint();
    // Truncated as doubles: an amount beyond the int range must not wrap round.
    const double minimum = lowest < 0 ? std::trunc(lowest) : 0.0;
    chart->yAxis()->setDefaultRange(ChartRange(minimum, std::trunc(highest)));
}

void TYChartViewController::chartRenderFinished(ChartView* chart)
{
    // Later renders must not pull the user back to the end after panning. The flag is cleared
    // after the pan, so a render without an x axis leaves the pan for the next one.
    if (!m_firstRender || !chart || !chart->xAxis())
        return;
    chart->xAxis()->panToEnd(true);
    m_firstRender = false;
}

// ---- sharing ------------------------------------------------------------------------------

Image TYChartViewController::shareImage()
{
    View* root = view();
    // Without a drawing surface a snapshot of the whole view is used. Otherwise the surface is
    // placed by mapTo, which needs root to be one of its parents; this holds because the chart was
    // added to view().
    ChartSurface* surface = m_columnChart ? m_columnChart->drawingSurface() : nullptr;
    if (!surface)
        return Screenshot::snapshotWithOpenGLViews(root, {});
    // Where the surface lies on the screen's view: the chart starts 65 down.
    return ChartSnapshot::snapshot(root, surface, surface->mapTo(root, QPoint(0, 0)));
}

void TYChartViewController::handleShareButtonTapped()
{
    // Counts the tap, whether or not a share is completed afterwards.
    Analytics::event(QStringLiteral("shareFromCashChartView"));
    showShareWidgetWithImage(shareImage().toImage(), kShareText, view());
}

void TYChartViewController::showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase)
{
    // The sharing steps are left to TYShareRoutine, which gets this screen as the first argument
    // and hudBase as the view for its messages. The methods below pass on to the same routine.
    TYShareRoutine::showShareWidgetWithImage(this, image, title, hudBase);
}

void TYChartViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYChartViewController::showFail()
{
    TYShareRoutine::showFail(view());
}

void TYChartViewController::hideHud(View* view)
{
    // The parameter hides the method view(), so this acts on the view passed in, unlike
    // showSuccess and showFail, which use the screen's own.
    TYShareRoutine::hideHud(view);
}
