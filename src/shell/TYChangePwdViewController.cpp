/*
 * Lets a signed-in user change the password through three secure fields in a table. The fields are
 * created when the table first asks for their rows and are then kept in members, so what was typed
 * outlives cell reuse. Saving disables the button, checks the input locally, then the network
 * flag, and only then sends the request with the stored token; the reply arrives in
 * serviceDidReceiveResponseForService. The save button and the overlays are tied together:
 * hideHud, run by the timers, clears every overlay and enables the button again.
 */
#include "TYChangePwdViewController.h"

#include "Analytics.h"
#include "TYAppServices.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYSyncService.h"
#include "TYUserInfo.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "View.h"

namespace {
const QString kResetOperation = QStringLiteral("MobileResetPassword");
// Used when a failed reply brings no return code of its own.
const QString kResetFailedKey = QStringLiteral("CHANGE_PWD_FAILED");
const QString kPageName = QStringLiteral("修改密码界面");
const QString kCellIdentifier = QStringLiteral("pwd cell");

// Lengths 6 and 20 are accepted, 5 and 21 are not. An empty text is out of range too, so callers
// test for empty first to give the more exact message.
bool lengthOutOfRange(const QString& password)
{
    return password.size() < 6 || password.size() > 20;
}
} // namespace

TYChangePwdViewController::TYChangePwdViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    m_saveButton = TessalyWidget::makeSaveButton(this, [this] { handleRightBarButtonItemTapped(); });
    m_saveButton->setObjectName(QStringLiteral("btnSave"));
    navigationItem()->setRightBarButtonItem(new BarButtonItem(m_saveButton));
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    setTitle(QStringLiteral("修改密码"));
}

// The observer's block captures this object and must not outlive it.
TYChangePwdViewController::~TYChangePwdViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
}

void TYChangePwdViewController::loadView()
{
    ViewController::loadView();
    // The table the interface file would bring, inset like a grouped list.
    const QRectF bounds = view()->bounds();
    m_tableView = new TableView(QRectF(10, 0, bounds.width() - 20, bounds.height()));
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view()->addSubview(m_tableView);
    // A hidden, zero-sized holder for fields whose cell has been given to another row. A parked
    // field keeps its text until cellForRowAtIndexPath moves it back.
    m_fieldParking = new View(QRectF(0, 0, 0, 0));
    m_fieldParking->setHidden(true);
    view()->addSubview(m_fieldParking);
}

void TYChangePwdViewController::viewDidLoad()
{
    NotificationCenter::defaultCenter()->addObserver(this, TYAppServices::kNetworkConnectivityWasLostNotification, nullptr,
                                                     [this](const Notification& n) { handleNetWorkStatusNotification(n); });
    configSubViews();
}

void TYChangePwdViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    // Comes last because reloading asks this object for its rows, so the data source has to be set
    // by then.
    m_tableView->reloadData();
}

void TYChangePwdViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYChangePwdViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYChangePwdViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// Finds the member that belongs to the row, frees the cell of any other row's field, then moves
// the existing field in or creates it. Only creation sets the caption and placeholder, so a reload
// loses no typed text.
TableViewCell* TYChangePwdViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::StyleDefault, kCellIdentifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
        cell->setBackgroundColor(Color::clear());
    }
    // A reference to the member itself, so the assignment further down fills it. Section 0 is the
    // current password; in the other section row 0 is the new one and any other row the
    // confirmation.
    QPointer<TextField>& slot = indexPath.section == 0 ? m_oldPasswordField
                                : indexPath.row == 0    ? m_nicePasswordField
                                                        : m_confirmPasswordField;
    // A reused cell may still hold another row's field: that field waits
    // until its own row shows again, so every row shows its own field.
    for (TextField* other : {m_oldPasswordField.data(), m_nicePasswordField.data(), m_confirmPasswordField.data()})
        if (other && other != slot && other->superview() == cell->contentView())
            m_fieldParking->addSubview(other);
    if (slot) {
        // A field already in this cell is left alone; one coming from another cell or from parking
        // takes the size of its new cell.
        if (slot->superview() != cell->contentView()) {
            slot->setFrame(cell->contentView()->bounds());
            cell->contentView()->addSubview(slot);
        }
        return cell;
    }
    TextField* field = wrapTextFiledInstance(cell->contentView()->frame());
    if (indexPath.section == 0)
        configOldPwdTextFiled(field);
    else if (indexPath.row == 0)
        configNewPwdTextFiled(field);
    else
        configConfirmPwdTextFiled(field);
    // From here on, requests for this row take the early return above instead of building a second
    // field.
    slot = field;
    cell->contentView()->addSubview(field);
    return cell;
}

TextField* TYChangePwdViewController::wrapTextFiledInstance(const QRectF& frame)
{
    // Only the size of the given frame is used: the field goes inside the content view, so its
    // origin has to be zero in that view's coordinates.
    auto* field = new TextField(QRectF(0, 0, frame.width(), frame.height()));
    field->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    field->setBackgroundColor(QColor(Qt::white));
    field->setSecureTextEntry(true);
    field->setBorderStyle(TextField::BorderStyleRoundedRect);
    auto* caption = new Label(QRectF(0, 0, 90, 35));
    caption->setBackgroundColor(Color::clear());
    caption->setTextColor(Color::rgb(128, 128, 128));
    caption->setFont(Label::systemFont(16));
    caption->setTextAlignment(Qt::AlignHCenter);
    // The three config methods cast the left view to Label without a check, so it has to stay a
    // Label.
    field->setLeftView(caption);
    field->setLeftViewMode(TextField::ViewModeAlways);
    return field;
}

void TYChangePwdViewController::configOldPwdTextFiled(TextField* field)
{
    field->setObjectName(QStringLiteral("oldPasswordField"));
    static_cast<Label*>(field->leftView())->setText(QStringLiteral("当前密码"));
    field->setPlaceholder(QStringLiteral("请输入当前密码"));
}

void TYChangePwdViewController::configNewPwdTextFiled(TextField* field)
{
    field->setObjectName(QStringLiteral("nicePasswordField"));
    static_cast<Label*>(field->leftView())->setText(QStringLiteral("新的密码"));
    field->setPlaceholder(QStringLiteral("请输入新的密码"));
}

void TYChangePwdViewController::configConfirmPwdTextFiled(TextField* field)
{
    field->setObjectName(QStringLiteral("confirmPasswordField"));
    static_cast<Label*>(field->leftView())->setText(QStringLiteral("确认密码"));
    field->setPlaceholder(QStringLiteral("请再次输入新的密码"));
}

void TYChangePwdViewController::handleRightBarButtonItemTapped()
{
    // The result is dropped: the call is there to have the view loaded before the fields are read.
    // A field whose row has not been built is null and counts as empty below.
    view();
    for (TextField* field : {m_oldPasswordField.data(), m_nicePasswordField.data(), m_confirmPasswordField.data()})
        if (field && field->isFirstResponder())
            field->resignFirstResponder();
    // Stops a second tap from sending a second request. After a toast or the offline notice
    // hideHud enables the button again; after a request the reply handler sees to it.
    m_saveButton->setEnabled(false);

    const QString current = m_oldPasswordField ? m_oldPasswordField->text() : QString();
    const QString fresh = m_nicePasswordField ? m_nicePasswordField->text() : QString();
    const QString confirmation = m_confirmPasswordField ? m_confirmPasswordField->text() : QString();
    QString toast;
    // The first failing check decides the message, and the fields are tested from top to bottom
    // before they are compared. With "abc123" as current and new password and "abc124" as
    // confirmation, the user is told that the new one equals the current one, not that the
    // confirmation differs.
    if (current.isEmpty())
        toast = QStringLiteral("请输入当前密码");
    else if (lengthOutOfRange(current))
        toast = QStringLiteral("密码为6位数到20位数之间");
    else if (fresh.isEmpty())
        toast = QStringLiteral("请输入新的密码");
    else if (lengthOutOfRange(fresh))
        toast = QStringLiteral("密码为6位数到20位数之间");
    else if (confirmation.isEmpty())
        toast = QStringLiteral("请输再次入新的密码");
    else if (lengthOutOfRange(confirmation))
        toast = QStringLiteral("密码为6位数到20位数之间");
    else if (fresh == current)
        toast = QStringLiteral("新密码不能与当前密码相同");
    else if (confirmation != fresh)
        toast = QStringLiteral("新密码确认框输入有误");
    // An empty toast means that all checks passed.
    if (!toast.isEmpty()) {
        showToast(toast, ProgressHUD::Text, false);
        return;
    }

    TYUserInfo info;
    info.setNewpwd(fresh);
    info.setPwd(current);
    const QString p1 = TYSyncService::convertEntity2JSON(info);
    // Tested after the input, so mistakes in the fields are reported even while offline.
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    // The event says that a change was asked for; it names no account or token.
    Analytics::event(QStringLiteral("USER_CHANGE_PWD"));
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kResetOperation, p1, TYConfiguration::getToken(), 10.0);
    // Has no timer: the spinner stays until the reply, or a lost network, replaces it.
    showToast(QString(), ProgressHUD::Indeterminate, true);
}

void TYChangePwdViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                    const QString& operation, bool success)
{
    if (success) {
        // The operation is compared only for successes; a failure is reported below whatever its
        // operation.
        if (operation != kResetOperation)
            return;
        // Turns the waiting spinner into the message. It may be gone already, since a lost network
        // clears all overlays, and then a new overlay is added.
        ProgressHUD* hud = ProgressHUD::HUDForView(view());
        if (!hud)
            hud = ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(ProgressHUD::Text);
        hud->setLabelText(QStringLiteral("修改密码成功"));
        for (TextField* field : {m_oldPasswordField.data(), m_nicePasswordField.data(), m_confirmPasswordField.data()})
            if (field)
                field->setText(QString());
        // The button stays disabled until this hide, so nothing can be saved while the success
        // message shows.
        hideHudAfter(1.0);
        return;
    }
    // Unlike after a success, the button works at once and the fields keep their text, so the user
    // can correct and retry.
    m_saveButton->setEnabled(true);
    // Must come before the new overlay is added, or it would remove the message instead of the
    // spinner.
    ProgressHUD::hideHUDForView(view(), true);
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    // The return code serves as the key of the localized message.
    hud->setLabelText(LocalizedStrings::localizedString(returnCode.isEmpty() ? kResetFailedKey : returnCode));
    hideHudAfter(1.0);
}

void TYChangePwdViewController::showToast(const QString& text, int mode, bool alwaysShow)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(mode);
    hud->setLabelText(text);
    hud->setDimBackground(true);
    if (!alwaysShow)
        hideHudAfter(1.0);
}

// Does two jobs for the timed hides: it ends the overlays and makes saving possible again. A path
// that disables the button and shows a timed overlay relies on this call.
void TYChangePwdViewController::hideHud(View* v)
{
    if (m_saveButton)
        m_saveButton->setEnabled(true);
    ProgressHUD::hideAllHUDsForView(v, true);
}

// Clears whatever is on the view when the time is up, including overlays added after the timer
// started. The guarded pointer makes it do nothing once the screen is gone.
void TYChangePwdViewController::hideHudAfter(double seconds)
{
    QPointer<TYChangePwdViewController> self(this);
    Clock::callAfter(seconds, this, [self] {
        if (self)
            self->hideHud(self->view());
    });
}

void TYChangePwdViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(QStringLiteral("网络连接已断开"));
    hideHudAfter(2.0);
}

// Also removes the spinner of a running request; the button comes back with the notice's hide
// after 2 s.
void TYChangePwdViewController::handleNetWorkStatusNotification(const Notification&)
{
    ProgressHUD::hideAllHUDsForView(view(), true);
    showHud();
}
