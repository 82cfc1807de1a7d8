/*
 * Builds a five-row form from controls created once and held by weak pointers, then turns what
 * they hold into a cash flow record. The opener has to set mode and target before the view loads,
 * because configSubViewElements reads both to choose the title and fill the fields. The day to be
 * saved is the text of the date label, which the date panel writes and saving parses back. A tap
 * on save checks amount, bounds and day in that order; then createEntry or updateEntry gathers the
 * record, stores it and pops the screen, while a refusal leaves the form open.
 */
#include "AddCashFlowViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "CFormat.h"
#include "Clock.h"
#include "Color.h"
#include "DatePicker.h"
#include "Device.h"
#include "FirstResponder.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "SegmentedControl.h"
#include "TYCashFlowCell.h"
#include "TYCashFlowService.h"
#include "TYContentArea.h"
#include "TYDatePickerPanel.h"
#include "TYFormNumber.h"
#include "TYFormPieces.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TessalyWidget.h"
#include "TextField.h"

#include <algorithm>
#include <utility>


// Passed to both the begin and the end call of the page log, which have to name the same page.
const QString AddCashFlowViewController::kPageName = QStringLiteral("添加现金流界面");

namespace {
const QString kCellId = QStringLiteral("add cash flow cell");
// Used both to write the date label and to read it back on saving, so a change here must still
// parse what it prints.
const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kRemarkPlaceholder =
    QStringLiteral("请输入，比如：开户资金， 或者 补仓资金， 或者，取出家用等，以便日后查询");

TextField* numberField()
{
    return TYFormPieces::makeInputField(140, 23, TextField::KeyboardNumberPad, QString());
}
} // namespace

// The mode is still 0 at this point, so the title set here is the one for adding;
// configSubViewElements sets it again once the opener has chosen the mode.
AddCashFlowViewController::AddCashFlowViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    tyLog(QStringLiteral("添加现金流"));
    setTitle(LocalizedStrings::localizedString(QStringLiteral("add cash title")));
    auto* save = TessalyWidget::makeSaveButton(this, [this] { handleRightBarButtonItemTapped(); });
    navigationItem()->setRightBarButtonItem(new BarButtonItem(save));
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
}

// The observers hold a bare this, so they are removed before anything is torn down. A control
// already deleted along with its cell reads as null in rowControls and is skipped, which avoids
// deleting it twice.
AddCashFlowViewController::~AddCashFlowViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    // Controls that no cell holds at the moment belong to no other view.
    for (View* kept : rowControls())
        if (kept && !kept->parentWidget())
            delete kept;
}

// The position in the list is the table row, in the same order as m_titleArray: date, amount,
// type, currency, total assets. Before configSubViewElements has run, each entry is null.
QList<View*> AddCashFlowViewController::rowControls() const
{
    return {m_dateTextContainerView, m_amountTextFiled, m_typeSegment, m_currencySegment, m_totalAssetsTextField};
}

// ---- views ---------------------------------------------------------------------

void AddCashFlowViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this);
}

void AddCashFlowViewController::viewDidLoad()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    // Has to come before the table gets its data source, since the cells take their titles and
    // controls from what this call creates.
    configSubViewElements();
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    NotificationCenter* nc = NotificationCenter::defaultCenter();
    nc->addObserver(this, FirstResponder::kDidHideNotification, nullptr,
                    [this](const Notification& n) { keyboardDidHide(n); });
    nc->addObserver(this, FirstResponder::kDidShowNotification, nullptr,
                    [this](const Notification& n) { keyboardDidShow(n); });
}

// Creates the controls with the defaults for a new record first, then overwrites them from the
// target in edit mode. It reads m_mode and m_targetCashFlow once, so setting either later does not
// change the fields.
void AddCashFlowViewController::configSubViewElements()
{
    setTitle(LocalizedStrings::localizedString(m_mode != 0 ? QStringLiteral("edit cash title")
                                                           : QStringLiteral("add cash title")));
    m_titleArray = {QStringLiteral("日期"), QStringLiteral("发生金额"), QStringLiteral("类型"), QStringLiteral("币种"),
                    QStringLiteral("资产总额")};

    m_currencySegment = new SegmentedControl({QStringLiteral("人民币"), QStringLiteral("港币"), QStringLiteral("美金")});
    m_typeSegment = new SegmentedControl({QStringLiteral("银转证"), QStringLiteral("证转银")});
    m_currencySegment->setSelectedSegmentIndex(0);
    m_typeSegment->setSelectedSegmentIndex(0);
    // Three currency segments as wide as each of the two type segments.
    m_typeSegment->setFrame(m_currencySegment->frame());
    // The type control must have copied the frame before this widening. If the frame is 120 wide,
    // the two type segments get 60 each, and the currency control becomes 180, again 60 for each
    // of its three.
    QRectF wide = m_currencySegment->frame();
    wide.setWidth(wide.width() * 1.5);
    m_currencySegment->setFrame(wide);
    // Amounts are never converted: only renminbi can be chosen.
    m_currencySegment->setEnabled(false, 1);
    m_currencySegment->setEnabled(false, 2);
    if (Device::systemVersion().toDouble() >= 7.0) {
        m_currencySegment->setTintColor(QColor(Qt::black));
        m_typeSegment->setTintColor(QColor(Qt::black));
    }

    m_amountTextFiled = numberField();
    m_totalAssetsTextField = numberField();
    TYFormPieces::keepInSightWhileEditing(m_tableView, {m_amountTextFiled, m_totalAssetsTextField});

    // Starts at today; in edit mode the text is replaced further down by the day of the record.
    m_dateLabel = TYFormPieces::makeDateLabel(TessalyWidget::stringFromDate(Clock::now(), kDay));
    m_dateTextContainerView = TYFormPieces::wrapDateContainer(m_dateLabel);

    // The footer helper creates the text view and hands it back through the last argument; the
    // member then follows it weakly.
    PlaceholderTextView* remark = nullptr;
    m_tableView->setTableFooterView(TYFormPieces::wrapRemarkFooter(260, kRemarkPlaceholder, this, &remark));
    m_remarkTextView = remark;

    if (m_mode == 1 && m_targetCashFlow) {
        const TYCashFlow& f = *m_targetCashFlow;
        m_amountTextFiled->setText(TYFormNumber::fieldText(f.amount()));
        m_totalAssetsTextField->setText(TYFormNumber::fieldText(f.totalAssets()));
        // Stored ids count from 1 and segments from 0, so type id 2 selects segment 1.
        // wrapCashFlow adds the 1 back, and the two places must change together.
        m_typeSegment->setSelectedSegmentIndex(f.cashFlowTypeId() - 1);
        m_currencySegment->setSelectedSegmentIndex(f.currencyId() - 1);
        m_remarkTextView->setText(f.remarks());
        m_dateLabel->setText(TessalyWidget::stringFromDate(f.happenDate(), kDay));
    }
}

// ---- appearance ------------------------------------------------------------------

void AddCashFlowViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

// Runs on each appearance, but the panel is built just once, so coming back to the form keeps the
// existing picker. Until the first appearance m_datePanel is null, which is why the methods using
// it test for that.
void AddCashFlowViewController::viewDidAppear(bool)
{
    if (!m_datePanel)
        wrapDatePickerView();
}

void AddCashFlowViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void AddCashFlowViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// ---- date panel ----------------------------------------------------------------------

void AddCashFlowViewController::wrapDatePickerView()
{
    // A record without a valid day opens the picker at the present moment instead.
    const QDateTime start = m_mode == 1 && m_targetCashFlow && m_targetCashFlow->happenDate().isValid()
        ? m_targetCashFlow->happenDate()
        : Clock::now();
    m_datePanel = new TYDatePickerPanel(view(), DatePicker::ModeDate, start);
    // The handler is kept by the panel and may run after the label has gone, so it captures a weak
    // pointer to the label and not the form.
    QPointer<Label> label = m_dateLabel;
    m_datePanel->setDoneHandler([label](const QDateTime& picked) {
        if (label)
            label->setText(TessalyWidget::stringFromDate(picked, kDay));
    });
}

// Works in the coordinates of the form's view because that is the view the panel was created on;
// the panel is handed just the bottom edge of the row.
void AddCashFlowViewController::popOutDatePickerWithTableView(TableView* tableView, int index)
{
    if (!m_datePanel || !tableView)
        return;
    // The row's bottom edge where it shows on the form's view, wherever the table is scrolled.
    const QRectF row = tableView->convertRectToView(tableView->rectForRowAtIndexPath(IndexPath::indexPathForRow(index, 0)),
                                                    view());
    m_datePanel->popOutTo(row.bottom());
}

void AddCashFlowViewController::showDataPickerAnimationWithFrame(const QRectF& frame)
{
    if (m_datePanel)
        m_datePanel->slideTo(frame);
}

void AddCashFlowViewController::handleCancelPickerTapped()
{
    if (m_datePanel)
        m_datePanel->handleCancelPickerTapped();
}

void AddCashFlowViewController::handleDonePickerTapped()
{
    if (m_datePanel)
        m_datePanel->handleDonePickerTapped();
}

// ---- keyboard ----------------------------------------------------------------------------

void AddCashFlowViewController::keyboardDidShow(const Notification& notification)
{
    // The view can go before the form does (with its navigation controller's
    // view); asking for it then would build it anew.
    if (!isViewLoaded())
        return;
    // Shortens the table and scrolls the input being edited into what is left.
    TYFormPieces::fitTableToKeyboard(m_tableView, view(), notification, true, 1.0);
}

// With the keyboard already up, moving to the remark need not bring another show notification, so
// the scrolling is done here. With it still down, keyboardDidShow does the work once it is up.
void AddCashFlowViewController::textViewDidBeginEditing(TextView*)
{
    if (FirstResponder::isKeyboardVisible())
        TYFormPieces::keepFirstResponderInSight(m_tableView);
}

void AddCashFlowViewController::keyboardDidHide(const Notification& notification)
{
    if (isViewLoaded())
        TYFormPieces::fitTableToKeyboard(m_tableView, view(), notification, false, 1.0);
}

// ---- table ---------------------------------------------------------------------------------

int AddCashFlowViewController::numberOfRowsInSection(TableView*, int)
{
    // Must equal the number of entries in m_titleArray and rowControls, which are both looked up
    // by row.
    return 5;
}

double AddCashFlowViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return TYFormPieces::kRowHeight;
}

// A cell is only a holder: title and control are set again on each call, whether the cell is new
// or reused. The controls belong to the form's rows and are not rebuilt, so typed text survives
// the reuse of cells. Lookups go through value(), which yields an empty title or a null control
// for a row out of range.
TableViewCell* AddCashFlowViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYCashFlowCell*>(tableView->dequeueReusableCellWithIdentifier(kCellId));
    if (!cell)
        cell = new TYCashFlowCell(TableViewCell::StyleDefault, kCellId);
    cell->setBackgroundColor(Color::clear());
    TYFormPieces::configRowCell(cell, m_titleArray.value(indexPath.row), view()->bounds().width());
    cell->setAccessoryView(rowControls().value(indexPath.row));
    return cell;
}

// Asks each input whether it has the focus before taking it away, so inputs that are not being
// edited are left alone.
void AddCashFlowViewController::resignFocus()
{
    if (m_remarkTextView && m_remarkTextView->isFirstResponder())
        m_remarkTextView->resignFirstResponder();
    for (TextField* field : {m_amountTextFiled.data(), m_totalAssetsTextField.data()})
        if (field && field->isFirstResponder())
            field->resignFirstResponder();
}

// Selecting any row ends the editing, but row 0 alone opens the date panel; the focus is dropped
// first so that the keyboard and the panel do not compete for the same space.
void AddCashFlowViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    resignFocus();
    if (indexPath.row == 0)
        popOutDatePickerWithTableView(tableView, indexPath.row);
}

// ---- save ------------------------------------------------------------------------------------

QString AddCashFlowViewController::trimmedAmount() const
{
    // Shared by the check and by wrapCashFlow, so the text that was checked is the text that gets
    // stored.
    return m_amountTextFiled ? m_amountTextFiled->text().trimmed() : QString();
}

void AddCashFlowViewController::showError(const QString& text)
{
    View* target = view();
    TYFormPieces::showTextHud(target, text);
    // Timed by the view that shows it, so it goes even when the form goes first.
    QPointer<View> on(target);
    Clock::callAfter(1.0, target, [on] {
        if (on)
            ProgressHUD::hideHUDForView(on, true);
    });
}

void AddCashFlowViewController::hideHudForError(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}

// Nothing is written until all checks have passed, and the first one to fail shows its message and
// ends the attempt. The loaded view is a precondition for the rest, which uses the controls
// without testing them for null.
void AddCashFlowViewController::handleRightBarButtonItemTapped()
{
    if (m_saved || !isViewLoaded())
        return;
    // Trimming makes a field of blanks count as empty. The test that follows negates ">= 1"
    // instead of asking "< 1", so a NaN would be refused as well; "1.5" passes, "-3" does not.
    const QString amount = trimmedAmount();
    // Its whole-number part must not be 0 ("0.5", "00", a text that is no
    // number), and a negative amount would turn the chosen direction round.
    if (amount.isEmpty() || !(TYFormNumber::leadingDecimal(amount) >= 1)) {
        m_amountTextFiled->becomeFirstResponder();
        showError(QStringLiteral("请输入现金流金额"));
        return;
    }
    // The ledger's sums and the return worked out from them would read as
    // dashes with a figure past the bound of the figure labels.
    for (const auto& [field, row] : {std::pair{m_amountTextFiled.data(), 1}, std::pair{m_totalAssetsTextField.data(), 4}}) {
        // The number paired with each field is its row, used to name the field in the message: 1
        // is the amount, 4 the total assets.
        if (!TYFormNumber::withinBound(TYFormNumber::leadingDecimal(field->text().trimmed()))) {
            if (!field->isFirstResponder())
                field->becomeFirstResponder();
            showError(TYFormNumber::beyondBoundText(m_titleArray.value(row)));
            return;
        }
    }
    // The label carries no time of day, so today reads back as the start of today and is accepted
    // at any hour, while tomorrow is later than now. Text that is no date gets the same message.
    const QDateTime day = TessalyWidget::dateFromString(m_dateLabel->text(), kDay);
    if (!day.isValid() || Clock::now() < day) {
        showError(QStringLiteral("日期不应晚于今天"));
        return;
    }
    // A mode other than 0 or 1 stores nothing.
    if (m_mode == 1)
        updateEntry();
    else if (m_mode == 0)
        createEntry();
}

// In edit mode this returns the very object the opener passed in, so what the form does not set
// stays as it was and the opener sees the new values. Otherwise a fresh record is filled. The
// caller must have validated the inputs, since no check is repeated here.
std::shared_ptr<TYCashFlow> AddCashFlowViewController::wrapCashFlow()
{
    std::shared_ptr<TYCashFlow> flow = m_mode == 1 && m_targetCashFlow ? m_targetCashFlow : std::make_shared<TYCashFlow>();
    flow->setTotalAssets(TYFormNumber::leadingDecimal(m_totalAssetsTextField->text().trimmed()));
    flow->setCashFlowTypeId(m_typeSegment->selectedSegmentIndex() + 1);
    flow->setCurrencyId(m_currencySegment->selectedSegmentIndex() + 1);
    flow->setAmount(TYFormNumber::leadingDecimal(trimmedAmount()));
    flow->setHappenDate(TessalyWidget::dateFromString(m_dateLabel->text(), kDay));
    flow->setRemarks(m_remarkTextView->text());
    return flow;
}

// Used when the store refuses a record. m_saved is still false then and the form stays on screen,
// so save can be tapped again.
void AddCashFlowViewController::showFailure(const QString& message)
{
    auto* alert = new AlertView(QStringLiteral("警告"), message, nullptr, QStringLiteral("好的"));
    alert->show();
}

void AddCashFlowViewController::createEntry()
{
    const std::shared_ptr<TYCashFlow> flow = wrapCashFlow();
    Analytics::event(QStringLiteral("addNewCashFlow"),
                     {{QStringLiteral("amount"), m_amountTextFiled->text()},
                      {QStringLiteral("cashFlowTypeId"), QString::asprintf("%d", flow->cashFlowTypeId())},
                      {QStringLiteral("currencyId"), QString::asprintf("%d", flow->currencyId())},
                      {QStringLiteral("totalAssets"), CFormat::asprintf("%.2f", flow->totalAssets())}});
    // Comes before the insert, so that whatever this removes cannot include the record about to be
    // added.
    if (TessalyWidget::shouldShowMaskForCashView())
        TYCashFlowService::removeFakeData();
    if (!TYCashFlowService::addCashFlow(*flow)) {
        showFailure(QStringLiteral("添加现金流纪录失败！"));
        return;
    }
    // Set before the animated pop, during which the button could still be tapped; a second tap
    // then stops at the first test of the save handler.
    m_saved = true;
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// Writes back the object that wrapCashFlow has just changed. As in createEntry, m_saved is set
// only after the store reports success, and the screen is popped last.
void AddCashFlowViewController::updateEntry()
{
    Analytics::event(QStringLiteral("editCashFlow"));
    const std::shared_ptr<TYCashFlow> flow = wrapCashFlow();
    if (!TYCashFlowService::udpateCashFlow(*flow)) {
        showFailure(QStringLiteral("更新现金流纪录失败！"));
        return;
    }
    m_saved = true;
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}
