#pragma once
#include "Button.h"
#include "TYHttpServiceDelegate.h"
#include "TYSideMenuOwner.h"
#include "TextField.h"
#include "ViewController.h"

#include <QPointer>

class Notification;
class TapGestureRecognizer;

// The sign-in screen, seen until a sign-in token has been stored once. A
// successful "MobileLogin" stores the token, the user id and the nickname;
// the completion then builds a side menu of its own, runs the first
// synchronisation and presents that menu over this screen.
class TYLoginController : public ViewController, public TYHttpServiceDelegate, public TYSideMenuOwner
{
    Q_OBJECT
public:
    static const QString kServiceAccountName;

    explicit TYLoginController(QObject* parent = nullptr);

    TextField* edtUserName() const { return m_edtUserName; }
    TextField* edtUserPwd() const { return m_edtUserPwd; }
    Button* btnRegister() const { return m_btnRegister; }
    Button* btnLogin() const { return m_btnLogin; }
    Button* btnResetPwd() const { return m_btnReset; }
    // True from a sign-in request until its outcome is known.
    bool isRequestOut() const { return m_requestOut; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    void handleLogin();
    void handleRegister();
    void handleResetTapped();
    void handleSingleFingerEvent();
    void handleNetWorkStatusNotification(const Notification& notification);

    // The shared sign-in completion.
    void processLogin();

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

    // An overlay on the view (mode 0 spinner, 4 text only) over a dimmed
    // background; unless alwaysShow, the topmost overlay goes after 1 s.
    void showToast(const QString& text, int mode, bool alwaysShow);
    // "网络连接已断开" for 2 s, then every overlay is gone.
    void showHud();

protected:
    QObject* sideMenuOwnerObject() override { return this; }

private:
    void handleLoginReply(const QString& returnCode);
    void handleDataSyncReply(const QString& returnCode);
    // Replaces the spinner by a text overlay of the key's text, then clears
    // every overlay after 1 s.
    void showFailure(const QString& key);
    void resignFields();

    QPointer<TextField> m_edtUserName;
    QPointer<TextField> m_edtUserPwd;
    QPointer<Button> m_btnRegister;
    QPointer<Button> m_btnLogin;
    QPointer<Button> m_btnReset;
    QPointer<TapGestureRecognizer> m_gesture;
    bool m_requestOut = false;
};
