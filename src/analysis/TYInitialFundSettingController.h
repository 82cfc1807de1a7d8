#pragma once
#include "Label.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "TextFieldDelegate.h"
#include "ViewController.h"

#include <QPointer>

class GestureRecognizer;

// The money the brokerage account held at the start of the year, kept in the
// user defaults as the text typed. A small form meant to be pushed: one
// field, a save button, a tap outside the field closes the keyboard.
class TYInitialFundSettingController : public ViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    static const QString kPageName;

    explicit TYInitialFundSettingController(const QString& nibName = QString(), QObject* parent = nullptr);

    TextField* fieldFoud() const { return m_fieldFoud; }
    Label* labelSummary() const { return m_labelSummary; }
    TapGestureRecognizer* gesture() const { return m_gesture; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initGesture();
    void handleSingleFingerEvent(GestureRecognizer* recognizer);
    void handleRightBarButtonItemTapped();
    Q_INVOKABLE void handleBackButtonTapped();
    void hideHud();

private:
    QPointer<TextField> m_fieldFoud;
    QPointer<Label> m_labelSummary;
    QPointer<TapGestureRecognizer> m_gesture;
};
