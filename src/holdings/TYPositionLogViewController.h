#pragma once
#include "GestureRecognizerDelegate.h"
#include "TYTransactionEntity.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>

class SummaryViewController;

// The trades of one holding, newest reading of the store at every showing:
// the second page of the position detail. A live holding's row opens the
// trade edit form; a holding left without trades closes the screen it is
// shown in, since there is nothing of it left to show.
class TYPositionLogViewController : public ViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public GestureRecognizerDelegate
{
    Q_OBJECT
public:
    explicit TYPositionLogViewController(const QString& nibName = QStringLiteral("TYPositionLogViewController"),
                                         QObject* parent = nullptr);

    static const QString kPageName;

    qint64 posId() const { return m_posId; }
    void setPosId(qint64 posId) { m_posId = posId; }
    QString stockName() const { return m_stockName; }
    void setStockName(const QString& name) { m_stockName = name; }
    QString stockSymbol() const { return m_stockSymbol; }
    void setStockSymbol(const QString& symbol) { m_stockSymbol = symbol; }
    bool isCurrentPos() const { return m_isCurrentPos; }
    void setIsCurrentPos(bool current) { m_isCurrentPos = current; }
    SummaryViewController* father() const;
    void setFather(SummaryViewController* father);

    QList<TYTransactionEntity> positionLogArray() const { return m_positionLogArray; }
    // Every read is a new list, so setting it always reloads the table.
    void setPositionLogArray(const QList<TYTransactionEntity>& trades);
    TableView* tableView() const { return m_tableView; }
    View* headerView() const { return m_headerView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadDataSource();
    Q_INVOKABLE void handleBackButtonTapped();
    void rightBarButtonItemTapped();

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // The side-menu pan never starts while the page is shown.
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

private:
    void configSubViews();
    View* wrapSectionHeader();
    void setGestureDelegates(bool own);

    qint64 m_posId = 0;
    QString m_stockName;
    QString m_stockSymbol;
    bool m_isCurrentPos = false;
    // Kept for the opener's sake and never read; not owned.
    QPointer<QObject> m_father;
    QList<TYTransactionEntity> m_positionLogArray;
    QPointer<TableView> m_tableView;
    QPointer<View> m_headerView;
};
