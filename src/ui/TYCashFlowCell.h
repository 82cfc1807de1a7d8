#pragma once
#include "Label.h"
#include "TableViewCell.h"

#include <QPointer>

// Four columns: type, amount, date and total assets of a cash movement.
// The entry forms make it in the default style and use the standard text
// label as the row title and dateLabel, moved, as the value.
class TYCashFlowCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit TYCashFlowCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                            QWidget* parent = nullptr);

    Label* typeLabel() const { return m_typeLabel; }
    void setTypeLabel(Label* label) { m_typeLabel = label; }
    Label* amountLabel() const { return m_amountLabel; }
    void setAmountLabel(Label* label) { m_amountLabel = label; }
    Label* dateLabel() const { return m_dateLabel; }
    void setDateLabel(Label* label) { m_dateLabel = label; }
    Label* totalAssetLabel() const { return m_totalAssetLabel; }
    void setTotalAssetLabel(Label* label) { m_totalAssetLabel = label; }

    void setSelected(bool selected, bool animated = false) override;

private:
    QPointer<Label> m_typeLabel;
    QPointer<Label> m_amountLabel;
    QPointer<Label> m_dateLabel;
    QPointer<Label> m_totalAssetLabel;
};
