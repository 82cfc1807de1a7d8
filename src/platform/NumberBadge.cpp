/*
 * Paints a count as a red pill with a white outline and white text, centred in the view. The pill
 * and its font are sized from the frame on each draw, and the view takes no touches itself.
 */
#include "NumberBadge.h"

#include "Label.h"

#include <QFontMetricsF>
#include <QPainter>

NumberBadge::NumberBadge(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setBackgroundColor(QBrush(Qt::NoBrush));
    setUserInteractionEnabled(false);
}

void NumberBadge::setValue(int value)
{
    m_value = value;
    update();
}

QString NumberBadge::displayText() const
{
    return m_value > 99 ? QStringLiteral("99+") : QString::number(m_value);
}

void NumberBadge::draw(QPainter& painter)
{
    View::draw(painter);
    const QRectF b(QPointF(0, 0), frame().size());
    const double d = std::min(b.width(), b.height()) * 0.66;
    QFont f = Label::systemFont(d * 0.62, true);
    const QString text = displayText();
    const double textW = QFontMetricsF(f).horizontalAdvance(text);
    // At least as wide as tall, so a short count gives a circle: a 30 by 30 frame has d = 19.8,
    // and longer text widens the pill to 28 at most.
    const double w = std::min(b.width() - 2, std::max(d, textW + d * 0.6));
    const QRectF pill(b.center().x() - w / 2, b.center().y() - d / 2, w, d);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(226, 36, 36));
    painter.drawRoundedRect(pill, d / 2, d / 2);
    // Shrinks the font in half-point steps until the text fits, giving up at 6 points.
    while (QFontMetricsF(f).horizontalAdvance(text) > pill.width() - 4 && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}
