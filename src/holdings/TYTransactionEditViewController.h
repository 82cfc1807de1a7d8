#pragma once
#include "TYTransactionEntity.h"
#include "TYTradeFormViewController.h"

#include "SegmentedControl.h"

#include <QPointer>
#include <functional>
#include <memory>

// Edits one trade of the book: time, quantity, price, charges, target and
// stop-loss prices and remark; its kind is shown and stays. Save writes the
// form into the opener's record, posts the whole record, and once the server
// has it synchronises the book and returns. A newer version of the trade
// that a sync brings while the form is there shows in every field the user
// has not changed, the charges worked out again when the count or the price
// followed it among figures of the user's; a save while a change is out or
// owed to the book syncs first, and posts nothing when that sync changed
// what the form shows (the user sees it and saves again) or took the trade
// out of the book.
class TYTransactionEditViewController : public TYTradeFormViewController
{
    Q_OBJECT
public:
    static const QString kPageName;
    static constexpr int kRowCount = 9;
    // A sync changed the trade the form shows.
    static const QString kTradeUpdatedText;
    // A sync took the trade out of the book.
    static const QString kTradeGoneText;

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
    void saveCaughtUp() override;
    void bookSynced() override;

private:
    void configSubViews();
    // The texts the form shows for a trade: target, stop-loss, price, stamp
    // tax, transfer fee, commission, quantity, remark, time.
    static QList<QString> fieldTexts(const TYTransactionEntity& trade);
    // The controls that show them, in the same order.
    struct EditedControl
    {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    QList<EditedControl> editedControls() const;
    // Shows a newer version of the trade that the book now holds in every
    // field the user has not changed, and judges the save against it.
    struct Followed
    {
        // The book held the trade when the form opened, and holds it no more.
        bool gone = false;
        // Something the form shows changed.
        bool changed = false;
    };
    Followed followTheBook();

    std::shared_ptr<TYTransactionEntity> m_transaction;
    // The trade as the book holds it, read again whenever a sync is written
    // and at each save: a save that could not be posted has written its
    // values into m_transaction already.
    TYTransactionEntity m_bookTrade;
    bool m_heldAtOpen = false;
    // Something the form shows followed the book since the last press of 保存.
    bool m_followedSinceSave = false;
    QPointer<SegmentedControl> m_typeSegment;
};
