#pragma once
#include "Button.h"
#include "TYAccountScreen.h"
#include "TextField.h"

#include <QPointer>

// The sign-in screen, seen until a sign-in token has been stored once. A
// successful "MobileLogin" stores the token, the user id and the nickname;
// the completion then builds a side menu of its own, runs the first
// synchronisation and presents that menu over this screen.
class TYLoginController : public TYAccountScreen
{
    Q_OBJECT
public:
    explicit TYLoginController(QObject* parent = nullptr);

    TextField* edtUserName() const { return m_edtUserName; }
    TextField* edtUserPwd() const { return m_edtUserPwd; }
    Button* btnRegister() const { return m_btnRegister; }
    Button* btnLogin() const { return m_btnLogin; }
    Button* btnResetPwd() const { return m_btnReset; }
    // True from a sign-in request until its outcome is known.
    bool isRequestOut() const { return m_requestOut; }

    void loadView() override;

    void handleLogin();
    void handleRegister();
    void handleResetTapped();

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    QList<TextField*> inputFields() const override { return {m_edtUserName, m_edtUserPwd}; }
    bool timedHideRemovesAll() const override { return false; }
    void completionSyncing(bool syncing) override { m_requestOut = syncing; }
    void requestFailed() override { m_requestOut = false; }

private:
    void handleLoginReply(const QString& returnCode);

    QPointer<TextField> m_edtUserName;
    QPointer<TextField> m_edtUserPwd;
    QPointer<Button> m_btnRegister;
    QPointer<Button> m_btnLogin;
    QPointer<Button> m_btnReset;
    bool m_requestOut = false;
};
