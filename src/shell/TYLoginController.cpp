#include "TYLoginController.h"

#include "Analytics.h"
#include "AppDelegate.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "PrintObject.h"
#include "ProgressHUD.h"
#include "RevealController.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYFindPwdViewController.h"
#include "TYHttpService.h"
#include "TYJsonValue.h"
#include "TYRegisterController.h"
#include "TYSyncService.h"
#include "TYUserInfo.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "View.h"

#include <QJsonValue>

// Our own customer-service chat account; no real account stands behind it.
const QString TYLoginController::kServiceAccountName = QStringLiteral("tessaly_kefu");

namespace {
const QString kLoginOperation = QStringLiteral("MobileLogin");
const QString kDataSyncOperation = QStringLiteral("DataSync");
const QString kLoginFailedKey = QStringLiteral("LOGIN_FAILED");
const QString kDataSyncFailedKey = QStringLiteral("DATA_SYNC_FAILED");
const QString kPageName = QStringLiteral("登录界面");

Label* fieldCaption(const QString& text)
{
    auto* label = new Label(QRectF(0, 0, 60, 35));
    label->setText(text);
    label->setFont(Label::systemFont(19));
    label->setTextColor(Color::rgb(128, 128, 128));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setBackgroundColor(Color::clear());
    return label;
}

TextField* inputField(const QRectF& frame, const QString& placeholder)
{
    auto* field = new TextField(frame);
    field->setBackground(Images::named(QStringLiteral("input_box.png")));
    field->setBorderStyle(TextField::BorderStyleNone);
    field->setTextColor(Qt::black);
    field->setFont(Label::systemFont(18));
    field->setAdjustsFontSizeToFitWidth(true);
    field->setTextAlignment(Qt::AlignLeft);
    field->setClearButtonMode(TextField::ViewModeWhileEditing);
    field->setPlaceholder(placeholder);
    field->setLeftViewMode(TextField::ViewModeAlways);
    return field;
}

Button* blueButton(const QRectF& frame, const QString& title)
{
    auto* button = new Button(frame);
    button->setTitle(title, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("blue_button.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("blue_button_down.png")), Control::Highlighted);
    return button;
}

double bottom(const View* v)
{
    return v->frame().y() + v->frame().height();
}
} // namespace

TYLoginController::TYLoginController(QObject* parent)
    : ViewController(QString(), parent)
{
    setTitle(QStringLiteral("Kestova登录"));
}

void TYLoginController::loadView()
{
    auto* root = new View(Screen::bounds());
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(root);
    TessalyWidget::configBaseViewBackgroundColor(this);

    const double W = Screen::bounds().width();
    const QSizeF input = Images::named(QStringLiteral("input_box.png")).size() / 2;
    const double x0 = (W - input.width()) / 2;
    const QSizeF blue = Images::named(QStringLiteral("blue_button.png")).size() / 2;

    m_edtUserName = inputField(QRectF(x0, 20, input.width(), input.height()), QStringLiteral("输入手机号码"));
    m_edtUserName->setObjectName(QStringLiteral("edtUserName"));
    m_edtUserName->setKeyboardType(TextField::KeyboardNumberPad);
    m_edtUserName->setLeftView(fieldCaption(QStringLiteral("账号:")));
    root->addSubview(m_edtUserName);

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
    m_edtUserPwd->setLeftView(fieldCaption(QStringLiteral("密码:")));
    m_edtUserPwd->setRightView(m_btnReset);
    m_edtUserPwd->setRightViewMode(TextField::ViewModeAlways);
    root->addSubview(m_edtUserPwd);

    const double buttonsY = bottom(m_edtUserPwd) + 20;
    m_btnRegister = blueButton(QRectF(x0, buttonsY, blue.width(), blue.height()), QStringLiteral("注册"));
    m_btnRegister->setObjectName(QStringLiteral("btnRegister"));
    m_btnRegister->addTarget(this, [this] { handleRegister(); }, Control::TouchUpInside);
    root->addSubview(m_btnRegister);

    m_btnLogin = blueButton(QRectF(W - x0 - blue.width(), buttonsY, blue.width(), blue.height()), QStringLiteral("登录"));
    m_btnLogin->setObjectName(QStringLiteral("btnLogin"));
    m_btnLogin->addTarget(this, [this] { handleLogin(); }, Control::TouchUpInside);
    root->addSubview(m_btnLogin);

    const Image background = Images::named(QStringLiteral("background.png"));
    auto* board = new ImageView(QRectF(QPointF(x0, bottom(m_btnLogin) + 40), background.size() / 2));
    board->setObjectName(QStringLiteral("infoBoard"));
    board->setImage(background);
    root->addSubview(board);

    auto* info = new Label(QRectF(10, -5, W - 2 * x0, 100));
    info->setObjectName(QStringLiteral("infoLabel"));
    info->setNumberOfLines(7);
    info->setTextAlignment(Qt::AlignLeft);
    info->setFont(Label::systemFont(14));
    info->setTextColor(Color::lightText());
    info->setShadowColor(Color::lightTextShadow());
    info->setShadowOffset(QPointF(0, 1));
    info->setBackgroundColor(Color::clear());
    info->setText(QStringLiteral("注册登陆后您可以：\n免费接收30条策略组合挂单信息;\n享受持仓和自选股同步功能;\n"
                                 "已有Velto账号的用户，可以直接登陆;\n没有的用户可以立即注册。"));
    board->addSubview(info);

    auto* service = new Label(QRectF(30, bottom(board) + 30, W - 60, 20));
    service->setObjectName(QStringLiteral("serviceLabel"));
    service->setTextAlignment(Qt::AlignHCenter);
    service->setFont(Label::systemFont(16));
    service->setTextColor(Color::rgb(29, 29, 27));
    service->setShadowColor(Color::rgb(103, 103, 103));
    service->setShadowOffset(QPointF(0, 1));
    service->setBackgroundColor(Color::clear());
    service->setText(QStringLiteral("客服微信号：") + kServiceAccountName);
    root->addSubview(service);

    m_gesture = new TapGestureRecognizer();
    m_gesture->setNumberOfTapsRequired(1);
    m_gesture->addTarget(this, [this](GestureRecognizer* g) {
        if (g->state() == GestureRecognizer::Recognized)
            handleSingleFingerEvent();
    });
    root->addGestureRecognizer(m_gesture);

    NotificationCenter::defaultCenter()->addObserver(this, AppDelegate::kNetworkConnectivityWasLostNotification, nullptr,
                                                     [this](const Notification& n) { handleNetWorkStatusNotification(n); });
}

void TYLoginController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYLoginController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

bool TYLoginController::shouldAutorotate() const
{
    return false;
}

int TYLoginController::supportedInterfaceOrientations() const
{
    return InterfaceOrientation::MaskPortrait;
}

bool TYLoginController::shouldAutorotateToInterfaceOrientation(int) const
{
    return false;
}

void TYLoginController::resignFields()
{
    if (m_edtUserName)
        m_edtUserName->resignFirstResponder();
    if (m_edtUserPwd)
        m_edtUserPwd->resignFirstResponder();
}

void TYLoginController::handleSingleFingerEvent()
{
    resignFields();
}

void TYLoginController::handleResetTapped()
{
    if (NavigationController* nav = navigationController())
        nav->pushViewController(new TYFindPwdViewController(QStringLiteral("TYFindPwdViewController")), true);
}

void TYLoginController::handleRegister()
{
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
    view();
    const QString phone = m_edtUserName->text();
    const QString password = m_edtUserPwd->text();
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
    m_requestOut = true;
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kLoginOperation, p1, QStringLiteral("token"), 10.0);
    showToast(QStringLiteral("正在登录"), ProgressHUD::Indeterminate, true);
    Analytics::event(QStringLiteral("userLogin"), {{QStringLiteral("PHONE_NUMBER"), phone}});
}

void TYLoginController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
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
    if (operation == kLoginOperation)
        handleLoginReply(returnCode);
    else
        handleDataSyncReply(returnCode);
}

void TYLoginController::handleLoginReply(const QString& returnCode)
{
    const QString entering = QStringLiteral("登录成功，即将进入Kestova");
    if (ProgressHUD* hud = ProgressHUD::HUDForView(view())) {
        hud->setMode(ProgressHUD::Indeterminate);
        hud->setLabelText(entering);
        hud->setDimBackground(true);
    } else {
        showToast(entering, ProgressHUD::Indeterminate, true);
    }

    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    if (!reply.isObject()) {
        showFailure(kLoginFailedKey);
        return;
    }
    QString nickName = TYJsonValue::member<QString>(reply, u"displayName");
    if (nickName.isNull())
        nickName = TYJsonValue::member<QString>(reply, u"userName");
    TYConfiguration::setUserNickName(nickName);
    TYConfiguration::setUserId(TYJsonValue::member<qint32>(reply, u"userId"));

    // The token is a credential and only ever issued as a text: a number in
    // its place is not read as one.
    const QString token = reply[QStringLiteral("tessalytoken")].toString();
    if (token.isEmpty()) {
        // Without a token there is nothing to sign in with: let the user try again.
        showFailure(kLoginFailedKey);
        return;
    }
    TYConfiguration::setToken(token);
    processLogin();
}

void TYLoginController::handleDataSyncReply(const QString& returnCode)
{
    m_requestOut = false;
    if (!TYSyncService::applyDataSyncResponse(returnCode)) {
        // The token stays stored, so the next start opens the side menu.
        showFailure(kDataSyncFailedKey);
        return;
    }
    NavigationController* nav = navigationController();
    if (nav && revealController())
        nav->presentViewController(revealController(), true);
}

void TYLoginController::processLogin()
{
    configRevealController();
    if (TessalyWidget::isNetworkStatusNormal()) {
        m_requestOut = true;
        TYSyncService::sendDataSyncRequestWithDelegate(this);
        return;
    }
    m_requestOut = false;
    showHud();
}

void TYLoginController::showFailure(const QString& key)
{
    m_requestOut = false;
    ProgressHUD::hideHUDForView(view(), true);
    showToast(LocalizedStrings::localizedString(key), ProgressHUD::Text, true);
    QPointer<TYLoginController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            ProgressHUD::hideAllHUDsForView(self->view(), true);
    });
}

void TYLoginController::showToast(const QString& text, int mode, bool alwaysShow)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(mode);
    hud->setLabelText(text);
    hud->setDimBackground(true);
    if (alwaysShow)
        return;
    QPointer<TYLoginController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            ProgressHUD::hideHUDForView(self->view(), true);
    });
}

void TYLoginController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(QStringLiteral("网络连接已断开"));
    QPointer<TYLoginController> self(this);
    Clock::callAfter(2.0, this, [self] {
        if (self)
            ProgressHUD::hideAllHUDsForView(self->view(), true);
    });
}

void TYLoginController::handleNetWorkStatusNotification(const Notification&)
{
    ProgressHUD::hideAllHUDsForView(view(), true);
    showHud();
}
