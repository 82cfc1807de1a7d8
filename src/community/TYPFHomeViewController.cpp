/*
 * Builds the headline page, fetches its portfolio and sends free subscriptions. Both requests
 * leave through sendRequest() and return to serviceDidReceiveResponseForService(), which tells
 * them apart by operation name. A fetched portfolio goes to the holder, and updateDisplay() writes
 * a portfolio into the labels and buttons. A successful subscription starts another fetch, so the
 * new state comes from the service. The title of the subscribe button is shared state:
 * updateDisplay() sets it from the price and subscribePF() reads it to choose between request and
 * note.
 */
#include "TYPFHomeViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYPFPageStyle.h"
#include "TessalyWidget.h"

// Not only display text: subscribePF() compares the button's title with kFreeTitle, so the two
// titles must stay different.
const QString TYPFHomeViewController::kFreeTitle = QStringLiteral("免费订阅");
const QString TYPFHomeViewController::kPaidTitle = QStringLiteral("付费订阅");

namespace {
// Used both to send a request and to recognise its reply.
const QString kGetPortfolio = QStringLiteral("MobileGetPortfolio");
const QString kSubscribe = QStringLiteral("MobileSubscribePortfolio");
} // namespace

TYPFHomeViewController::TYPFHomeViewController(const QString& nibName, QObject* parent)
    : TYPFPageViewController(nibName, QStringLiteral("组合主界面"), parent)
{
}

void TYPFHomeViewController::configScrollView()
{
    // The base setup comes first, since the next line needs the scroll view. As its delegate, this
    // page gets the scroll events that it forwards to the pull refresh.
    TYPFPageViewController::configScrollView();
    scrollView()->setDelegate(this);
}

void TYPFHomeViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    configScrollView();
    const double width = view()->frame().width();
    const QColor grey = TYPFPageStyle::grey();

    const Image ellipse = Images::named(QStringLiteral("ellipse.png"));
    const QSizeF e = ellipse.size();
    auto* badge = new ImageView(QRectF((width - e.width()) / 2, 10, e.width(), e.height()));
    badge->setObjectName(QStringLiteral("badge"));
    badge->setImage(ellipse);
    // Title and value are both centred on the badge's middle line. For a badge of 300 by 120 the
    // title is 30 high from y 45 and the value 90 high from y 15, both centred at 60; the title
    // takes the left 100 and the value the other 200.
    Label* title = TYPFPageStyle::label(QRectF(0, (e.height() - e.height() / 4) / 2, e.width() / 3, e.height() / 4),
                                        22, true, grey, QStringLiteral("总收益率"));
    title->setTextAlignment(Qt::AlignRight);
    badge->addSubview(title);
    m_totalProfitLabel = TYPFPageStyle::valueLabel(QRectF(e.width() / 3, e.height() / 8, e.width() * 2 / 3, e.height() * 3 / 4),
                                                   45, true, TYPFPageStyle::red(), QStringLiteral("0.00%"));
    m_totalProfitLabel->setObjectName(QStringLiteral("totalProfitLabel"));
    badge->addSubview(m_totalProfitLabel);
    scrollView()->addSubview(badge);

    View* panel = TYPFPageStyle::panel(width);
    panel->setObjectName(QStringLiteral("panel"));
    const double half = width / 2;
    const QStringList titles = {QStringLiteral("单笔最大收益率"), QStringLiteral("单日最大收益率"),
                                QStringLiteral("年化收益"), QStringLiteral("交易胜率")};
    // Pointers to the members, so that the loop can store each new label in its field. The order
    // must match titles and names, which share the index.
    QList<QPointer<Label>*> values = {&m_maxAsPerTransLabel, &m_maxAsPerDayLabel, &m_yearProfitLabel, &m_winRateLabel};
    const QStringList names = {QStringLiteral("maxAsPerTransLabel"), QStringLiteral("maxAsPerDayLabel"),
                               QStringLiteral("yearProfitLabel"), QStringLiteral("winRateLabel")};
    // Two columns and two rows, 75 apart. For i = 3 the column is 1 and the row is 1: x is half,
    // the caption starts at 85 and the value at 115.
    for (int i = 0; i < 4; ++i) {
        const double x = (i % 2) * half;
        const double top = 10 + (i / 2) * 75;
        panel->addSubview(TYPFPageStyle::label(QRectF(x, top, half, 30), 16, true, grey, titles[i]));
        Label* value = TYPFPageStyle::valueLabel(QRectF(x, top + 30, half, 45), 40, false, grey, QStringLiteral("0.00%"));
        value->setObjectName(names[i]);
        *values[i] = value;
        panel->addSubview(value);
    }
    const double dividerTop = TYPFPageStyle::addDivider(panel);
    panel->addSubview(TYPFPageStyle::label(QRectF(0, dividerTop + 12, half, 20), 16, true, grey, QStringLiteral("最近一次交易")));
    // The trade text starts 32 below the divider, under its caption, and takes whatever height the
    // panel has left.
    const double lastTop = dividerTop + 32;
    m_lastTransLabel = TYPFPageStyle::label(QRectF(0, lastTop, width, panel->frame().height() - lastTop), 13, false, grey);
    m_lastTransLabel->setObjectName(QStringLiteral("lastTransLabel"));
    panel->addSubview(m_lastTransLabel);
    scrollView()->addSubview(panel);

    m_subscribeButton = TYPFPageStyle::wideButton(width, kFreeTitle);
    m_subscribeButton->setObjectName(QStringLiteral("subscribeButton"));
    m_subscribeButton->addTarget(this, [this] { handleSubscribeButtonTapped(); }, Control::TouchUpInside);
    // Both buttons start invisible, so the page claims neither state until showSubscribed() picks
    // one.
    m_subscribeButton->setAlpha(0);
    scrollView()->addSubview(m_subscribeButton);
    m_unSubscribeButton = TYPFPageStyle::wideButton(width, QStringLiteral("已订阅"));
    m_unSubscribeButton->setObjectName(QStringLiteral("unSubscribeButton"));
    m_unSubscribeButton->addTarget(this, [this] { handleUnSubscribeButtonTapped(); }, Control::TouchUpInside);
    // Disabled, so this button shows the state and takes no taps.
    m_unSubscribeButton->setEnabled(false);
    m_unSubscribeButton->setAlpha(0);
    scrollView()->addSubview(m_unSubscribeButton);

    configPullRefresh();
}

void TYPFHomeViewController::configPullRefresh()
{
    attachRefreshHeader(this, scrollView(), view()->frame().width(), QString());
}

// Sets the two alphas as opposites, so exactly one button shows after each call.
void TYPFHomeViewController::showSubscribed(bool subscribed)
{
    m_subscribeButton->setAlpha(subscribed ? 0 : 1);
    m_unSubscribeButton->setAlpha(subscribed ? 1 : 0);
}

void TYPFHomeViewController::updateDisplay(const TYPortfolioEntity& portfolio)
{
    // Called for its effect, not its result: it gets the view loaded, and with it the labels and
    // buttons used below, whose pointers are null until configSubViews() has run.
    view();
    if (portfolio.subscribed()) {
        showSubscribed(true);
    } else {
        // A price of 0 gives the free title and a price of 30 the paid one. The title is left
        // alone for a subscriber, whose subscribe button is hidden.
        m_subscribeButton->setTitle(portfolio.price() > 0 ? kPaidTitle : kFreeTitle, Control::Normal);
        showSubscribed(false);
    }
    m_totalProfitLabel->setText(TYPFPageStyle::percent(portfolio.rate()));
    m_totalProfitLabel->setTextColor(TYPFPageStyle::toneColor(portfolio.rate(), 2));
    const TYPortfolioAnalysisEntity analysis = portfolio.pfAnalysis();
    m_yearProfitLabel->setText(TYPFPageStyle::percent(analysis.annual_rate()));
    m_maxAsPerTransLabel->setText(TYPFPageStyle::percent(analysis.top_winner_rate()));
    m_maxAsPerDayLabel->setText(TYPFPageStyle::percent(analysis.topDayRate()));
    m_winRateLabel->setText(TYPFPageStyle::percent(analysis.win_rate()));
    m_lastTransLabel->setText(TYPFPageStyle::lastTransText(portfolio));
}

void TYPFHomeViewController::handleSubscribeButtonTapped()
{
    Analytics::event(QStringLiteral("TY_EVENT_TAP_SUBSCRIBE"));
    subscribePF();
}

void TYPFHomeViewController::handleUnSubscribeButtonTapped()
{
    Analytics::event(QStringLiteral("TY_EVENT_TAP_UNSUBSCRIBE"));
    showSubscribed(false);
}

void TYPFHomeViewController::subscribePF()
{
    view();
    // The title stands in for the price: with the paid title the user gets the note and nothing is
    // sent. Before the first updateDisplay() the button has the free title from configSubViews().
    if (m_subscribeButton->titleForState(Control::Normal) != kFreeTitle) {
        auto* alert = new AlertView(QString(), QStringLiteral("收费组合的订阅请直接联系阿岚或者客服，谢谢您对Velto的支持！"),
                                    nullptr, QStringLiteral("我知道了"));
        alert->show();
        return;
    }
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    TYPFPageStyle::showSpinner(view());
    // For portfolio 7 this gives {"portfolioId":7,"period":12,"paidAmount":0}. The id is a bare
    // number here but a quoted string in loadDataSource().
    sendRequest(kSubscribe, QStringLiteral("{\"portfolioId\":%1,\"period\":12,\"paidAmount\":0}").arg(pfId()));
}

void TYPFHomeViewController::loadDataSource(bool showSpinner)
{
    view();
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        // No reply will arrive to end a pull refresh, so its end has to be scheduled here.
        finishLoadingLaterFor(this);
        return;
    }
    if (showSpinner)
        TYPFPageStyle::showSpinner(view());
    sendRequest(kGetPortfolio, QStringLiteral("{\"por_id\":\"%1\"}").arg(pfId()));
}

void TYPFHomeViewController::sendRequest(const QString& operation, const QString& p1)
{
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), operation, p1, TYConfiguration::getToken(), 10.0);
}

void TYPFHomeViewController::showHud()
{
    TYPFPageStyle::showText(view(), QStringLiteral("网络连接已断开"), 1.0);
}

void TYPFHomeViewController::reloadTableViewDataSourceAll()
{
    // Raised before loading, because the offline branch of loadDataSource() already arranges the
    // end of the refresh. The spinner is left out, as the pull header is on screen.
    setReloading(true);
    loadDataSource(false);
}

void TYPFHomeViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    forwardDidScroll(scrollView);
}

void TYPFHomeViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    forwardDidEndDragging(scrollView);
}

// On success returnCode carries the reply's content, which is parsed as the portfolio; on failure
// it goes to the failure message.
void TYPFHomeViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                 const QString& operation, bool success)
{
    if (!success) {
        showSubscribed(false);
        hideHudForView(view());
        TYPFPageStyle::showFailure(view(), returnCode);
    } else if (operation == kSubscribe) {
        hideHudForView(view());
        // Shows the new state at once, then fetches the portfolio again. The early return leaves
        // the update time and the end of loading to that second reply.
        showSubscribed(true);
        loadDataSource(true);
        return;
    } else if (operation == kGetPortfolio) {
        TYPortfolioEntity portfolio;
        // Parsed into a local first, so an unreadable reply leaves m_portfolio and the pages as
        // they were.
        const bool readable = TYPFPageStyle::parsePortfolio(returnCode, &portfolio);
        if (readable) {
            m_portfolio = portfolio;
            showOnHolder(portfolio);
        }
        // The spinner goes before any failure message, since both sit on the same view and a later
        // hide could take the message away.
        hideHudForView(view());
        if (!readable)
            TYPFPageStyle::showFailure(view(), QString());
    }
    // Reached after failed and unreadable replies too, so a pull refresh ends in those cases as
    // well.
    setLastUpdateTime(Clock::now());
    doneLoadingTableViewData();
}
