#pragma once
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TYAccountScreen.h"
#include "TextField.h"

#include <QPointer>

class BarButtonItem;

// The registration screen, pushed by the sign-in screen's "注册" button: a
// phone number, a verification code by text message ("SendCode", after
// which the code button rests for 60 s) and a password, submitted as
// "MobileRegister". Success signs the user in through the shared completion.
// The password-recovery screen is the same form with its own texts and
// operation.
class TYRegisterController : public TYAccountScreen
{
    Q_OBJECT
public:
    static constexpr double kCodeLockSeconds = 60.0;

    // What the recovery screen says and sends in place of the registration's.
    struct Texts
    {
        QString title;
        QString commitTitle;
        QString phonePlaceholder;
        QString passwordPlaceholder;
        QString emptyPhone;
        QString emptyPassword;
        QString passwordLength;
        QString pageName;
        bool showsInfo = true;
    };

    explicit TYRegisterController(QObject* parent = nullptr);

    TextField* edtUserName() const { return m_edtUserName; }
    TextField* edtVerityCode() const { return m_edtVerityCode; }
    TextField* edtUserPwd() const { return m_edtUserPwd; }
    Button* btnVerity() const { return m_btnVerity; }
    Label* labelCodeError() const { return m_labelCodeError; }
    BarButtonItem* commitItem() const;
    // A submission is under way; a second one is not started.
    bool isRegister() const { return m_isRegister; }
    QString userToken() const { return m_userToken; }

    // Mobile numbers of 11 digits beginning 13, 15 or 18 (not 181 or 184), and
    // numbers of 10 to 12 digits beginning 0 and a non-zero digit.
    static bool checkPhoneNumInput(const QString& phone);

    void loadView() override;
    // The form's elements, added to the screen's view.
    void configSubViews();

    // The action of the back button: back to the sign-in screen.
    Q_INVOKABLE void handleBackButtonTapped();
    // Asks for a verification code.
    void handleVerity();
    // Lets the code button be used again.
    void btnReset();
    void handleCommitTapped();
    void checkCode();

    void handleNetWorkStatusNotification(const Notification& notification) override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    TYRegisterController(const QString& nibName, const Texts& texts, QObject* parent);

    QList<TextField*> inputFields() const override { return {m_edtUserName, m_edtVerityCode, m_edtUserPwd}; }
    void requestFailed() override;

    // The submission after its checks: the record is sent (online) or the
    // offline notice shows.
    virtual void submit();
    // "MobileRegister" from the three fields, with its spinner; the fields
    // are not checked again here.
    void sendRegistration();
    // A successful sign-in reply of operation: spinner, token, completion.
    virtual void handleSignInReply(const QString& operation, const QString& returnCode);
    // A failure of any operation; the key is never empty.
    virtual void handleFailure(const QString& operation, const QString& key);
    void setCommitEnabled(bool enabled);
    // Sends p1 (a TYUserInfo) as the operation, with the usage event.
    void sendAccountRequest(const QString& operation, const QString& p1, const QString& event);
    void setRegistering(bool on) { m_isRegister = on; }

    QString m_userToken;

private:
    Texts m_texts;
    QPointer<TextField> m_edtUserName;
    QPointer<TextField> m_edtVerityCode;
    QPointer<TextField> m_edtUserPwd;
    QPointer<Button> m_btnVerity;
    QPointer<Label> m_labelCodeError;
    QPointer<ImageView> m_board;
    bool m_isRegister = false;
};
