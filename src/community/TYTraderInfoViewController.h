#pragma once
#include "Button.h"
#include "Label.h"
#include "ScrollView.h"
#include "ViewController.h"

#include <QPointer>

class TYPortfolioEntity;

// The trader page of a community portfolio: investing age, last year's
// return, managed assets, style and the portfolio's last trade, with a
// question button that so far only says that questions are coming.
class TYTraderInfoViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYTraderInfoViewController(const QString& nibName = QStringLiteral("TYTraderInfoViewController"),
                                        QObject* parent = nullptr);

    QObject* baseController() const { return m_baseController; }
    void setBaseController(QObject* holder) { m_baseController = holder; }
    qint32 pfId() const { return m_pfId; }
    void setPfId(qint32 pfId) { m_pfId = pfId; }

    ScrollView* scrollView() const { return m_scrollView; }
    Label* ageLabel() const { return m_ageLabel; }
    Label* historyProfitLabel() const { return m_historyProfitLabel; }
    Label* fundLabel() const { return m_fundLabel; }
    Label* styleLabel() const { return m_styleLabel; }
    Label* lastTransLabel() const { return m_lastTransLabel; }
    Button* askButton() const { return m_askButton; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void configSubViews();
    void configScrollView();
    // The portfolio is not kept.
    void updateDisplay(const TYPortfolioEntity& portfolio);
    void handleAskQuestionButtonTapped();

private:
    QPointer<QObject> m_baseController;
    qint32 m_pfId = 0;
    QPointer<ScrollView> m_scrollView;
    QPointer<Label> m_ageLabel;
    QPointer<Label> m_historyProfitLabel;
    QPointer<Label> m_fundLabel;
    QPointer<Label> m_styleLabel;
    QPointer<Label> m_lastTransLabel;
    QPointer<Button> m_askButton;
};
