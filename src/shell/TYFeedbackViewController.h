#pragma once
#include "ViewController.h"

// A screen that only opens the usage-analytics client's feedback screen;
// nothing in the app shows it (the about screen opens the feedback directly).
class TYFeedbackViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYFeedbackViewController(const QString& nibName = QStringLiteral("TYFeedbackViewController"),
                                      QObject* parent = nullptr);
    void viewDidLoad() override;
};
