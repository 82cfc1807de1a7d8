#pragma once
#include "ViewController.h"

#include <QPointer>

class SummaryViewController;

// The cash balance edit. For now it keeps what the home screen hands it and
// offers the way back; the input and the save come with their own work.
class TYStockCashEditViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYStockCashEditViewController(const QString& nibName = QStringLiteral("TYStockCashEditViewController"),
                                           QObject* parent = nullptr);

    // The balance exactly as stored under "kSTOCKCASH".
    QString currentAmount() const { return m_currentAmount; }
    void setCurrentAmount(const QString& amount) { m_currentAmount = amount; }
    // The opener; not owned.
    SummaryViewController* father() const;
    void setFather(SummaryViewController* father);

    void viewDidLoad() override;
    Q_INVOKABLE void handleBackButtonTapped();

private:
    QString m_currentAmount;
    QPointer<SummaryViewController> m_father;
};
