/*
 * Declares a controller that owns no figures itself: it joins three child pages, a service
 * delegate and the drop-down list's data source and delegate in one object. The current page is
 * held by the page control, while the chosen dimension and the list's open state are members here.
 * Views and pages are made while the view loads, so their accessors return null before that.
 */
#pragma once
#include "ImageView.h"
#include "Label.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYPalDetailViewController.h"
#include "TYPalRateViewController.h"
#include "TYPalViewController.h"
#include "TYSideMenuScreen.h"
#include "View.h"

#include <QPointer>
#include <QStringList>


// The profit-and-loss pager, side-menu row 1: the summary, the period rates
// and the statistics pages side by side. Each time it is shown it asks the
// server to refresh the user's rates, synchronises, writes the reply into
// the local store and has the three pages redraw. On the rates page its
// title opens a list that picks week, month or year.
class TYPalRootViewController : public TYSideMenuScreen,
                                public TYHttpServiceDelegate,
                                public TableViewDataSource,
                                public TableViewDelegate
{
    Q_OBJECT
public:
    // The first is sent by refreshUserRate, the second is the name under which the
    // synchronisation's reply is recognised.
    static const QString kRefreshOperation;
    static const QString kSyncOperation;
    static const QString kOfflineText;

    explicit TYPalRootViewController(const QString& nibName = QStringLiteral("TYPalRootViewController"),
                                     QObject* parent = nullptr);

    ScrollView* scrollView() const { return m_scrollView; }
    PageControl* pageControl() const { return m_pageControl; }
    TYPalViewController* palVC() const { return m_palVC; }
    TYPalRateViewController* palRateVC() const { return m_palRateVC; }
    TYPalDetailViewController* palDetailVC() const { return m_palDetailVC; }
    QStringList titleArray() const { return m_titleArray; }
    QStringList navTitleArray() const { return m_navTitleArray; }
    View* titleView() const { return m_titleView; }
    Label* titleLabel() const { return m_titleLabel; }
    ImageView* arrowView() const { return m_arrowView; }
    View* maskView() const { return m_maskView; }
    TableView* tableView() const { return m_tableView; }
    bool tableViewIsShow() const { return m_tableViewIsShow; }
    int selectedDimension() const { return m_selectedDimension; }
    bool shouldRefreshUserRate() const { return m_shouldRefreshUserRate; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void configSubViews();
    void configNavTitleView();
    void refreshUserRate();
    // A text overlay, dimmed, gone after 2 s.
    void showHud(const QString& text);
    // Removes all overlays of the given view, whichever call put them up.
    void hideHudForView(View* view);

    // Called when the dots change the page; a swipe comes in through scrollViewDidEndDecelerating.
    void pageTurn();
    void handleNavTitleViewTapped();
    void handleMaskViewTapped();
    void showTableView();
    void hideTableView();
    void clearMarkForAllCells();
    // Call it after the page control holds the new page, since it reads the page from there.
    void updateNavTitleDisplay();

    // On a failure returnCode is a message key, on a successful synchronisation the reply itself.
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

private:
    // Guarded pointers: they turn null when the object is deleted and do not keep it alive.
    QPointer<ScrollView> m_scrollView;
    QPointer<PageControl> m_pageControl;
    QPointer<TYPalViewController> m_palVC;
    QPointer<TYPalRateViewController> m_palRateVC;
    QPointer<TYPalDetailViewController> m_palDetailVC;
    // By page, whereas the next list is by dimension.
    QStringList m_titleArray;
    QStringList m_navTitleArray;
    QPointer<View> m_titleView;
    QPointer<Label> m_titleLabel;
    QPointer<ImageView> m_arrowView;
    QPointer<View> m_maskView;
    QPointer<TableView> m_tableView;
    // Set as soon as opening or closing begins, not when the animation ends.
    bool m_tableViewIsShow = false;
    // 0 week, 1 month, 2 year, equal to the list's row.
    int m_selectedDimension = 0;
    bool m_shouldRefreshUserRate = true;
};
