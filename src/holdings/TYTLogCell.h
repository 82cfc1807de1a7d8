#pragma once
#include "Label.h"
#include "TableViewCell.h"

#include <QPointer>

class TYTransactionEntity;

// One trade in four columns: type, price, quantity and date. Shared by the
// trade-log page of a holding and the trade log of the side menu. Columns are
// laid out once from the width the cell is created with.
class TYTLogCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit TYTLogCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                        QWidget* parent = nullptr);

    Label* typeLabel() const { return m_typeLabel; }
    Label* priceLabel() const { return m_priceLabel; }
    Label* amountLabel() const { return m_amountLabel; }
    Label* dateLabel() const { return m_dateLabel; }

    void setSelected(bool selected, bool animated = false) override;

    // Fills the four labels from a trade: "买入" only for "BUY", the day of
    // its time (empty when the time does not parse).
    void showTransaction(const TYTransactionEntity& trade);
    // The "line.png" separator along the bottom of a 44-point row.
    void addLineSeparator();

private:
    QPointer<Label> m_typeLabel;
    QPointer<Label> m_priceLabel;
    QPointer<Label> m_amountLabel;
    QPointer<Label> m_dateLabel;
};
