/*
 * Runs a six-row form over one holding, two rows with input fields and the rest plain text. The
 * opener hands over the holding, viewDidLoad fills the fields from it, and the cells take the
 * fields as their accessories. Save checks both fields, changes the held investment, writes it and
 * then the history snapshot, and leaves the screen after a short result message. Delete asks first
 * and then goes the same way, row before snapshot. A failed write keeps the screen open.
 */
#include "TYPositionEditViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "CFormat.h"
#include "Clock.h"
#include "Color.h"
#include "FirstResponder.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYCashFlowCell.h"
#include "TYContentArea.h"
#include "TYFormNumber.h"
#include "TYFormPieces.h"
#include "TYInvestmentService.h"
#include "TYPositionHistoryService.h"
#include "TessalyWidget.h"
#include "TYSideMenuPan.h"
#include "UserDefaults.h"

#include <cmath>

const QString TYPositionEditViewController::kPageName = QStringLiteral("修改持仓界面");

namespace {
const QString kCellId = QStringLiteral("edit cell");
// These numbers are positions in m_titleArray. The titles also name the figure in the refusal
// texts, so a row that moves must move in both places.
constexpr int kQuantityRow = 2;
constexpr int kTypeRow = 3;
constexpr int kPriceRow = 4;
constexpr int kValueRow = 5;
} // namespace

TYPositionEditViewController::TYPositionEditViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    m_titleArray = {QStringLiteral("名称"),     QStringLiteral("股票代码"), QStringLiteral("数量"),
                    QStringLiteral("交易类型"), QStringLiteral("交易价格"), QStringLiteral("市值")};
    auto* save = TessalyWidget::makeSaveButton(this, [this] { handleRightBarButtonItemTapped(); });
    navigationItem()->setRightBarButtonItem(new BarButtonItem(save));
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
}

TYPositionEditViewController::~TYPositionEditViewController()
{
    // The keyboard observers capture this object, so they have to be gone before it is.
    NotificationCenter::defaultCenter()->removeObserver(this);
    // Fields whose rows were never shown belong to no view.
    for (TextField* field : {m_amountTextFiled.data(), m_buyPriceTextFiled.data()})
        if (field && !field->parentWidget())
            delete field;
}

// Null when the bar has no right item or its custom view is not a Button. The cast is needed
// because navigationItem() is called on a non-const object.
Button* TYPositionEditViewController::saveButton() const
{
    BarButtonItem* item = const_cast<TYPositionEditViewController*>(this)->navigationItem()->rightBarButtonItem();
    return item ? qobject_cast<Button*>(item->customView()) : nullptr;
}

void TYPositionEditViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this);
}

void TYPositionEditViewController::viewDidLoad()
{
    configSubViews();
}

// Reads the holding once for the title and the two fields, so the investment has to be set by
// then.
void TYPositionEditViewController::configSubViews()
{
    setTitle(m_investment.name());
    NotificationCenter* nc = NotificationCenter::defaultCenter();
    nc->addObserver(this, FirstResponder::kDidShowNotification, nullptr,
                    [this](const Notification& n) { keyboardDidShow(n); });
    nc->addObserver(this, FirstResponder::kDidHideNotification, nullptr,
                    [this](const Notification& n) { keyboardDidHide(n); });
    TessalyWidget::configBaseViewBackgroundColor(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->setTableFooterView(wrapDeleteFooter());

    m_amountTextFiled = TYFormPieces::makeInputField(120, 23, TextField::KeyboardNumberPad, QString());
    m_amountTextFiled->setText(QString::number(m_investment.quantity()));
    m_amountTextFiled->setDelegate(this);
    m_buyPriceTextFiled = TYFormPieces::makeInputField(120, 23, TextField::KeyboardDecimalPad, QString());
    // The save reads the price back from this text, so the form works to two decimals: 12.346 is
    // shown, and read, as 12.35.
    m_buyPriceTextFiled->setText(CFormat::asprintf("%.2f", m_investment.buyPrice()));
    m_buyPriceTextFiled->setDelegate(this);
    TYFormPieces::keepInSightWhileEditing(m_tableView, {m_amountTextFiled, m_buyPriceTextFiled});
    // Comes after both fields exist, because cellForRowAtIndexPath hands them out as accessories
    // and would otherwise place null ones.
    m_tableView->reloadData();
}

// Builds the footer once and returns the same view afterwards. The button starts 39 from the top
// and the footer is 78 higher than the image, which leaves 39 below as well: an image 44 high
// gives a footer of 122.
View* TYPositionEditViewController::wrapDeleteFooter()
{
    if (m_footerView)
        return m_footerView;
    const Image normal = Images::named(QStringLiteral("btn_delete.png"));
    const double width = view()->bounds().width();
    m_footerView = new View(QRectF(0, 0, width, normal.size().height() + 78));
    m_footerView->setBackgroundColor(Color::clear());
    // Centred across the view: with a width of 320 and an image 300 wide, the button starts at 10.
    m_deleteButton = new Button(QRectF(QPointF((width - normal.size().width()) / 2, 39), normal.size()));
    m_deleteButton->setBackgroundImage(normal, Control::Normal);
    m_deleteButton->setBackgroundImage(Images::named(QStringLiteral("btn_delete_press.png")), Control::Highlighted);
    m_deleteButton->setTitle(QStringLiteral("删除"), Control::Normal);
    m_deleteButton->setTitleColor(QColor(Qt::white), Control::Normal);
    m_deleteButton->setTitleShadowColor(Color::rgb(62, 15, 5), Control::Normal);
    m_deleteButton->titleLabel()->setShadowOffset(QPointF(1, 2));
    m_deleteButton->addTarget(this, [this] { deleteButtonTapped(); }, Control::TouchUpInside);
    m_footerView->addSubview(m_deleteButton);
    return m_footerView;
}

// ---- appearance ------------------------------------------------------------------

void TYPositionEditViewController::viewWillAppear(bool)
{
    setGestureDelegates(true);
    Analytics::beginLogPageView(kPageName);
}

void TYPositionEditViewController::viewWillDisappear(bool)
{
    setGestureDelegates(false);
    Analytics::endLogPageView(kPageName);
}

// Called with true on appearing and false on disappearing. The calls must stay paired, so that
// this screen does not remain the delegate once it is off the top.
void TYPositionEditViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own);
}

bool TYPositionEditViewController::shouldReceiveTouch(GestureRecognizer*, const Touch&)
{
    return true;
}

void TYPositionEditViewController::keyboardDidShow(const Notification& notification)
{
    TYFormPieces::fitTableToKeyboard(m_tableView, view(), notification, true);
}

void TYPositionEditViewController::keyboardDidHide(const Notification& notification)
{
    TYFormPieces::fitTableToKeyboard(m_tableView, view(), notification, false);
}

void TYPositionEditViewController::handleBackButtonTapped()
{
    popScreen();
}

// Does nothing when the screen is not in a navigation controller.
void TYPositionEditViewController::popScreen()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// ---- table ---------------------------------------------------------------------------

int TYPositionEditViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_titleArray.size());
}

double TYPositionEditViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return TYFormPieces::kRowHeight;
}

TableViewCell* TYPositionEditViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYCashFlowCell*>(tableView->dequeueReusableCellWithIdentifier(kCellId));
    if (!cell)
        cell = new TYCashFlowCell(TableViewCell::StyleDefault, kCellId);
    TYFormPieces::configRowCell(cell, m_titleArray.value(indexPath.row), view()->bounds().width());
    View* control = nullptr;
    QString value;
    switch (indexPath.row) {
    case 0:
        value = m_investment.name();
        break;
    case 1:
        // Drops the first two characters, so sh600000 shows as 600000. A symbol of two characters
        // or fewer shows as empty text.
        value = m_investment.symbol().mid(2);
        break;
    case kQuantityRow:
        control = m_amountTextFiled;
        break;
    case kTypeRow:
        // The trade type is not stored in the form but read from the sign of the quantity text
        // when the cell is built: 200 shows as a buy, 0 or -200 as a sale. Without a field the
        // quantity counts as empty text.
        value = TYFormNumber::leadingInteger(m_amountTextFiled ? m_amountTextFiled->text() : QString()) > 0
            ? QStringLiteral("买入")
            : QStringLiteral("卖出");
        break;
    case kPriceRow:
        control = m_buyPriceTextFiled;
        break;
    case kValueRow:
        value = CFormat::asprintf("%.2f", m_investment.markectValue());
        break;
    default:
        break;
    }
    // Both are set for every row, with null or empty text where the row has none, so that a reused
    // cell does not keep another row's field or value.
    cell->setAccessoryView(control);
    cell->dateLabel()->setText(value);
    return cell;
}

void TYPositionEditViewController::didSelectRowAtIndexPath(TableView*, const IndexPath&)
{
    resignFields();
}

// Only the quantity moves the market value, since that is worked out from the market price and not
// from the buy price typed. With a market price of 12.5, typing 300 shows 3750.00. Just the label
// changes here; the investment keeps its old value until the save.
void TYPositionEditViewController::textFieldDidEndEditing(TextField* field)
{
    if (field != m_amountTextFiled || !m_tableView)
        return;
    auto* cell = qobject_cast<TYCashFlowCell*>(m_tableView->cellForRowAtIndexPath(IndexPath::indexPathForRow(kValueRow, 0)));
    if (cell)
        cell->dateLabel()->setText(CFormat::asprintf(
            "%.2f", double(TYFormNumber::leadingInteger(field->text())) * m_investment.markectPrice()));
}

void TYPositionEditViewController::resignFields()
{
    for (TextField* field : {m_amountTextFiled.data(), m_buyPriceTextFiled.data()})
        if (field && field->isFirstResponder())
            field->resignFirstResponder();
}

// ---- save ------------------------------------------------------------------------------

void TYPositionEditViewController::refuse(TextField* field, const QString& text)
{
    // Puts the cursor in the refused field and shows the reason for one second. The view may be
    // gone when the timer fires, so it is held by a weak pointer.
    if (field && !field->isFirstResponder())
        field->becomeFirstResponder();
    TYFormPieces::showTextHud(view(), text);
    QPointer<View> on(view());
    Clock::callAfter(1.0, view(), [on] {
        if (on)
            ProgressHUD::hideHUDForView(on, true);
    });
}

// Every check returns before the investment is touched, so a refused save leaves the holding as it
// was and the button enabled. The order matters: the bound is tested on the text before the number
// is used, and the products only after both numbers have passed.
void TYPositionEditViewController::handleRightBarButtonItemTapped()
{
    if (!m_amountTextFiled || !m_buyPriceTextFiled)
        return;
    const QString quantityText = m_amountTextFiled->text();
    // Past the bound, the quantity and the price read as none: each is
    // refused as what it is before it is refused as missing.
    if (!TYFormNumber::leadingIntegerWithinBound(quantityText)) {
        refuse(m_amountTextFiled, TYFormNumber::beyondBoundText(m_titleArray.value(kQuantityRow)));
        return;
    }
    const qint32 quantity = TYFormNumber::leadingInteger(quantityText);
    // Only zero is refused. A negative quantity goes on, which is why the products below are
    // compared by their absolute value.
    if (quantityText.isEmpty() || quantity == 0) {
        refuse(m_amountTextFiled, QStringLiteral("持股数量不能为0"));
        return;
    }
    const QString priceText = m_buyPriceTextFiled->text();
    if (!TYFormNumber::leadingDecimalWithinBound(priceText)) {
        refuse(m_buyPriceTextFiled, TYFormNumber::beyondBoundText(m_titleArray.value(kPriceRow)));
        return;
    }
    const double price = TYFormNumber::leadingDecimal(priceText);
    if (priceText.isEmpty() || price == 0) {
        refuse(m_buyPriceTextFiled, QStringLiteral("价格不能为0"));
        return;
    }
    // What the holding cost: the figure its profit is worked out from.
    if (!TYFormNumber::withinBound(std::fabs(double(quantity) * price))) {
        refuse(m_buyPriceTextFiled, TYFormNumber::beyondBoundText(QStringLiteral("持仓成本")));
        return;
    }
    // The market value the row keeps follows the quantity typed. A market
    // price already past the bound is the row's as it was, not the edit's.
    const double marketPrice = m_investment.markectPrice();
    if (TYFormNumber::withinBound(marketPrice) && !TYFormNumber::withinBound(std::fabs(double(quantity) * marketPrice))) {
        refuse(m_amountTextFiled, TYFormNumber::beyondBoundText(m_titleArray.value(kValueRow)));
        return;
    }
    Analytics::event(QStringLiteral("editStockPositioning"), {{QStringLiteral("positioning count"), quantity}});
    // The button stays disabled until hideHud turns it on again, so a second tap cannot save while
    // the result is showing.
    if (BarButtonItem* item = navigationItem()->rightBarButtonItem())
        item->setEnabled(false);
    resignFields();
    m_investment.setQuantity(quantity);
    // Uses the market price the holding already has, not the buy price typed: 300 at a market
    // price of 12.5 gives 3750.
    m_investment.setMarkectValue(double(quantity) * m_investment.markectPrice());
    // The older book kept its buy prices in single precision.
    m_investment.setBuyPrice(double(float(price)));
    // The held investment already carries the new figures, whether or not this write succeeds.
    // After a failure the screen stays, and the next save reads the fields again.
    m_updateResult = TYInvestmentService::updateInvestment(m_investment);
    // The snapshot follows the rows even when this row could not be written.
    TYPositionHistoryService::updatePositionHistoryRecordForLogEdit(m_investment);
    if (m_updateResult)
        retireDemoRowsIfShown();
    showResult(m_updateResult ? QStringLiteral("修改成功") : QStringLiteral("修改失败"), true);
    QPointer<TYPositionEditViewController> self(this);
    const bool saved = m_updateResult;
    // The result is copied into the callback, and the weak pointer covers a screen closed in the
    // meantime. hideHud runs in both cases, since after a failure the user needs the save button
    // back.
    Clock::callAfter(kResultSeconds, this, [self, saved] {
        if (!self)
            return;
        self->hideHud();
        if (saved)
            self->popScreen();
    });
}

// The message has no time limit of its own: each caller has to schedule its removal. With a
// checkmark the HUD shows an image above the text, otherwise the text alone.
void TYPositionEditViewController::showResult(const QString& text, bool checkmark)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    if (checkmark) {
        const Image check = Images::named(QStringLiteral("37x-Checkmark.png"));
        auto* image = new ImageView(QRectF(QPointF(0, 0), check.size()));
        image->setImage(check);
        hud->setCustomView(image);
        hud->setMode(ProgressHUD::CustomView);
    } else {
        hud->setMode(ProgressHUD::Text);
    }
    hud->setLabelText(text);
}

// Undoes both things the save did to the screen. Hiding the HUD alone would leave the save button
// disabled.
void TYPositionEditViewController::hideHud()
{
    ProgressHUD::hideHUDForView(view(), true);
    if (BarButtonItem* item = navigationItem()->rightBarButtonItem())
        item->setEnabled(true);
}

// Called only after a successful save or delete, so a failed write leaves the demo holdings in
// place. They are removed first, and then the flag and the day are stored.
void TYPositionEditViewController::retireDemoRowsIfShown()
{
    if (!TessalyWidget::shouldRemoveFakePositioning())
        return;
    TYInvestmentService::removeFakePositioning();
    UserDefaults::setBool(TessalyWidget::kFakeRemovedKey, true);
    UserDefaults::setValue(TessalyWidget::kFakeRemovedDateKey,
                           TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd")));
    UserDefaults::synchronize();
}

// ---- delete ------------------------------------------------------------------------------

void TYPositionEditViewController::deleteButtonTapped()
{
    auto* alert = new AlertView(QStringLiteral("警告"), QStringLiteral("删除该条持仓纪录？"), this, QStringLiteral("取消"),
                                {QStringLiteral("删除")});
    alert->show();
}

void TYPositionEditViewController::clickedButtonAtIndex(AlertView*, int buttonIndex)
{
    // Cancel is button 0 and the delete button, the only other one, is 1, so anything but 1 leaves
    // the holding alone.
    if (buttonIndex != 1)
        return;
    Analytics::event(QStringLiteral("deleteStockPositioning"));
    const bool deleted = TYInvestmentService::deleteInvestmentWithId(m_investment.investmentId());
    // Runs whatever the delete returned, as the snapshot update after a save does.
    TYPositionHistoryService::updatePositionHistoryRecordForLogDelete(m_investment);
    if (deleted) {
        retireDemoRowsIfShown();
        popScreen();
        return;
    }
    // A success leaves at once with no message. A failure shows this text and stays on the screen,
    // so the delete can be tried again.
    showResult(QStringLiteral("删除失败"), false);
    QPointer<View> on(view());
    Clock::callAfter(kResultSeconds, view(), [on] {
        if (on)
            ProgressHUD::hideHUDForView(on, true);
    });
}
