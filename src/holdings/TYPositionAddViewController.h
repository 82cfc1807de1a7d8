#pragma once
#include "TYTradeFormViewController.h"

#include <QPointer>
#include <QVariantMap>

class SummaryViewController;

// The first buy of a security just picked in the home screen's search, with
// the quantity chosen on the slider. Its first valid save retires the demo
// holdings; it posts the buy, synchronises the book and returns home, which
// then lists the new position. While a post left unanswered is open, from this
// form or another, it is looked for in the synced book before anything is posted.
class TYPositionAddViewController : public TYTradeFormViewController
{
    Q_OBJECT
public:
    static const QString kPageName;
    static constexpr int kRowCount = 10;

    explicit TYPositionAddViewController(const QString& nibName = QStringLiteral("TYPositionAddViewController"),
                                         QObject* parent = nullptr);

    // {"name", "symbol"} as the search delivered it.
    QVariantMap stock() const { return m_stock; }
    void setStock(const QVariantMap& stock) { m_stock = stock; }
    int quantity() const { return m_quantity; }
    void setQuantity(int quantity) { m_quantity = quantity; }
    // The search scope: 0 stock, 1 fund.
    int securityType() const { return m_securityType; }
    void setSecurityType(int type) { m_securityType = type; }
    // The opener; not owned.
    SummaryViewController* father() const;
    void setFather(SummaryViewController* father);

    TextField* priceTextFiled() const { return m_priceTextFiled; }

    void viewDidLoad() override;
    void handleRightBarButtonItemTapped() override;
    void updateCommissionDisplay() override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    int fullRowCount() const override { return kRowCount; }
    View* accessoryForRow(int row) const override;
    QString valueForRow(int row) const override;
    std::optional<QString> judgedTrade() override;

private:
    void configSubViews();
    void retireDemoRows();
    // The trade the fields describe now, as it is posted, and its text.
    TYTransactionEntity trade(qint32 quantity) const;
    QString tradeText(qint32 quantity) const;

    QVariantMap m_stock;
    int m_quantity = 0;
    int m_securityType = 0;
    QPointer<SummaryViewController> m_father;
};
