#include "TYPositionCell.h"

#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "Color.h"
#include "TYCellStyle.h"

TYPositionCell::TYPositionCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    const double w = frame().width();
    const int q = int(w * 0.25);
    using TYCellStyle::makeLabel;
    if (!m_stockNameLabel) {
        m_stockNameLabel = makeLabel(QRectF(10, 2, q - 10, 20), 15, Qt::AlignLeft, FlexibleWidth | FlexibleRightMargin);
        addSubview(m_stockNameLabel);
    }
    if (!m_stockSymbolLabel) {
        m_stockSymbolLabel = makeLabel(QRectF(10, 22, q - 10, 20), 12, Qt::AlignLeft, FlexibleWidth | FlexibleRightMargin);
        m_stockSymbolLabel->setTextColor(QColor(128, 128, 128));
        addSubview(m_stockSymbolLabel);
    }
    const int middle = FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin;
    if (!m_stockAmountLabel) {
        m_stockAmountLabel = makeLabel(QRectF(q, 12, q, 20), 15, Qt::AlignHCenter, middle);
        addSubview(m_stockAmountLabel);
    }
    if (!m_stockPriceLabel) {
        m_stockPriceLabel = makeLabel(QRectF(2 * q + 10, 12, q - 10, 20), 15, Qt::AlignHCenter, middle);
        addSubview(m_stockPriceLabel);
    }
    if (!m_stockMarkectValueLabel) {
        m_stockMarkectValueLabel = makeLabel(QRectF(3 * q + 10, 12, q - 10, 20), 15, Qt::AlignHCenter,
                                             FlexibleLeftMargin | FlexibleWidth);
        addSubview(m_stockMarkectValueLabel);
    }
    if (!m_cashLabel) {
        m_cashLabel = makeLabel(QRectF(10, 12, q, 20), 15, Qt::AlignLeft, FlexibleWidth | FlexibleRightMargin);
        addSubview(m_cashLabel);
    }
    if (!m_imgArrow) {
        // The arrow takes the icon's width so that it fits the gap before the figure.
        const double arrowWidth = Images::named(QStringLiteral("icon_up.png")).size().width();
        m_imgArrow = new ImageView(QRectF(2 * q, 14, arrowWidth, 20));
        m_imgArrow->setContentMode(ImageView::Center);
        addSubview(m_imgArrow);
    }
    // The three columns right of the name are figures on every screen that
    // uses the cell: never cut like the name ("1234…" reads as another number).
    for (Label* figure : {m_stockAmountLabel.data(), m_stockPriceLabel.data(), m_stockMarkectValueLabel.data()})
        figure->setShowsFigure(true);
    // The arrow beside the profit or rate points the way it reads as drawn:
    // none beside a dash, none down beside a loss drawn "0".
    TYCellStyle::arrowFollows(m_imgArrow, m_stockPriceLabel);
    setSelectedBackgroundView(TYCellStyle::selectedBackground(bounds()));
}

void TYPositionCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
}
