/*
 * Common base of the trade forms: it builds the table of input fields, the date picker and the
 * overlays, checks the typed figures and runs the save. A new trade enters at saveNewTrade() and
 * an edit at saveOnceCaughtUp(). Both go on at once when nothing is open or owed; otherwise they
 * wait for a sync, whose reply comes back through answerUnansweredCheck(), and then save or tell
 * why not. The flags m_checkingUnanswered and m_catchingUp say which save is waiting, and the
 * destructor reads them to report a save that the form did not live to finish.
 */
#include "TYTradeFormViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "DatePicker.h"
#include "FirstResponder.h"
#include "GestureRecognizer.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "SegmentedControl.h"
#include "TYCashFlowCell.h"
#include "TYConfiguration.h"
#include "TYContentArea.h"
#include "TYDatePickerPanel.h"
#include "TYFormNumber.h"
#include "TYFormPieces.h"
#include "TYHttpService.h"
#include "TYPositionEntity.h"
#include "TYTransactionEntity.h"
#include "TYTradeChangeAnswer.h"
#include "TYSyncOwed.h"
#include "TYSyncService.h"
#include "TextBound.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TYSideMenuPan.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>

const QString TYTradeFormViewController::kTimeStyle = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString TYTradeFormViewController::kNetworkLostText = QStringLiteral("网络连接已断开");
const QString TYTradeFormViewController::kKeptAsFirstSentText =
    QStringLiteral("这笔交易已按第一次提交的内容保存，之后的修改没有保存。如需修改，请在交易日志中编辑这笔交易。");

const QString TYTradeFormViewController::kUnansweredUncheckedText =
    QStringLiteral("无法确认上次提交的交易是否已保存，请稍后再试");
const QString TYTradeFormViewController::kOwedUnsyncedText =
    QStringLiteral("上次保存的交易尚未同步到本机，请稍后再试");
const QString TYTradeFormViewController::kLeftUnsavedTradeText = QStringLiteral("交易未保存");
const QString TYTradeFormViewController::kLeftUnsavedEditText = QStringLiteral("修改未保存");

namespace {
const QString kAddTrans = QStringLiteral("MobileUserAddTrans");
// Sync replies are told from others by comparing their operation with this name.
const QString kDataSync = QStringLiteral("DataSync");
const QString kEditCellId = QStringLiteral("edit cell");
constexpr double kFooterHeight = 120;
constexpr double kSegmentWidth = 120;
constexpr double kTitleWidth = 100;
} // namespace

TYTradeFormViewController::TYTradeFormViewController(const QString& nibName, const QString& pageName, QObject* parent)
    : ViewController(nibName, parent)
    , m_pageName(pageName)
{
    auto* save = TessalyWidget::makeSaveButton(this, [this] { handleRightBarButtonItemTapped(); });
    navigationItem()->setRightBarButtonItem(new BarButtonItem(save));
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    // The handler holds the form by a bare pointer, so the destructor has to remove the observer
    // before anything else goes.
    NotificationCenter::defaultCenter()->addObserver(this, TYSyncService::kBookSyncedNotification, nullptr,
                                                     [this](const Notification&) {
                                                         // A sync can finish while the form exists but has no
                                                         // view yet; there is nothing to refresh then.
                                                         if (isViewLoaded())
                                                             bookSynced();
                                                     });
}

TYTradeFormViewController::~TYTradeFormViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    if ((m_checkingUnanswered || m_catchingUp) && (m_saveSync || m_awaitingAnswers)) {
        // Gone before the sync its save waited for: once that request has
        // been answered (the reply written without the form, or failed),
        // or once the answers it waited for have come, the user hears what
        // became of the save.
        QPointer<NavigationController> nav = m_saveNav;
        // The texts and the kept post are copied because the members no longer exist when the
        // message is finally told.
        const QString text = m_unsavedText;
        const QString unsaved = m_unsaved;
        // Taken along just for a new trade that waits for its check. An edit has no earlier post
        // to compare with, so its message is told in any case.
        const std::optional<TYUnansweredPost::Kept> checked = m_checkingUnanswered ? m_checkedPost : std::nullopt;
        const QString typed = m_tradeAwaitingCheck;
        const auto tell = [nav, text, unsaved, checked, typed] { tellLeftUnsaved(nav, text, unsaved, checked, typed); };
        // A sync already sent is waited for through the end of its service object. The queued call
        // lets that destruction finish before the book is looked at, and qApp serves as the
        // context because the form is going. With no sync sent yet, the save was still waiting for
        // other changes' answers, so those are waited for instead.
        if (m_saveSync)
            QObject::connect(m_saveSync.data(), &QObject::destroyed, qApp,
                             [tell] { QMetaObject::invokeMethod(qApp, tell, Qt::QueuedConnection); });
        else
            TYSyncOwed::whenNoChangeOut(qApp, tell);
    }
    // Controls of hidden rows were never placed in a cell: they are the
    // form's alone.
    for (View* control : keptControls())
        if (control && !control->parentWidget())
            delete control;
}

// The controls the destructor looks through for ones without a parent widget. The remark view is
// not among them, as it comes with the footer.
QList<View*> TYTradeFormViewController::keptControls() const
{
    return {m_amountTextFiled,     m_priceTextFiled,    m_commissionTextFiled,
            m_changeFeeTextFiled,  m_taxTextFiled,      m_earnPointTextFiled,
            m_cutPointTextFiled,   m_dateTextContainerView};
}

// Null when there is no right item or when its custom view is not a Button.
Button* TYTradeFormViewController::saveButton() const
{
    BarButtonItem* item = const_cast<TYTradeFormViewController*>(this)->navigationItem()->rightBarButtonItem();
    return item ? qobject_cast<Button*>(item->customView()) : nullptr;
}

DatePicker* TYTradeFormViewController::datePicker() const
{
    return m_datePanel ? m_datePanel->datePicker() : nullptr;
}

void TYTradeFormViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this);
}

// ---- building ---------------------------------------------------------------

void TYTradeFormViewController::configTableView(const QStringList& titles)
{
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    TessalyWidget::configBaseViewBackgroundColor(this);
    // Titles are looked up by row number, so their order has to match that of accessoryForRow()
    // and valueForRow(). The refusal texts take a field's name from here too.
    m_titleArray = titles;
    // Built once, so configuring the table again keeps the footer and the remark typed in it.
    if (!m_footerView) {
        PlaceholderTextView* remark = nullptr;
        m_footerView = TYFormPieces::wrapRemarkFooter(
            kFooterHeight, LocalizedStrings::localizedString(QStringLiteral("text view placeholder")), this, &remark);
        m_remarkTextView = remark;
    }
    m_tableView->setTableFooterView(m_footerView);
}

// Creates the seven figure fields. The placeholders are read by position: quantity, price, tax,
// commission, transfer fee, stop-loss, target. A list that is too short leaves the later fields
// with an empty placeholder. The table must exist already, since the fields are registered with it
// at the end.
void TYTradeFormViewController::buildFields(const FieldLook& look)
{
    const auto field = [&look](double font, TextField::KeyboardType keyboard, int index) {
        return TYFormPieces::makeInputField(120, font, keyboard, look.placeholders.value(index));
    };
    m_amountTextFiled = field(look.quantityFont, TextField::KeyboardNumberPad, 0);
    m_priceTextFiled = field(look.priceFont, TextField::KeyboardDecimalPad, 1);
    m_taxTextFiled = field(look.feeFont, TextField::KeyboardDecimalPad, 2);
    m_commissionTextFiled = field(look.feeFont, TextField::KeyboardDecimalPad, 3);
    m_changeFeeTextFiled = field(look.feeFont, TextField::KeyboardDecimalPad, 4);
    m_cutPointTextFiled = field(look.feeFont, TextField::KeyboardDecimalPad, 5);
    m_earnPointTextFiled = field(look.feeFont, TextField::KeyboardDecimalPad, 6);
    // Typing a quantity or a price calls updateCommissionDisplay(). The other five fields get no
    // such target, so typing over a proposed charge does not start that update.
    for (TextField* input : {m_amountTextFiled.data(), m_priceTextFiled.data()})
        input->addTarget(this, [this] { updateCommissionDisplay(); }, TextField::EditingChanged);
    TYFormPieces::keepInSightWhileEditing(m_tableView, {m_amountTextFiled, m_priceTextFiled, m_taxTextFiled,
                                                        m_commissionTextFiled, m_changeFeeTextFiled,
                                                        m_cutPointTextFiled, m_earnPointTextFiled});
}

void TYTradeFormViewController::configDateRow(const QString& text)
{
    m_dateLabel = TYFormPieces::makeDateLabel(text);
    m_dateTextContainerView = TYFormPieces::wrapDateContainer(m_dateLabel);
}

void TYTradeFormViewController::configNavTitle(const QString& name, const QString& symbol)
{
    const double barHeight = Screen::kNavigationBarHeight;
    auto* titleView = new View(QRectF(0, 0, kTitleWidth, barHeight));
    titleView->setBackgroundColor(Color::clear());
    auto* nameLabel = new Label(QRectF(0, 5, kTitleWidth, barHeight / 2));
    nameLabel->setObjectName(QStringLiteral("titleName"));
    nameLabel->setBackgroundColor(Color::clear());
    nameLabel->setTextAlignment(Qt::AlignHCenter);
    nameLabel->setAdjustsFontSizeToFitWidth(true);
    nameLabel->setTextColor(Color::lightText());
    nameLabel->setShadowColor(Color::lightTextShadow());
    nameLabel->setShadowOffset(QPointF(0, 1));
    nameLabel->setText(name);
    titleView->addSubview(nameLabel);
    // Starts where the name ends and is 10 lower in height than it. With a bar 44 high the name
    // runs from 5 to 27 and the symbol from 27 to 39.
    auto* symbolLabel = new Label(QRectF(0, nameLabel->frame().bottom(), kTitleWidth, nameLabel->frame().height() - 10));
    symbolLabel->setObjectName(QStringLiteral("titleSymbol"));
    symbolLabel->setBackgroundColor(Color::clear());
    symbolLabel->setTextAlignment(Qt::AlignHCenter);
    symbolLabel->setAdjustsFontSizeToFitWidth(true);
    symbolLabel->setFont(Label::systemFont(10));
    symbolLabel->setTextColor(QColor(Qt::gray));
    symbolLabel->setShadowColor(Color::lightTextShadow());
    symbolLabel->setShadowOffset(QPointF(0, 1));
    symbolLabel->setText(TessalyWidget::shortSymbol(symbol));
    titleView->addSubview(symbolLabel);
    navigationItem()->setTitleView(titleView);
}

SegmentedControl* TYTradeFormViewController::makeTypeSegment() const
{
    auto* segment = new SegmentedControl({QStringLiteral("买入"), QStringLiteral("卖出")});
    segment->setFrame(QRectF(0, 0, kSegmentWidth, segment->frame().height()));
    // Index 0 is the buy segment, so a new form starts as a buy.
    segment->setSelectedSegmentIndex(0);
    segment->setTintColor(QColor(Qt::black));
    return segment;
}

void TYTradeFormViewController::observeKeyboard()
{
    NotificationCenter* nc = NotificationCenter::defaultCenter();
    nc->addObserver(this, FirstResponder::kDidShowNotification, nullptr,
                    [this](const Notification& n) { keyboardDidShow(n); });
    nc->addObserver(this, FirstResponder::kDidHideNotification, nullptr,
                    [this](const Notification& n) { keyboardDidHide(n); });
}

void TYTradeFormViewController::keyboardDidShow(const Notification& notification)
{
    TYFormPieces::fitTableToKeyboard(m_tableView, view(), notification, true);
}

void TYTradeFormViewController::keyboardDidHide(const Notification& notification)
{
    TYFormPieces::fitTableToKeyboard(m_tableView, view(), notification, false);
}

void TYTradeFormViewController::textViewDidBeginEditing(TextView*)
{
    // Covers moving into the remark while the keyboard is already up. If it is not up yet,
    // keyboardDidShow() fits the table once it is.
    if (FirstResponder::isKeyboardVisible())
        TYFormPieces::keepFirstResponderInSight(m_tableView);
}

// ---- appearance -----------------------------------------------------------------

void TYTradeFormViewController::viewWillAppear(bool)
{
    // Taken on appearing and given back in viewWillDisappear(), so the two calls have to stay
    // paired; the same goes for the page logging, which begins and ends under one name.
    setGestureDelegates(true);
    Analytics::beginLogPageView(m_pageName);
}

void TYTradeFormViewController::viewDidAppear(bool)
{
    // The form can appear more than once, for example after a screen above it is popped; the panel
    // from the first time is kept.
    if (m_datePanel)
        return;
    m_datePanel = new TYDatePickerPanel(view(), DatePicker::ModeDateAndTime, pickerStartDate());
    // The label is picked up here, once, so configDateRow() has to run before the form first
    // appears: with no label yet, picked dates would go nowhere. The guarded pointer also covers a
    // label destroyed before the panel is used.
    QPointer<Label> label = m_dateLabel;
    m_datePanel->setDoneHandler([label](const QDateTime& picked) {
        if (label)
            label->setText(TessalyWidget::stringFromDate(picked, kTimeStyle));
    });
}

void TYTradeFormViewController::viewWillDisappear(bool)
{
    setGestureDelegates(false);
    Analytics::endLogPageView(m_pageName);
}

QDateTime TYTradeFormViewController::pickerStartDate() const
{
    return Clock::now();
}

void TYTradeFormViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own);
}

bool TYTradeFormViewController::shouldReceiveTouch(GestureRecognizer*, const Touch&)
{
    return true;
}

void TYTradeFormViewController::handleBackButtonTapped()
{
    popForm();
}

// True once the navigation stack no longer holds the form, even while it is still sliding away. A
// form without a navigation controller does not count as left. The cast is needed because the
// stack lists non-const pointers.
bool TYTradeFormViewController::isLeft() const
{
    NavigationController* nav = navigationController();
    return nav && !nav->viewControllers().contains(const_cast<TYTradeFormViewController*>(this));
}

void TYTradeFormViewController::popForm()
{
    // Once popped the form may still be sliding away, and a reply or a
    // second tap then must not take the screen under it with it.
    NavigationController* nav = navigationController();
    if (nav && nav->topViewController() == this)
        nav->popViewController(true);
}

// ---- table ------------------------------------------------------------------------

int TYTradeFormViewController::numberOfRowsInSection(TableView*, int)
{
    // m_offSet hides rows from the end of the full list: with 9 rows and an offset of 2, rows 0 to
    // 6 are shown. An offset larger than the list gives 0 rows, not a negative count.
    return std::max(0, fullRowCount() - m_offSet);
}

double TYTradeFormViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return TYFormPieces::kRowHeight;
}

TableViewCell* TYTradeFormViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYCashFlowCell*>(tableView->dequeueReusableCellWithIdentifier(kEditCellId));
    if (!cell)
        cell = new TYCashFlowCell(TableViewCell::StyleDefault, kEditCellId);
    TYFormPieces::configRowCell(cell, m_titleArray.value(indexPath.row), view()->bounds().width());
    View* control = accessoryForRow(indexPath.row);
    // Set even when null, so a reused cell does not keep the control of the row it showed before.
    // A row without a control shows its value as text instead.
    cell->setAccessoryView(control);
    if (!control)
        cell->dateLabel()->setText(valueForRow(indexPath.row));
    return cell;
}

void TYTradeFormViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    // Focus goes first, so that no field is still being edited when the date picker comes up. The
    // date sits in row 0, and a tap on any other row just ends editing.
    resignFocus();
    if (indexPath.row == 0)
        popOutDatePickerWithTableView(tableView, indexPath.row);
}

void TYTradeFormViewController::popOutDatePickerWithTableView(TableView* tableView, int row)
{
    // The panel is made when the form first appears; until then a tap on the date row does
    // nothing.
    if (!m_datePanel || !tableView)
        return;
    const QRectF rowRect = tableView->rectForRowAtIndexPath(IndexPath::indexPathForRow(row, 0));
    // The row as it lies in the form's view, wherever the table is scrolled.
    const QRectF inView = tableView->convertRectToView(rowRect, view());
    m_datePanel->popOutTo(inView.bottom());
}

void TYTradeFormViewController::resignFocus()
{
    for (TextField* field : {m_amountTextFiled.data(), m_priceTextFiled.data(), m_commissionTextFiled.data(),
                             m_changeFeeTextFiled.data(), m_taxTextFiled.data(), m_earnPointTextFiled.data(),
                             m_cutPointTextFiled.data()})
        if (field && field->isFirstResponder())
            field->resignFirstResponder();
    if (m_remarkTextView && m_remarkTextView->isFirstResponder())
        m_remarkTextView->resignFirstResponder();
}

// ---- saving -------------------------------------------------------------------------

void TYTradeFormViewController::setSaveEnabled(bool enabled)
{
    // Paths that wait for a reply or stop early must switch the button on again themselves, or the
    // user could not save a second time.
    if (BarButtonItem* item = navigationItem()->rightBarButtonItem())
        item->setEnabled(enabled);
}

QString TYTradeFormViewController::remarkText() const
{
    return m_remarkTextView ? m_remarkTextView->text() : QString();
}

QString TYTradeFormViewController::cutRemark(const QString& remark)
{
    return TextBound::prefix(remark, kRemarkLimit);
}

// ---- overlays -------------------------------------------------------------------------

void TYTradeFormViewController::showHud()
{
    TYFormPieces::showTextHud(view(), kNetworkLostText);
    QPointer<TYTradeFormViewController> self(this);
    Clock::callAfter(2.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

void TYTradeFormViewController::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

void TYTradeFormViewController::hideHudForError(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}

void TYTradeFormViewController::showTimedText(View* target, const QString& text, bool hideAll)
{
    // A form whose navigation bar or view is missing can pass null here, and then no text is
    // shown.
    if (!target)
        return;
    TYFormPieces::showTextHud(target, text);
    // Timed by the view that shows it: an overlay on the navigation bar must
    // go even when the form has gone first.
    QPointer<View> on(target);
    Clock::callAfter(1.0, target, [on, hideAll] {
        if (!on)
            return;
        if (hideAll)
            ProgressHUD::hideAllHUDsForView(on, true);
        else
            ProgressHUD::hideHUDForView(on, true);
    });
}

void TYTradeFormViewController::showFailure(const QString& returnCode, bool hideAll)
{
    showTimedText(view(), LocalizedStrings::localizedString(returnCode), hideAll);
}

// The spinner is taken down before the failure text goes up; in the opposite order the hide could
// remove the new text instead.
void TYTradeFormViewController::answerFailedSave(const QString& returnCode)
{
    setSaveEnabled(true);
    hideHudForError(view());
    showFailure(returnCode);
}

// True means the save has to stop here. The button is enabled again on the way, so callers can
// simply return.
bool TYTradeFormViewController::stopWhenOffline()
{
    if (TessalyWidget::isNetworkStatusNormal())
        return false;
    setSaveEnabled(true);
    showHud();
    return true;
}

// The form is the delegate, so the reply comes back to it. The returned service is kept by the
// save path, which lets the destructor watch for its end.
TYHttpService* TYTradeFormViewController::requestSync()
{
    return TYSyncService::sendDataSyncRequestWithDelegate(this);
}

// Callers set m_checkingUnanswered or m_catchingUp beforehand, since without one of them the reply
// would not be taken as this save's. The texts and the navigation controller are stored for the
// case that the user leaves before the reply: by then the form may not be able to reach its
// navigation controller.
void TYTradeFormViewController::syncBeforeSaving(const QString& unsavedText, const QString& unsaved)
{
    m_unsavedText = unsavedText;
    m_unsaved = unsaved;
    m_saveNav = navigationController();
    showSpinner();
    sendSaveSync();
}

void TYTradeFormViewController::sendSaveSync()
{
    // A sync that goes out before a change's answer may come from a book
    // the server has not made it in yet: the save waits for the answers
    // out (each within its request's time-out), then syncs.
    m_awaitingAnswers = TYSyncOwed::isChangeOut();
    if (m_awaitingAnswers) {
        // Comes back to this function rather than straight to the sync, because another change may
        // have gone out in the meantime. The second pass also clears m_awaitingAnswers once none
        // is out.
        TYSyncOwed::whenNoChangeOut(this, [this] { sendSaveSync(); });
        return;
    }
    // From here on the destructor waits for this request instead of for the answers.
    m_saveSync = requestSync();
}

// Judges the earlier post at the moment of telling, not when the save was started, so that a sync
// written in between counts. It stays silent in one case: the earlier post is in the book and is
// the same trade as the one typed, so nothing was lost. An edit passes no post and is always
// reported.
void TYTradeFormViewController::tellLeftUnsaved(NavigationController* nav, const QString& text, const QString& unsaved,
                                                const std::optional<TYUnansweredPost::Kept>& checked,
                                                const QString& typed)
{
    if (checked) {
        const TYUnansweredPost::Open looked = TYUnansweredPost::judged(*checked);
        if (looked.booked && TYUnansweredPost::isPosted(looked.body, typed))
            return;
    }
    TYTradeChangeAnswer::sayOnTheScreenOnShow(nav, text, unsaved);
}

double TYTradeFormViewController::typedFigure(const TextField* field)
{
    return field ? TYFormNumber::leadingDecimal(field->text()) : 0.0;
}

// Searches the full row list, hidden rows included, and gives -1 for a field that no row holds.
int TYTradeFormViewController::rowOf(const TextField* field) const
{
    for (int row = 0; row < fullRowCount(); ++row)
        if (accessoryForRow(row) == field)
            return row;
    return -1;
}

bool TYTradeFormViewController::isRowShown(const TextField* field) const
{
    const int row = rowOf(field);
    // Same limit as numberOfRowsInSection(): of 9 rows with an offset of 2, a field in row 6 is
    // shown and one in row 7 is not.
    return row >= 0 && row < fullRowCount() - m_offSet;
}

std::optional<TYTradeFormViewController::FigureRefusal> TYTradeFormViewController::typedBeyondBound(TextField* field) const
{
    if (!field)
        return std::nullopt;
    // As written: past the bound, a figure reads as 0 and the quantity as
    // none, and would be posted or refused so.
    const bool within = field == m_amountTextFiled ? TYFormNumber::leadingIntegerWithinBound(field->text())
                                                   : TYFormNumber::leadingDecimalWithinBound(field->text());
    if (within)
        return std::nullopt;
    // Carries the field, whether its row can be seen, and a text with the row's title. For a field
    // in no row the lookup at -1 gives an empty title.
    return FigureRefusal{field, isRowShown(field), TYFormNumber::beyondBoundText(m_titleArray.value(rowOf(field)))};
}

// Checks the typed figures one by one and then the value of the whole trade. The quantity field is
// not in the list; its number comes in already parsed. The first figure past the bound ends the
// check.
std::optional<TYTradeFormViewController::FigureRefusal> TYTradeFormViewController::figureBeyondBound(qint32 quantity) const
{
    const auto number = typedFigure;
    const QList<const TextField*> figures{m_priceTextFiled,    m_commissionTextFiled, m_changeFeeTextFiled,
                                          m_taxTextFiled,      m_earnPointTextFiled,  m_cutPointTextFiled};
    // Goes by rows, so the uppermost offending figure is named first. Hidden rows are checked as
    // well, because the count is not reduced by m_offSet.
    for (int row = 0; row < fullRowCount(); ++row) {
        auto* field = qobject_cast<TextField*>(accessoryForRow(row));
        if (!field || !figures.contains(field))
            continue;
        if (auto refused = typedBeyondBound(field))
            return refused;
    }
    // Each part by its size: a charge typed below zero must not hide a value
    // past the bound.
    const double total = std::fabs(double(quantity) * number(m_priceTextFiled)) + std::fabs(number(m_commissionTextFiled))
        + std::fabs(number(m_changeFeeTextFiled)) + std::fabs(number(m_taxTextFiled));
    if (!TYFormNumber::withinBound(total))
        return FigureRefusal{m_priceTextFiled, isRowShown(m_priceTextFiled),
                             TYFormNumber::beyondBoundText(QStringLiteral("交易金额"))};
    return std::nullopt;
}

// Works out what the holding would become with this trade added and refuses it if the shares
// bought, the shares held, the cost or the market value pass the bound. For an edit, replaced is
// the trade as it was. For example, a holding with 1000 shares bought, 400 held, a total cost of
// 4000 and 10 a share, plus 200 at 12 with charges of 5, gives 1200 bought, 600 held, a cost of
// 2405 + 10000 = 12405 and a value of 7200.
std::optional<TYTradeFormViewController::FigureRefusal>
TYTradeFormViewController::holdingBeyondBound(qint32 quantity, const TYPositionEntity* holding,
                                              const TYTransactionEntity* replaced) const
{
    const auto number = typedFigure;
    const double price = number(m_priceTextFiled);
    double bought = double(quantity);
    double held = double(quantity);
    double cost = double(quantity) * price + number(m_commissionTextFiled) + number(m_changeFeeTextFiled)
        + number(m_taxTextFiled);
    if (holding) {
        bought += double(holding->total_amount());
        held += double(holding->amount());
        // A sale takes its shares' part of the cost out of a live holding's
        // cost, at the average cost per share, which stays what was paid
        // for each share bought: that many shares at it is what was paid.
        cost += std::max(holding->total_cost(), holding->buy_cost() * double(holding->total_amount()));
    }
    // The holding's totals already contain the old trade, which would count twice if it stayed in.
    // The whole sum on the right is subtracted, charges included: 100 shares at 11 with charges of
    // 5 take off 1105.
    if (replaced) {
        bought -= double(replaced->amount());
        held -= double(replaced->amount());
        cost -= double(replaced->amount()) * replaced->price() + replaced->commission() + replaced->changefee()
            + replaced->tax();
    }
    // Share counts are judged first and point to the quantity field; cost and value point to the
    // price.
    if (!TYFormNumber::withinBound(bought) || !TYFormNumber::withinBound(held))
        return FigureRefusal{m_amountTextFiled, isRowShown(m_amountTextFiled),
                             TYFormNumber::beyondBoundText(QStringLiteral("持仓数量"))};
    if (!TYFormNumber::withinBound(cost))
        return FigureRefusal{m_priceTextFiled, isRowShown(m_priceTextFiled),
                             TYFormNumber::beyondBoundText(QStringLiteral("持仓成本"))};
    // The value is taken at the price typed in the form, for all the shares held afterwards.
    if (!TYFormNumber::withinBound(held * price))
        return FigureRefusal{m_priceTextFiled, isRowShown(m_priceTextFiled),
                             TYFormNumber::beyondBoundText(QStringLiteral("持仓市值"))};
    return std::nullopt;
}

// Adds this sale's gain to the holding's profit and refuses the sale if the result passes the
// bound. When a sale is edited, the gain of the old one is taken out, as the holding's profit
// already has it.
std::optional<TYTradeFormViewController::FigureRefusal>
TYTradeFormViewController::saleProfitBeyondBound(qint32 quantity, const TYPositionEntity& holding,
                                                 const TYTransactionEntity* replaced) const
{
    const auto number = typedFigure;
    // The holding's cost a share stays what its shares cost through its
    // sales: each sale releases that much a share from its cost.
    const double costAShare = holding.buy_cost();
    // Proceeds less charges less what the shares cost: 100 shares sold at 12 with charges of 5 and
    // a cost of 10 each gain 1200 - 5 - 1000 = 195.
    const auto gain = [costAShare](double shares, double price, double charges) {
        return shares * price - charges - shares * costAShare;
    };
    double profit = holding.profit()
        + gain(double(quantity), number(m_priceTextFiled),
               number(m_commissionTextFiled) + number(m_changeFeeTextFiled) + number(m_taxTextFiled));
    if (replaced)
        profit -= gain(double(replaced->amount()), replaced->price(),
                       replaced->commission() + replaced->changefee() + replaced->tax());
    if (!TYFormNumber::withinBound(profit))
        return FigureRefusal{m_priceTextFiled, isRowShown(m_priceTextFiled),
                             TYFormNumber::beyondBoundText(QStringLiteral("持仓盈亏"))};
    return std::nullopt;
}

void TYTradeFormViewController::tellTradeKeptAsFirstSent()
{
    auto* alert = new AlertView(QStringLiteral("提示"), kKeptAsFirstSentText, nullptr, QStringLiteral("好的"));
    alert->show();
}

// Posts at once if no earlier post is unsettled and no change is owed to the book. Otherwise a
// sync has to come first: posting blindly after a lost answer could book the same trade twice, and
// an owed change means the local book is behind.
void TYTradeFormViewController::saveNewTrade(const QString& trade)
{
    // Judged when the sync's reply comes: the post as it is now, whatever
    // its own answer does to it meanwhile.
    std::optional<TYUnansweredPost::Kept> open = m_unanswered.kept();
    if (!open && !TYSyncOwed::isOwed()) {
        postNewTrade(trade);
        return;
    }
    // Empty when the sync is needed just for an owed change; answerUnansweredCheck() then has no
    // earlier post to compare and goes on to judge the trade again.
    m_checkedPost = std::move(open);
    m_tradeAwaitingCheck = trade;
    m_checkingUnanswered = true;
    syncBeforeSaving(kLeftUnsavedTradeText, TYTradeChangeAnswer::tradeWordsOfJson(trade));
}


void TYTradeFormViewController::postNewTrade(const QString& trade)
{
    m_postedTrade = trade;
    auto* service = new TYHttpService();
    // Noted before the request is sent, so that a post whose answer never comes is still known to
    // the next save.
    m_unanswered.willPost(trade, service);
    // Goes with the service, once the answer is handed over. The answer
    // settles the post it answers even with its form gone: left open, the
    // next trade from any form would wait for a sync to look for it.
    QPointer<TYTradeFormViewController> form(this);
    // Parented to the service, not to the form, so the answer is heard even after the form is
    // destroyed. The hears function turns false as soon as the form is off the stack, and from
    // then on the answer object speaks for itself.
    auto* answer = new TYTradeChangeAnswer(
        this, navigationController(), TYTradeChangeAnswer::tradeWordsOfJson(trade) + QStringLiteral(" 未保存"),
        [form] { return form && !form->isLeft(); }, service);
    // Captures nothing and opens the record by its key instead of using m_unanswered, because the
    // form may be gone when this runs.
    answer->setFirst([](const TYHttpService* replied, bool accepted) {
        TYUnansweredPost(TYUnansweredPost::kAddTrans).postReplied(replied, accepted);
    });
    service->setDelegate(answer);
    service->sendRequest(kTYServiceURL(), kAddTrans, trade, TYConfiguration::getToken(),
                         TYHttpService::kFixedTimeoutSeconds);
    showSpinner();
}

// The edit's counterpart to saveNewTrade(): with no change owed it saves directly, otherwise it
// syncs first and saveCaughtUp() runs from the reply.
void TYTradeFormViewController::saveOnceCaughtUp(const QString& unsaved)
{
    if (!TYSyncOwed::isOwed()) {
        saveCaughtUp();
        return;
    }
    // Disabled before the network check, which enables the button again if it stops the save.
    // While the sync is out, a second tap therefore cannot start another save.
    setSaveEnabled(false);
    resignFocus();
    if (stopWhenOffline())
        return;
    // Set before the sync is requested, as the reply is recognised by it.
    m_catchingUp = true;
    syncBeforeSaving(kLeftUnsavedEditText, unsaved);
}

// Handles the sync reply that a save was waiting for. True means the reply was used up here; false
// leaves it to the caller, as with other operations or a sync no save waits for. The first part
// serves an edit, the rest a new trade.
bool TYTradeFormViewController::answerUnansweredCheck(TYHttpService* service, const QString& returnCode,
                                                      const QString& operation, bool success)
{
    if (operation == kDataSync && m_catchingUp) {
        // Cleared before anything else, so the destructor does not report a save that is being
        // dealt with here.
        m_catchingUp = false;
        hideHudForError(view());
        setSaveEnabled(true);
        // Applied before asking whether the form was left, so the fetched book is written even if
        // the save is dropped. A failed reply is not applied.
        const bool applied =
            success && TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
        // Left while it waited (sliding away after 返回): nothing is saved.
        if (isLeft())
            tellLeftUnsaved(m_saveNav, m_unsavedText, m_unsaved, std::nullopt, QString());
        else if (!applied)
            showTimedText(view(), kOwedUnsyncedText);
        else
            saveCaughtUp();
        return true;
    }
    if (operation != kDataSync || !m_checkingUnanswered)
        return false;
    m_checkingUnanswered = false;
    // The waiting state moves into locals, so a later save starts fresh and the destructor finds
    // nothing pending, whichever branch below returns.
    const QString typed = std::exchange(m_tradeAwaitingCheck, QString());
    const std::optional<TYUnansweredPost::Kept> checked = std::exchange(m_checkedPost, std::nullopt);
    hideHudForError(view());
    if (isLeft()) {
        // Left while the check was out (sliding away after 返回): nothing
        // is posted; the check only tells whether the earlier post was the
        // trade typed.
        // Judged after a sync written, the post is settled as a save that
        // stayed would settle it; without one it stays for the next check.
        if (success && TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service))
            && checked)
            m_unanswered.settle(checked->key);
        setSaveEnabled(true);
        tellLeftUnsaved(m_saveNav, m_unsavedText, m_unsaved, checked, typed);
        return true;
    }
    // Without the server's book in the local one nothing tells whether the
    // trade is booked: nothing is posted, and the next save asks again.
    if (!success || !TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service))) {
        setSaveEnabled(true);
        // The text follows the reason for the wait: an earlier post that could not be checked, or
        // a saved trade that has not reached the local book.
        showTimedText(view(), checked ? kUnansweredUncheckedText : kOwedUnsyncedText);
        return true;
    }
    // Judged after the sync has been written, since before that the local book could not show the
    // earlier trade. It stays empty if there was no earlier post, and then booked and same are
    // both false.
    const std::optional<TYUnansweredPost::Open> looked =
        checked ? std::optional(TYUnansweredPost::judged(*checked)) : std::nullopt;
    const QString earlier = looked ? looked->body : QString();
    const bool booked = looked && looked->booked;
    // Not a plain text comparison: the two can count as the same trade while their texts differ,
    // which is why the texts are compared once more further down.
    const bool same = looked && TYUnansweredPost::isPosted(looked->body, typed);
    // Settled whether the trade was found or not, because the written book has answered the
    // question. Left open, it would send the next save through another check.
    if (looked)
        m_unanswered.settle(looked->key);
    // The trade is in the book already, so it counts as accepted without a second post.
    // m_postedTrade takes the earlier text, which is what the server holds, and the user is told
    // if the typed one differs from it.
    if (booked && same) {
        m_tradeAccepted = true;
        m_postedTrade = earlier;
        if (typed != earlier)
            tellTradeKeptAsFirstSent();
        setSaveEnabled(true);
        popForm();
        return true;
    }
    if (booked) {
        // The user may have meant to correct the trade that was booked, or
        // to book another: which one only they know, so nothing is posted
        // until they save again.
        setSaveEnabled(true);
        auto* alert = new AlertView(QStringLiteral("提示"), earlierTradeBookedText(earlier), nullptr,
                                    QStringLiteral("好的"));
        alert->show();
        return true;
    }
    // Not booked: what the sync brought (another device's sale, a holding
    // closed or gone) may refuse the trade now, as it would a first save.
    const std::optional<QString> judged = judgedTrade();
    if (!judged) {
        setSaveEnabled(true);
        return true;
    }
    // The network may have gone since the sync's reply; the check also enables the button again
    // when it stops the save.
    if (stopWhenOffline())
        return true;
    postNewTrade(*judged);
    return true;
}

// Describes the booked trade from its own request JSON, not from the fields, which may hold
// something else by now.
QString TYTradeFormViewController::earlierTradeBookedText(const QString& postedTrade)
{
    const QJsonObject t = QJsonDocument::fromJson(postedTrade.toUtf8()).object();
    const QString type = t.value(QStringLiteral("type")).toString();
    const QString verb = type == QLatin1String("SELL") ? QStringLiteral("卖出") : QStringLiteral("买入");
    // Three decimals with trailing zeros cut: 12.500 becomes 12.5 and 40.000 becomes 40.
    // tradeWords() keeps up to four. Further down, the first 16 characters of a time written as
    // "yyyy-MM-dd HH:mm:ss" leave out the seconds.
    QString price = QString::number(t.value(QStringLiteral("price")).toDouble(), 'f', 3);
    while (price.contains(QLatin1Char('.')) && (price.endsWith(QLatin1Char('0')) || price.endsWith(QLatin1Char('.'))))
        price.chop(1);
    return QStringLiteral("上次提交的交易已经保存：%1 %2 %3股，价格%4，时间%5。本次填写的交易没有提交；"
                          "如需再记一笔，请再次点击保存；如需修改上次的交易，请在交易日志中编辑。")
        .arg(t.value(QStringLiteral("name")).toString(), verb,
             QString::number(t.value(QStringLiteral("amount")).toInteger()), price,
             t.value(QStringLiteral("tr_time")).toString().left(16));
}

// The spinner has no timer of its own, unlike the text overlays, so the code that handles the
// reply has to take it down.
void TYTradeFormViewController::showSpinner()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    if (hud)
        hud->setMode(ProgressHUD::Indeterminate);
}
