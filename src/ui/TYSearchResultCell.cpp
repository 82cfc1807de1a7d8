/*
 * Builds a table cell with a clear background and two text labels side by side, placed by quarters
 * of the width the cell has at creation.
 */
#include "TYSearchResultCell.h"

#include "Color.h"
#include "Label.h"
#include "TYCellStyle.h"

TYSearchResultCell::TYSearchResultCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    // At a width of 320, q is 80: the code spans 0 to 80 and the name 110 to 270, which leaves the
    // last 50 free.
    const int q = int(frame().width() * 0.25);
    using TYCellStyle::makeLabel;
    if (!m_stockSymbolLabel) {
        m_stockSymbolLabel = makeLabel(QRectF(0, 12, q, 20), 15, Qt::AlignHCenter, FlexibleWidth | FlexibleRightMargin,
                                       false);
        addSubview(m_stockSymbolLabel);
    }
    if (!m_stockNameLabel) {
        m_stockNameLabel = makeLabel(QRectF(q + 30, 12, 2 * q, 20), 15, Qt::AlignLeft,
                                     FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, false);
        addSubview(m_stockNameLabel);
    }
}

void TYSearchResultCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
}
