#pragma once
#include "Label.h"
#include "TableViewCell.h"

#include <QPointer>


// One pending order or trade of a community portfolio in five columns: name
// over short symbol, price, amount, side, date over time.
class TYOrderCell : public TableViewCell
{
    Q_OBJECT
public:
    TYOrderCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    Label* stockNameLabel() const { return m_stockNameLabel; }
    Label* stockSymbolLabel() const { return m_stockSymbolLabel; }
    Label* stockAmountLabel() const { return m_stockAmountLabel; }
    Label* stockPriceLabel() const { return m_stockPriceLabel; }
    Label* orderTypeLabel() const { return m_orderTypeLabel; }
    Label* dateLabel() const { return m_dateLabel; }
    Label* timeLabel() const { return m_timeLabel; }

    // The date and the time of a "yyyy-MM-dd HH:mm:ss" text; a label the
    // text is too short for is left empty, also in a reused cell.
    void setTimeText(const QString& time);

private:
    QPointer<Label> m_stockNameLabel;
    QPointer<Label> m_stockSymbolLabel;
    QPointer<Label> m_stockAmountLabel;
    QPointer<Label> m_stockPriceLabel;
    QPointer<Label> m_orderTypeLabel;
    QPointer<Label> m_dateLabel;
    QPointer<Label> m_timeLabel;
};
