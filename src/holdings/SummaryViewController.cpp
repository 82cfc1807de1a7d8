/*
 * Runs the home screen: live holdings in a table under a chart header, with the position history
 * as a second page beside it. loadView makes the bare views, viewDidLoad fills them, and
 * viewWillAppear brings the contents up to date at each showing. Holdings flow from
 * TYPositionService through loadDataSource into the lists for chart and table, and
 * updateAssetsDisplay adds them up with the cash. The paging scroll view and the page control
 * follow each other through scrollViewDidEndDecelerating and pageTurn. Most views are created
 * after the constructor, so code that may run early checks its pointers.
 */
#include "SummaryViewController.h"

#include "Analytics.h"
#include "TYAppServices.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "PageControl.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "Screen.h"
#include "ScrollView.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYHistoryPosViewController.h"
#include "TYInvestmentService.h"
#include "TYSideMenuPan.h"
#include "TYPositionChart.h"
#include "TYPositionService.h"
#include "TYSlider.h"
#include "TYSyncService.h"
#include "TYXirrService.h"
#include "TableView.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "charts/ChartView.h"
#include "charts/DarkChartTheme.h"

#include <cmath>

const QString SummaryViewController::kPageName = QStringLiteral("首页");
const QString SummaryViewController::kIndexSymbol = QStringLiteral("sh000001");
const QString SummaryViewController::kUpImage = QStringLiteral("icon_up.png");

namespace {
// Read by wrapSectionHeader, so that the header can open with the last stored total and icon
// instead of blanks.
const QString kLastValueKey = QStringLiteral("kLASTVALUE");
const QString kIndicatorImageKey = QStringLiteral("kINDICATORIMGNAME");
const QColor kTitleColor(139, 138, 138);
const QColor kTitleShadow(37, 37, 39);
} // namespace

// The four column titles over the rows, q = a quarter of the width each.
View* SummaryViewController::columnTitleBar(double y, double width, const QStringList& titles)
{
    auto* bar = new View(QRectF(0, y, width, 21));
    bar->setAutoresizingMask(View::FlexibleWidth);
    auto* image = new ImageView(bar->bounds());
    image->setAutoresizingMask(View::FlexibleWidth);
    image->setImage(Images::named(QStringLiteral("bg_titlebar.png")));
    image->setContentMode(ImageView::ScaleToFill);
    bar->addSubview(image);
    // Cut down to a whole number: a width of 375 gives 93, so the labels start at 0, 93, 186 and
    // 279 and the last ends at 372.
    const int q = int(width * 0.25);
    // The outermost titles have no flexible margin towards their edge, so a wider bar stretches
    // the columns while the outer two stay at the sides.
    const int masks[] = {View::FlexibleWidth | View::FlexibleRightMargin,
                         View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin,
                         View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin,
                         View::FlexibleLeftMargin | View::FlexibleWidth};
    // Fewer than four titles leave the later columns blank; more than four would read past the end
    // of masks.
    for (int i = 0; i < titles.size() && i < 4; ++i) {
        auto* label = new Label(QRectF(i * q, 5, q, 11));
        label->setTextAlignment(Qt::AlignHCenter);
        label->setFont(Label::systemFont(12));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(Color::clear());
        label->setTextColor(kTitleColor);
        label->setShadowColor(kTitleShadow);
        label->setShadowOffset(QPointF(0, 1));
        label->setAutoresizingMask(masks[i]);
        label->setText(titles[i]);
        bar->addSubview(label);
    }
    return bar;
}

SummaryViewController::SummaryViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    m_vcIsActive = false;
    configRightButton();
    // Indexed by page number in pageTurn and scrollViewDidEndDecelerating, so the order has to
    // match the pages: holdings first, then history.
    m_titleArray = {QStringLiteral("Kestova"), QStringLiteral("历史持仓")};
    setTitle(LocalizedStrings::localizedString(QStringLiteral("rootTitle")));
    setTitle(m_titleArray.first());
}

SummaryViewController::~SummaryViewController()
{
    // The observers' callbacks capture `this`, so they must be gone before the object is.
    NotificationCenter::defaultCenter()->removeObserver(this);
    // Views the screen keeps while they are off screen belong to no other
    // view; those on screen go with the screen's view. The section header
    // is kept until placed by the base class, which frees it if it never was.
    for (const QPointer<View>& kept : {QPointer<View>(m_mask), QPointer<View>(m_sliderContainer),
                                       QPointer<View>(m_positionEmptyAddButton)})
        if (kept && !kept->parentWidget())
            delete kept.data();
}

// ---- views -----------------------------------------------------------------

void SummaryViewController::loadView()
{
    // The content area under the status and navigation bars.
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_scrollView = new ScrollView(root->bounds());
    m_scrollView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_scrollView);
    // The rows end above the page control's band, so that the dots never lie
    // over a row's figures.
    const QRectF page = m_scrollView->bounds();
    m_tableView = new TableView(page.adjusted(0, 0, 0, -PageControl::sizeForNumberOfPages(2).height()));
    m_tableView->setAutoresizingMask(View::FlexibleHeight);
    m_scrollView->addSubview(m_tableView);
    m_searchBar = new SearchBar(QRectF(0, 0, Screen::kWidth, SearchBar::kBarHeight));
    m_searchBar->setAutoresizingMask(View::FlexibleWidth);
    // Goes on the root, not into the scroll view, so it neither moves with the pages nor scrolls
    // with the rows.
    root->addSubview(m_searchBar);
    m_searchDisplay = new SearchDisplayController(m_searchBar, root, this);
    m_searchDisplay->setDelegate(this);
    m_searchDisplay->setSearchResultsDataSource(this);
    m_searchDisplay->setSearchResultsDelegate(this);
    setView(root);
}

void SummaryViewController::viewDidLoad()
{
    TessalyWidget::registOrientationChangeNotification(this);
    // Has to come before configSubViews, whose section header takes its background colour from the
    // chart's theme and adopts the chart as a subview.
    configLineChart();
    configSubViews();
    configPullRefreshControl();
    NotificationCenter::defaultCenter()->addObserver(this, TYAppServices::kNetworkConnectivityWasLostNotification, nullptr,
                                                     [this](const Notification& n) { handleNetWorkStatusNotification(n); });
    // A sync written into the book while the home shows: a form's whose
    // reply came after the form was left, or another screen's. Its own
    // syncs it shows as it writes them.
    NotificationCenter::defaultCenter()->addObserver(this, TYSyncService::kBookSyncedNotification, nullptr,
                                                     [this](const Notification& n) {
                                                         // Nothing is missed while the screen is off:
                                                         // viewWillAppear reads the holdings from the book
                                                         // again.
                                                         if (m_vcIsActive && n.object() != this)
                                                             showTheBook();
                                                     });
    // Run as the loaded view first comes on screen, not as it loads: a view
    // can be loaded before it is shown (a snapshot, a test), and the home
    // of a start behind the sign-in screen has no token to send yet.
    m_firstLoadTasksDue = true;
}

void SummaryViewController::configLineChart()
{
    // A repeated call keeps the existing chart and only sets up its axes again.
    if (!m_lineChart) {
        m_lineChart = new ChartView(QRectF(0, 30, view()->frame().width(), 160));
        m_lineChart->setTheme(new DarkChartTheme());
        m_lineChart->setDataSource(this);
        m_lineChart->setDelegate(this);
        m_lineChart->setAutoRotates(false);
    }
    TYPositionChart::configureAxes(m_lineChart);
}

void SummaryViewController::configSubViews()
{
    View* root = view();
    const double width = root->frame().width();
    // Made transparent but left in place, because the search button and the mask still call on it
    // to become first responder.
    m_searchBar->setAlpha(0);
    TessalyWidget::configBaseViewBackgroundColor(this);

    m_slider = new TYSlider(QRectF());
    m_slider->setDelegate(this);
    // The slider is created with an empty frame, and the container takes its left edge and height
    // from the size the slider then reports.
    const QSizeF sliderSize = m_slider->frame().size();
    m_sliderContainer = new View(QRectF(width - sliderSize.width(), 0, width, sliderSize.height()));
    m_sliderContainer->setBackgroundColor(Color::clear());
    // Off screen until an add button asks for it; the screen keeps it.
    m_sliderContainer->addSubview(m_slider);

    m_searchBar->setTintColor(QColor(Qt::black));
    m_searchBar->setPlaceholder(QStringLiteral("600 / 601 / 000"));
    m_searchBar->setScopeButtonTitles({QStringLiteral("股票"), QStringLiteral("基金")});
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    m_searchBar->setBackgroundImage(Images::named(QStringLiteral("bg_bar.png")).resizableImageWithCapInsets(EdgeInsets{2, 1, 2, 1}));

    m_stocksArray.clear();
    m_tableView->setBackgroundColor(Color::clear());
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);

    m_headerView = keepUntilPlaced(wrapSectionHeader());

    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(Color::clear());
    // Twice the width makes two pages. The height equals that of the content area, so the pager
    // has nothing to scroll vertically.
    m_scrollView->setContentSize(QSizeF(2 * width, Screen::kHeight - Screen::kNavigationBarHeight - Screen::kStatusBarHeight));
    m_scrollView->setDelegate(this);

    m_history = new TYHistoryPosViewController(QStringLiteral("TYHistoryPosViewController"));
    // The child is added before its view is asked for, and didMoveToParentViewController follows
    // once the view is placed; this is the usual order for view controller containment.
    addChildViewController(m_history);
    View* page = m_history->view();
    page->setBackgroundColor(Color::clear());
    // Starts one full width to the right and copies the table's height, so the history also ends
    // above the dots.
    page->setFrame(QRectF(width, 0, m_tableView->frame().width(), m_tableView->frame().height()));
    m_scrollView->addSubview(page);
    m_history->didMoveToParentViewController(this);

    m_pageControl = new PageControl();
    m_pageControl->setNumberOfPages(2);
    m_pageControl->setCurrentPage(0);
    const QSizeF dots = PageControl::sizeForNumberOfPages(2);
    m_pageControl->setFrame(QRectF((width - dots.width()) / 2, Screen::kHeight - dots.height() - 64, dots.width(), dots.height()));
    m_pageControl->addTarget(this, [this] { pageTurn(); }, Control::ValueChanged);
    // Added to the root, so that the dots stay still while the pages move beneath them.
    root->addSubview(m_pageControl);
}

// Titles and figures differ only in their colours and the figure flag, so one argument picks the
// look. Both shrink their font when the text is too long for the frame.
Label* SummaryViewController::headerLabel(const QRectF& frame, double fontSize, bool figure)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Color::clear());
    label->setFont(Label::systemFont(fontSize));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextColor(figure ? Color::lightText() : kTitleColor);
    label->setShadowColor(figure ? Color::lightTextShadow() : kTitleShadow);
    label->setShadowOffset(QPointF(0, 1));
    label->setShowsFigure(figure);
    return label;
}

// The parts are stacked by fixed tops: the strip from 0 to 30, the chart to 190, the legend to 220
// and the column titles to 241. A change to one height means moving all parts below it, and
// kHeaderHeight has to cover the sum. configMask also relies on the 220, to leave the total, chart
// and legend uncovered.
View* SummaryViewController::wrapSectionHeader()
{
    const double width = view()->frame().width();
    auto* header = new View(QRectF(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(m_lineChart->theme()->chartStyle()->color(QStringLiteral("backgroundColor"), Qt::black));

    // Total assets on the left, the index on the right.
    auto* strip = new View(QRectF(0, 0, width, 30));
    strip->setBackgroundColor(Color::clear());
    m_profitColorView = new View(QRectF(10, 10, 10, 10));
    m_profitColorView->setBackgroundColor(Color::clear());
    strip->addSubview(m_profitColorView);
    Label* totalTitle = headerLabel(QRectF(25, 5, 60, 20), 14, false);
    totalTitle->setText(QStringLiteral("总资产"));
    strip->addSubview(totalTitle);
    // Without a stored name the rising icon stands in. Both indicators take their frame size from
    // this picture, so it is loaded before either is made.
    const QString indicator = UserDefaults::contains(kIndicatorImageKey) ? UserDefaults::string(kIndicatorImageKey) : kUpImage;
    const Image indicatorImage = Images::named(indicator);
    // The total's icon is never shown: it only holds the figure's place.
    m_tillNowProfitIndicator = new ImageView(QRectF(QPointF(85, (30 - indicatorImage.size().height()) / 2 + 2), indicatorImage.size()));
    m_tillNowProfitIndicator->setImage(indicatorImage);
    m_tillNowProfitIndicator->setContentMode(ImageView::Center);
    m_tillNowProfitIndicator->setHidden(true);
    strip->addSubview(m_tillNowProfitIndicator);
    // Takes what is left of the left half: on a width of 320 it runs from 85 to 160, and a longer
    // total gets a smaller font.
    m_tillNowProfitLabel = headerLabel(QRectF(85, 5, width / 2 - 85, 20), 18, true);
    // Until the holdings are first valued (their quotes answered or failed)
    // the total is not known: a "0(0%)" there would read as a book worth nothing.
    m_tillNowProfitLabel->setText(UserDefaults::contains(kLastValueKey) ? UserDefaults::string(kLastValueKey)
                                                                         : TYFigureText::dash());
    strip->addSubview(m_tillNowProfitLabel);

    // The right half is laid out from left to right, each part starting from the one before. On a
    // width of 320 the dot is at 185, the title runs from 200 to 260, the icon starts at 260, and
    // the figure takes the space from 5 past the icon to the edge.
    const double dotX = width / 2 + 25;
    m_shIndexColorView = new View(QRectF(dotX, 10, 10, 10));
    m_shIndexColorView->setBackgroundColor(Color::clear());
    strip->addSubview(m_shIndexColorView);
    Label* indexTitle = headerLabel(QRectF(dotX + 15, 5, 60, 20), 14, false);
    indexTitle->setText(QStringLiteral("上证指数"));
    strip->addSubview(indexTitle);
    const double iconX = indexTitle->frame().right();
    m_shIndexIndicator = new ImageView(QRectF(QPointF(iconX, (30 - indicatorImage.size().height()) / 2 + 2), indicatorImage.size()));
    m_shIndexIndicator->setImage(indicatorImage);
    m_shIndexIndicator->setContentMode(ImageView::Center);
    // No arrow before there is a figure: a rise shown while the index quote
    // fails would be a rise nobody quoted.
    m_shIndexIndicator->setHidden(true);
    strip->addSubview(m_shIndexIndicator);
    const double indexX = m_shIndexIndicator->frame().right() + 5;
    m_shIndexLabel = headerLabel(QRectF(indexX, 5, width - indexX, 20), 14, true);
    strip->addSubview(m_shIndexLabel);
    header->addSubview(strip);

    // The chart's legend: the swatches match the series colours.
    auto* legend = new View(QRectF(0, 190, width, 30));
    legend->setBackgroundColor(Color::clear());
    const struct {
        double x;
        QColor colour;
        QString text;
    } entries[] = {{40, Color::rgb(83, 141, 219), QStringLiteral("当前市价")},
                   {130, Color::rgb(0, 203, 19), QStringLiteral("止损价格")},
                   {220, Color::rgb(203, 0, 0), QStringLiteral("目标价格")}};
    // An entry is 75 wide with its label, so the first runs from 40 to 115 and clears the next
    // swatch at 130.
    for (const auto& e : entries) {
        auto* swatch = new View(QRectF(e.x, 10, 10, 10));
        swatch->setBackgroundColor(e.colour);
        legend->addSubview(swatch);
        Label* label = headerLabel(QRectF(e.x + 15, 5, 60, 20), 13, false);
        label->setText(e.text);
        legend->addSubview(label);
    }
    header->addSubview(legend);

    header->addSubview(columnTitleBar(220, width, {QStringLiteral("我的持仓"), QStringLiteral("最新价格"),
                                                   QStringLiteral("盈亏"), QStringLiteral("市值")}));
    // Sets the width again, because configLineChart keeps an existing chart with the frame it
    // already had.
    m_lineChart->setFrame(QRectF(0, 30, width, 160));
    header->addSubview(m_lineChart);
    return header;
}

void SummaryViewController::configPullRefreshControl()
{
    // As a subview of the table the refresh header moves with the rows. It fills the space from -h
    // to 0, above the first row, so only a pull past the top uncovers it.
    const double h = m_tableView->bounds().height();
    m_refreshHeaderView = new PullRefreshHeader(QRectF(0, -h, view()->frame().width(), h));
    m_refreshHeaderView->setDelegate(this);
    m_tableView->addSubview(m_refreshHeaderView);
}

void SummaryViewController::configRightButton()
{
    // The constructor calls this before there is a page control; that counts as page 0 and
    // installs the search button. On the history page the button is taken away, and turning back
    // builds a new one.
    const int page = m_pageControl ? m_pageControl->currentPage() : 0;
    if (page != 0) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    const Image icon = Images::named(QStringLiteral("icon_search_nav.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setImage(icon, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    button->addTarget(this, [this] { searchBarButtonTapped(); }, Control::TouchUpInside);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(button));
}

// ---- appearance --------------------------------------------------------------

void SummaryViewController::viewWillAppear(bool)
{
    if (m_firstLoadTasksDue) {
        // Cleared before the tasks run, so that they run a single time for each load of the view
        // even if one of them leads back here.
        m_firstLoadTasksDue = false;
        runFirstLoadTasks();
    }
    // From here on the observer set in viewDidLoad reacts to syncs made elsewhere.
    m_vcIsActive = true;
    setGestureDelegates(true);
    // Must precede loadDataSource: it may take the demo holdings out of the book, and the list
    // read next should no longer contain them.
    configMask();
    loadDataSource();
    autoRefreshStockData();
    syncWhileTheBookMayLackATrade();
    Analytics::beginLogPageView(kPageName);
}

void SummaryViewController::viewWillDisappear(bool)
{
    m_vcIsActive = false;
    // Counterpart of the call in viewWillAppear; the two have to stay paired, or this screen would
    // go on answering for gestures after it has left.
    setGestureDelegates(false);
    Analytics::endLogPageView(kPageName);
}

void SummaryViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own);
}

bool SummaryViewController::shouldReceiveTouch(GestureRecognizer*, const Touch& touch)
{
    return TYSideMenuPan::shouldReceiveTouch(touch, nullptr, m_isSearchMode);
}

void SummaryViewController::retireDemoOnceTheBookIsReal()
{
    if (!TessalyWidget::shouldRemoveFakePositioning())
        return;
    // A book synced from the server holds the user's own holdings: the demo
    // has nothing left to show, as after the first saved holding.
    if (TYPositionService::positionWithStatus(QStringLiteral("LIVE")).isEmpty()
        && TYPositionService::positionWithStatus(QStringLiteral("SOLD")).isEmpty())
        return;
    // The demo is taken out first and the flag stored afterwards, so that the flag is not written
    // ahead of the removal it records.
    TYInvestmentService::removeFakePositioning();
    UserDefaults::setBool(TessalyWidget::kFakeRemovedKey, true);
    UserDefaults::setValue(TessalyWidget::kFakeRemovedDateKey,
                           TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd")));
    UserDefaults::synchronize();
}

void SummaryViewController::configMask()
{
    retireDemoOnceTheBookIsReal();
    const bool wanted = TessalyWidget::hasMask();
    // A mask that already exists is not built again, so repeated showings do not stack several on
    // top of each other.
    if (wanted && !m_mask) {
        const QRectF bounds = view()->bounds();
        // Covers the column titles and the rows only: in a view 416 high it starts at 220 and is
        // 196 high.
        m_mask = new View(QRectF(0, 220, bounds.width(), bounds.height() - 220));
        // Placed first: a view without a superview would open a window of its own when its alpha changes.
        view()->addSubview(m_mask);
        m_mask->setBackgroundColor(QColor(Qt::black));
        m_mask->setAlpha(0.7);
        auto* tap = new TapGestureRecognizer();
        tap->addTarget(this, [this](GestureRecognizer* g) {
            // The callback receives the recognizer in whatever state it is, so only the recognized
            // state counts as a tap.
            if (g->state() == GestureRecognizer::Recognized)
                handleMaskTapped();
        });
        m_mask->addGestureRecognizer(tap);
        auto* label = new Label(QRectF(0, 50, bounds.width(), 50));
        label->setText(QStringLiteral("点击添加您的持仓"));
        label->setBackgroundColor(Color::clear());
        label->setFont(Label::systemFont(20));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextAlignment(Qt::AlignHCenter);
        label->setTextColor(Color::lightText());
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        m_mask->addSubview(label);
    } else if (!wanted && m_mask) {
        m_mask->removeFromSuperview();
    }
}

void SummaryViewController::handleMaskTapped()
{
    // Stored and flushed before the search begins, so the tap is remembered even if the app is
    // closed during the search.
    UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
    UserDefaults::synchronize();
    m_searchBar->becomeFirstResponder();
    // Only takes the mask off the screen. This call comes from the mask's own tap recognizer, so
    // deleting the mask here would pull it away from under its caller; the destructor frees it
    // once it has no parent.
    if (m_mask)
        m_mask->removeFromSuperview();
}

void SummaryViewController::searchBarButtonTapped()
{
    if (m_searchBar)
        m_searchBar->becomeFirstResponder();
}

// ---- holdings ------------------------------------------------------------------

void SummaryViewController::setStocksArray(const QList<TYPositionEntity>& positions)
{
    // This object is the table's data source, so the new list has to be in place before the reload
    // asks for rows.
    m_stocksArray = positions;
    if (m_tableView)
        m_tableView->reloadData();
}

void SummaryViewController::setSearchResult(const QList<QVariantMap>& result)
{
    // An equal result ends here without a reload, so the same answer arriving twice leaves the
    // results table undisturbed.
    if (result == m_searchResult)
        return;
    m_searchResult = result;
    if (m_searchDisplay && m_searchDisplay->searchResultsTableView())
        m_searchDisplay->searchResultsTableView()->reloadData();
}

// Reads through the connection in m_quoteConnection while one is set and through the service's own
// choice otherwise, so loadDataSource need not know which applies.
QList<TYPositionEntity> SummaryViewController::livePositions() const
{
    if (m_quoteConnection)
        return TYPositionService::positionWithStatus(QStringLiteral("LIVE"), *m_quoteConnection);
    return TYPositionService::positionWithStatus(QStringLiteral("LIVE"));
}

void SummaryViewController::loadDataSource()
{
    // One read feeds both lists, so chart and table show the same state of the book. The chart
    // gets stocks only, the table everything: two stocks and one fund give two chart entries and
    // three rows.
    const QList<TYPositionEntity> live = livePositions();
    QList<TYPositionEntity> stocks;
    for (const TYPositionEntity& p : live)
        if (p.security_type() == QLatin1String("STOCK"))
            stocks.append(p);
    m_chartDataSource = stocks;
    setStocksArray(live);
}

void SummaryViewController::updateAssetsDisplay()
{
    // Sums amount times price over the table's whole list, not just the stocks, and adds the cash.
    // 100 at 12.5 and 200 at 3 with 500 in cash give 1250 + 600 + 500 = 2350; an empty list shows
    // the cash alone. The prices are those of the last setStocksArray, so a new quote counts only
    // once the list has been set again.
    double total = 0;
    for (const TYPositionEntity& p : m_stocksArray)
        total += p.amount() * p.price();
    total += TYXirrService::currentCashValue();
    if (m_tillNowProfitLabel)
        TYCellStyle::showFigure(m_tillNowProfitLabel, total, 2);
}

// ---- overlays ------------------------------------------------------------------

void SummaryViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(QStringLiteral("网络连接已断开"));
    // The screen may be gone when the delay ends, so the callback goes through a weak pointer and
    // not through `this`.
    QPointer<SummaryViewController> self(this);
    Clock::callAfter(networkLostSeconds(), this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

void SummaryViewController::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

// Takes off one overlay where hideHudForView takes off all of them, so another on the same view
// can stay.
void SummaryViewController::hideHudForError(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}

void SummaryViewController::handleNetWorkStatusNotification(const Notification&)
{
    // A refresh under way may get no reply once the connection is lost, so the header is put back
    // to its resting state here.
    if (m_refreshHeaderView)
        m_refreshHeaderView->setState(PullRefreshHeader::Normal);
    showHud();
}

// ---- pages ------------------------------------------------------------------------

void SummaryViewController::pageTurn()
{
    // The control already holds the new page when this runs, and the scroll view follows it: page
    // 1 on a width of 320 scrolls to 320.
    const int page = m_pageControl->currentPage();
    const double width = view()->frame().width();
    // The animation may outlive the screen, so its block holds a weak pointer and copies of the
    // numbers.
    QPointer<ScrollView> pager = m_scrollView;
    View::animate(0.5, [pager, page, width] {
        if (pager)
            pager->setContentOffset(QPointF(width * page, 0));
    });
    // value() gives an empty title for a page without an entry, where operator[] would read
    // outside the list.
    setTitle(m_titleArray.value(page));
    configRightButton();
}

void SummaryViewController::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    // The table reports to this same delegate, and the end of its vertical scrolling must not
    // change the page.
    if (scrollView != m_scrollView)
        return;
    const double w = scrollView->frame().width();
    // Keeps the division below from a zero width, as before the view has been laid out.
    if (w <= 0)
        return;
    // Rounds to the nearest page. On a width of 320, an offset of 100 gives floor(-60 / 320) + 1 =
    // 0, while 200 gives floor(40 / 320) + 1 = 1, so the change comes at half a width.
    const int page = int(std::floor((scrollView->contentOffset().x() - w * 0.5) / w)) + 1;
    m_pageControl->setCurrentPage(page);
    // Read back from the control, so that the title matches the page it really shows.
    setTitle(m_titleArray.value(m_pageControl->currentPage()));
    configRightButton();
}

void SummaryViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    // Sideways movement of the pager comes through this callback too; only the table's own
    // scrolling concerns the refresh header.
    if (scrollView == m_tableView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidScroll(scrollView);
}

void SummaryViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    // The same filter at the end of a drag: a swipe that turns the page is not a pull.
    if (scrollView == m_tableView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidEndDragging(scrollView);
}

