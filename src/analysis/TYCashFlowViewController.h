#pragma once
#include "Button.h"
#include "TableView.h"
#include "GestureRecognizerDelegate.h"
#include "TYCashFlow.h"
#include "TYSideMenuScreen.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <QList>
#include <QPointer>
#include <memory>


// The cash-flow ledger, side-menu row 3: the live movements between bank and
// brokerage account, oldest first, kept on the phone only. Rows open the form
// to edit them, a swipe deletes one (the row stays in the table with status
// 2), the bar buttons add one or show the landscape chart. While only the
// shipped demo rows are live, a mask invites the first real entry.
class TYCashFlowViewController : public TYSideMenuScreen,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public GestureRecognizerDelegate
{
    Q_OBJECT
public:
    // Shared so that the form edits the very object the ledger lists.
    using CashFlowList = QList<std::shared_ptr<TYCashFlow>>;

    static const QString kPageName;
    static constexpr double kRowHeight = 44;
    static constexpr double kEmptyRowHeight = 153;
    static constexpr double kHeaderHeight = 21;

    explicit TYCashFlowViewController(const QString& nibName = QStringLiteral("TYCashFlowViewController"),
                                      QObject* parent = nullptr);
    ~TYCashFlowViewController() override;

    TableView* tableView() const { return m_tableView; }
    CashFlowList cashFlowArray() const { return m_cashFlowArray; }
    // A list that is not the one held now replaces it and reloads the table.
    void setCashFlowArray(const CashFlowList& cashFlows);
    Button* btnCashEmpty() const { return m_btnCashEmpty; }
    View* mask() const { return m_mask; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void configTableView();
    void configMask();
    void loadDateSource();
    void revalueCashEmptyButtonShouldShow();
    void handleRightBarButtonTapped();
    void handleMaskTapped();
    void handleChartBarButtonTapped();
    Q_INVOKABLE void handleBackButtonTapped();
    // The same dashed button directly on the view, at y 50.
    void initCashEmptyButton();

    // ---- table
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void commitEditingStyle(TableView* tableView, EditingStyle style, const IndexPath& indexPath) override;
    QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // ---- the side-menu pan of the navigation view
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

private:
    View* wrapSectionHeader();
    TableViewCell* emptyCell(TableView* tableView);
    Button* makeDashedButton(const QRectF& frame);
    void setGestureDelegates(bool own);
    void pushForm(int mode, const std::shared_ptr<TYCashFlow>& target);

    QPointer<TableView> m_tableView;
    CashFlowList m_cashFlowArray;
    QPointer<Button> m_btnCashEmpty;
    QPointer<View> m_mask;
};
