#pragma once
#include "Label.h"
#include "TableViewCell.h"

#include <QPointer>

// One security suggestion: the short code, then the name. The add button
// beside it is the screen's accessory view, not part of the cell.
class TYSearchResultCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit TYSearchResultCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                                QWidget* parent = nullptr);

    Label* stockSymbolLabel() const { return m_stockSymbolLabel; }
    void setStockSymbolLabel(Label* label) { m_stockSymbolLabel = label; }
    Label* stockNameLabel() const { return m_stockNameLabel; }
    void setStockNameLabel(Label* label) { m_stockNameLabel = label; }

    void setSelected(bool selected, bool animated = false) override;

private:
    QPointer<Label> m_stockSymbolLabel;
    QPointer<Label> m_stockNameLabel;
};
