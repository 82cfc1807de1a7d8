/*
 * Recovers a password by reusing the registration form with its own texts and its own request.
 * submit() sends the entered fields, and a successful reply reaches handleSignInReply(), which
 * stores the token and continues the sign-in. A failure saying that the user is unknown opens an
 * alert instead; accepting it sends a registration whose reply comes back through the same
 * handler.
 */
#include "TYFindPwdViewController.h"

#include "AlertView.h"
#include "LocalizedStrings.h"
#include "ProgressHUD.h"
#include "TYConfiguration.h"
#include "TYSyncService.h"
#include "TYUserInfo.h"
#include "TessalyWidget.h"

const QString TYFindPwdViewController::kUserNotFound = QStringLiteral("USER_NOT_FOUND");

namespace {
const QString kForgetOperation = QStringLiteral("MobileForgetPassword");
const QString kRegisterOperation = QStringLiteral("MobileRegister");
} // namespace

TYFindPwdViewController::TYFindPwdViewController(const QString& nibName, QObject* parent)
    : TYRegisterController(nibName,
                           {QStringLiteral("找回密码"), QStringLiteral("确定"), QStringLiteral("您注册使用的手机号码"),
                            QStringLiteral("新的密码"), QStringLiteral("请输入注册使用的手机号"),
                            QStringLiteral("请输入新的密码"), QStringLiteral("密码为6位数到20位数之间"),
                            QStringLiteral("忘记密码界面"), false},
                           parent)
{
}

void TYFindPwdViewController::viewDidLoad()
{
    configSubViews();
}

void TYFindPwdViewController::submit()
{
    TYUserInfo info;
    info.setUserName(edtUserName()->text());
    info.setNewpwd(edtUserPwd()->text());
    info.setCode(edtVerityCode()->text());
    info.setRefSource(TessalyWidget::getModel());
    showToast(QStringLiteral("正在修改..."), ProgressHUD::Indeterminate, true);
    if (!TessalyWidget::isNetworkStatusNormal()) {
        // Nothing has been sent on this path, so no reply will follow to end the registering
        // state; it is reset here.
        showHud();
        setRegistering(false);
        return;
    }
    sendAccountRequest(kForgetOperation, TYSyncService::convertEntity2JSON(info), QStringLiteral("userForgetPwd"));
}

void TYFindPwdViewController::processRegister()
{
    // Called for its effect: it makes sure the view, and with it the entry fields, exists before
    // they are read.
    view();
    sendRegistration();
}

void TYFindPwdViewController::handleSignInReply(const QString& operation, const QString& returnCode)
{
    // Both operations are accepted because a registration started from the alert is answered here
    // too.
    if (operation != kForgetOperation && operation != kRegisterOperation)
        return;
    // The progress overlay goes first, so the success message does not stack on top of it.
    ProgressHUD::hideAllHUDsForView(view(), true);
    addOverlay(ProgressHUD::Indeterminate,
               operation == kRegisterOperation ? QStringLiteral("注册成功，即将进入Kestova")
                                               : QStringLiteral("修改成功，即将进入Kestova"),
               true);
    // Only the token is read: the home screen fetches the user id and the
    // nickname once it finds none stored.
    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    // A reply that is not an object and an object without a token both end as an empty token, so
    // one check below covers them.
    m_userToken = reply.isObject() ? signInToken(reply) : QString();
    if (m_userToken.isEmpty()) {
        showFailure(kLoginFailedKey);
        return;
    }
    TYConfiguration::setToken(m_userToken);
    processLogin();
}

void TYFindPwdViewController::handleFailure(const QString& operation, const QString& key)
{
    // Only this exact key leads to the offer; other failures keep the base class's handling.
    if (key != kUserNotFound) {
        TYRegisterController::handleFailure(operation, key);
        return;
    }
    requestFailed();
    ProgressHUD::hideHUDForView(view(), true);
    auto* alert = new AlertView(QStringLiteral("提示"),
                                QStringLiteral("该手机号尚未注册，可以使用该手机号和当前密码注册，要现在注册吗？"), this,
                                QStringLiteral("取消"), {QStringLiteral("注册")});
    // A QPointer, so it turns null by itself once the alert is destroyed.
    m_alert = alert;
    alert->show();
}

void TYFindPwdViewController::clickedButtonAtIndex(AlertView*, int buttonIndex)
{
    // Index 1 is "注册", the first button after the cancel button at 0. Cancelling sends nothing.
    if (buttonIndex == 1)
        processRegister();
}
