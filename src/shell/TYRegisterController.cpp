/*
 * Builds a form of phone number, verification code and password, and runs its two requests: one
 * for the code, one for the registration. A commit tap passes through handleCommitTapped, submit,
 * sendRegistration and sendAccountRequest; the answer returns through
 * serviceDidReceiveResponseForService, which sorts it by success and operation. A registration
 * reply with a token stores the token and then starts processLogin. m_isRegister blocks a second
 * submission from the tap on, until a check fails, submit finds no network or requestFailed
 * unlocks the form.
 */
#include "TYRegisterController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYSyncService.h"
#include "TYUserInfo.h"
#include "TessalyWidget.h"
#include "View.h"

#include <QRegularExpression>

namespace {
const QString kSendCodeOperation = QStringLiteral("SendCode");
const QString kRegisterOperation = QStringLiteral("MobileRegister");
const QString kSendCodeFailedKey = QStringLiteral("SEND_CODE_FAILED");

TYRegisterController::Texts registrationTexts()
{
    // These values fill Texts by position. The first eight are all strings, so a swapped pair
    // would still compile and only show up as wrong words on the screen.
    return {QStringLiteral("注册"),
            QStringLiteral("注册"),
            QStringLiteral("注册手机号码"),
            QStringLiteral("注册密码"),
            QStringLiteral("请输入注册手机号"),
            QStringLiteral("请输入注册密码"),
            QStringLiteral("注册密码为6位数到20位数之间"),
            QStringLiteral("注册界面"),
            true};
}
} // namespace

// The empty interface name passed on here is what makes loadView build the form in code.
TYRegisterController::TYRegisterController(QObject* parent)
    : TYRegisterController(QString(), registrationTexts(), parent)
{
}

TYRegisterController::TYRegisterController(const QString& nibName, const Texts& texts, QObject* parent)
    : TYAccountScreen(nibName, texts.pageName, parent)
    , m_texts(texts)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    setTitle(texts.title);

    const Image background = Images::named(QStringLiteral("bg_btn_nav.png"));
    auto* commit = new Button(QRectF(QPointF(0, 0), background.size()));
    commit->setObjectName(QStringLiteral("btnCommit"));
    commit->setTitle(texts.commitTitle, Control::Normal);
    commit->setBackgroundImage(background, Control::Normal);
    commit->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    commit->addTarget(this, [this] { handleCommitTapped(); }, Control::TouchUpInside);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(commit));
}

BarButtonItem* TYRegisterController::commitItem() const
{
    // The item is not kept in a member but read back from the navigation item, so it can be null
    // and callers have to check it.
    return const_cast<TYRegisterController*>(this)->navigationItem()->rightBarButtonItem();
}

bool TYRegisterController::checkPhoneNumInput(const QString& phone)
{
    // Every prefix is followed by exactly eight digits, and the anchors refuse anything before or
    // after. 13812345678 matches as 138 plus eight digits; 18112345678 does not, because 1 is
    // missing from the set after 18.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(
        QStringLiteral("(13[0-9]|0[1-9]|0[1-9][0-9]|0[1-9][0-9][0-9]|15[0-9]|18[02356789])\\d{8}")));
    return rule.match(phone).hasMatch();
}

void TYRegisterController::loadView()
{
    ViewController::loadView();
    TessalyWidget::configBaseViewBackgroundColor(this);
    // Built in code here; the recovery screen adds the same form once its
    // interface file has given it a view.
    if (nibName().isEmpty())
        configSubViews();
}

void TYRegisterController::configSubViews()
{
    // The rows are laid out from top to bottom, each taking its y from the bottom of the one
    // before, so the order of creation matters. Sizes are half those of the images, and x0 centres
    // the input boxes: a box 290 wide on a screen 320 wide starts at 15.
    View* root = view();
    const double W = Screen::bounds().width();
    const QSizeF input = Images::named(QStringLiteral("input_box.png")).size() / 2;
    const double x0 = (W - input.width()) / 2;
    const Image gray = Images::named(QStringLiteral("gary_button.png"));
    const QSizeF code = gray.size() / 2;

    m_edtUserName = inputField(QRectF(x0, 20, input.width(), input.height()), m_texts.phonePlaceholder);
    m_edtUserName->setObjectName(QStringLiteral("edtUserName"));
    m_edtUserName->setKeyboardType(TextField::KeyboardNumberPad);
    m_edtUserName->setLeftView(fieldCaption(QStringLiteral("账号:"), 60));
    root->addSubview(m_edtUserName);

    m_edtVerityCode = inputField(QRectF(x0, bottom(m_edtUserName) + 10, input.width(), input.height()), QString());
    m_edtVerityCode->setObjectName(QStringLiteral("edtVerityCode"));
    m_edtVerityCode->setFont(Label::systemFont(17));
    m_edtVerityCode->setClearButtonMode(TextField::ViewModeNever);
    m_edtVerityCode->setKeyboardType(TextField::KeyboardNumberPad);
    m_edtVerityCode->setLeftView(fieldCaption(QStringLiteral("验证码:"), 70));
    root->addSubview(m_edtVerityCode);

    const double codeY = m_edtVerityCode->frame().y();
    m_btnVerity = new Button(QRectF(W - x0 - code.width(), codeY, code.width(), code.height()));
    m_btnVerity->setObjectName(QStringLiteral("btnVerity"));
    m_btnVerity->setTitle(QStringLiteral("获取验证码"), Control::Normal);
    m_btnVerity->setTitleColor(Qt::black, Control::Normal);
    m_btnVerity->setBackgroundImage(gray, Control::Normal);
    m_btnVerity->setBackgroundImage(Images::named(QStringLiteral("gary_button_down.png")), Control::Highlighted);
    m_btnVerity->addTarget(this, [this] { handleVerity(); }, Control::TouchUpInside);
    root->addSubview(m_btnVerity);
    // The code field was made as wide as the other inputs and is now cut down to make room for the
    // button beside it. This has to happen before the password field is placed, whose y depends on
    // the height set here.
    m_edtVerityCode->setFrame(QRectF(x0, codeY, code.width() + 10, code.height()));

    m_edtUserPwd = inputField(QRectF(x0, bottom(m_edtVerityCode) + 10, input.width(), input.height()),
                              m_texts.passwordPlaceholder);
    m_edtUserPwd->setObjectName(QStringLiteral("edtUserPwd"));
    m_edtUserPwd->setSecureTextEntry(true);
    m_edtUserPwd->setKeyboardType(TextField::KeyboardDefault);
    m_edtUserPwd->setLeftView(fieldCaption(QStringLiteral("密码:"), 60));
    root->addSubview(m_edtUserPwd);

    m_board = addInfoBoard(root, x0, bottom(m_edtUserPwd) + 40);
    // The board is made transparent rather than left out, because the service label below takes
    // its position from the board's bottom edge.
    if (!m_texts.showsInfo)
        m_board->setAlpha(0);
    addServiceLabel(root, bottom(m_board) + 30);

    m_labelCodeError = new Label(QRectF(10, 280, 300, 80));
    m_labelCodeError->setObjectName(QStringLiteral("labelCodeError"));
    m_labelCodeError->setHidden(true);
    m_labelCodeError->setTextColor(Qt::white);
    m_labelCodeError->setTextAlignment(Qt::AlignHCenter);
    m_labelCodeError->setFont(Label::systemFont(16));
    m_labelCodeError->setNumberOfLines(2);
    m_labelCodeError->setBackgroundColor(Color::rgb(0, 0, 0, 0.5));
    m_labelCodeError->setText(QStringLiteral("验证码发送成功，请注意查收.\n如果没有收到请检查安全软件是否屏蔽!"));
    root->addSubview(m_labelCodeError);

    installTapAndNetworkObserver(root);
}

void TYRegisterController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void TYRegisterController::handleVerity()
{
    // Called for its effect only: the view has to be loaded before the field pointers below can be
    // used.
    view();
    const QString phone = m_edtUserName->text();
    if (phone.isEmpty()) {
        showToast(m_texts.emptyPhone, ProgressHUD::Text, false);
        return;
    }
    if (!checkPhoneNumInput(phone)) {
        showToast(QStringLiteral("请输入正确的手机号"), ProgressHUD::Text, false);
        return;
    }
    // Locked before the request goes out, so that a second tap cannot ask for another code. The
    // timer below or requestFailed unlocks it again.
    m_btnVerity->setEnabled(false);
    resignFields();
    TYUserInfo info;
    info.setUserName(phone);
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kSendCodeOperation, TYSyncService::convertEntity2JSON(info),
                         QStringLiteral("token"), 10.0);
    showToast(QString(), ProgressHUD::Indeterminate, true);
    // The rest runs its full length whatever the reply says.
    QPointer<TYRegisterController> self(this);
    // The screen may be closed before the time is up; self is null by then and the call does
    // nothing.
    Clock::callAfter(kCodeLockSeconds, this, [self] {
        if (self)
            self->btnReset();
    });
    Analytics::event(QStringLiteral("userSendVCode"), {{QStringLiteral("PHONE_NUMBER"), phone}});
}

void TYRegisterController::btnReset()
{
    // The pointer is null before configSubViews has run and after the button is destroyed, and
    // requestFailed may call this at either time.
    if (m_btnVerity)
        m_btnVerity->setEnabled(true);
}

void TYRegisterController::checkCode()
{
    if (m_labelCodeError)
        m_labelCodeError->setHidden(true);
}

void TYRegisterController::setCommitEnabled(bool enabled)
{
    if (BarButtonItem* item = commitItem())
        item->setEnabled(enabled);
}

void TYRegisterController::handleCommitTapped()
{
    if (m_isRegister)
        return;
    // Set before the checks, so each way out that sends nothing has to clear it again, or later
    // taps would be ignored.
    m_isRegister = true;
    view();
    resignFields();
    const QString phone = m_edtUserName->text();
    const QString password = m_edtUserPwd->text();
    // The first failed check supplies the message, and an empty toast stands for "all passed". The
    // messages in m_texts therefore must not be empty, or a failed check would go on to submit.
    // Passwords of 6 and of 20 characters pass; 5 and 21 do not.
    QString toast;
    if (phone.isEmpty())
        toast = m_texts.emptyPhone;
    else if (phone.size() != 11)
        toast = QStringLiteral("请输入11位手机号");
    else if (password.isEmpty())
        toast = m_texts.emptyPassword;
    else if (password.size() < 6 || password.size() > 20)
        toast = m_texts.passwordLength;
    else if (m_edtVerityCode->text().isEmpty())
        toast = QStringLiteral("请输入手机验证码");
    if (!toast.isEmpty()) {
        showToast(toast, ProgressHUD::Text, false);
        m_isRegister = false;
        return;
    }
    submit();
}

void TYRegisterController::submit()
{
    sendRegistration();
    // Without a network sendRegistration sends nothing, so no reply would come to release the
    // flag.
    if (!TessalyWidget::isNetworkStatusNormal())
        m_isRegister = false;
}

void TYRegisterController::sendRegistration()
{
    TYUserInfo info;
    info.setUserName(m_edtUserName->text());
    info.setPwd(m_edtUserPwd->text());
    info.setCode(m_edtVerityCode->text());
    info.setRefSource(TessalyWidget::getModel());
    showToast(QStringLiteral("正在注册..."), ProgressHUD::Indeterminate, true);
    // Returns before sendAccountRequest, so the commit button stays enabled and the user can try
    // again once online.
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    sendAccountRequest(kRegisterOperation, TYSyncService::convertEntity2JSON(info), QStringLiteral("userRegist"));
}

void TYRegisterController::sendAccountRequest(const QString& operation, const QString& p1, const QString& event)
{
    // Stays disabled until requestFailed enables it; after a successful sign-in reply nothing here
    // turns it back on.
    setCommitEnabled(false);
    Analytics::event(event, {{QStringLiteral("PHONE_NUMBER"), m_edtUserName->text()}});
    auto* service = new TYHttpService();
    // The delegate is set before sending, so that the reply finds its way to
    // serviceDidReceiveResponseForService.
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), operation, p1, QStringLiteral("token"), 10.0);
}

// returnCode has two meanings: on failure it is an error key, possibly empty, and on success it is
// the reply's text, which the sign-in branch parses.
void TYRegisterController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                               const QString& operation, bool success)
{
    if (!success) {
        // A reply without an error key still tells the user something.
        QString key = returnCode;
        if (key.isEmpty())
            key = operation == kDataSyncOperation ? kDataSyncFailedKey
                  : operation == kSendCodeOperation ? kSendCodeFailedKey
                                                    : kLoginFailedKey;
        handleFailure(operation, key);
        return;
    }
    if (operation == kSendCodeOperation) {
        ProgressHUD* hud = ProgressHUD::HUDForView(view());
        // The spinner that handleVerity put up is reused if it is still there and turned into a
        // text notice, so the two don't lie on top of each other.
        if (!hud)
            hud = ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(ProgressHUD::Text);
        hud->setDimBackground(false);
        hud->setLabelText(QStringLiteral("验证码已经发送，请查收"));
        hideOverlaysAfter(2.0, true);
    } else if (operation == kDataSyncOperation) {
        handleDataSyncReply(service, returnCode);
    } else {
        handleSignInReply(operation, returnCode);
    }
}

void TYRegisterController::handleSignInReply(const QString& operation, const QString& returnCode)
{
    // Other operations are dropped without a word, so a subclass that sends its own has to
    // override this method to handle the reply.
    if (operation != kRegisterOperation)
        return;
    // The old overlays go first; in the other order the new one would be removed along with them.
    ProgressHUD::hideAllHUDsForView(view(), true);
    addOverlay(ProgressHUD::Indeterminate, QStringLiteral("注册成功，即将进入Kestova"), false);
    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    if (!reply.isObject()) {
        showFailure(kLoginFailedKey);
        return;
    }
    m_userToken = signInToken(reply);
    storeProfile(reply);
    if (m_userToken.isEmpty()) {
        // Without a token there is nothing to sign in with: let the user try again.
        showFailure(kLoginFailedKey);
        return;
    }
    // processLogin is handed no token, so it has to be stored before the call. m_isRegister stays
    // set on this path, which keeps a further submission out while the completion runs.
    TYConfiguration::setToken(m_userToken);
    processLogin();
}

void TYRegisterController::handleFailure(const QString&, const QString& key)
{
    // The operation makes no difference here; it is passed so that an override can tell the
    // failures apart.
    showFailure(key);
}

void TYRegisterController::requestFailed()
{
    // Undoes all the locks a request can leave behind: the submission flag, the code button and
    // the commit button.
    m_isRegister = false;
    btnReset();
    setCommitEnabled(true);
}

void TYRegisterController::handleNetWorkStatusNotification(const Notification& notification)
{
    TYAccountScreen::handleNetWorkStatusNotification(notification);
    // Runs on each notification, whatever the new status, so that a request cut off by the change
    // cannot leave the form locked.
    requestFailed();
}
