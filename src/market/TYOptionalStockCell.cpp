#include "TYOptionalStockCell.h"

#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "TYCellStyle.h"

TYOptionalStockCell::TYOptionalStockCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    setSelectedBackgroundView(TYCellStyle::selectedBackground(bounds()));
    const int w = int(frame().width() * 0.25);
    using TYCellStyle::makeLabel;
    const int middle = FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin;

    m_labelName = makeLabel(QRectF(10, 2, w - 10, 20), 15, Qt::AlignLeft, FlexibleWidth | FlexibleRightMargin);
    addSubview(m_labelName);
    m_labelsymbol = makeLabel(QRectF(10, 22, w - 10, 20), 12, Qt::AlignLeft, FlexibleWidth | FlexibleRightMargin);
    m_labelsymbol->setTextColor(QColor(128, 128, 128));
    addSubview(m_labelsymbol);
    m_labelMarketPrice = makeLabel(QRectF(w, 12, w, 20), 16, Qt::AlignHCenter, middle);
    addSubview(m_labelMarketPrice);
    // The arrow is as wide as its icon, so it sits left of the centred figure.
    const double arrowWidth = Images::named(QStringLiteral("icon_up.png")).size().width();
    m_imgArrow = new ImageView(QRectF(2 * w + 4, 14, arrowWidth, 20));
    m_imgArrow->setContentMode(ImageView::Center);
    addSubview(m_imgArrow);
    m_labelFloatRate = makeLabel(QRectF(2 * w + 2, 12, w, 20), 16, Qt::AlignHCenter, middle);
    addSubview(m_labelFloatRate);
    m_labelTurnoverRate = makeLabel(QRectF(3 * w, 12, w, 20), 16, Qt::AlignHCenter, FlexibleLeftMargin | FlexibleWidth);
    addSubview(m_labelTurnoverRate);
    // The name may end in "…"; a figure is never cut.
    for (Label* figure : {m_labelMarketPrice.data(), m_labelFloatRate.data(), m_labelTurnoverRate.data()})
        figure->setShowsFigure(true);
    // The arrow points the way the change reads as drawn: none beside a dash,
    // up beside one drawn 0.00% or "0%" (the stored flag says down for -0.001).
    TYCellStyle::arrowFollows(m_imgArrow, m_labelFloatRate);
}

void TYOptionalStockCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
}
