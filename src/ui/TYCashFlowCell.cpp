/*
 * Builds the four labels of a cash movement's row in the constructor and hangs them side by side
 * on a clear cell. Their places come from the cell's width at that moment; later changes of width
 * are left to each label's autoresizing mask.
 */
#include "TYCashFlowCell.h"

#include "Color.h"
#include "Label.h"
#include "TYCellStyle.h"

TYCashFlowCell::TYCashFlowCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    // A quarter of the width less 40, cut to a whole number. For a cell 320 wide q is 70: type
    // spans 20 to 70, amount 70 to 120, date 140 to 240 and total 250 to 320, the right edge.
    const int q = int((frame().width() - 40) * 0.25);
    using TYCellStyle::makeLabel;
    const int middle = FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin;
    if (!m_typeLabel) {
        m_typeLabel = makeLabel(QRectF(20, 9, q - 20, 25), 18, Qt::AlignLeft, FlexibleWidth | FlexibleRightMargin);
        addSubview(m_typeLabel);
    }
    if (!m_amountLabel) {
        m_amountLabel = makeLabel(QRectF(q, 9, q - 20, 25), 18, Qt::AlignHCenter, middle);
        addSubview(m_amountLabel);
    }
    if (!m_dateLabel) {
        m_dateLabel = makeLabel(QRectF(2 * q, 9, q + 30, 25), 18, Qt::AlignHCenter, FlexibleLeftMargin | FlexibleWidth);
        addSubview(m_dateLabel);
    }
    if (!m_totalAssetLabel) {
        m_totalAssetLabel = makeLabel(QRectF(3 * q + 40, 9, q, 25), 18, Qt::AlignHCenter, FlexibleLeftMargin | FlexibleWidth);
        addSubview(m_totalAssetLabel);
    }
    // The amount and the total are figures: never cut like a name ("123456789…"
    // reads as another number).
    m_amountLabel->setShowsFigure(true);
    m_totalAssetLabel->setShowsFigure(true);
    setSelectedBackgroundView(TYCellStyle::selectedBackground(bounds()));
}

void TYCashFlowCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
}
