/*
 * Holds the pages of one portfolio side by side in a paging scroll view, with a page control and a
 * two-line navigation title. viewDidLoad builds the pages; the first appearance then requests the
 * portfolio, and the reply goes through updateDisplay to the pages. The page control's current
 * page is the shared state: a swipe sets it from the scroll offset, a tap on the control scrolls
 * the view to it, and both end in updateNavTitleDisplay. The pages, m_titleArray and kPageCount
 * have to agree in number, and the first two in order.
 */
#include "TYPFDetailViewController.h"

#include "Analytics.h"
#include "Color.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "NumberBadge.h"
#include "PageControl.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TYChatEntry.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYPFHisPosViewController.h"
#include "TYPFHomeViewController.h"
#include "TYPFInfoViewController.h"
#include "TYPFListViewController.h"
#include "TYPFPageStyle.h"
#include "TYPFPosViewController.h"
#include "TYPFProfitViewController.h"
#include "TYPFTransLogViewController.h"
#include "TYTraderInfoViewController.h"
#include "TessalyWidget.h"

#include <cmath>

namespace {
// Sent as the operation of the request and compared with the operation of the reply, so both use
// this one constant.
const QString kGetPortfolio = QStringLiteral("MobileGetPortfolio");
const QString kPageName = QStringLiteral("组合详情界面");
constexpr double kPageTurnDuration = 0.5;
} // namespace

TYPFDetailViewController::TYPFDetailViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    // Looked up by page index, so the order has to be that of the pages list in configSubViews.
    m_titleArray = {QStringLiteral("组合详情"), QStringLiteral("组合信息"), QStringLiteral("操盘手"),
                    QStringLiteral("组合收益"), QStringLiteral("当前持仓"), QStringLiteral("历史持仓"),
                    QStringLiteral("交易日志")};
    m_numberBadge = TYChatEntry::configChatBarButton(this, [this] { handleRightButtonTapped(); });
}

void TYPFDetailViewController::loadView()
{
    // What the two bars leave of the screen; the page control's y in configSubViews is counted
    // from the same height.
    const QRectF frame(0, 0, Screen::kWidth, Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight);
    auto* root = new View(frame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_scrollView = new ScrollView(root->bounds());
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_scrollView);
    setView(root);
}

void TYPFDetailViewController::viewDidLoad()
{
    configSubViews();
}

void TYPFDetailViewController::configSubViews()
{
    configNavTitle();
    configNotificationListener();

    View* root = view();
    const double width = root->frame().width();
    root->setBackgroundColor(Qt::black);
    m_scrollView->setBackgroundColor(Color::clear());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setContentSize(QSizeF(kPageCount * width, Screen::kHeight - Screen::kNavigationBarHeight
                                                                 - Screen::kStatusBarHeight));
    m_scrollView->setDelegate(this);

    m_homeVC = new TYPFHomeViewController(QStringLiteral("TYPFHomeViewController"));
    m_infoVC = new TYPFInfoViewController(QStringLiteral("TYPFInfoViewController"));
    m_traderInfoVC = new TYTraderInfoViewController(QStringLiteral("TYTraderInfoViewController"));
    m_pfProfitVC = new TYPFProfitViewController(QStringLiteral("TYPFProfitViewController"));
    m_pfPosVC = new TYPFPosViewController(QStringLiteral("TYPFPosViewController"));
    m_pfHisPosVC = new TYPFHisPosViewController(QStringLiteral("TYPFHisPosViewController"));
    m_pfTransLogVC = new TYPFTransLogViewController(QStringLiteral("TYPFTransLogViewController"));

    // Asking a page for its view further down can load it, so the ids are set first. The profit
    // page gets no id here; updateDisplay hands it the portfolio.
    m_pfHisPosVC->setPfId(m_pfId);
    m_pfTransLogVC->setPfId(m_pfId);
    m_pfPosVC->setPfId(m_pfId);
    m_homeVC->setPfId(m_pfId);
    m_infoVC->setPfId(m_pfId);
    m_traderInfoVC->setPfId(m_pfId);
    m_pfPosVC->setBaseController(this);
    m_homeVC->setBaseController(this);
    m_infoVC->setBaseController(this);
    m_traderInfoVC->setBaseController(this);

    const QList<ViewController*> pages{m_homeVC, m_infoVC, m_traderInfoVC, m_pfProfitVC,
                                       m_pfPosVC, m_pfHisPosVC, m_pfTransLogVC};
    const QRectF pageFrame = m_scrollView->frame();
    for (int k = 0; k < pages.size(); ++k) {
        ViewController* page = pages.at(k);
        addChildViewController(page);
        View* pageView = page->view();
        // Page k starts at k times the width, so page 2 of pages 320 wide lies at x 640. pageTurn
        // and scrollViewDidEndDecelerating count on this grid.
        pageView->setFrame(QRectF(k * width, pageFrame.y(), pageFrame.width(), pageFrame.height()));
        m_scrollView->addSubview(pageView);
    }

    // Wide enough for every dot, so that each one shows and takes its taps.
    const QSizeF dots = PageControl::sizeForNumberOfPages(kPageCount);
    m_pageControl = new PageControl(QRectF((width - dots.width()) / 2,
                                           Screen::kHeight - dots.height() - Screen::kNavigationBarHeight
                                               - Screen::kStatusBarHeight,
                                           dots.width(), dots.height()));
    m_pageControl->setObjectName(QStringLiteral("pageControl"));
    m_pageControl->setNumberOfPages(kPageCount);
    m_pageControl->setCurrentPage(0);
    m_pageControl->addTarget(this, [this] { pageTurn(); }, Control::ValueChanged);
    // Placed above the scroll view, as the pages fill the area under the dots too and would
    // otherwise cover them.
    root->insertSubviewAbove(m_pageControl, m_scrollView);
}

void TYPFDetailViewController::configNavTitle()
{
    const double h = Screen::kNavigationBarHeight;
    auto* container = new View(QRectF(0, 0, 100, h));
    container->setObjectName(QStringLiteral("navTitleView"));
    container->setBackgroundColor(Color::clear());
    auto line = [](const QRectF& frame) {
        auto* label = new Label(frame);
        label->setTextAlignment(Qt::AlignHCenter);
        label->setBackgroundColor(Color::clear());
        label->setAdjustsFontSizeToFitWidth(true);
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        return label;
    };
    // With a bar 44 high the title takes y 5 to 27 and the subtitle 27 to 39.
    m_titleLabel = line(QRectF(0, 5, 100, h / 2));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextColor(Color::lightText());
    m_titleLabel->setText(m_navBarTitleString);
    container->addSubview(m_titleLabel);
    m_subTitleLabel = line(QRectF(0, 5 + h / 2, 100, h / 2 - 10));
    m_subTitleLabel->setObjectName(QStringLiteral("subTitleLabel"));
    m_subTitleLabel->setFont(Label::systemFont(10));
    m_subTitleLabel->setTextColor(QColor(128, 128, 128));
    m_subTitleLabel->setText(m_titleArray.value(0));
    container->addSubview(m_subTitleLabel);
    navigationItem()->setTitleView(container);
}

void TYPFDetailViewController::configNotificationListener()
{
    NotificationCenter::defaultCenter()->addObserver(this, TYChatEntry::kNewChatMsgReceivedNotification, nullptr,
                                                     [this](const Notification&) { updateBadgeDisplay(); });
}

void TYPFDetailViewController::viewWillAppear(bool)
{
    // A refused request or a missing network leaves the flag false, so the next appearance tries
    // again. After a good reply, coming back to the screen does not request the portfolio a second
    // time.
    if (!m_dataSourceLoaded)
        loadDataSource();
    updateBadgeDisplay();
    Analytics::beginLogPageView(kPageName);
}

void TYPFDetailViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYPFDetailViewController::loadDataSource()
{
    // Checked before the spinner goes up, because without a request no reply would come to take it
    // down.
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    TYPFPageStyle::showSpinner(view());
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kGetPortfolio, QStringLiteral("{\"por_id\":\"%1\"}").arg(m_pfId),
                         TYConfiguration::getToken(), 10.0);
}

void TYPFDetailViewController::showHud()
{
    TYPFPageStyle::showText(view(), QStringLiteral("网络连接已断开"), 2.0);
}

void TYPFDetailViewController::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

// On success returnCode is the reply text, which is parsed as the portfolio; on failure it is what
// showFailure is given.
void TYPFDetailViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                   const QString& operation, bool success)
{
    if (!success) {
        // Clears every HUD on the view, so it comes before the failure is shown.
        hideHudForView(view());
        TYPFPageStyle::showFailure(view(), returnCode);
        return;
    }
    if (operation != kGetPortfolio)
        return;
    m_dataSourceLoaded = true;
    // Parsed into a local first, so a text that does not read leaves m_portfolio and the pages as
    // they were.
    TYPortfolioEntity portfolio;
    const bool readable = TYPFPageStyle::parsePortfolio(returnCode, &portfolio);
    if (readable) {
        m_portfolio = portfolio;
        updateDisplay(portfolio);
    }
    hideHudForView(view());
    // A reply that does not read failed as surely as a refused one.
    if (!readable)
        TYPFPageStyle::showFailure(view(), QString());
}

void TYPFDetailViewController::updateDisplay(const TYPortfolioEntity& portfolio)
{
    // Called for its side effect: it loads the view if that has not happened yet, and with it the
    // title label, which the next line uses without a check.
    view();
    m_titleLabel->setText(portfolio.name());
    if (m_homeVC)
        m_homeVC->updateDisplay(portfolio);
    if (m_infoVC)
        m_infoVC->updateDisplay(portfolio);
    if (m_traderInfoVC)
        m_traderInfoVC->updateDisplay(portfolio);
    if (m_pfProfitVC)
        m_pfProfitVC->updateDisplay(portfolio);
    if (m_pfPosVC)
        m_pfPosVC->updateDisplay(portfolio);
    // The log and history pages get only the subscribed flag, while the holdings page gets the
    // portfolio above and then the flag as well.
    if (m_pfTransLogVC)
        m_pfTransLogVC->setIsSubscriber(portfolio.subscribed());
    if (m_pfHisPosVC)
        m_pfHisPosVC->setIsSubscriber(portfolio.subscribed());
    if (m_pfPosVC)
        m_pfPosVC->setSubscribed(portfolio.subscribed());
}

void TYPFDetailViewController::updateNavTitleDisplay()
{
    if (m_titleArray.isEmpty() || !m_pageControl || !m_subTitleLabel)
        return;
    m_subTitleLabel->setText(m_titleArray.value(m_pageControl->currentPage()));
}

void TYPFDetailViewController::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    const double w = scrollView->frame().width();
    // The width is the divisor below, so a view without a size yet is left alone.
    if (w <= 0 || !m_pageControl)
        return;
    const double x = scrollView->contentOffset().x();
    // Rounds to the nearest page. With w 320, an offset of 500 gives (500 - 160) / 320 = 1.06,
    // floor 1, page 2; an offset of 0 gives -0.5, floor -1, page 0.
    m_pageControl->setCurrentPage(int(std::floor((x - w / 2) / w)) + 1);
    updateNavTitleDisplay();
}

void TYPFDetailViewController::pageTurn()
{
    if (!m_scrollView || !m_pageControl)
        return;
    // The page control has already changed when this runs, so its current page is the target: page
    // 3 at a width of 320 scrolls to x 960. The subtitle changes at once, without waiting for the
    // scroll to end.
    m_scrollView->setContentOffset(QPointF(view()->frame().width() * m_pageControl->currentPage(), 0),
                                   kPageTurnDuration);
    updateNavTitleDisplay();
}

void TYPFDetailViewController::updateBadgeDisplay()
{
    TYChatEntry::updateBadgeDisplay(m_numberBadge);
}

void TYPFDetailViewController::handleRightButtonTapped()
{
    TYChatEntry::presentChat(this);
}

void TYPFDetailViewController::handleBackButtonTapped()
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    // Without the flag, back is one step down the stack. With it, a new portfolio list replaces
    // the whole stack, this screen included, and takes over the reveal block.
    if (!m_shouldChangeRootVC) {
        nav->popViewController(true);
        return;
    }
    auto* list = new TYPFListViewController(QStringLiteral("TYPFListViewController"));
    list->setRevealBlock(m_revealBlock);
    nav->setViewControllers({list}, false);
}
