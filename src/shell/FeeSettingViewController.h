#pragma once
#include "Button.h"
#include "DropDownList.h"
#include "DropDownListDelegate.h"
#include "Label.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

// The commission rate of the brokerage account as four digits read as
// d.ddd %, each picked from a drop-down list under its button, saved under
// "TY_FEE". The default fees of new trades use it.
class FeeSettingViewController : public ViewController, public DropDownListDelegate
{
    Q_OBJECT
public:
    static constexpr double kDropDownHeight = 250;

    explicit FeeSettingViewController(const QString& nibName = QStringLiteral("FeeSettingViewController"),
                                      QObject* parent = nullptr);

    Button* firstButton() const { return m_firstButton; }
    Button* decimalButton1() const { return m_decimalButton1; }
    Button* decimalButton2() const { return m_decimalButton2; }
    Button* decimalButton3() const { return m_decimalButton3; }
    Label* dotLabel() const { return m_dotLabel; }
    Label* percentLabel() const { return m_percentLabel; }
    Label* headerLabel() const { return m_headerLabel; }
    Label* footerLabel() const { return m_footerLabel; }
    QList<Button*> buttonArray() const;
    Button* activeButton() const { return m_activeButton; }
    DropDownList* dropDownMask() const { return m_dropDownMask; }
    QStringList dropDownDateSource() const { return m_dropDownDateSource; }
    Button* rightButton() const { return m_rightButton; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configViewElements();
    void loadFee();

    void handleFirstButtonTapped() { showMask(m_firstButton); }
    void handleDecimal1ButtonTapped() { showMask(m_decimalButton1); }
    void handleDecimal2ButtonTapped() { showMask(m_decimalButton2); }
    void handleDecimal3ButtonTapped() { showMask(m_decimalButton3); }
    // Opens the button's list, or closes it when it is the open one; any
    // other open list closes first.
    void showMask(Button* button);
    // Saves the four digits; the screen stays.
    void handleRightBarButtonItemTapped();
    Q_INVOKABLE void handleBackButtonTapped();
    // Hides the overlay and lets the save button work again.
    void hideHud();

    // Kept as the screen has them; nothing sends the first, and the second
    // runs a block nothing sets.
    void handleSaveButtonTapped() {}
    void setRevealBlock(std::function<void()> block) { m_revealBlock = std::move(block); }
    void showRevealController();

    void dropDownDidFinish(DropDownList* list) override;

private:
    Button* digitButton(const QRectF& frame, const char* name);
    void closeOpenList();

    std::function<void()> m_revealBlock;
    QPointer<Button> m_firstButton;
    QPointer<Button> m_decimalButton1;
    QPointer<Button> m_decimalButton2;
    QPointer<Button> m_decimalButton3;
    QPointer<Label> m_percentLabel;
    QPointer<Label> m_dotLabel;
    QPointer<Label> m_headerLabel;
    QPointer<Label> m_footerLabel;
    QPointer<Button> m_activeButton;
    QPointer<DropDownList> m_dropDownMask;
    QStringList m_dropDownDateSource;
    QPointer<Button> m_rightButton;
};
