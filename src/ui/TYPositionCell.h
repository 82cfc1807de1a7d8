#pragma once
#include "ImageView.h"
#include "Label.h"
#include "TableViewCell.h"

#include <QPointer>

// One holding in four columns (name over short symbol, then three figures)
// with a direction icon before the third; each screen decides which figure
// goes into which column. The cash row uses cashLabel instead of the name.
// Columns are laid out once from the width the cell is created with; the
// autoresizing masks let them follow the table's width afterwards.
class TYPositionCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit TYPositionCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                            QWidget* parent = nullptr);

    Label* stockNameLabel() const { return m_stockNameLabel; }
    void setStockNameLabel(Label* label) { m_stockNameLabel = label; }
    Label* stockSymbolLabel() const { return m_stockSymbolLabel; }
    void setStockSymbolLabel(Label* label) { m_stockSymbolLabel = label; }
    Label* stockAmountLabel() const { return m_stockAmountLabel; }
    void setStockAmountLabel(Label* label) { m_stockAmountLabel = label; }
    Label* stockPriceLabel() const { return m_stockPriceLabel; }
    void setStockPriceLabel(Label* label) { m_stockPriceLabel = label; }
    Label* stockMarkectValueLabel() const { return m_stockMarkectValueLabel; }
    void setStockMarkectValueLabel(Label* label) { m_stockMarkectValueLabel = label; }
    Label* cashLabel() const { return m_cashLabel; }
    void setCashLabel(Label* label) { m_cashLabel = label; }
    ImageView* imgArrow() const { return m_imgArrow; }
    void setImgArrow(ImageView* view) { m_imgArrow = view; }

    void setSelected(bool selected, bool animated = false) override;

private:
    QPointer<Label> m_stockNameLabel;
    QPointer<Label> m_stockSymbolLabel;
    QPointer<Label> m_stockAmountLabel;
    QPointer<Label> m_stockPriceLabel;
    QPointer<Label> m_stockMarkectValueLabel;
    QPointer<Label> m_cashLabel;
    QPointer<ImageView> m_imgArrow;
};
