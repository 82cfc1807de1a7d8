#pragma once
#include "GestureRecognizerDelegate.h"
#include "TYPositionEntity.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>

// The closed-positions page, the second page of the positions home screen:
// the holdings sold completely, with the shares bought in all, the return
// rate and the cost. A row opens the detail of that closed holding.
class TYHistoryPosViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate,
                                   public GestureRecognizerDelegate
{
    Q_OBJECT
public:
    explicit TYHistoryPosViewController(const QString& nibName = QStringLiteral("TYHistoryPosViewController"),
                                        QObject* parent = nullptr);

    static const QString kPageName;

    QList<TYPositionEntity> dataSource() const { return m_dataSource; }
    // Every read is a new list, so setting it always reloads the table.
    void setDataSource(const QList<TYPositionEntity>& positions);
    TableView* tableView() const { return m_tableView; }
    View* sectionHeaderView() const { return m_sectionHeaderView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Rereads the closed holdings.
    void loadDataSource();

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // The side-menu pan only closes an open menu while the page is shown.
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

private:
    void configSubViews();
    void wrapTableHeaderView();
    void setGestureDelegates(bool own);

    QList<TYPositionEntity> m_dataSource;
    QPointer<TableView> m_tableView;
    QPointer<View> m_sectionHeaderView;
};
