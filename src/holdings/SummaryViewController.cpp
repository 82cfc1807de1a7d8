#include "SummaryViewController.h"

#include "Analytics.h"
#include "TYAppServices.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "Device.h"
#include "GestureRecognizer.h"
#include "HttpRequestOperation.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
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
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYFormNumber.h"
#include "TYJsonValue.h"
#include "TYHistoryPosViewController.h"
#include "TYHttpService.h"
#include "TYSideMenuPan.h"
#include "TYSyncService.h"
#include "TYIndexChartViewController.h"
#include "TYNumberText.h"
#include "TYPosDetailViewController.h"
#include "TYPositionAddViewController.h"
#include "TYPositionCell.h"
#include "TYPositionChart.h"
#include "TYInvestmentService.h"
#include "TYPositionService.h"
#include "TYSearchResultCell.h"
#include "TYSlider.h"
#include "TYStockCashEditViewController.h"
#include "TYStockQuoteService.h"
#include "TYXirrService.h"
#include "TableView.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/DarkChartTheme.h"

#include <QJsonValue>
#include <QUrl>
#include <cmath>
#include <limits>

const QString SummaryViewController::kPageName = QStringLiteral("首页");
const QString SummaryViewController::kIndexSymbol = QStringLiteral("sh000001");

namespace {
const QString kPositionCellId = QStringLiteral("stock position cell");
const QString kAddCellId = QStringLiteral("add position cell");
const QString kSearchCellId = QStringLiteral("search cell");
const QString kUpImage = QStringLiteral("icon_up.png");
const QString kDownImage = QStringLiteral("icon_down.png");
const QString kLastValueKey = QStringLiteral("kLASTVALUE");
const QString kIndicatorImageKey = QStringLiteral("kINDICATORIMGNAME");
const QString kLaunchOptionsKey = QStringLiteral("APP_LAUNCH_OPTIONS");
const QString kOldDataImportedKey = QStringLiteral("kTY_ODLDATA_IMPORTED");
const QString kUserIdKey = QStringLiteral("TY_KEY_USER_ID");
const QString kRemoteLogin = QStringLiteral("RemoteLogin");
const QString kImportOperation = QStringLiteral("MobileUserImportTransactions");
const QString kDataSync = QStringLiteral("DataSync");
const QString kSavePushInfo = QStringLiteral("MobileSavePushInfo");
const QColor kTitleColor(139, 138, 138);
const QColor kTitleShadow(37, 37, 39);
// Marks the separator a reused cell already carries.
constexpr int kSeparatorTag = 4107;
constexpr int kSearchLineTag = 4103;

ImageView* separatorLine(double y, double width)
{
    auto* line = new ImageView(QRectF(0, y, width, 2));
    line->setAutoresizingMask(View::FlexibleWidth);
    line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
    line->setTag(kSeparatorTag);
    return line;
}

void addSeparatorOnce(TableViewCell* cell, double y)
{
    if (!cell->viewWithTag(kSeparatorTag))
        cell->addSubview(separatorLine(y, cell->frame().width()));
}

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
    const int q = int(width * 0.25);
    const int masks[] = {View::FlexibleWidth | View::FlexibleRightMargin,
                         View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin,
                         View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin,
                         View::FlexibleLeftMargin | View::FlexibleWidth};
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
    m_titleArray = {QStringLiteral("Kestova"), QStringLiteral("历史持仓")};
    setTitle(LocalizedStrings::localizedString(QStringLiteral("rootTitle")));
    setTitle(m_titleArray.first());
}

SummaryViewController::~SummaryViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    // Views the screen keeps while they are off screen belong to no other
    // view; those on screen go with the screen's view.
    for (const QPointer<View>& kept : {QPointer<View>(m_mask), QPointer<View>(m_sliderContainer),
                                       QPointer<View>(m_positionEmptyAddButton), QPointer<View>(m_headerView)})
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
    m_tableView = new TableView(m_scrollView->bounds());
    m_tableView->setAutoresizingMask(View::FlexibleHeight);
    m_scrollView->addSubview(m_tableView);
    m_searchBar = new SearchBar(QRectF(0, 0, Screen::kWidth, SearchBar::kBarHeight));
    m_searchBar->setAutoresizingMask(View::FlexibleWidth);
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
    configLineChart();
    configSubViews();
    configPullRefreshControl();
    NotificationCenter::defaultCenter()->addObserver(this, TYAppServices::kNetworkConnectivityWasLostNotification, nullptr,
                                                     [this](const Notification& n) { handleNetWorkStatusNotification(n); });
    // Run as the loaded view first comes on screen: the side menu's
    // navigation containers load this view when the menu is built, behind
    // the sign-in screen too, where there is no token to send yet.
    m_firstLoadTasksDue = true;
}

void SummaryViewController::runFirstLoadTasks()
{
    if (!UserDefaults::boolValue(kOldDataImportedKey) && TYDataBaseManager::performDataImportTask(this)) {
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(ProgressHUD::Indeterminate);
        hud->setLabelText(QStringLiteral("导入老版本app的数据"));
    }
    if (!UserDefaults::contains(kUserIdKey)) {
        auto* service = new TYHttpService();
        service->setDelegate(this);
        service->sendRequest(kTYServiceURL(), kRemoteLogin, QStringLiteral("tessaly"), TYConfiguration::getToken(), 3.0);
    }
    initShareService();
    initPushService(Application::sharedApplication(), UserDefaults::value(kLaunchOptionsKey).toMap());
}

void SummaryViewController::configLineChart()
{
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
    m_searchBar->setAlpha(0);
    TessalyWidget::configBaseViewBackgroundColor(this);

    m_slider = new TYSlider(QRectF());
    m_slider->setDelegate(this);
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

    m_headerView = wrapSectionHeader();

    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(Color::clear());
    m_scrollView->setContentSize(QSizeF(2 * width, Screen::kHeight - Screen::kNavigationBarHeight - Screen::kStatusBarHeight));
    m_scrollView->setDelegate(this);

    m_history = new TYHistoryPosViewController(QStringLiteral("TYHistoryPosViewController"));
    addChildViewController(m_history);
    View* page = m_history->view();
    page->setBackgroundColor(Color::clear());
    page->setFrame(QRectF(width, 0, m_tableView->frame().width(), m_tableView->frame().height()));
    m_scrollView->addSubview(page);
    m_history->didMoveToParentViewController(this);

    m_pageControl = new PageControl();
    m_pageControl->setNumberOfPages(2);
    m_pageControl->setCurrentPage(0);
    const QSizeF dots = PageControl::sizeForNumberOfPages(2);
    m_pageControl->setFrame(QRectF((width - dots.width()) / 2, Screen::kHeight - dots.height() - 64, dots.width(), dots.height()));
    m_pageControl->addTarget(this, [this] { pageTurn(); }, Control::ValueChanged);
    root->addSubview(m_pageControl);
}

Label* SummaryViewController::headerLabel(const QRectF& frame, double fontSize, bool figure)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Color::clear());
    label->setFont(Label::systemFont(fontSize));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextColor(figure ? Color::lightText() : kTitleColor);
    label->setShadowColor(figure ? Color::lightTextShadow() : kTitleShadow);
    label->setShadowOffset(QPointF(0, 1));
    return label;
}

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
    const QString indicator = UserDefaults::contains(kIndicatorImageKey) ? UserDefaults::string(kIndicatorImageKey) : kUpImage;
    const Image indicatorImage = Images::named(indicator);
    // The total's icon is never shown: it only holds the figure's place.
    m_tillNowProfitIndicator = new ImageView(QRectF(QPointF(85, (30 - indicatorImage.size().height()) / 2 + 2), indicatorImage.size()));
    m_tillNowProfitIndicator->setImage(indicatorImage);
    m_tillNowProfitIndicator->setContentMode(ImageView::Center);
    m_tillNowProfitIndicator->setHidden(true);
    strip->addSubview(m_tillNowProfitIndicator);
    m_tillNowProfitLabel = headerLabel(QRectF(85, 5, width / 2 - 85, 20), 18, true);
    m_tillNowProfitLabel->setText(UserDefaults::contains(kLastValueKey) ? UserDefaults::string(kLastValueKey)
                                                                         : QStringLiteral("0(0%)"));
    strip->addSubview(m_tillNowProfitLabel);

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
    m_lineChart->setFrame(QRectF(0, 30, width, 160));
    header->addSubview(m_lineChart);
    return header;
}

void SummaryViewController::configPullRefreshControl()
{
    const double h = m_tableView->bounds().height();
    m_refreshHeaderView = new PullRefreshHeader(QRectF(0, -h, view()->frame().width(), h));
    m_refreshHeaderView->setDelegate(this);
    m_tableView->addSubview(m_refreshHeaderView);
}

void SummaryViewController::configRightButton()
{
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
        m_firstLoadTasksDue = false;
        runFirstLoadTasks();
    }
    m_vcIsActive = true;
    setGestureDelegates(true);
    configMask();
    loadDataSource();
    autoRefreshStockData();
    Analytics::beginLogPageView(kPageName);
}

void SummaryViewController::viewWillDisappear(bool)
{
    m_vcIsActive = false;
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
    if (wanted && !m_mask) {
        const QRectF bounds = view()->bounds();
        m_mask = new View(QRectF(0, 220, bounds.width(), bounds.height() - 220));
        // Placed first: a view without a superview would open a window of its own when its alpha changes.
        view()->addSubview(m_mask);
        m_mask->setBackgroundColor(QColor(Qt::black));
        m_mask->setAlpha(0.7);
        auto* tap = new TapGestureRecognizer();
        tap->addTarget(this, [this](GestureRecognizer* g) {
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
    UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
    UserDefaults::synchronize();
    m_searchBar->becomeFirstResponder();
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
    m_stocksArray = positions;
    if (m_tableView)
        m_tableView->reloadData();
}

void SummaryViewController::setSearchResult(const QList<QVariantMap>& result)
{
    if (result == m_searchResult)
        return;
    m_searchResult = result;
    if (m_searchDisplay && m_searchDisplay->searchResultsTableView())
        m_searchDisplay->searchResultsTableView()->reloadData();
}

void SummaryViewController::loadDataSource()
{
    const QList<TYPositionEntity> live = TYPositionService::positionWithStatus(QStringLiteral("LIVE"));
    QList<TYPositionEntity> stocks;
    for (const TYPositionEntity& p : live)
        if (p.security_type() == QLatin1String("STOCK"))
            stocks.append(p);
    m_chartDataSource = stocks;
    setStocksArray(live);
}

void SummaryViewController::updateAssetsDisplay()
{
    double total = 0;
    for (const TYPositionEntity& p : m_stocksArray)
        total += p.amount() * p.price();
    total += TYXirrService::currentCashValue();
    if (m_tillNowProfitLabel)
        m_tillNowProfitLabel->setText(QString::asprintf("%.2f", total));
}

// ---- overlays ------------------------------------------------------------------

void SummaryViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(QStringLiteral("网络连接已断开"));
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

void SummaryViewController::hideHudForError(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}

void SummaryViewController::handleNetWorkStatusNotification(const Notification&)
{
    if (m_refreshHeaderView)
        m_refreshHeaderView->setState(PullRefreshHeader::Normal);
    showHud();
}

// ---- pages ------------------------------------------------------------------------

void SummaryViewController::pageTurn()
{
    const int page = m_pageControl->currentPage();
    const double width = view()->frame().width();
    QPointer<ScrollView> pager = m_scrollView;
    View::animate(0.5, [pager, page, width] {
        if (pager)
            pager->setContentOffset(QPointF(width * page, 0));
    });
    setTitle(m_titleArray.value(page));
    configRightButton();
}

void SummaryViewController::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    if (scrollView != m_scrollView)
        return;
    const double w = scrollView->frame().width();
    if (w <= 0)
        return;
    const int page = int(std::floor((scrollView->contentOffset().x() - w * 0.5) / w)) + 1;
    m_pageControl->setCurrentPage(page);
    setTitle(m_titleArray.value(m_pageControl->currentPage()));
    configRightButton();
}

void SummaryViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView == m_tableView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidScroll(scrollView);
}

void SummaryViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (scrollView == m_tableView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidEndDragging(scrollView);
}

// ---- quote refresh -----------------------------------------------------------------

void SummaryViewController::autoRefreshStockData()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        // No quotes: the total stands on the last known prices.
        updateAssetsDisplay();
        showHud();
        return;
    }
    loadShanghaiStockExchangeDataToday();
    if (m_stocksArray.isEmpty()) {
        redrawChart();
        updateAssetsDisplay();
        return;
    }
    m_refreshHeaderView->setState(PullRefreshHeader::Loading);
    m_tableView->setContentInset(EdgeInsets{PullRefreshHeader::kLoadingInset, 0, 0, 0});
    m_tableView->setContentOffset(QPointF(0, -PullRefreshHeader::kLoadingInset), false);
    requestPositionQuotes(false);
}

void SummaryViewController::reloadTableViewDataSourceAll()
{
    m_reloading = true;
    reloadStockPrice();
}

void SummaryViewController::reloadStockPrice()
{
    QPointer<SummaryViewController> self(this);
    auto doneSoon = [this, self] {
        Clock::callAfter(0.01, this, [self] {
            if (self)
                self->doneLoadingTableViewData();
        });
    };
    if (!TessalyWidget::isNetworkStatusNormal()) {
        doneSoon();
        showHud();
        return;
    }
    loadShanghaiStockExchangeDataToday();
    if (m_stocksArray.isEmpty()) {
        redrawChart();
        updateAssetsDisplay();
        doneSoon();
        return;
    }
    Analytics::event(QStringLiteral("loadStockPrice"), {{QStringLiteral("positioning count"), int(m_stocksArray.size())}});
    requestPositionQuotes(true);
}

void SummaryViewController::requestPositionQuotes(bool pulled)
{
    const QString symbols = TYStockQuoteService::stockSymbolStringForInvests(m_stocksArray);
    auto* operation = new HttpRequestOperation(QUrl(TYStockQuoteService::quoteUrlStringWith(symbols, 0)), this);
    QPointer<SummaryViewController> self(this);
    operation->setCompletionBlock(
        [self, pulled](HttpRequestOperation*, const QString& text) {
            if (!self)
                return;
            self->m_lastUpdateTime = Clock::now();
            if (pulled)
                self->doneLoadingTableViewData();
            TYStockQuoteService::updatePositionWithQuoteContent(text);
            self->loadDataSource();
            self->updateAssetsDisplay();
            self->redrawChart();
            if (!pulled)
                self->resetTableInset();
        },
        [self, pulled](HttpRequestOperation*, const QString& error) {
            if (!self)
                return;
            tyLog(QStringLiteral("\nerror msg: %1").arg(error));
            // The total still stands on the last known prices.
            self->updateAssetsDisplay();
            if (pulled)
                self->doneLoadingTableViewData();
            else
                self->resetTableInset();
        });
    operation->start();
}

void SummaryViewController::resetTableInset()
{
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_tableView);
    if (!m_tableView)
        return;
    m_tableView->setContentInset(EdgeInsets{});
    m_tableView->setContentOffset(QPointF(0, 0), false);
}

void SummaryViewController::doneLoadingTableViewData()
{
    m_reloading = false;
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_tableView);
}

void SummaryViewController::loadShanghaiStockExchangeDataToday()
{
    tyLog(QStringLiteral("获取最新上证指数"));
    auto* operation = new HttpRequestOperation(QUrl(TYStockQuoteService::quoteUrlStringWith(kIndexSymbol, 0)), this);
    QPointer<SummaryViewController> self(this);
    operation->setCompletionBlock(
        [self](HttpRequestOperation*, const QString& text) {
            if (self)
                self->applyIndexReply(text);
        },
        [self](HttpRequestOperation*, const QString& error) {
            if (!self)
                return;
            tyLog(QStringLiteral("error msg: %1").arg(error));
            self->doneLoadingTableViewData();
        });
    operation->start();
}

void SummaryViewController::applyIndexReply(const QString& text)
{
    QStringList pieces = text.split(QLatin1Char(';'));
    pieces.removeLast();
    for (const QString& piece : pieces) {
        QString quote = piece.split(QLatin1Char('=')).last();
        quote.remove(QLatin1Char('"'));
        const QStringList fields = quote.split(QLatin1Char(','));
        if (fields.size() < 4)
            continue;
        const double base = TYNumberText::doubleValue(fields[2]);
        double shown = TYNumberText::doubleValue(fields[3]);
        if (shown == 0)
            shown = base;
        if (TYNumberText::doubleValue(fields[1]) == 0)
            shown = base;
        m_shIndexLabel->setText(QString::asprintf("%.2f", shown));
        m_shIndexIndicator->setImage(Images::named(shown - base >= 0 ? kUpImage : kDownImage));
    }
}

void SummaryViewController::refreshHeaderDidTriggerRefresh(PullRefreshHeader*)
{
    reloadTableViewDataSourceAll();
}

bool SummaryViewController::refreshHeaderDataSourceIsLoading(PullRefreshHeader*)
{
    return m_reloading;
}

QDateTime SummaryViewController::refreshHeaderDataSourceLastUpdated(PullRefreshHeader*)
{
    return m_lastUpdateTime;
}

// ---- table -------------------------------------------------------------------------

int SummaryViewController::numberOfRowsInSection(TableView* tableView, int)
{
    if (tableView != m_tableView)
        return int(m_searchResult.size());
    return m_stocksArray.isEmpty() ? 2 : int(m_stocksArray.size()) + 1;
}

double SummaryViewController::heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (tableView == m_tableView && m_stocksArray.isEmpty() && indexPath.row == 0)
        return kAddCellHeight;
    return kRowHeight;
}

double SummaryViewController::heightForHeaderInSection(TableView* tableView, int section)
{
    if (tableView != m_tableView || section != 0)
        return 0;
    return m_headerView ? m_headerView->frame().height() : kHeaderHeight;
}

double SummaryViewController::heightForFooterInSection(TableView*, int)
{
    return 0;
}

View* SummaryViewController::viewForHeaderInSection(TableView* tableView, int section)
{
    return tableView == m_tableView && section == 0 ? m_headerView.data() : nullptr;
}

TableViewCell* SummaryViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (tableView != m_tableView) {
        auto* cell = qobject_cast<TYSearchResultCell*>(tableView->dequeueReusableCellWithIdentifier(kSearchCellId));
        if (!cell)
            cell = new TYSearchResultCell(TableViewCell::StyleDefault, kSearchCellId);
        configSearchCell(cell, tableView, indexPath);
        return cell;
    }
    if (m_stocksArray.isEmpty() && indexPath.row == 0)
        return addPositionCell(tableView);
    auto* cell = qobject_cast<TYPositionCell*>(tableView->dequeueReusableCellWithIdentifier(kPositionCellId));
    if (!cell)
        cell = new TYPositionCell(TableViewCell::StyleSubtitle, kPositionCellId);
    configPositionCell(cell, tableView, indexPath);
    return cell;
}

TableViewCell* SummaryViewController::addPositionCell(TableView* tableView)
{
    auto* cell = qobject_cast<TYPositionCell*>(tableView->dequeueReusableCellWithIdentifier(kAddCellId));
    if (!cell)
        cell = new TYPositionCell(TableViewCell::StyleSubtitle, kAddCellId);
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    addSeparatorOnce(cell, kAddCellHeight - 2);
    if (!m_positionEmptyAddButton) {
        const Image normal = Images::named(QStringLiteral("dashedplus.png"));
        m_positionEmptyAddButton = new Button(QRectF(QPointF((cell->frame().width() - normal.size().width()) / 2,
                                                             (kAddCellHeight - normal.size().height()) / 2),
                                                     normal.size()));
        m_positionEmptyAddButton->setImage(normal, Control::Normal);
        m_positionEmptyAddButton->setImage(Images::named(QStringLiteral("dashedplus_press.png")), Control::Highlighted);
        m_positionEmptyAddButton->addTarget(this, [this] { searchBarButtonTapped(); }, Control::TouchUpInside);
    }
    if (m_positionEmptyAddButton->superview() != cell->contentView())
        cell->contentView()->addSubview(m_positionEmptyAddButton);
    return cell;
}

void SummaryViewController::configPositionCell(TYPositionCell* cell, TableView*, const IndexPath& indexPath)
{
    cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
    addSeparatorOnce(cell, cell->frame().height() - 2);
    cell->textLabel()->setTextColor(Color::lightText());
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    cell->cashLabel()->setText(QString());
    cell->imgArrow()->setImage(Image());

    if (indexPath.row >= m_stocksArray.size()) {
        for (Label* label : {cell->stockNameLabel(), cell->stockSymbolLabel(), cell->stockPriceLabel(), cell->stockAmountLabel()})
            label->setText(QString());
        cell->stockMarkectValueLabel()->setText(
            QString::asprintf("%.2f", UserDefaults::doubleValue(TessalyWidget::kStockCashKey)));
        cell->cashLabel()->setText(QStringLiteral("余额"));
        return;
    }
    const TYPositionEntity& p = m_stocksArray[indexPath.row];
    const double profitAndLoss = (p.price() - p.buy_cost()) * p.amount() + p.profit();
    cell->stockNameLabel()->setText(p.name());
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(p.symbol()));
    cell->imgArrow()->setImage(Images::named(profitAndLoss >= 0 ? kUpImage : kDownImage));
    cell->stockPriceLabel()->setText(QString::asprintf("%.2f", profitAndLoss));
    cell->stockAmountLabel()->setText(latestPriceText(p));
    cell->stockMarkectValueLabel()->setText(QString::asprintf("%.2f", p.amount() * p.price()));
}

QString SummaryViewController::latestPriceText(const TYPositionEntity& p) const
{
    const bool fund = p.security_type() == QLatin1String("FUND");
    return QString::asprintf(fund ? "%.4f" : "%.2f", p.price());
}

void SummaryViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (tableView != m_tableView) {
        if (m_sliderContainer)
            m_sliderContainer->removeFromSuperview();
        return;
    }
    NavigationController* nav = navigationController();
    const int holdings = int(m_stocksArray.size());
    if (holdings == 0 && indexPath.row == 0)
        return; // the add cell: its button opens the search
    if (indexPath.row < holdings) {
        auto* detail = new TYPosDetailViewController(QStringLiteral("TYPosDetailViewController"));
        detail->setPosition(m_stocksArray[indexPath.row]);
        detail->setIsCurrentPosition(true);
        if (nav)
            nav->pushViewController(detail, true);
        else
            delete detail;
        return;
    }
    auto* edit = new TYStockCashEditViewController(QStringLiteral("TYStockCashEditViewController"));
    edit->setCurrentAmount(UserDefaults::string(TessalyWidget::kStockCashKey));
    edit->setFather(this);
    if (nav)
        nav->pushViewController(edit, true);
    else
        delete edit;
}

// ---- chart ---------------------------------------------------------------------------

void SummaryViewController::redrawChart()
{
    if (!m_lineChart)
        return;
    m_lineChart->reloadData();
    m_lineChart->redraw();
}

int SummaryViewController::numberOfSeriesInChart(ChartView*)
{
    return TYPositionChart::kSeriesCount;
}

ChartSeries* SummaryViewController::seriesAtIndex(ChartView*, int index)
{
    return seriesForKey(TYPositionChart::keyForIndex(index));
}

ChartSeries* SummaryViewController::seriesForKey(const QString& key)
{
    return TYPositionChart::seriesForKey(key, m_lineChart ? m_lineChart->theme() : nullptr);
}

int SummaryViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    return int(m_chartDataSource.size());
}

ChartDataPoint SummaryViewController::dataPointAtIndex(ChartView*, int dataIndex, int seriesIndex)
{
    if (dataIndex < 0 || dataIndex >= m_chartDataSource.size())
        return ChartDataPoint();
    return TYPositionChart::dataPoint(m_chartDataSource[dataIndex], seriesIndex, false);
}

ChartAxis* SummaryViewController::yAxisForSeriesAtIndex(ChartView* chart, int)
{
    return chart ? chart->yAxis() : nullptr;
}

void SummaryViewController::chartRenderStarted(ChartView* chart, bool)
{
    TYPositionChart::applyYRange(chart, m_chartDataSource);
}

double SummaryViewController::calculateMaxPoint() const
{
    return TYPositionChart::calculateMaxPoint(m_chartDataSource);
}

void SummaryViewController::orientationChanged(const Notification&)
{
    const int orientation = Device::currentDevice()->orientation();
    if ((orientation == 3 || orientation == 4) && m_vcIsActive)
        showBigChart();
}

void SummaryViewController::showBigChart()
{
    if (m_stocksArray.isEmpty())
        return;
    auto* chart = new TYIndexChartViewController(QStringLiteral("TYIndexChartViewController"));
    chart->setPositionArray(m_chartDataSource);
    chart->setModalTransitionStyle(ViewController::FlipHorizontal);
    presentViewController(chart, true);
}

// ---- first-load tasks ---------------------------------------------------------------------

void SummaryViewController::initShareService()
{
    TYAppServices::initShareService();
}

void SummaryViewController::initPushService(Application* application, const QVariantMap& launchOptions)
{
    TYAppServices::initPushService(application, launchOptions);
}

void SummaryViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                const QString& operation, bool success)
{
    if (!success) {
        showTimedText(LocalizedStrings::localizedString(returnCode));
        return;
    }
    if (operation == kSavePushInfo) {
        UserDefaults::setBool(TYAppServices::kPushInfoSavedKey, true);
        UserDefaults::synchronize();
    }
    if (operation == kImportOperation) {
        UserDefaults::setBool(kOldDataImportedKey, true);
        UserDefaults::synchronize();
        if (!TessalyWidget::isNetworkStatusNormal()) {
            showHud();
            return;
        }
        TYSyncService::sendDataSyncRequestWithDelegate(this);
    }
    if (operation == kDataSync) {
        ProgressHUD::hideAllHUDsForView(view(), true);
        QPointer<SummaryViewController> self(this);
        TYSyncService::applyDataSyncResponse(returnCode, [self] {
            if (!self)
                return;
            self->configMask();
            self->loadDataSource();
            self->updateAssetsDisplay();
        });
        autoRefreshStockData();
    }
    if (operation == kRemoteLogin)
        storeRemoteLogin(returnCode);
}

void SummaryViewController::storeRemoteLogin(const QString& returnCode)
{
    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    const QJsonValue displayName = reply[QLatin1String("displayName")];
    const QJsonValue name = displayName.isUndefined() || displayName.isNull() ? reply[QLatin1String("userName")] : displayName;
    TYConfiguration::setUserNickName(name.isString() ? name.toString() : QString());
    // Without an id of its own the user would be stored as user 0, asked
    // for again never, and every chat query would go out for user 0.
    // One that cannot be read exactly would be another user's.
    const qint64 userId = TYJsonValue::wholeMember(reply, u"userId").value_or(0);
    if (userId > 0)
        TYConfiguration::setUserId(userId);
    else
        tyLog(QStringLiteral("RemoteLogin: no user id in the reply; asked again at the next load"));
}

void SummaryViewController::showTimedText(const QString& text)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    QPointer<SummaryViewController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            ProgressHUD::hideAllHUDsForView(self->view(), true);
    });
}

// ---- search ---------------------------------------------------------------------------------

void SummaryViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController* controller)
{
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    if (m_mask)
        m_mask->removeFromSuperview();
    m_tableView->setFrame(m_tableView->frame().translated(0, m_searchBar->frame().height()));
    m_searchBar->setAlpha(1);
    m_searchBar->setShowsCancelButton(true, true);
    const Image normal = Images::named(QStringLiteral("bg_icon_add_list.png")).resizableImageWithCapInsets(EdgeInsets{1, 5, 1, 5});
    const Image pressed =
        Images::named(QStringLiteral("bg_icon_add_list_press.png")).resizableImageWithCapInsets(EdgeInsets{1, 5, 1, 5});
    for (Button* button : m_searchBar->findChildren<Button*>(QString(), Qt::FindDirectChildrenOnly)) {
        button->setTitle(QStringLiteral("取消"), Control::Normal);
        button->setBackgroundImage(normal, Control::Normal);
        button->setBackgroundImage(pressed, Control::Highlighted);
    }
    m_isSearchMode = true;
    if (TableView* results = controller ? controller->searchResultsTableView() : nullptr) {
        results->setBackgroundColor(Color::rgb(0, 0, 0));
        results->setSeparatorStyle(TableView::SeparatorStyleNone);
    }
}

void SummaryViewController::searchDisplayControllerWillEndSearch(SearchDisplayController*)
{
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    // Only while the overlay is still wanted: once tapped it would open the
    // search again and again.
    if (m_mask && TessalyWidget::hasMask() && TessalyWidget::shouldShowMask())
        view()->addSubview(m_mask);
    m_tableView->setFrame(m_tableView->frame().translated(0, -m_searchBar->frame().height()));
    m_searchBar->setAlpha(0);
    m_isSearchMode = false;
    if (m_sliderContainer)
        m_sliderContainer->removeFromSuperview();
    loadDataSource();
}

bool SummaryViewController::shouldReloadTableForSearchString(SearchDisplayController*, const QString& text)
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        giveUpSearchKeyboard();
        showHud();
        return false;
    }
    requestSuggestions(text, m_searchBar->selectedScopeButtonIndex());
    return true;
}

bool SummaryViewController::shouldReloadTableForSearchScope(SearchDisplayController*, int scope)
{
    m_searchBar->setPlaceholder(scope == 1 ? QStringLiteral("请输入基金代码/名称") : QStringLiteral("600 / 601 / 000"));
    if (!TessalyWidget::isNetworkStatusNormal()) {
        giveUpSearchKeyboard();
        showHud();
        return false;
    }
    requestSuggestions(m_searchBar->text(), scope);
    return true;
}

void SummaryViewController::giveUpSearchKeyboard()
{
    if (m_searchBar->isFirstResponder())
        m_searchBar->resignFirstResponder();
}

void SummaryViewController::requestSuggestions(const QString& text, int scope)
{
    // The store hands over only the reply to the newest request, so a slow
    // reply to an earlier text never replaces newer results.
    QPointer<SummaryViewController> self(this);
    TYStockQuoteService::requestSuggestionsForText(text, scope, this, [self](const QList<QVariantMap>& suggestions) {
        if (self)
            self->setSearchResult(suggestions);
    });
}

void SummaryViewController::configSearchCell(TYSearchResultCell* cell, TableView*, const IndexPath& indexPath)
{
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    if (!cell->viewWithTag(kSearchLineTag)) {
        auto* line = new View(QRectF(0, cell->frame().height() - 1, cell->frame().width(), 1));
        line->setBackgroundColor(Color::rgb(33, 32, 33));
        line->setAutoresizingMask(View::FlexibleWidth);
        line->setTag(kSearchLineTag);
        cell->addSubview(line);
    }
    cell->textLabel()->setTextColor(Color::lightText());
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    // Each configuration brings a new button; the one it replaces goes.
    View* old = cell->accessoryView();
    Button* add = wrapAddPositionButton();
    add->setTag(indexPath.row);
    cell->setAccessoryView(add);
    if (old)
        old->deleteLater();
    const QVariantMap stock = m_searchResult.value(indexPath.row);
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(stock.value(QStringLiteral("symbol")).toString()));
    cell->stockNameLabel()->setText(stock.value(QStringLiteral("name")).toString());
}

Button* SummaryViewController::wrapAddPositionButton()
{
    const Image icon = Images::named(QStringLiteral("icon_add_list.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list_press.png")), Control::Highlighted);
    button->setImage(icon, Control::Normal);
    QPointer<Button> self(button);
    button->addTarget(this, [this, self] {
        if (self)
            addButtonTapped(self);
    }, Control::TouchUpInside);
    return button;
}

void SummaryViewController::addButtonTapped(Button* button)
{
    TableView* results = m_searchDisplay ? m_searchDisplay->searchResultsTableView() : nullptr;
    if (!button || !results || !m_sliderContainer)
        return;
    m_sliderContainer->removeFromSuperview();
    giveUpSearchKeyboard();
    const int row = button->tag();
    if (row < 0 || row >= m_searchResult.size())
        return;
    const IndexPath ip = IndexPath::indexPathForRow(row, 0);
    // The row as it lies in the screen's view, wherever the results are scrolled.
    const QRectF cell = results->convertRectToView(results->rectForRowAtIndexPath(ip), view());
    QRectF frame = m_sliderContainer->frame();
    double y = cell.top();
    // Near the bottom the slider rises so that its bottom meets the row's.
    if (!results->frame().contains(QPointF(0, y + frame.height())))
        y = y - frame.height() + cell.height();
    frame.moveTop(y);
    m_sliderContainer->setFrame(frame);
    m_slider->setTrigger(button);
    m_slider->setStock(m_searchResult[row]);
    view()->addSubview(m_sliderContainer);
}

void SummaryViewController::sliderDidSelectValue(int amount, Button*, const QVariantMap& stock)
{
    if (m_sliderContainer)
        m_sliderContainer->removeFromSuperview();
    const int scope = m_searchBar->selectedScopeButtonIndex();
    if (m_searchDisplay)
        m_searchDisplay->setActive(false, true);
    auto* add = new TYPositionAddViewController(QStringLiteral("TYPositionAddViewController"));
    add->setStock(stock);
    add->setQuantity(amount);
    add->setFather(this);
    add->setSecurityType(scope);
    if (NavigationController* nav = navigationController())
        nav->pushViewController(add, true);
    else
        delete add;
}
