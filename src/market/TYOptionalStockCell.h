/*
 * Builds a table row whose labels and arrow image are made in the constructor and then handed out
 * through accessors, so that whoever fills the table writes the texts straight into them. The row
 * keeps no quote data of its own.
 */
#pragma once
#include "TableView.h"
#include "TableViewCell.h"

#include <QPointer>

class ImageView;
class Label;

// One watchlist row in four columns: name over short code, latest price,
// change percent behind its direction arrow, turnover rate.
class TYOptionalStockCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit TYOptionalStockCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                                 QWidget* parent = nullptr);

    Label* labelName() const { return m_labelName; }
    // The setters here swap the stored pointer and nothing else: the former view stays in the row,
    // and the new one still has to be added to it.
    void setLabelName(Label* label) { m_labelName = label; }
    Label* labelsymbol() const { return m_labelsymbol; }
    void setLabelsymbol(Label* label) { m_labelsymbol = label; }
    Label* labelMarketPrice() const { return m_labelMarketPrice; }
    void setLabelMarketPrice(Label* label) { m_labelMarketPrice = label; }
    Label* labelFloatRate() const { return m_labelFloatRate; }
    void setLabelFloatRate(Label* label) { m_labelFloatRate = label; }
    ImageView* imgArrow() const { return m_imgArrow; }
    void setImgArrow(ImageView* view) { m_imgArrow = view; }
    Label* labelTurnoverRate() const { return m_labelTurnoverRate; }
    void setLabelTurnoverRate(Label* label) { m_labelTurnoverRate = label; }

    void setSelected(bool selected, bool animated = false) override;

private:
    // A QPointer turns null when its view is destroyed, so an accessor then returns null instead
    // of a dangling pointer.
    QPointer<Label> m_labelName;
    QPointer<Label> m_labelsymbol;
    QPointer<Label> m_labelMarketPrice;
    QPointer<Label> m_labelFloatRate;
    QPointer<ImageView> m_imgArrow;
    QPointer<Label> m_labelTurnoverRate;
};
