/*
 * Shows the live holdings as a donut by total cost with a paged legend, above four rows of profit
 * and rate for the week, the month, the year and the whole time. loadDataSource reads the holdings
 * and sums their cost, and must run before calculate, which fills the rows. The period rows are
 * worked out on the spot from the newest stored period plus the floating profit. The total runs on
 * a worker thread, and its figures are shown if no newer run has been started. Worker threads are
 * listed per page and across pages, so that they can be stopped and waited for.
 */
#include "TYPalViewController.h"

#include "ActivityIndicator.h"
#include "Analytics.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "Clock.h"
#include "Color.h"
#include "CustomChartTheme.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LineView.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "Screenshot.h"
#include "ScrollView.h"
#include "TYCashFlowCell.h"
#include "TYCashFlowService.h"
#include "TYContentArea.h"
#include "TYFigureText.h"
#include "TYLegendStrip.h"
#include "TYPFAnalyzeService.h"
#include "TYPositionService.h"
#include "TYShareRoutine.h"
#include "TYXirrService.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "charts/ChartSurface.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/DonutSeries.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>

// Used both to begin and to end the page view, so the two log calls name the same page.
const QString TYPalViewController::kPageName = QStringLiteral("收益分析界面");
const QString TYPalViewController::kShareText = QStringLiteral("#Kestova#来看看我的持仓分布与收益。@Kestova");
const QString TYPalViewController::kShareEvent = QStringLiteral("shareFromPalView");

namespace {
const QString kCellId = QStringLiteral("pal cell");
const QString kEmptyRow = QStringLiteral("0 (0%)");
const QColor kChartBackground(36, 36, 36);
constexpr double kRowHeight = 30;
constexpr int kSeparatorTag = 4104;

// Holds the work given to setTotalCalculation. While it is empty, calculateTotal falls back on
// calculateTotalResult.
TYPalViewController::TotalCalculation& totalCalculation()
{
    static TYPalViewController::TotalCalculation calculation;
    return calculation;
}

// Every run's thread not yet ended, of every page. Touched on the main thread only.
QList<QPointer<QThread>>& runningTotals()
{
    static QList<QPointer<QThread>> runs;
    return runs;
}

// A finished thread deletes itself, so an entry may be null already or may point at a thread that
// has ended but is not yet deleted. Both go, which keeps the lists from growing with each
// calculation.
void dropEnded(QList<QPointer<QThread>>& runs)
{
    runs.removeIf([](const QPointer<QThread>& run) { return !run || run->isFinished(); });
}

// A run cannot be cut short from outside: it is asked to stop (its work
// looks at QThread::isInterruptionRequested between its steps) and waited for.
void stopAndWait(QList<QPointer<QThread>>& runs)
{
    // All runs are asked before the first is waited for. They wind down side by side, and the wait
    // lasts about as long as the slowest one rather than the sum of them.
    for (const QPointer<QThread>& run : std::as_const(runs))
        if (run)
            run->requestInterruption();
    for (const QPointer<QThread>& run : std::as_const(runs))
        if (run)
            run->wait();
    runs.clear();
}

double applicationHeight()
{
    return Screen::applicationFrame().height();
}

// "%.0f(%.2f%%)": the profit and the rate in per cent, each a dash when it
// cannot be shown; too wide, the rate is written again without decimals.
void showResult(Label* label, double profit, double ratePercent)
{
    const auto written = [&](int decimals) {
        return QStringLiteral("%1(%2)").arg(TYFigureText::fixed(profit, 0), TYFigureText::percent(ratePercent, decimals));
    };
    label->setFigure(written(2), written(0));
}
} // namespace

TYPalViewController::TYPalViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("pal title")));
    m_firstRender = true;
}

TYPalViewController::~TYPalViewController()
{
    // A run still working reads the book and whatever its work was given;
    // none of it may be left running once the page that started it is gone.
    stopAndWait(m_runs);
    // This page's threads have ended by now, so they leave the list shared by all pages; runs of
    // other pages stay in it.
    dropEnded(runningTotals());
    // Pieces the page keeps while no view holds them belong to no one else.
    for (const QPointer<View>& kept :
         {QPointer<View>(m_emptyMask), QPointer<View>(m_donutChart), QPointer<View>(m_legendScrollView),
          QPointer<View>(m_lineView), m_weekAccessory, m_monthAccessory, m_quarterAccessory, m_totalAccessory})
        if (kept && !kept->parentWidget())
            delete kept.data();
}

// Runs on the worker thread and works on locals and the services alone, with no access to the
// page. An empty result means that it was asked to stop, which is different from a result that
// carries an error.
std::optional<TYPalViewController::TotalResult> TYPalViewController::calculateTotalResult(const TYStopRequest& stop)
{
    // Each step gives up when asked and leaves figures that mean nothing, so
    // each is looked at before the next one takes it.
    TotalResult result;
    // An error here does not end the work. It travels in the result, the profit is still worked
    // out, and updateTotalLabel decides what can be shown.
    result.xirr = TYXirrService::calculateXirr(&result.error, stop);
    if (stop.isAsked())
        return std::nullopt;
    const QList<TYCashFlow> flows = TYCashFlowService::allCashFlows(stop);
    if (stop.isAsked())
        return std::nullopt;
    result.pal = TYXirrService::calculatePal(flows, stop);
    if (stop.isAsked())
        return std::nullopt;
    return result;
}

// Takes effect with the next calculateTotal; a run already started keeps the copy it was given. An
// empty function brings the built-in work back.
void TYPalViewController::setTotalCalculation(TotalCalculation calculation)
{
    totalCalculation() = std::move(calculation);
}

// Blocks the caller until the runs of all pages have ended. A run that gave up delivers no
// figures, so its page's total row is not rewritten.
void TYPalViewController::waitForRunningTotals()
{
    stopAndWait(runningTotals());
}

// ---- views -------------------------------------------------------------------

void TYPalViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this, QStringLiteral("tableView"));
    // The donut and legend stand in the section header; where the rows must
    // scroll (the pager ends them above its page dots) they take the header
    // along rather than slide under it.
    m_tableView->setStyle(TableView::StyleGrouped);
}

void TYPalViewController::viewDidLoad()
{
    configEmptyMask();
    // Must come before configAccessoryViews, which takes the indicators as they are and places
    // them without a null test.
    configIndicators();
    configAccessoryViews();
    TessalyWidget::configBaseViewBackgroundColor(this);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
}

void TYPalViewController::configEmptyMask()
{
    const double width = view()->frame().width();
    // As high as the section header, so it covers the donut and the legend together. It has no
    // parent yet; sectionHeaderViewForTable puts it in or takes it out as holdings come and go.
    m_emptyMask = new View(QRectF(0, 0, width, applicationHeight() - 164));
    m_emptyMask->setObjectName(QStringLiteral("emptyMask"));
    m_emptyMask->setBackgroundColor(kChartBackground);
    const Image picture = Images::named(QStringLiteral("emptysy.png"));
    auto* image = new ImageView(QRectF(QPointF((width - picture.size().width()) / 2, 70), picture.size()));
    image->setImage(picture);
    m_emptyMask->addSubview(image);
}

void TYPalViewController::configIndicators()
{
    for (QPointer<ActivityIndicator>* indicator :
         {&m_weekIndicator, &m_monthIndicator, &m_quarterIndicator, &m_totalIndicator}) {
        *indicator = new ActivityIndicator(ActivityIndicator::White);
        (*indicator)->sizeToFit();
    }
}

void TYPalViewController::configAccessoryViews()
{
    const double half = view()->frame().width() / 2;
    // The accessory and label entries are addresses of members, because the loop fills them in.
    // The indicators exist already and are passed by value.
    const struct {
        QPointer<View>* accessory;
        QPointer<Label>* label;
        ActivityIndicator* indicator;
        const char* name;
    } rows[] = {{&m_weekAccessory, &m_weekLabel, m_weekIndicator, "weekLabel"},
                {&m_monthAccessory, &m_monthLabel, m_monthIndicator, "monthLabel"},
                {&m_quarterAccessory, &m_quarterLabel, m_quarterIndicator, "quarterLabel"},
                {&m_totalAccessory, &m_totalLabel, m_totalIndicator, "totalLabel"}};
    for (const auto& row : rows) {
        auto* accessory = new View(QRectF(0, 0, half, kRowHeight));
        accessory->setBackgroundColor(Color::clear());
        // On a view 320 wide, half is 160: the label ends at 140 and the indicator is centred at
        // 150, so the spinner turns beside the figure and not over it.
        auto* label = new Label(QRectF(0, 5, half - 20, 20));
        label->setObjectName(QString::fromLatin1(row.name));
        label->setBackgroundColor(Color::clear());
        label->setTextAlignment(Qt::AlignRight);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setShowsFigure(true);
        label->setTextColor(Color::lightText());
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        accessory->addSubview(label);
        row.indicator->setCenter(QPointF(half - 10, 15));
        accessory->addSubview(row.indicator);
        *row.accessory = accessory;
        *row.label = label;
    }
}

// Row 2 is the year: the members named quarter carry the year's figures, filled by calculateYear.
// The page keeps these views itself and hands them to whichever cell shows the row, so a table
// reload does not lose the figures.
View* TYPalViewController::accessoryViewForRow(int row) const
{
    switch (row) {
    case 0: return m_weekAccessory;
    case 1: return m_monthAccessory;
    case 2: return m_quarterAccessory;
    case 3: return m_totalAccessory;
    default: return nullptr;
    }
}

void TYPalViewController::configChart()
{
    const double width = view()->frame().width();
    // 30 less than the section header, which leaves a band for the legend strip underneath.
    auto* chart = new ChartView(QRectF(0, 0, width, applicationHeight() - 194));
    chart->setObjectName(QStringLiteral("donutChart"));
    chart->setAutoRotates(false);
    CustomChartTheme::applyDarkLook(chart, {.background = kChartBackground,
                                            .borderWidth = 0.0,
                                            .titleColour = QColor(139, 138, 138),
                                            .titleShadow = true});
    chart->setTitle(QStringLiteral("持仓分布与收益"));
    chart->setDataSource(this);
    chart->setDelegate(this);
    m_donutChart = chart;

    auto* lines = new LineView(QRectF(0, 0, width, chart->frame().height()));
    lines->setUserInteractionEnabled(false);
    lines->setBackgroundColor(Color::clear());
    m_lineView = lines;

    // Comes after the data source and delegate are set, since the chart gets its series and points
    // through them.
    chart->reloadData();
    chart->redraw();
}

// Fills the legend from the holdings and the donut's colours. chartRenderFinished calls it after a
// render that follows new data; before the donut and the strip both exist it does nothing.
void TYPalViewController::configLegendScrollView()
{
    if (!m_legendScrollView || !m_donutChart)
        return;
    const double half = view()->frame().width() / 2;
    QVariantList colours;
    // The colours come from the donut's own theme style, so a name in the legend can match its
    // slice. They repeat when there are more holdings than colours: with 5 colours, entry 7 takes
    // colour 7 % 5 = 2.
    if (StyleNode* donut = m_donutChart->theme()->seriesStyle(StyleNode::DonutSeries, 0, false))
        colours = donut->value(QStringLiteral("flavourColors")).toList();
    QList<TYLegendStrip::Entry> entries;
    entries.reserve(m_chartDataSource.size());
    for (int i = 0; i < m_chartDataSource.size(); ++i) {
        const TYPositionEntity& p = m_chartDataSource[i];
        // Floating profit plus the holding's stored profit. At price 12, buy cost 10, amount 100
        // and a stored profit of 50 that is 2 * 100 + 50 = 250. floatProfit leaves the stored part
        // out, so the legend need not add up to it.
        const double profit = (p.price() - p.buy_cost()) * p.amount() + p.profit();
        entries.append({colours.isEmpty() ? QColor() : colours[i % colours.size()].value<QColor>(), p.name(),
                        TYFigureText::fixed(profit, 2), TYFigureText::fixed(profit, 0)});
    }
    // Back at the first pair: a strip resting between items would show one cut in half.
    m_legendScrollView->setEntries(std::move(entries), half);

    // One button serves every rebuild of the strip.
    if (!m_shareButton) {
        const Image icon = Images::named(QStringLiteral("icon_share.png"));
        m_shareButton = new Button(QRectF(QPointF(view()->frame().width() - 20 - icon.size().width(), 10), icon.size()));
        m_shareButton->setObjectName(QStringLiteral("shareButton"));
        m_shareButton->setImage(icon, Control::Normal);
        m_shareButton->setShowsTouchWhenHighlighted(true);
        m_shareButton->addTarget(this, [this] { handleShareButtonTapped(); }, Control::TouchUpInside);
    }
    m_donutChart->addSubview(m_shareButton);

    if (!m_legendHint) {
        // In the band between the donut and the strip.
        const double chartHeight = m_donutChart->frame().height();
        // On a chart 266 high the label runs from y 249 to 264 and ends 2 above the strip.
        m_legendHint = new Label(QRectF(view()->frame().width() - 10 - 100, chartHeight - 17, 100, 15));
        m_legendHint->setObjectName(QStringLiteral("legendHint"));
        m_legendHint->setBackgroundColor(Color::clear());
        m_legendHint->setFont(Label::systemFont(11));
        m_legendHint->setTextAlignment(Qt::AlignRight);
        m_legendHint->setTextColor(QColor(139, 138, 138));
        m_legendHint->setShadowColor(QColor(37, 37, 39));
        m_legendHint->setShadowOffset(QPointF(0, 1));
    }
    m_donutChart->addSubview(m_legendHint);
    updateLegendHint();
}

// Writes the position as page and page count, with an arrow on the sides where there is more. Runs
// after each rebuild of the legend and while the strip scrolls.
void TYPalViewController::updateLegendHint()
{
    if (!m_legendHint || !m_legendScrollView)
        return;
    const qsizetype count = m_chartDataSource.size();
    // Rounded up, as two items share a page: 5 holdings make (5 + 1) / 2 = 3 pages. With none or
    // one page the hint is hidden.
    const int pages = int((count + 1) / 2);
    m_legendHint->setHidden(pages <= 1);
    if (pages <= 1)
        return;
    // The strip pages by its width, two items at a time; with an odd count
    // the last page ends at the last item.
    const double width = m_legendScrollView->frame().width();
    const double x = m_legendScrollView->contentOffset().x();
    const double last = std::max(0.0, m_legendScrollView->contentSize().width() - width);
    // Take a strip 320 wide with a content of 800, so last is 480. An offset of 320 gives
    // floor(1.5) + 1 = 2. At 479.6 the formula alone would give floor(1.99) + 1 = 2 although the
    // strip is at its end; the test against last, with half a point of slack, makes it 3.
    int page = x >= last - 0.5 ? pages : int(std::floor(x / width + 0.5)) + 1;
    // An offset below zero, as when the strip is pulled past its start, would otherwise give page
    // 0.
    page = std::clamp(page, 1, pages);
    m_legendHint->setText((page > 1 ? QStringLiteral("‹ ") : QString()) + QStringLiteral("%1/%2").arg(page).arg(pages)
                          + (page < pages ? QStringLiteral(" ›") : QString()));
}

void TYPalViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    // The table reports to the same delegate, so the sender is compared first.
    if (scrollView == m_legendScrollView)
        updateLegendHint();
}

// Makes a new container and moves the same donut, strip and mask into it. With an application
// height of 460 the header is 296 high: the donut takes 0 to 266 and the strip 266 to 296. The
// three offsets 164, 194 and the strip's 30 must be changed together.
View* TYPalViewController::sectionHeaderViewForTable()
{
    const double width = view()->frame().width();
    auto* header = new View(QRectF(0, 0, width, applicationHeight() - 164));
    header->setBackgroundColor(kChartBackground);
    if (m_donutChart)
        header->addSubview(m_donutChart);
    if (m_legendScrollView) {
        const QRectF f = m_legendScrollView->frame();
        m_legendScrollView->setFrame(QRectF(f.x(), applicationHeight() - 194, f.width(), f.height()));
        header->addSubview(m_legendScrollView);
    }
    // The mask goes in last so that it lies over the donut and the strip while there are no
    // holdings.
    if (m_emptyMask) {
        if (!m_chartDataSource.isEmpty())
            m_emptyMask->removeFromSuperview();
        else
            header->addSubview(m_emptyMask);
    }
    return header;
}

// ---- appearance --------------------------------------------------------------

void TYPalViewController::viewWillAppear(bool)
{
    // On the first appearance there is no donut yet, so this just stores the holdings; configChart
    // draws them later. On later appearances it redraws the donut straight away.
    loadDataSource();
    Analytics::beginLogPageView(kPageName);
}

void TYPalViewController::viewDidAppear(bool)
{
    // The donut and the strip are built once and then kept for later appearances.
    if (!m_donutChart) {
        configChart();
        m_legendScrollView = new TYLegendStrip(QRectF(0, 0, view()->frame().width(), 30));
        m_legendScrollView->setObjectName(QStringLiteral("legendScrollView"));
        m_legendScrollView->setShowsVerticalScrollIndicator(false);
        // It rests on whole pairs of items, never on one cut in half.
        m_legendScrollView->setPagingEnabled(true);
        m_legendScrollView->setDelegate(this);
        m_legendScrollView->setBackgroundColor(kChartBackground);
    }
    // Brings the header up again, and with it puts the donut and the strip into a view. Without
    // the reload the newly built pieces would not be on the page.
    m_tableView->reloadData();
    calculate();
}

void TYPalViewController::viewWillDisappear(bool)
{
    // Lets the first render after the return rebuild the legend, since prices and holdings may
    // have changed meanwhile.
    m_firstRender = true;
    Analytics::endLogPageView(kPageName);
}

void TYPalViewController::updateDisplay()
{
    // Makes sure the view is loaded: the pager may call this for a page not yet shown, and the
    // table and labels used below are made while loading.
    view();
    // The synchronisation may have sold a holding: its loss is then in the
    // period profit, and counting its floating loss too would take it twice.
    m_firstRender = true;
    loadDataSource();
    // The header again: the first synchronisation of a book brings its
    // holdings, and the empty mask must not stay over their donut.
    m_tableView->reloadData();
    calculate();
    emit displayUpdated();
}

// ---- figures -------------------------------------------------------------------

void TYPalViewController::setChartDataSource(const QList<TYPositionEntity>& positions)
{
    // Each read of the store is a new list, so the donut always redraws.
    m_chartDataSource = positions;
    // Tells an empty book from one not yet read, so that floatProfit does not go back to the store
    // again and again when there are no holdings.
    m_chartDataLoaded = true;
    if (m_donutChart) {
        m_donutChart->reloadData();
        m_donutChart->redraw();
    }
}

void TYPalViewController::loadDataSource()
{
    // The same status is used in floatProfit, so the donut, the legend and the rows rest on the
    // same holdings.
    setChartDataSource(TYPositionService::positionWithStatus(QStringLiteral("LIVE")));
    // Held in single precision after every step.
    m_totalInvestmentAmount = 0;
    for (const TYPositionEntity& p : std::as_const(m_chartDataSource))
        m_totalInvestmentAmount = float(p.total_cost() + double(m_totalInvestmentAmount));
}

// Sums the unrealised gain over the holdings, loading them first if that has not happened. Price
// 12 against cost 10 for 100 shares gives 200, price 5 against 6 for 50 gives -50, together 150.
double TYPalViewController::floatProfit()
{
    if (!m_chartDataLoaded)
        setChartDataSource(TYPositionService::positionWithStatus(QStringLiteral("LIVE")));
    double profit = 0;
    for (const TYPositionEntity& p : std::as_const(m_chartDataSource))
        profit += (p.price() - p.buy_cost()) * p.amount();
    return profit;
}

// Fills all four rows. Without holdings they get the fixed zero text, even if periods are stored.
// Otherwise the three period rows are ready when this returns, and the total follows later from
// its thread.
void TYPalViewController::calculate()
{
    view();
    if (m_chartDataSource.isEmpty()) {
        // A run still out belongs to holdings the page no longer shows.
        forgetRunningTotals();
        for (ActivityIndicator* indicator : {m_weekIndicator.data(), m_monthIndicator.data(),
                                             m_quarterIndicator.data(), m_totalIndicator.data()})
            indicator->stopAnimating();
        for (Label* label : {m_weekLabel.data(), m_monthLabel.data(), m_quarterLabel.data(), m_totalLabel.data()})
            label->setText(kEmptyRow);
        return;
    }
    calculateWeek();
    calculateMonth();
    calculateYear();
    calculateTotal();
}

// Numbered 1 week, 2 month and anything else year, unlike the pager's dimensions, which start at
// 0. The last row is taken as the current period, so the service has to return the rows oldest
// first. The row is copied out because the list ends with the method.
std::optional<TYPFDimRateEntity> TYPalViewController::currentEntity(int dimension)
{
    switch (dimension) {
    case 1: {
        const auto rows = TYPFAnalyzeService::allWeekRateEntities();
        return rows.isEmpty() ? std::nullopt : std::optional<TYPFDimRateEntity>(rows.last());
    }
    case 2: {
        const auto rows = TYPFAnalyzeService::allMonthRateEntities();
        return rows.isEmpty() ? std::nullopt : std::optional<TYPFDimRateEntity>(rows.last());
    }
    default: {
        const auto rows = TYPFAnalyzeService::allYearRateEntities();
        return rows.isEmpty() ? std::nullopt : std::optional<TYPFDimRateEntity>(rows.last());
    }
    }
}

void TYPalViewController::calculatePeriod(int dimension, Label* label, ActivityIndicator* indicator)
{
    indicator->startAnimating();
    const std::optional<TYPFDimRateEntity> latest = currentEntity(dimension);
    if (!latest) {
        // No period stored yet: nothing to divide.
        label->setText(kEmptyRow);
    } else {
        // A stored profit of 300 and a floating profit of 200 give 500; on a cost of 10000 the row
        // shows a rate of 5 per cent. A cost of 0 gives a rate of 0 instead of a division by zero.
        const double profit = latest->profit() + floatProfit();
        const double cost = latest->total_cost();
        showResult(label, profit, cost == 0 ? 0.0 : profit / cost * 100);
    }
    indicator->stopAnimating();
}

void TYPalViewController::calculateWeek()
{
    calculatePeriod(1, m_weekLabel, m_weekIndicator);
}

void TYPalViewController::calculateMonth()
{
    calculatePeriod(2, m_monthLabel, m_monthIndicator);
}

void TYPalViewController::calculateYear()
{
    calculatePeriod(3, m_quarterLabel, m_quarterIndicator);
}

// Starts a new run without stopping earlier ones. They go on to their end, and their figures are
// then dropped because the run number no longer matches.
void TYPalViewController::calculateTotal()
{
    m_totalIndicator->startAnimating();
    const quint64 run = ++m_latestRun;
    ++m_runsInFlight;
    // Copied before the thread starts, so the worker does not touch the shared setting.
    const TotalCalculation work = totalCalculation() ? totalCalculation() : TotalCalculation(&calculateTotalResult);
    // Held by the worker's work and by the slot below, so it outlives whichever goes first. The
    // worker writes it before it finishes and the page reads it after that, so no lock is needed.
    auto result = std::make_shared<std::optional<TotalResult>>();
    QThread* worker = QThread::create([work, result] {
        // Looked up once: the work looks at the request between every two rows.
        const QThread* self = QThread::currentThread();
        *result = work(TYStopRequest([self] { return self->isInterruptionRequested(); }));
    });
    worker->setObjectName(QStringLiteral("do total calculation"));
    // The page is the context: a page that is gone hears nothing.
    connect(worker, &QThread::finished, this, [this, run, result] {
        // Counts down for outdated and stopped runs as well, hence before the test.
        --m_runsInFlight;
        // Runs are not ordered; only the newest one started may show, and
        // only with figures it worked out to the end.
        if (run == m_latestRun && *result)
            updateTotalLabel(**result);
    }, Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Ended runs are cleared out before the new one is added to both lists: the page's own for its
    // destructor, the shared one for waitForRunningTotals.
    dropEnded(m_runs);
    dropEnded(runningTotals());
    m_runs << worker;
    runningTotals() << worker;
    // Started last, when the connections are made and both lists know the thread. Its end cannot
    // be missed, and a stop request can reach it from the start.
    worker->start();
}

// Does not stop a thread, it just moves the number on. If run 4 is still out, the latest becomes
// 5, which no run carries, so run 4 finds no match when it ends; the next calculation is run 6.
void TYPalViewController::forgetRunningTotals()
{
    ++m_latestRun;
}

// Called through the queued connection, in the page's own thread. Both figures are kept even when
// the label can show just dashes.
void TYPalViewController::updateTotalLabel(const TotalResult& result)
{
    m_palRateTotal = result.xirr;
    m_palAmountTotal = result.pal;
    if (m_totalLabel) {
        // A single argument fills both places of the text, so this row reads as a dash with
        // another dash in brackets.
        if (result.error == TYXirrError::TooFewPayments) {
            // The closing flow alone: the user has entered no cash flow, so
            // there is nothing to measure the book against (its profit
            // would be the whole book).
            m_totalLabel->setText(QStringLiteral("%1(%1)").arg(TYFigureText::dash()));
        } else if (result.error != TYXirrError::None || XIRRData::isUndefinedRate(result.xirr)) {
            // An error value, or a search that ended at its bound, stands in
            // for a rate that cannot be worked out.
            m_totalLabel->setText(QStringLiteral("%1(%2)").arg(TYFigureText::fixed(result.pal, 0), TYFigureText::dash()));
        } else {
            // The rate arrives as a fraction: 0.083 becomes 8.3 per cent.
            showResult(m_totalLabel, result.pal, result.xirr * 100);
        }
    }
    if (m_totalIndicator)
        m_totalIndicator->stopAnimating();
}

// ---- overlays ---------------------------------------------------------------------

void TYPalViewController::showHud(const QString& text)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    // The page may be gone when the 2 s have passed, and the guarded pointer is null then.
    QPointer<TYPalViewController> self(this);
    Clock::callAfter(2.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

void TYPalViewController::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

// ---- sharing -------------------------------------------------------------------------

QImage TYPalViewController::shareImage()
{
    NavigationController* nav = navigationController();
    // Inside a navigation controller the picture takes in the bar as well; without one it is the
    // page alone.
    View* base = nav ? nav->view() : view();
    ChartSurface* surface = m_donutChart ? m_donutChart->drawingSurface() : nullptr;
    // mapTo below needs the surface to lie inside the page's view. A donut not yet built or not in
    // a header fails this test, and a plain snapshot is taken instead.
    if (!surface || !view()->isAncestorOf(surface))
        return Screenshot::snapshotWithOpenGLViews(base, {}).toImage();
    // The surface's place on the page, then the page's place under the bars.
    const QPoint inPage = surface->mapTo(view(), QPoint(0, 0));
    View* pager = parentViewController() ? parentViewController()->view() : view();
    // How far the pager's content starts below the top of the picture. With bars 64 high, and both
    // the page and the surface at their parents' top left corner, the drawing is laid at (0, 64).
    const double contentTop = pager->convertPointToView(QPointF(0, 0), base).y();
    return ChartSnapshot::snapshot(
               base, surface,
               QPointF(view()->frame().x() + inPage.x(), view()->frame().y() + inPage.y() + contentTop))
        .toImage();
}

void TYPalViewController::handleShareButtonTapped()
{
    Analytics::event(kShareEvent);
    // The picture is taken before the share widget opens, as the argument is evaluated first, so
    // the widget does not appear in it.
    showShareWidgetWithImage(shareImage(), kShareText, view());
}

void TYPalViewController::showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase)
{
    TYShareRoutine::showShareWidgetWithImage(this, image, title, hudBase);
}

void TYPalViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYPalViewController::showFail()
{
    TYShareRoutine::showFail(view());
}

void TYPalViewController::hideHud(View* view)
{
    TYShareRoutine::hideHud(view);
}

// ---- table ------------------------------------------------------------------------------

int TYPalViewController::numberOfRowsInSection(TableView*, int)
{
    return 4;
}

double TYPalViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return kRowHeight;
}

double TYPalViewController::heightForHeaderInSection(TableView*, int)
{
    // 44 + 120 = 164, the same height that sectionHeaderViewForTable gives its view; the two must
    // stay equal.
    return applicationHeight() - 44 - 120;
}

View* TYPalViewController::viewForHeaderInSection(TableView*, int)
{
    return sectionHeaderViewForTable();
}

TableViewCell* TYPalViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYCashFlowCell*>(tableView->dequeueReusableCellWithIdentifier(kCellId));
    if (!cell)
        cell = new TYCashFlowCell(TableViewCell::StyleValue1, kCellId);
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    // Found by its tag on a reused cell, so a cell does not collect a further line with each use.
    if (!cell->viewWithTag(kSeparatorTag)) {
        auto* line = new ImageView(QRectF(0, 28, cell->frame().width(), 2));
        line->setAutoresizingMask(View::FlexibleWidth);
        line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        line->setTag(kSeparatorTag);
        cell->addSubview(line);
    }
    // In the order of accessoryViewForRow: week, month, year, total.
    static const QStringList titles{QStringLiteral("本周收益"), QStringLiteral("本月收益"), QStringLiteral("本年收益"),
                                    QStringLiteral("至今收益")};
    cell->textLabel()->setText(titles.value(indexPath.row));
    cell->textLabel()->setTextColor(QColor(128, 128, 128));
    cell->textLabel()->setShadowColor(QColor(52, 51, 52));
    cell->setAccessoryView(accessoryViewForRow(indexPath.row));
    return cell;
}

// ---- donut ---------------------------------------------------------------------------------

int TYPalViewController::numberOfSeriesInChart(ChartView*)
{
    return 1;
}

ChartSeries* TYPalViewController::seriesAtIndex(ChartView*, int)
{
    auto* donut = new DonutSeries();
    donut->setOuterRadius(110);
    donut->setInnerRadius(55);
    // The label's text is replaced in alterLabel, which works out the share from the total cost.
    donut->setLabelFormatString(QStringLiteral("%.0f%%"));
    donut->setLabelFont(Label::systemFont(14));
    StyleNode* normal = donut->style();
    normal->setValue(QStringLiteral("showCrust"), true);
    normal->setValue(QStringLiteral("protrusion"), 0.0);
    normal->setValue(QStringLiteral("chartEffect"), 2);
    StyleNode* selected = donut->selectedStyle();
    selected->setValue(QStringLiteral("showCrust"), true);
    // The chosen slice stands out by 10, the others by 0, and one slice at a time can be chosen.
    selected->setValue(QStringLiteral("protrusion"), 10.0);
    donut->setSelectionMode(ChartSeries::SelectionPointSingle);
    donut->setSelectedPosition(0.0);
    return donut;
}

int TYPalViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    return int(m_chartDataSource.size());
}

// The index runs over the same list as the legend, which is what keeps slices and names in step.
// An index out of range gives an empty point. A total cost of 1234.9 goes in as 1234.
ChartDataPoint TYPalViewController::dataPointAtIndex(ChartView*, int dataIndex, int)
{
    if (dataIndex < 0 || dataIndex >= m_chartDataSource.size())
        return ChartDataPoint();
    // Whole numbers, cut toward zero.
    return ChartDataPoint(100, std::trunc(m_chartDataSource[dataIndex].total_cost()));
}

void TYPalViewController::chartRenderStarted(ChartView*, bool) {}

void TYPalViewController::chartRenderFinished(ChartView*)
{
    // Other renders leave the legend alone, so a redraw in between does not throw the strip back
    // to its first page. The flag is raised again when the page disappears and before
    // updateDisplay loads new data.
    if (!m_firstRender)
        return;
    configLegendScrollView();
    m_firstRender = false;
}

void TYPalViewController::alterLabel(ChartView*, Label* label, const ChartDataPoint& point, int, DonutSeries*)
{
    label->setTextColor(QColor(Qt::white));
    label->setFont(Label::systemFont(12));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setAdjustsFontSizeToFitWidth(true);
    const double value = point.yValue().toDouble();
    // The value is the holding's cost, not its share, so the label is left blank for a cost under
    // 2. The second test keeps a total of 0 from being the divisor.
    if (value < 2.0 || m_totalInvestmentAmount == 0) {
        label->setText(QString());
        return;
    }
    // A cost of 2500 in a total of 10000 gives 25 per cent. The cost was cut to a whole number and
    // the total was not, so the shares may add up to slightly less than 100.
    const float share = float(value) / m_totalInvestmentAmount * 100.0f;
    label->setText(TYFigureText::percent(double(share), 2));
}

void TYPalViewController::toggledSelectionForRadialPoint(ChartView*, const ChartDataPoint&, DonutSeries*, const QPointF&)
{
}
