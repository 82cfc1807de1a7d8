#pragma once
#include "Button.h"
#include "Label.h"
#include "PullRefreshHeader.h"
#include "PullRefreshHeaderDelegate.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYPortfolioEntity.h"
#include "ViewController.h"

#include <QDateTime>
#include <QPointer>


// The first page of a community portfolio: its headline rates, its last
// trade and the subscribe button. Subscribing is sent from here only; on
// success the page reloads the portfolio and hands it to its holder, which
// shows the new subscriber state on every page.
class TYPFHomeViewController : public ViewController,
                               public TYHttpServiceDelegate,
                               public ScrollViewDelegate,
                               public PullRefreshHeaderDelegate
{
    Q_OBJECT
public:
    static const QString kFreeTitle;
    static const QString kPaidTitle;

    explicit TYPFHomeViewController(const QString& nibName = QStringLiteral("TYPFHomeViewController"),
                                    QObject* parent = nullptr);

    qint32 pfId() const { return m_pfId; }
    void setPfId(qint32 pfId) { m_pfId = pfId; }
    // A TYPFDetailPageHolder QObject; not owned.
    QObject* baseController() const { return m_baseController; }
    void setBaseController(QObject* holder) { m_baseController = holder; }

    ScrollView* scrollView() const { return m_scrollView; }
    Label* totalProfitLabel() const { return m_totalProfitLabel; }
    Label* maxAsPerTransLabel() const { return m_maxAsPerTransLabel; }
    Label* maxAsPerDayLabel() const { return m_maxAsPerDayLabel; }
    Label* yearProfitLabel() const { return m_yearProfitLabel; }
    Label* lastTransLabel() const { return m_lastTransLabel; }
    Label* winRateLabel() const { return m_winRateLabel; }
    Button* subscribeButton() const { return m_subscribeButton; }
    Button* unSubscribeButton() const { return m_unSubscribeButton; }
    PullRefreshHeader* refreshHeaderView() const { return m_refreshHeaderView; }
    // The portfolio of the page's own last successful reload.
    TYPortfolioEntity portfolio() const { return m_portfolio; }
    bool reloading() const { return m_reloading; }
    QDateTime lastUpdateTime() const { return m_lastUpdateTime; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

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

    void configSubViews();
    void configScrollView();
    void configPullRefresh();
    // "网络连接已断开" for 1 s.
    void showHud();
    void hideHudForView(View* view);
    void reloadTableViewDataSourceAll();
    void doneLoadingTableViewData();

    void refreshHeaderDidTriggerRefresh(PullRefreshHeader* header) override;
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeader* header) override;
    QDateTime refreshHeaderDataSourceLastUpdated(PullRefreshHeader* header) override;
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    void showSubscribed(bool subscribed);
    void sendRequest(const QString& operation, const QString& p1);

    qint32 m_pfId = 0;
    QPointer<QObject> m_baseController;
    QPointer<ScrollView> m_scrollView;
    QPointer<Label> m_totalProfitLabel;
    QPointer<Label> m_maxAsPerTransLabel;
    QPointer<Label> m_maxAsPerDayLabel;
    QPointer<Label> m_yearProfitLabel;
    QPointer<Label> m_lastTransLabel;
    QPointer<Label> m_winRateLabel;
    QPointer<Button> m_subscribeButton;
    QPointer<Button> m_unSubscribeButton;
    QPointer<PullRefreshHeader> m_refreshHeaderView;
    TYPortfolioEntity m_portfolio;
    bool m_reloading = false;
    QDateTime m_lastUpdateTime;
};
