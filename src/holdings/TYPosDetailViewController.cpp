/*
 * Shows one holding on three pages in a paged scroll view: summary, trade log and market page.
 * Loading the view builds the pages; each appearance, and each book-synced notification while the
 * page shows, rereads the holding by id and passes it to the summary and market pages. When a live
 * holding turns out closed, or live again, the trade button and the summary are replaced to match.
 * Swipes and the page dots both end in showPage, which keeps the titles and the market chart in
 * step. The holding and its live flag have to be set before the view loads.
 */
#include "TYPosDetailViewController.h"

#include "Animation.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Color.h"
#include "Images.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYPosSumryViewController.h"
#include "TYPositionLogViewController.h"
#include "TYPositionService.h"
#include "TYScreenOpeners.h"
#include "TYStockSellViewController.h"
#include "TYFormPieces.h"
#include "TYHttpService.h"
#include "TYSyncOwed.h"
#include "TYSyncService.h"
#include "TYWatchlistService.h"
#include "TessalyWidget.h"

#include <cmath>

TYPosDetailViewController::TYPosDetailViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    // The titles stand in page order: showPage looks them up by page index and takes the last one
    // for the market page, so moving a page means moving its title too.
    m_titleArray = {QStringLiteral("持仓详情"), QStringLiteral("交易日志"), QStringLiteral("行情")};
    setTitle(m_titleArray.first());
    m_isCurrentPosition = false;
}

BarButtonItem* TYPosDetailViewController::wrapTradeButton(QObject* receiver, std::function<void()> action)
{
    const Image background = Images::named(QStringLiteral("bg_btn_nav.png"));
    // The background image sets the button's size, so another image also changes the area that can
    // be tapped.
    auto* button = new Button(QRectF(QPointF(0, 0), background.size()));
    button->setBackgroundImage(background, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    button->setTitle(QStringLiteral("买卖"), Control::Normal);
    button->addTarget(receiver, std::move(action), Control::TouchUpInside);
    return new BarButtonItem(button);
}

// The static cast holds because makeSummary alone fills this pointer, with this type; a destroyed
// page gives null.
TYPosSumryViewController* TYPosDetailViewController::posSummaryVC() const
{
    return static_cast<TYPosSumryViewController*>(m_posSummaryVC.data());
}

TYPositionLogViewController* TYPosDetailViewController::positionLogVC() const
{
    return static_cast<TYPositionLogViewController*>(m_positionLogVC.data());
}

// A checked cast that gives null when there is no market page, so callers test the result.
TYStockDetailPage* TYPosDetailViewController::detailVC() const
{
    return dynamic_cast<TYStockDetailPage*>(m_detailVC.data());
}

void TYPosDetailViewController::loadView()
{
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_scrollView = new ScrollView(root->bounds());
    m_scrollView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_scrollView);
    setView(root);
}

void TYPosDetailViewController::viewDidLoad()
{
    // A sync written into the book while the page shows, whoever sent it:
    // the form left with its sync or its answer still out, this page's own
    // catch-up, another screen's.
    NotificationCenter::defaultCenter()->addObserver(this, TYSyncService::kBookSyncedNotification, nullptr,
                                                     [this](const Notification&) {
                                                         // A hidden page can skip the update, since
                                                         // viewWillAppear rereads the book when it comes
                                                         // back.
                                                         if (!isAppearingOrAppeared())
                                                             return;
                                                         showTheBook();
                                                         // showTheBook does not touch the log page, so its
                                                         // rows are reloaded here.
                                                         if (TYPositionLogViewController* log = positionLogVC())
                                                             log->loadDataSource();
                                                     });
    configRightBarButton();
    configNavTitle();
    configScrollView();
    configPages();
    configPageControl();
    // Offline the market page never reports back, so a spinner would stay
    // over the screen until the user leaves it.
    if (TessalyWidget::isNetworkStatusNormal()) {
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(ProgressHUD::Indeterminate);
        hud->setDimBackground(true);
    }
}

// Reads the live flag, so setPageLive changes the flag first and then calls this; for a closed
// holding the null item takes the button off the bar.
void TYPosDetailViewController::configRightBarButton()
{
    navigationItem()->setRightBarButtonItem(
        m_isCurrentPosition ? wrapTradeButton(this, [this] { rightBarButtonItemTapped(); }) : nullptr);
}

void TYPosDetailViewController::configNavTitle()
{
    // The two labels share the bar's height: with h at 44 the title spans 5 to 27 and the subtitle
    // 27 to 39.
    const double h = Screen::kNavigationBarHeight;
    auto* titleView = new View(QRectF(0, 0, 100, h));
    titleView->setBackgroundColor(Color::clear());
    auto makeLabel = [titleView](const QRectF& frame) {
        auto* label = new Label(frame);
        label->setTextAlignment(Qt::AlignHCenter);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(Color::clear());
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        titleView->addSubview(label);
        return label;
    };
    const TYPositionEntity p = position();
    m_titleLabel = makeLabel(QRectF(0, 5, 100, h / 2));
    m_titleLabel->setTextColor(Color::lightText());
    m_titleLabel->setText(p.name());
    m_subTitleLabel = makeLabel(QRectF(0, 5 + h / 2, 100, h / 2 - 10));
    m_subTitleLabel->setFont(Label::systemFont(10));
    m_subTitleLabel->setTextColor(QColor(128, 128, 128));
    m_subTitleLabel->setText(TessalyWidget::shortSymbol(p.symbol()));
    navigationItem()->setTitleView(titleView);
}

void TYPosDetailViewController::configScrollView()
{
    view()->setBackgroundColor(QColor(Qt::black));
    m_scrollView->setBackgroundColor(Color::clear());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setDelegate(this);
    // Room for three pages side by side: at a width of 320 the content is 960 wide and the pages
    // start at 0, 320 and 640. The height matches the root view built in loadView.
    m_scrollView->setContentSize(QSizeF(3 * view()->frame().width(),
                                        Screen::kHeight - Screen::kNavigationBarHeight - Screen::kStatusBarHeight));
}

void TYPosDetailViewController::configPages()
{
    const TYPositionEntity p = position();
    auto* log = new TYPositionLogViewController(QStringLiteral("TYPositionLogViewController"));
    log->setStockSymbol(p.symbol());
    log->setStockName(p.name());
    log->setPosId(p.pos_id());
    log->setIsCurrentPos(m_isCurrentPosition);
    m_positionLogVC = log;

    TYScreenOpeners::StockDetailSetup setup;
    setup.father = this;
    setup.symbol = p.symbol();
    setup.name = p.name();
    setup.stockStatus = TYWatchlistService::isSecurityAlreadyInWatchlist(p.symbol(), 1) ? 2 : 3;
    setup.position = p;
    setup.shouldShowBigChart = false;
    // Only the exact text "FUND" gives 2; any other type, an empty one included, gives 1.
    setup.securityType = p.security_type() == QLatin1String("FUND") ? 2 : 1;
    TYStockDetailPage* marketPage = TYScreenOpeners::makeStockDetailPage(setup);
    // With no market page the pointer stays null, and the loops below pass over it.
    ViewController* market = marketPage ? marketPage->pageController() : nullptr;
    m_detailVC = market;

    ViewController* summary = makeSummary();

    // Each page becomes a child before its view enters the scroll view; placePage then completes
    // the move with didMoveToParentViewController.
    for (ViewController* page : {static_cast<ViewController*>(log), summary, market})
        if (page)
            addChildViewController(page);
    // The index fixes a page's place, so the order in which the children were added does not
    // matter.
    const std::pair<ViewController*, int> placed[] = {{summary, 0}, {log, 1}, {market, 2}};
    for (const auto& [page, index] : placed)
        if (page)
            placePage(page, index);
}

// Sets the flag and the holding before placePage asks for the view, because the summary chooses
// its layout when built. It overwrites m_posSummaryVC, so an earlier summary has to be detached
// first.
ViewController* TYPosDetailViewController::makeSummary()
{
    auto* summary = new TYPosSumryViewController(QStringLiteral("TYPosSumryViewController"));
    summary->setIsCurrentPosition(m_isCurrentPosition);
    summary->setPosition(m_position);
    m_posSummaryVC = summary;
    return summary;
}

void TYPosDetailViewController::placePage(ViewController* page, int index)
{
    View* pageView = page->view();
    // Moves the scroll view's own frame sideways by whole pages: at a width of 320, index 2 adds
    // 640 to x.
    pageView->setFrame(m_scrollView->frame().translated(view()->frame().width() * index, 0));
    m_scrollView->addSubview(pageView);
    page->didMoveToParentViewController(this);
}

void TYPosDetailViewController::setPageLive(bool live)
{
    // A buy from a closed holding's page would open a new holding on the
    // server that this page never shows; a closed holding's page offers no
    // trade and its rows open nothing, as one opened from the closed
    // holdings. A holding live again (its sale deleted or made smaller) is
    // traded from here again.
    m_isCurrentPosition = live;
    // The bar button and makeSummary both read the flag, so it is set before either is used.
    configRightBarButton();
    if (TYPositionLogViewController* log = positionLogVC())
        log->setIsCurrentPos(live);
    // Before the view loads there is no summary to swap; viewDidLoad builds the pages from the
    // flag set above.
    if (!isViewLoaded())
        return;
    // The summary lays out a live or a closed holding once, when built: the
    // other one is built in its place.
    if (ViewController* old = m_posSummaryVC) {
        old->willMoveToParentViewController(nullptr);
        old->view()->removeFromSuperview();
        old->removeFromParentViewController();
        // Deletion waits for the event loop, and by then m_posSummaryVC already points to the
        // replacement.
        old->deleteLater();
    }
    ViewController* summary = makeSummary();
    addChildViewController(summary);
    placePage(summary, 0);
}

void TYPosDetailViewController::configPageControl()
{
    // Sized for two dots, as the screen always was; the three still fit.
    const QSizeF size = PageControl::sizeForNumberOfPages(2);
    const double width = view()->frame().width();
    m_pageControl = new PageControl();
    // Centred, with its lower edge at the bottom of the root view: a control 40 wide on a 320
    // screen starts at x 140.
    m_pageControl->setFrame(QRectF((width - size.width()) / 2,
                                   Screen::kHeight - size.height() - Screen::kNavigationBarHeight - Screen::kStatusBarHeight,
                                   size.width(), size.height()));
    m_pageControl->setNumberOfPages(3);
    m_pageControl->setCurrentPage(0);
    m_pageControl->addTarget(this, [this] { pageTurn(); }, Control::ValueChanged);
    view()->addSubview(m_pageControl);
}

// ---- appearance ----------------------------------------------------------------------------

void TYPosDetailViewController::viewWillAppear(bool)
{
    // The book is shown as it stands first; a sync asked for next updates the page when its answer
    // is written.
    showTheBook();
    syncWhileATradeIsOwed();
}

// A set m_catchUp blocks a second request. It clears when the answer arrives or when the service
// object is destroyed, and a later showing can then ask again.
void TYPosDetailViewController::syncWhileATradeIsOwed()
{
    // The server made a change that no sync has brought (its sync failed
    // or was lost, or its answer never came): shown without it, the
    // holding would offer a sale of shares already sold. Its reply shows
    // through the notification. A change still out sends its own sync once
    // answered.
    if (!m_catchUp)
        m_catchUp = TYSyncOwed::syncIfDue(this);
}

void TYPosDetailViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                    const QString& operation, bool success)
{
    // Answers to other operations are ignored and leave m_catchUp as it is.
    if (operation != QLatin1String("DataSync"))
        return;
    m_catchUp = nullptr;
    if (success) {
        // On success returnCode is passed on as the response, together with the request it
        // answers; on failure it is the key of the message shown below.
        TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
        return;
    }
    // The debt stays for the next showing; meanwhile the user knows the
    // figures may lack it.
    if (ProgressHUD* hud = TYFormPieces::showTextHud(view(), LocalizedStrings::localizedString(returnCode)))
        hud->hide(true, 1.0);
}

// Rereads the holding and switches the page between live and closed when needed. Opened live and
// then sold out: live is false while the flag is true, so m_closedByTheBook becomes true and the
// page turns closed. If the sale is undone, live is true and m_closedByTheBook lets it turn back.
// On a page opened closed both flags are false, so it never switches.
void TYPosDetailViewController::showTheBook()
{
    // The id is saved before the reread, which may leave m_position empty; the next call can then
    // still look the holding up.
    if (m_position)
        m_posId = m_position->pos_id();
    m_position = TYPositionService::positionWithPosId(m_posId);
    const bool live = m_position && m_position->status() == QLatin1String("LIVE");
    // A page opened on a closed holding stays one; a live one follows the book.
    if (live != m_isCurrentPosition && (m_isCurrentPosition || m_closedByTheBook)) {
        m_closedByTheBook = !live;
        setPageLive(live);
    }
    if (TYStockDetailPage* market = detailVC())
        market->setPosition(position());
    // Fetched after setPageLive, which may have put a new summary in place of the old one.
    if (TYPosSumryViewController* summary = posSummaryVC()) {
        summary->setPosition(m_position);
        summary->updateDisplay();
    }
}

// ---- pages ---------------------------------------------------------------------------------

void TYPosDetailViewController::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    // Only the pager's own scrolling may change the page.
    if (scrollView != m_scrollView)
        return;
    const double w = scrollView->frame().width();
    if (w <= 0)
        return;
    // Rounds to the nearest page. At a width of 320, offset 330 gives floor(0.53) + 1 = 1, and
    // offset 100 gives floor(-0.19) + 1 = 0. A plain cast would cut -0.19 to 0 and report page 1.
    const int page = int(std::floor((scrollView->contentOffset().x() - w / 2) / w)) + 1;
    m_pageControl->setCurrentPage(page);
    showPage(m_pageControl->currentPage());
}

// Handles a change made on the page dots: the control already holds the new page, and the scroll
// view is moved to it, to offset 640 for page 2 at a width of 320.
void TYPosDetailViewController::pageTurn()
{
    const int page = m_pageControl->currentPage();
    const double width = view()->frame().width();
    // The animation block holds a guarded pointer, so it does nothing if the scroll view is gone.
    QPointer<ScrollView> pager = m_scrollView;
    View::animate(0.5, [pager, page, width] {
        if (pager)
            pager->setContentOffset(QPointF(width * page, 0));
    });
    showPage(page);
}

// Both callers set the page control first, because updateNavTitleDisplay reads the page from there
// and not from this argument.
void TYPosDetailViewController::showPage(int page)
{
    // The big chart is on only while the market page, the last one, is in front.
    if (TYStockDetailPage* market = detailVC())
        market->setShouldShowBigChart(page == m_titleArray.size() - 1);
    // An index outside the list gives an empty title rather than a failed access.
    setTitle(m_titleArray.value(page));
    updateNavTitleDisplay();
}

void TYPosDetailViewController::updateNavTitleDisplay()
{
    // Does nothing until viewDidLoad has made both the label and the page control.
    if (!m_subTitleLabel || !m_pageControl)
        return;
    m_subTitleLabel->setText(m_pageControl->currentPage() == 1 ? QStringLiteral("交易日志")
                                                                : TessalyWidget::shortSymbol(position().symbol()));
}

// ---- actions -------------------------------------------------------------------------------

void TYPosDetailViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void TYPosDetailViewController::rightBarButtonItemTapped()
{
    auto* sell = new TYStockSellViewController(QStringLiteral("TYStockSellViewController"));
    // Only the id is handed over, not this page's copy of the holding; a posted trade shows here
    // through the reread in viewWillAppear.
    sell->setPosId(position().pos_id());
    // Without a navigation controller nothing takes the new form over, so it is deleted here.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(sell, true);
    else
        delete sell;
}

void TYPosDetailViewController::viewHideHud(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}
