#pragma once
#include "TYPositionEntity.h"
#include "TYTradeFormViewController.h"

#include "SegmentedControl.h"

#include <QPointer>

// Buying more of a holding or selling some of it: the held quantity, buy or
// sell, the time, quantity, price, charges, target and stop-loss prices and a
// remark. Save posts the trade; once the server has it, the book is
// synchronised and the form returns to its opener. Nothing is written locally
// by the form itself. While a post left unanswered is open, the book is synced
// and looked for before anything is posted (TYTradeFormViewController::saveNewTrade).
class TYStockSellViewController : public TYTradeFormViewController
{
    Q_OBJECT
public:
    static const QString kPageName;
    // Shown when the holding is no longer stored and nothing can be traded.
    static const QString kNoHoldingText;
    // Shown when the book has closed the holding (a sale of all of it).
    static const QString kClosedHoldingText;
    static constexpr int kRowCount = 10;

    explicit TYStockSellViewController(const QString& nibName = QStringLiteral("TYStockSellViewController"),
                                       QObject* parent = nullptr);
    ~TYStockSellViewController() override;

    // The holding traded; set by the opener before the form is shown.
    qint64 posId() const { return m_posId; }
    void setPosId(qint64 posId) { m_posId = posId; }
    // Read by posId when the view loads, again whenever a sync is written
    // into the book while the form is there, and at every save.
    TYPositionEntity position() const { return m_position; }

    SegmentedControl* typeSegment() const { return m_typeSegment; }
    TextField* buyPriceTextFiled() const { return m_priceTextFiled; }

    void viewDidLoad() override;
    void loadDataSource();
    void typeSegmentChanged();
    void handleRightBarButtonItemTapped() override;
    void updateCommissionDisplay() override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    int fullRowCount() const override { return kRowCount; }
    View* accessoryForRow(int row) const override;
    QString valueForRow(int row) const override;
    std::optional<QString> judgedTrade() override;
    void bookSynced() override;

private:
    void configSubViews();
    // Reads the holding again and shows its held quantity; nothing typed
    // changes.
    void followTheBook();
    QString tradeType() const;
    bool isStock() const;
    void showNavigationBarText(const QString& text);
    // The trade the fields describe now, as it is posted.
    QString tradeText(qint32 quantity) const;

    qint64 m_posId = 0;
    TYPositionEntity m_position;
    QPointer<SegmentedControl> m_typeSegment;
};
