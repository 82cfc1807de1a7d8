#pragma once
#include "ViewController.h"

// The password-recovery screen, pushed by the sign-in screen's "忘记密码?" button.
// Until its own screen is built it shows its title, the back button and the
// patterned background.
class TYFindPwdViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYFindPwdViewController(const QString& nibName = QStringLiteral("TYFindPwdViewController"), QObject* parent = nullptr);

    // The action of the back button: back to the sign-in screen.
    Q_INVOKABLE void handleBackButtonTapped();

    void viewDidLoad() override;
};
