/*
 * Draws a fixed-size switch and flips it when a touch ends inside while enabled; that flip sends
 * ValueChanged, whereas setOn changes the state silently.
 */
#include "Switch.h"

#include <QPainter>

Switch::Switch(const QRectF& frame, QWidget* parent)
    : Control(QRectF(frame.topLeft(), QSizeF(kWidth, kHeight)), parent)
{
    setBackgroundColor(QBrush(Qt::NoBrush));
}

void Switch::setOn(bool on, bool)
{
    m_on = on;
    update();
}

void Switch::endTracking(const Touch& touch)
{
    Control::endTracking(touch);
    if (!isTouchInside() || !isEnabled())
        return;
    m_on = !m_on;
    update();
    sendActionsForControlEvents(ValueChanged);
}

void Switch::draw(QPainter& painter)
{
    Control::draw(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0.5, 0.5, kWidth - 1, kHeight - 1);
    painter.setPen(QPen(m_on ? QColor(76, 217, 100) : QColor(200, 200, 200), 1));
    painter.setBrush(m_on ? QColor(76, 217, 100) : QColor(250, 250, 250));
    painter.drawRoundedRect(track, kHeight / 2, kHeight / 2);
    const double d = kHeight - 3;
    // The knob is 31 - 3 = 28 across and sits 1.5 from the edges: its left side is at 1.5 when off
    // and at 51 - 28 - 1.5 = 21.5 when on.
    const QRectF knob(m_on ? kWidth - d - 1.5 : 1.5, 1.5, d, d);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (!isEnabled())
        painter.fillRect(track, QColor(255, 255, 255, 110));
}
