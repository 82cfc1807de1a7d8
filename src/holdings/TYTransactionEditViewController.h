#pragma once
#include "TYTransactionEntity.h"
#include "TYTradeFormViewController.h"

#include "SegmentedControl.h"

#include <QPointer>
#include <memory>

// Edits one trade of the book: time, quantity, price, charges, target and
// stop-loss prices and remark; its kind is shown and stays. Save writes the
// form into the opener's record, posts the whole record, and once the server
// has it synchronises the book and returns.
class TYTransactionEditViewController : public TYTradeFormViewController
{
    Q_OBJECT
public:
    static const QString kPageName;
    static constexpr int kRowCount = 9;

    explicit TYTransactionEditViewController(
        const QString& nibName = QStringLiteral("TYTransactionEditViewController"), QObject* parent = nullptr);
    ~TYTransactionEditViewController() override;

    // The opener's own record: the form clears a "(null)" remark in it when
    // it opens and writes the edited values into it at save, so a list that
    // holds the same record shows them without reading the store again.
    std::shared_ptr<TYTransactionEntity> transaction() const { return m_transaction; }
    void setTransaction(std::shared_ptr<TYTransactionEntity> transaction);

    SegmentedControl* typeSegment() const { return m_typeSegment; }
    TextField* buyPriceTextFiled() const { return m_priceTextFiled; }

    void viewDidLoad() override;
    void handleRightBarButtonItemTapped() override;
    void updateCommissionDisplay() override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    int fullRowCount() const override { return kRowCount; }
    View* accessoryForRow(int row) const override;
    QDateTime pickerStartDate() const override;

private:
    void configSubViews();

    std::shared_ptr<TYTransactionEntity> m_transaction;
    // The trade as the book held it when the form opened: a save that could
    // not be posted has written its values into m_transaction already.
    TYTransactionEntity m_bookTrade;
    QPointer<SegmentedControl> m_typeSegment;
};
