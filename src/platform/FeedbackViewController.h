#pragma once
#include "ViewController.h"

// The analytics client's feedback screen: on this platform it tells the user
// where feedback goes; it collects nothing.
class FeedbackViewController : public ViewController
{
    Q_OBJECT
public:
    explicit FeedbackViewController(QObject* parent = nullptr);
    void viewDidLoad() override;
};
