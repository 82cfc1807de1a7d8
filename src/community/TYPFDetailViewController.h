#pragma once
#include "Label.h"
#include "NumberBadge.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYPFDetailPageHolder.h"
#include "TYPFHisPosViewController.h"
#include "TYPFHomeViewController.h"
#include "TYPFInfoViewController.h"
#include "TYPFPosViewController.h"
#include "TYPFProfitViewController.h"
#include "TYPFTransLogViewController.h"
#include "TYPortfolioEntity.h"
#include "TYTraderInfoViewController.h"
#include "ViewController.h"

#include <QPointer>
#include <QStringList>
#include <functional>

// One community portfolio on seven pages side by side: summary, facts,
// trader, return chart, holdings and orders, past holdings, trade log. The
// portfolio is fetched once, at the first appearance that finds it missing,
// and handed to the pages; the navigation title shows its name over the
// current page's title.
class TYPFDetailViewController : public ViewController,
                                 public TYHttpServiceDelegate,
                                 public ScrollViewDelegate,
                                 public TYPFDetailPageHolder
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 7;

    explicit TYPFDetailViewController(const QString& nibName = QStringLiteral("TYPFDetailViewController"),
                                      QObject* parent = nullptr);

    // Back makes a new portfolio list the only screen (opened from the
    // community entry) instead of returning to the screen below.
    bool shouldChangeRootVC() const { return m_shouldChangeRootVC; }
    void setShouldChangeRootVC(bool on) { m_shouldChangeRootVC = on; }
    qint64 pfId() const { return m_pfId; }
    void setPfId(qint64 pfId) { m_pfId = pfId; }
    QString navBarTitleString() const { return m_navBarTitleString; }
    void setNavBarTitleString(const QString& title) { m_navBarTitleString = title; }
    std::function<void()> revealBlock() const { return m_revealBlock; }
    void setRevealBlock(std::function<void()> block) { m_revealBlock = std::move(block); }

    ScrollView* scrollView() const { return m_scrollView; }
    PageControl* pageControl() const { return m_pageControl; }
    QStringList titleArray() const { return m_titleArray; }
    Label* titleLabel() const { return m_titleLabel; }
    Label* subTitleLabel() const { return m_subTitleLabel; }
    // The portfolio of the pager's own last successful load.
    TYPortfolioEntity portfolio() const { return m_portfolio; }
    bool dataSourceLoaded() const { return m_dataSourceLoaded; }
    NumberBadge* numberBadge() const { return m_numberBadge; }
    TYPFHomeViewController* homeVC() const { return m_homeVC; }
    TYPFInfoViewController* infoVC() const { return m_infoVC; }
    TYTraderInfoViewController* traderInfoVC() const { return m_traderInfoVC; }
    TYPFProfitViewController* pfProfitVC() const { return m_pfProfitVC; }
    TYPFPosViewController* pfPosVC() const { return m_pfPosVC; }
    TYPFHisPosViewController* pfHisPosVC() const { return m_pfHisPosVC; }
    TYPFTransLogViewController* pfTransLogVC() const { return m_pfTransLogVC; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void configSubViews();
    void configNavTitle();
    void configNotificationListener();
    // Sends "MobileGetPortfolio" for pfId.
    void loadDataSource();
    // "网络连接已断开" for 2 s.
    void showHud();
    void hideHudForView(View* view);
    // Shows the portfolio on every page; pages that reload it call this too.
    void updateDisplay(const TYPortfolioEntity& portfolio) override;
    void updateNavTitleDisplay();
    // The page dots were tapped: the pages follow in 0.5 s.
    void pageTurn();
    void updateBadgeDisplay();
    void handleRightButtonTapped();
    Q_INVOKABLE void handleBackButtonTapped();

    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    bool m_shouldChangeRootVC = false;
    qint64 m_pfId = 0;
    QString m_navBarTitleString;
    std::function<void()> m_revealBlock;
    QPointer<ScrollView> m_scrollView;
    QPointer<PageControl> m_pageControl;
    QStringList m_titleArray;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_subTitleLabel;
    TYPortfolioEntity m_portfolio;
    QPointer<TYPFHomeViewController> m_homeVC;
    QPointer<TYPFInfoViewController> m_infoVC;
    QPointer<TYTraderInfoViewController> m_traderInfoVC;
    QPointer<TYPFProfitViewController> m_pfProfitVC;
    QPointer<TYPFPosViewController> m_pfPosVC;
    QPointer<TYPFTransLogViewController> m_pfTransLogVC;
    QPointer<TYPFHisPosViewController> m_pfHisPosVC;
    bool m_dataSourceLoaded = false;
    QPointer<NumberBadge> m_numberBadge;
};
