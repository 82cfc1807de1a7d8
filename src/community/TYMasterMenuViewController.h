#pragma once
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "ViewController.h"

#include <QPointer>
#include <functional>

// What a trader gets in the community: what it takes to become a certified
// trader, and two ways forward that are not open yet. Back leads to the
// public portfolio list, which then stands alone in the community's stack.
class TYMasterMenuViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYMasterMenuViewController(const QString& nibName = QStringLiteral("TYMasterMenuViewController"),
                                        QObject* parent = nullptr);

    std::function<void()> revealBlock() const { return m_revealBlock; }
    void setRevealBlock(std::function<void()> block) { m_revealBlock = std::move(block); }

    ImageView* topPanel() const { return m_topPanel; }
    Label* panelLabel() const { return m_panelLabel; }
    Button* simulationButton() const { return m_simulationButton; }
    Button* verifyButton() const { return m_verifyButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void configSubViews();
    void handleSimulationButtonTapped();
    void handleVerifyButtonTapped();
    // "Opps": the feature is still being built.
    void showAlert();
    Q_INVOKABLE void handleBackButtonTapped();

private:
    std::function<void()> m_revealBlock;
    QPointer<ImageView> m_topPanel;
    QPointer<Label> m_panelLabel;
    QPointer<Button> m_simulationButton;
    QPointer<Button> m_verifyButton;
};
