/*
 * Builds the sign-in form in code and runs the sign-in in two stages. handleLogin() checks the
 * fields and sends the login request; its reply yields a profile and a token, which are stored
 * before the shared completion is started. A later data-sync reply arrives at the same service
 * callback and ends the sequence. m_requestOut spans these steps and blocks a second login
 * meanwhile. The other two buttons push the recovery and registration screens.
 */
#include "TYLoginController.h"

#include "Analytics.h"
#include "Button.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYFindPwdViewController.h"
#include "TYHttpService.h"
#include "TYRegisterController.h"
#include "TYSyncService.h"
#include "TYUserInfo.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "View.h"


namespace {
const QString kLoginOperation = QStringLiteral("MobileLogin");

Button* blueButton(const QRectF& frame, const QString& title)
{
    auto* button = new Button(frame);
    button->setTitle(title, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("blue_button.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("blue_button_down.png")), Control::Highlighted);
    return button;
}
} // namespace

TYLoginController::TYLoginController(QObject* parent)
    : TYAccountScreen(QString(), QStringLiteral("登录界面"), parent)
{
    setTitle(QStringLiteral("Kestova登录"));
}

// Places everything by frames, top to bottom, each row measured from the bottom of the one above.
// With inputs 40 high, the account field spans 20 to 60, the password field 65 to 105, and the
// buttons start at 125. A new row therefore has to be put into this chain, or it will overlap its
// neighbours.
void TYLoginController::loadView()
{
    auto* root = new View(Screen::bounds());
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(root);
    TessalyWidget::configBaseViewBackgroundColor(this);

    const double W = Screen::bounds().width();
    // Half the image's size serves as the control's size, here and for the buttons below, so
    // replacing an image also changes the layout.
    const QSizeF input = Images::named(QStringLiteral("input_box.png")).size() / 2;
    // Centres the inputs: a screen 320 wide and an input 280 wide give a left margin of 20.
    const double x0 = (W - input.width()) / 2;
    const QSizeF blue = Images::named(QStringLiteral("blue_button.png")).size() / 2;

    m_edtUserName = inputField(QRectF(x0, 20, input.width(), input.height()), QStringLiteral("输入手机号码"));
    m_edtUserName->setObjectName(QStringLiteral("edtUserName"));
    m_edtUserName->setKeyboardType(TextField::KeyboardNumberPad);
    m_edtUserName->setLeftView(fieldCaption(QStringLiteral("账号:"), 60));
    root->addSubview(m_edtUserName);

    // Has no place in the root view: it becomes the password field's right view below, so it must
    // be created before that field is finished.
    m_btnReset = new Button(QRectF(0, 0, 65, 35));
    m_btnReset->setObjectName(QStringLiteral("btnResetPwd"));
    m_btnReset->setTitle(QStringLiteral("忘记密码?"), Control::Normal);
    m_btnReset->setTitleColor(Color::rgb(255, 127, 0), Control::Normal);
    m_btnReset->setTitleColor(Qt::black, Control::Highlighted);
    m_btnReset->titleLabel()->setFont(Label::systemFont(14, true));
    m_btnReset->titleLabel()->setTextAlignment(Qt::AlignHCenter);
    m_btnReset->addTarget(this, [this] { handleResetTapped(); }, Control::TouchUpInside);

    m_edtUserPwd = inputField(QRectF(x0, bottom(m_edtUserName) + 5, input.width(), input.height()),
                              QStringLiteral("输入密码"));
    m_edtUserPwd->setObjectName(QStringLiteral("edtUserPwd"));
    m_edtUserPwd->setSecureTextEntry(true);
    m_edtUserPwd->setKeyboardType(TextField::KeyboardDefault);
    m_edtUserPwd->setLeftView(fieldCaption(QStringLiteral("密码:"), 60));
    m_edtUserPwd->setRightView(m_btnReset);
    // Keeps the reset button visible whether or not the field is being edited or holds text.
    m_edtUserPwd->setRightViewMode(TextField::ViewModeAlways);
    root->addSubview(m_edtUserPwd);

    const double buttonsY = bottom(m_edtUserPwd) + 20;
    m_btnRegister = blueButton(QRectF(x0, buttonsY, blue.width(), blue.height()), QStringLiteral("注册"));
    m_btnRegister->setObjectName(QStringLiteral("btnRegister"));
    m_btnRegister->addTarget(this, [this] { handleRegister(); }, Control::TouchUpInside);
    root->addSubview(m_btnRegister);

    // Lines up its right edge with that of the inputs. With a width of 320, a margin of 20 and a
    // button 130 wide, x is 170 and the button ends at 300.
    m_btnLogin = blueButton(QRectF(W - x0 - blue.width(), buttonsY, blue.width(), blue.height()), QStringLiteral("登录"));
    m_btnLogin->setObjectName(QStringLiteral("btnLogin"));
    m_btnLogin->addTarget(this, [this] { handleLogin(); }, Control::TouchUpInside);
    root->addSubview(m_btnLogin);

    // The board and the service label continue the chain from the login button, so taller buttons
    // push both down.
    ImageView* board = addInfoBoard(root, x0, bottom(m_btnLogin) + 40);
    addServiceLabel(root, bottom(board) + 30);
    installTapAndNetworkObserver(root);
}

void TYLoginController::handleResetTapped()
{
    if (NavigationController* nav = navigationController())
        nav->pushViewController(new TYFindPwdViewController(QStringLiteral("TYFindPwdViewController")), true);
}

void TYLoginController::handleRegister()
{
    // Ends editing before the push, so the keyboard does not stay up for a field that is leaving
    // the screen.
    resignFields();
    if (NavigationController* nav = navigationController())
        nav->pushViewController(new TYRegisterController(), true);
}

void TYLoginController::handleLogin()
{
    resignFields();
    // The spinner covers the buttons while a request is out; this also keeps
    // a call from code from sending a second one.
    if (m_requestOut)
        return;
    // Called for its effect: the fields are created in loadView(), and a call from code may come
    // before the screen was ever shown.
    view();
    const QString phone = m_edtUserName->text();
    const QString password = m_edtUserPwd->text();
    // The account is checked before the password, so with both empty only the account message
    // appears. Nothing but emptiness is tested here; the server judges the rest.
    if (phone.isEmpty()) {
        showToast(QStringLiteral("请输入账号"), ProgressHUD::Text, false);
        return;
    }
    if (password.isEmpty()) {
        showToast(QStringLiteral("请输入密码"), ProgressHUD::Text, false);
        return;
    }
    TYUserInfo info;
    info.setUserName(phone);
    info.setPwd(password);
    const QString p1 = TYSyncService::convertEntity2JSON(info);
    // Set before the request is sent, and only after both checks have passed, so a rejected input
    // never leaves the screen blocked.
    m_requestOut = true;
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kLoginOperation, p1, QStringLiteral("token"), 10.0);
    showToast(QStringLiteral("正在登录"), ProgressHUD::Indeterminate, true);
    Analytics::event(QStringLiteral("userLogin"), {{QStringLiteral("PHONE_NUMBER"), phone}});
}

// Receives the replies of both stages and tells them apart by operation; replies to other
// operations are ignored. A failure of either stage ends in showFailure(), a success goes to the
// handler of its stage.
void TYLoginController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                            const QString& operation, bool success)
{
    if (operation != kLoginOperation && operation != kDataSyncOperation)
        return;
    if (!success) {
        // A reply without an error key still tells the user something.
        const QString key = !returnCode.isEmpty() ? returnCode
                            : operation == kLoginOperation ? kLoginFailedKey
                                                           : kDataSyncFailedKey;
        showFailure(key);
        return;
    }
    // A successful login does not clear m_requestOut here, since the data sync is still to come;
    // that branch clears it.
    if (operation == kLoginOperation)
        handleLoginReply(returnCode);
    else {
        // Cleared before the handler runs, so whatever the handler starts no longer finds a login
        // marked as pending.
        m_requestOut = false;
        handleDataSyncReply(service, returnCode);
    }
}

// Turns a login reply into a stored profile and token, then goes on to the data sync. The success
// message is shown before the reply is parsed, so an unusable reply replaces it with a failure.
void TYLoginController::handleLoginReply(const QString& returnCode)
{
    showSpinner(QStringLiteral("登录成功，即将进入Kestova"), true);

    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    if (!reply.isObject()) {
        showFailure(kLoginFailedKey);
        return;
    }
    // Needs the object check above, since the profile is read from the reply's members.
    storeProfile(reply);
    const QString token = signInToken(reply);
    if (token.isEmpty()) {
        // Without a token there is nothing to sign in with: let the user try again.
        showFailure(kLoginFailedKey);
        return;
    }
    // Saved before processLogin(), so the steps that follow can already read the new token.
    TYConfiguration::setToken(token);
    processLogin();
}
