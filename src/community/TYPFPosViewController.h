/*
 * Declares a page that acts as data source, delegate and HTTP delegate at once, so row requests,
 * scroll events and service replies all reach one object. Rows rest on two record lists, orders
 * and positions, and each kind has its own section header builder and cell-filling method. Summary
 * labels and headers are held only as guarded pointers, while the records are held by value. The
 * table has no field of its own: it is the content view of the base page, seen through a cast.
 */
#pragma once
#include "Label.h"
#include "PullRefreshHeader.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYOrderEntity.h"
#include "TYPFPageViewController.h"
#include "TYPortfolioEntity.h"
#include "TYPositionEntity.h"
#include "TYPullRefreshSupport.h"

#include <QDateTime>
#include <QPointer>

// The cells appear below only as pointer parameters, so naming the classes is enough and their
// headers stay out of this one.
class TYOrderCell;
class TYPositionCell;

// The holdings page of a community portfolio: total assets, cash and
// borrowings over the pending orders and the current holdings. A subscriber
// reloads the portfolio by pulling and hands it to the holder.
class TYPFPosViewController : public TYPFPageViewController,
                              public TYHttpServiceDelegate,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              public TYPullRefreshSupport
{
    Q_OBJECT
public:
    explicit TYPFPosViewController(const QString& nibName = QStringLiteral("TYPFPosViewController"),
                                   QObject* parent = nullptr);

    bool subscribed() const { return m_subscribed; }
    // Read by pull-to-refresh only.
    void setSubscribed(bool subscribed) { m_subscribed = subscribed; }

    // Null when there is no content view or when it is not a TableView, so a caller that may run
    // before the view exists must check the result.
    TableView* tableView() const { return qobject_cast<TableView*>(contentView()); }
    // Returned by value, as are the positions and the portfolio: changing the result leaves the
    // page's own records as they were.
    QList<TYOrderEntity> orderArray() const { return m_orderArray; }
    QList<TYPositionEntity> positionArray() const { return m_positionArray; }
    View* posHeaderView() const { return m_posHeaderView; }
    View* orderHeaderView() const { return m_orderHeaderView; }
    Label* totalAssetsLabel() const { return m_totalAssetsLabel; }
    Label* activeAssetsLabel() const { return m_activeAssetsLabel; }
    Label* totalMortgageLabel() const { return m_totalMortgageLabel; }
    TYPortfolioEntity portfolio() const { return m_portfolio; }

    // Summary figures and rows; the portfolio is not kept.
    void updateDisplay(const TYPortfolioEntity& portfolio);
    void loadDataSource(bool showSpinner);

    void configSubViews() override;
    View* wrapPosSectionHeader();
    View* wrapOrderSectionHeader();
    void configPullRefresh();
    // A text-only overlay for 1 s.
    void showHud(const QString& text);
    void reloadTableViewDataSourceAll() override;
    void configPositionCell(TYPositionCell* cell, const IndexPath& indexPath);
    void configOrderCell(TYOrderCell* cell, const IndexPath& indexPath);

    int numberOfSectionsInTableView(TableView* tableView) override;
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    ScrollView* makeContentView(const QRectF& bounds) override;

private:
    View* wrapSummary();

    // A page that has been told nothing counts as not subscribed.
    bool m_subscribed = false;
    QList<TYOrderEntity> m_orderArray;
    QList<TYPositionEntity> m_positionArray;
    // These guarded pointers do not own their views. Each turns null when its view is destroyed,
    // so a getter can return null even after the view was built.
    QPointer<View> m_posHeaderView;
    QPointer<View> m_orderHeaderView;
    QPointer<Label> m_totalAssetsLabel;
    QPointer<Label> m_activeAssetsLabel;
    QPointer<Label> m_totalMortgageLabel;
    TYPortfolioEntity m_portfolio;
};
