#pragma once
#include "Button.h"
#include "Label.h"
#include "PullRefreshHeader.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYPFPageViewController.h"
#include "TYPortfolioEntity.h"
#include "TYPullRefreshSupport.h"

#include <QDateTime>
#include <QPointer>


// The first page of a community portfolio: its headline rates, its last
// trade and the subscribe button. Subscribing is sent from here only; on
// success the page reloads the portfolio and hands it to its holder, which
// shows the new subscriber state on every page.
class TYPFHomeViewController : public TYPFPageViewController,
                               public TYHttpServiceDelegate,
                               public ScrollViewDelegate,
                               public TYPullRefreshSupport
{
    Q_OBJECT
public:
    static const QString kFreeTitle;
    static const QString kPaidTitle;

    explicit TYPFHomeViewController(const QString& nibName = QStringLiteral("TYPFHomeViewController"),
                                    QObject* parent = nullptr);

    ScrollView* scrollView() const { return contentView(); }
    Label* totalProfitLabel() const { return m_totalProfitLabel; }
    Label* maxAsPerTransLabel() const { return m_maxAsPerTransLabel; }
    Label* maxAsPerDayLabel() const { return m_maxAsPerDayLabel; }
    Label* yearProfitLabel() const { return m_yearProfitLabel; }
    Label* lastTransLabel() const { return m_lastTransLabel; }
    Label* winRateLabel() const { return m_winRateLabel; }
    Button* subscribeButton() const { return m_subscribeButton; }
    Button* unSubscribeButton() const { return m_unSubscribeButton; }
    // The portfolio of the page's own last successful reload.
    TYPortfolioEntity portfolio() const { return m_portfolio; }

    // Fills the figures and the button states; the portfolio is not kept.
    void updateDisplay(const TYPortfolioEntity& portfolio);
    // Sends "MobileGetPortfolio", with the spinner overlay when asked.
    void loadDataSource(bool showSpinner);
    // Sends "MobileSubscribePortfolio" for a free portfolio; a paid one
    // only gets a note.
    void subscribePF();
    void unSubscribePF() {}
    void handleSubscribeButtonTapped();
    void handleUnSubscribeButtonTapped();

    void configSubViews() override;
    void configScrollView();
    void configPullRefresh();
    // "网络连接已断开" for 1 s.
    void showHud();
    void reloadTableViewDataSourceAll() override;

    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    void showSubscribed(bool subscribed);
    void sendRequest(const QString& operation, const QString& p1);

    QPointer<Label> m_totalProfitLabel;
    QPointer<Label> m_maxAsPerTransLabel;
    QPointer<Label> m_maxAsPerDayLabel;
    QPointer<Label> m_yearProfitLabel;
    QPointer<Label> m_lastTransLabel;
    QPointer<Label> m_winRateLabel;
    QPointer<Button> m_subscribeButton;
    QPointer<Button> m_unSubscribeButton;
    TYPortfolioEntity m_portfolio;
};
