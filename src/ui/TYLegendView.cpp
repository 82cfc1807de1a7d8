/*
 * Builds a legend item from a small square and two labels, then divides the width between the
 * labels according to their texts. The constructor places everything from the initial frame width.
 * fitTexts has to be called again after a text changes, because it measures the figure, sets it
 * against the right edge and leaves the remaining room to the name.
 */
#include "TYLegendView.h"

#include "Label.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

TYLegendView::TYLegendView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    const double w = frame.width();
    m_indicatorView = new View(QRectF(10, 10, 10, 10));
    m_indicatorView->setBackgroundColor(QColor(Qt::black));
    const double nameX = m_indicatorView->frame().right() + 5;
    m_nameLabel = new Label(QRectF(nameX, 6, (w - 20) / 2 - 5, 18));
    const double nameRight = m_nameLabel->frame().right();
    // For a frame 200 wide, the name runs from 25 to 110 and the figure from 115 to 200. These are
    // starting frames, which fitTexts replaces.
    m_palLabel = new Label(QRectF(nameRight + 5, 6, w - nameRight - 5, 18));
    for (Label* label : {m_nameLabel, m_palLabel}) {
        label->setBackgroundColor(Qt::NoBrush);
        label->setTextAlignment(Qt::AlignLeft);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setShadowOffset(QPointF(0, 1));
    }
    m_nameLabel->setTextColor(QColor(139, 138, 138));
    m_nameLabel->setShadowColor(QColor(37, 37, 39));
    m_palLabel->setTextColor(QColor(239, 239, 239));
    m_palLabel->setShowsFigure(true);
    m_palLabel->setShadowColor(QColor(52, 51, 52));
    addSubview(m_palLabel);
    addSubview(m_nameLabel);
    addSubview(m_indicatorView);
}

void TYLegendView::fitTexts()
{
    constexpr double kGap = 5;
    constexpr double kMinimumFontSize = 12;
    const double left = m_nameLabel->frame().x();
    const double right = frame().width() - kGap;
    const double room = right - left - kGap;
    if (room <= 0)
        return;
    // The figure's own width, up to two thirds of the room; a longer figure
    // is fitted there by the label.
    const double figure = std::ceil(QFontMetricsF(m_palLabel->font()).horizontalAdvance(m_palLabel->text()));
    // For a frame 200 wide, left is 25, right is 195 and room is 165, so the figure may take at
    // most 110. A figure of 60 stands from 135 to 195 and the name gets 105, ending at 130 with
    // the gap of 5 between them.
    const double palWidth = std::min(figure, std::floor(room * 2 / 3));
    QRectF pal = m_palLabel->frame();
    // setLeft keeps the right edge and so changes the width; setWidth afterwards puts the right
    // edge where it belongs.
    pal.setLeft(right - palWidth);
    pal.setWidth(palWidth);
    m_palLabel->setFrame(pal);
    m_palLabel->setTextAlignment(Qt::AlignRight);
    QRectF name = m_nameLabel->frame();
    name.setWidth(room - palWidth);
    m_nameLabel->setFrame(name);
    // Shrunk no further than still reads; a longer name ends in "…", a
    // longer figure loses its decimals first.
    m_nameLabel->setMinimumFontSize(kMinimumFontSize);
    m_palLabel->setMinimumFontSize(kMinimumFontSize);
}
