/*
 * Shows one trade as a row of four labels. The constructor places them from the cell's starting
 * width, and showTransaction then writes to all four on each call, so one cell can serve trade
 * after trade. The separator is separate and appears only if addLineSeparator is called.
 */
#include "TYTLogCell.h"

#include "Color.h"
#include "EdgeInsets.h"
#include "ImageView.h"
#include "Images.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYTransactionEntity.h"
#include "TessalyWidget.h"

TYTLogCell::TYTLogCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    // At a width of 320, c is (320 - 40) / 4 = 70: type spans 20 to 70, price 70 to 140, quantity
    // 140 to 210 and date 230 to 315. Fractions are cut, so 375 gives 83.
    const int c = int((frame().width() - 40) / 4);
    using TYCellStyle::makeLabel;
    const int middle = FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin;
    m_typeLabel = makeLabel(QRectF(20, 9, c - 20, 25), 18, Qt::AlignLeft, FlexibleWidth | FlexibleRightMargin);
    m_priceLabel = makeLabel(QRectF(c, 9, c, 25), 18, Qt::AlignHCenter, middle);
    m_amountLabel = makeLabel(QRectF(2 * c, 9, c, 25), 18, Qt::AlignHCenter, middle);
    m_dateLabel = makeLabel(QRectF(3 * c + 20, 9, c + 15, 25), 18, Qt::AlignRight, FlexibleLeftMargin | FlexibleWidth);
    for (Label* label : {m_typeLabel.data(), m_priceLabel.data(), m_amountLabel.data(), m_dateLabel.data()})
        addSubview(label);
    m_priceLabel->setShowsFigure(true);
    m_amountLabel->setShowsFigure(true);
    setSelectedBackgroundView(TYCellStyle::selectedBackground(bounds()));
}

void TYTLogCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
}

void TYTLogCell::showTransaction(const TYTransactionEntity& trade)
{
    const QDateTime time = TessalyWidget::dateFromString(trade.tr_time(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_dateLabel->setText(time.isValid() ? TessalyWidget::stringFromDate(time, QStringLiteral("yyyy-MM-dd")) : QString());
    m_amountLabel->setText(TYFigureText::count(double(trade.amount())));
    TYCellStyle::showFigure(m_priceLabel, trade.price(), 2);
    // The match is exact and case-sensitive; an empty or unknown type is shown as a sale.
    m_typeLabel->setText(trade.type() == QLatin1String("BUY") ? QStringLiteral("买入") : QStringLiteral("卖出"));
}

// Each call adds another image view, so call it once per cell, not each time a reused cell is
// filled.
void TYTLogCell::addLineSeparator()
{
    auto* line = new ImageView(QRectF(0, 42, frame().width(), 2));
    line->setAutoresizingMask(FlexibleWidth);
    line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
    addSubview(line);
}
