#pragma once
#include "ViewController.h"

// The registration screen, pushed by the sign-in screen's "注册" button.
// Until its own screen is built it shows its title, the back button and the
// patterned background.
class TYRegisterController : public ViewController
{
    Q_OBJECT
public:
    explicit TYRegisterController(QObject* parent = nullptr);

    // The action of the back button: back to the sign-in screen.
    Q_INVOKABLE void handleBackButtonTapped();

    void viewDidLoad() override;
};
