#pragma once
#include "TYHttpServiceDelegate.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TextField.h"
#include "ViewController.h"

#include <QPointer>
#include <QStringList>

class Button;
class SummaryViewController;
#include "TYPositionHistoryQuoter.h"

// The cash balance of the brokerage account. A save keeps the text as typed
// on the phone at once (retiring the demo holdings the first time), then
// posts the balance to the server; the screen closes once the server has it.
class TYStockCashEditViewController : public ViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    static const QString kSaveOperation; // "MobileSaveUserBalance"
    static const QString kPageName;      // "修改持仓现金界面"

    explicit TYStockCashEditViewController(const QString& nibName = QStringLiteral("TYStockCashEditViewController"),
                                           QObject* parent = nullptr);
    ~TYStockCashEditViewController() override;

    // The balance exactly as stored under "kSTOCKCASH".
    QString currentAmount() const { return m_currentAmount; }
    void setCurrentAmount(const QString& amount) { m_currentAmount = amount; }
    // The opener; not owned.
    SummaryViewController* father() const;
    void setFather(SummaryViewController* father);
    TYPositionHistoryQuoter* quoter() const { return m_quoter; }
    void setQuoter(TYPositionHistoryQuoter* quoter) { m_quoter = quoter; }

    TableView* tableView() const { return m_tableView; }
    TextField* amountTextFiled() const { return m_amountTextFiled; }
    QStringList cellTitleArray() const { return m_cellTitleArray; }
    Button* saveButton() const;

    // The balance as the server is told it: {"por_id":1,"balance":<six decimals>},
    // the text read by the forms' number rule, so it is always JSON.
    static QString balanceParameter(const QString& typed);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    Q_INVOKABLE void handleBackButtonTapped();
    void handleRightBarButtonItemTapped();
    void hideHudForError(View* view);

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

private:
    void configSubViews();
    void retireDemoRows();
    // A text-only overlay on the view for one second.
    void showTimedText(const QString& text);

    QString m_currentAmount;
    QPointer<SummaryViewController> m_father;
    QPointer<TYPositionHistoryQuoter> m_quoter;
    QPointer<TableView> m_tableView;
    QPointer<TextField> m_amountTextFiled;
    QStringList m_cellTitleArray;
};
