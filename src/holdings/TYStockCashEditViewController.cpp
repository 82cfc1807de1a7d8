/*
 * Runs a two-row form around one amount field, seeded from the stored balance when the view loads.
 * The table row, the save and the destructor all share that field, so viewDidLoad has to build it
 * before a cell is asked for. A save checks the text, keeps it locally, retires the demo rows when
 * due, and only then sends the request with this object as delegate. The answer arrives in
 * serviceDidReceiveResponseForService, which pops the screen or shows an error and leaves the form
 * open.
 */
#include "TYStockCashEditViewController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "CFormat.h"
#include "Clock.h"
#include "Color.h"
#include "Images.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "SummaryViewController.h"
#include "TYCashFlowCell.h"
#include "TYConfiguration.h"
#include "TYContentArea.h"
#include "TYFormNumber.h"
#include "TYFormPieces.h"
#include "TYHttpService.h"
#include "TYInvestmentService.h"
#include "TYPositionHistoryQuoter.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

// Sent as the operation name with the request and compared again when the answer arrives, so both
// sides must use this constant.
const QString TYStockCashEditViewController::kSaveOperation = QStringLiteral("MobileSaveUserBalance");
const QString TYStockCashEditViewController::kPageName = QStringLiteral("修改持仓现金界面");

namespace {
const QString kCellId = QStringLiteral("stock cash edit cell");
} // namespace

TYStockCashEditViewController::TYStockCashEditViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    setTitle(LocalizedStrings::localizedString(QStringLiteral("edit stock cash title")));
    auto* save = TessalyWidget::makeSaveButton(this, [this] { handleRightBarButtonItemTapped(); });
    // The button travels as the item's custom view, which is where saveButton() finds it again.
    navigationItem()->setRightBarButtonItem(new BarButtonItem(save));
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
}

// A field that has a parent is left alone, because a Qt parent deletes its children. The QPointer
// is null if the field has already gone, so it is not deleted twice.
TYStockCashEditViewController::~TYStockCashEditViewController()
{
    // A field never placed in a row belongs to no view.
    if (m_amountTextFiled && !m_amountTextFiled->parentWidget())
        delete m_amountTextFiled.data();
}

SummaryViewController* TYStockCashEditViewController::father() const
{
    return m_father;
}

void TYStockCashEditViewController::setFather(SummaryViewController* father)
{
    m_father = father;
}

Button* TYStockCashEditViewController::saveButton() const
{
    // The cast only lets a const getter call navigationItem(). The result is null when there is no
    // right item or its custom view is not a Button.
    BarButtonItem* item = const_cast<TYStockCashEditViewController*>(this)->navigationItem()->rightBarButtonItem();
    return item ? qobject_cast<Button*>(item->customView()) : nullptr;
}

// A typed "12.5" becomes {"por_id":1,"balance":12.500000}.
QString TYStockCashEditViewController::balanceParameter(const QString& typed)
{
    // asprintf writes a "." whatever the locale.
    return CFormat::asprintf("{\"por_id\":1,\"balance\":%f}", TYFormNumber::leadingDecimal(typed));
}

void TYStockCashEditViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this);
}

void TYStockCashEditViewController::viewDidLoad()
{
    configSubViews();
}

void TYStockCashEditViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_cellTitleArray = {QStringLiteral("名称"), QStringLiteral("数量")};
    m_amountTextFiled = TYFormPieces::makeInputField(140, 23, TextField::KeyboardDecimalPad, QString());
    // The stored text is read as a number and formatted again, so the field may not show it
    // character for character. It is read once here: setCurrentAmount has no effect on the field
    // after the view has loaded.
    m_amountTextFiled->setText(TYFormNumber::fieldText(TYFormNumber::leadingDecimal(m_currentAmount)));
    m_tableView->reloadData();
}

void TYStockCashEditViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYStockCashEditViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

int TYStockCashEditViewController::numberOfRowsInSection(TableView*, int)
{
    // Has to agree with the titles set in configSubViews and with the two branches of
    // cellForRowAtIndexPath.
    return 2;
}

double TYStockCashEditViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return TYFormPieces::kRowHeight;
}

TableViewCell* TYStockCashEditViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYCashFlowCell*>(tableView->dequeueReusableCellWithIdentifier(kCellId));
    if (!cell)
        cell = new TYCashFlowCell(TableViewCell::StyleDefault, kCellId);
    TYFormPieces::configRowCell(cell, m_cellTitleArray.value(indexPath.row), view()->bounds().width());
    if (indexPath.row == 0) {
        // Both rows draw from one reuse pool, so a cell arriving here may have served the amount
        // row and still carry an accessory.
        cell->setAccessoryView(nullptr);
        cell->dateLabel()->setText(QStringLiteral("现金"));
    } else {
        cell->setAccessoryView(m_amountTextFiled);
    }
    return cell;
}

void TYStockCashEditViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// Both refusals return before anything is stored or sent, so a rejected text leaves the previously
// kept balance as it was. Past them, the local copy and the post use the same captured text.
void TYStockCashEditViewController::handleRightBarButtonItemTapped()
{
    const QString typed = m_amountTextFiled ? m_amountTextFiled->text() : QString();
    const auto refuse = [this](const QString& text) {
        // Focus goes back to the field so the user can correct the figure while the message is
        // showing.
        if (m_amountTextFiled && !m_amountTextFiled->isFirstResponder())
            m_amountTextFiled->becomeFirstResponder();
        showTimedText(text);
    };
    // The home and the return read the kept text with a reader of their
    // own, which takes an exponent: "1e13" would be checked and posted as 1
    // and shown as ten trillion. Only a text that is one plain decimal (or
    // nothing, a balance of 0) reads the same everywhere.
    if (!typed.trimmed().isEmpty() && !TYFormNumber::wholeDecimal(typed)) {
        refuse(QStringLiteral("现金输入有误"));
        return;
    }
    // Refused before it is kept: the home adds the balance to the holdings'
    // value, and one past the bound would turn the total into a dash.
    if (!TYFormNumber::leadingDecimalWithinBound(typed)) {
        refuse(TYFormNumber::beyondBoundText(QStringLiteral("现金")));
        return;
    }
    Analytics::event(QStringLiteral("editStockCashValue"),
                     {{QStringLiteral("cash value"), TYFormNumber::leadingDecimal(typed)}});
    // Kept on the phone first, as typed: the balance stands even when the
    // server cannot be told.
    UserDefaults::setValue(TessalyWidget::kStockCashKey, typed);
    UserDefaults::synchronize();
    if (TessalyWidget::shouldRemoveFakePositioning())
        retireDemoRows();
    // The text was copied at the top of the method, so ending the edit here cannot change what is
    // posted.
    if (m_amountTextFiled && m_amountTextFiled->isFirstResponder())
        m_amountTextFiled->resignFirstResponder();
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kSaveOperation, balanceParameter(typed), TYConfiguration::getToken(), 3.0);
    // Stays up until the answer comes. The response handler takes it down from this same view, so
    // the two must keep using view().
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Indeterminate);
}

void TYStockCashEditViewController::retireDemoRows()
{
    // The rows go first and the flag and date are recorded after, so the flag is not set before
    // the removal has been asked for. The date is kept as a plain day: 5 March 2024 is stored as
    // "20240305".
    TYInvestmentService::removeFakePositioning();
    UserDefaults::setBool(TessalyWidget::kFakeRemovedKey, true);
    UserDefaults::setValue(TessalyWidget::kFakeRemovedDateKey,
                           TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd")));
    UserDefaults::synchronize();
}

// On success returnCode is only logged; on failure it is the key of the localized message. A
// failure does not undo the balance already kept on the phone, and the screen stays open for
// another try.
void TYStockCashEditViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                        const QString& operation, bool success)
{
    if (success) {
        // A success for another operation neither closes the screen nor touches the progress
        // overlay.
        if (operation != kSaveOperation)
            return;
        tyLog(returnCode);
        ProgressHUD::hideHUDForView(view(), true);
        if (NavigationController* nav = navigationController())
            nav->popViewController(true);
        return;
    }
    // Clearing comes before the message: in the opposite order this call would take the new text
    // overlay away as well.
    ProgressHUD::hideAllHUDsForView(view(), true);
    showTimedText(LocalizedStrings::localizedString(returnCode));
}

void TYStockCashEditViewController::showTimedText(const QString& text)
{
    TYFormPieces::showTextHud(view(), text);
    // The user may leave within the second. The pointer is null once the screen is destroyed, and
    // the callback then does nothing.
    QPointer<TYStockCashEditViewController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            self->hideHudForError(self->view());
    });
}

void TYStockCashEditViewController::hideHudForError(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}
