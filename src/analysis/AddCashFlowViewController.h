#pragma once
#include "DatePicker.h"
#include "TYDatePickerPanel.h"
#include "Label.h"
#include "PlaceholderTextView.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "TextField.h"
#include "TYCashFlow.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TextViewDelegate.h"
#include "ViewController.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class Notification;

// Records one movement of money between bank and brokerage account, or
// corrects one: date, amount, direction, currency, the total assets noted with
// it and a remark, written into the local ledger. The ledger pushes it in add
// mode (mode 0) or in edit mode (mode 1) with the listed record, which the
// form changes in place.
class AddCashFlowViewController : public ViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public TextViewDelegate
{
    Q_OBJECT
public:
    static const QString kPageName;

    explicit AddCashFlowViewController(const QString& nibName = QStringLiteral("AddCashFlowViewController"),
                                       QObject* parent = nullptr);
    ~AddCashFlowViewController() override;

    // Set by the opener before the view loads.
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    std::shared_ptr<TYCashFlow> targetCashFlow() const { return m_targetCashFlow; }
    void setTargetCashFlow(const std::shared_ptr<TYCashFlow>& cashFlow) { m_targetCashFlow = cashFlow; }

    TableView* tableView() const { return m_tableView; }
    TextField* amountTextFiled() const { return m_amountTextFiled; }
    TextField* totalAssetsTextField() const { return m_totalAssetsTextField; }
    SegmentedControl* typeSegment() const { return m_typeSegment; }
    SegmentedControl* currencySegment() const { return m_currencySegment; }
    Label* dateLabel() const { return m_dateLabel; }
    View* dateTextContainerView() const { return m_dateTextContainerView; }
    PlaceholderTextView* remarkTextView() const { return m_remarkTextView; }
    DatePicker* datePicker() const { return m_datePanel ? m_datePanel->datePicker() : nullptr; }
    // The panel holding the picker and its two buttons (tag 9999).
    TYDatePickerPanel* datePanel() const { return m_datePanel; }
    QStringList titleArray() const { return m_titleArray; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void configSubViewElements();
    void wrapDatePickerView();
    void popOutDatePickerWithTableView(TableView* tableView, int index);
    void showDataPickerAnimationWithFrame(const QRectF& frame);
    void handleCancelPickerTapped();
    void handleDonePickerTapped();
    void handleRightBarButtonItemTapped();
    Q_INVOKABLE void handleBackButtonTapped();
    void hideHudForError(View* view);
    void keyboardDidShow(const Notification& notification);
    void keyboardDidHide(const Notification& notification);
    // The remark lies below the rows: a move to it with the keyboard up
    // scrolls it into sight.
    void textViewDidBeginEditing(TextView* textView) override;

    // ---- table
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

private:
    void createEntry();
    void updateEntry();
    std::shared_ptr<TYCashFlow> wrapCashFlow();
    void showError(const QString& text);
    void resignFocus();
    void showFailure(const QString& message);
    QString trimmedAmount() const;
    QList<View*> rowControls() const;

    int m_mode = 0;
    std::shared_ptr<TYCashFlow> m_targetCashFlow;
    QStringList m_titleArray;
    QPointer<TableView> m_tableView;
    QPointer<TextField> m_amountTextFiled;
    QPointer<TextField> m_totalAssetsTextField;
    QPointer<SegmentedControl> m_typeSegment;
    QPointer<SegmentedControl> m_currencySegment;
    QPointer<Label> m_dateLabel;
    QPointer<View> m_dateTextContainerView;
    QPointer<PlaceholderTextView> m_remarkTextView;
    QPointer<TYDatePickerPanel> m_datePanel;
    // Set once a save succeeded: the form is on its way out and must not write again.
    bool m_saved = false;
};
