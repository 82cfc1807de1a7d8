#pragma once
#include "AlertView.h"
#include "AlertViewDelegate.h"
#include "TYRegisterController.h"

#include <QPointer>

// The password-recovery screen, pushed by the sign-in screen's "忘记密码?"
// button: the registration form with a new password, submitted as
// "MobileForgetPassword". Success signs the user in through the shared
// completion. When the server knows no account for the number, the screen
// offers to register it with what was entered.
class TYFindPwdViewController : public TYRegisterController, public AlertViewDelegate
{
    Q_OBJECT
public:
    static const QString kUserNotFound;

    explicit TYFindPwdViewController(const QString& nibName = QStringLiteral("TYFindPwdViewController"),
                                     QObject* parent = nullptr);

    void viewDidLoad() override;
    // The registration offer: "MobileRegister" with the entered fields.
    void processRegister();
    // Kept for the navigation bar's sake; the commit button submits.
    void handleRightBarButtonItemTapped() {}
    // The offer alert while it is up.
    AlertView* offerAlert() const { return m_alert; }

    void clickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

protected:
    void submit() override;
    void handleSignInReply(const QString& operation, const QString& returnCode) override;
    void handleFailure(const QString& operation, const QString& key) override;

private:
    QPointer<AlertView> m_alert;
};
