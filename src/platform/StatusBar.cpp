#include "StatusBar.h"

#include "Clock.h"
#include "Label.h"

#include <QPainter>

StatusBar::StatusBar(QWidget* parent)
    : View(QRectF(), parent)
{
    setUserInteractionEnabled(false);
}

void StatusBar::setStyle(int style)
{
    m_style = style;
    update();
}

void StatusBar::draw(QPainter& p)
{
    const QColor ink = m_style == 1 ? QColor(Qt::white) : QColor(Qt::black);
    const QRectF b = bounds();
    p.setPen(ink);
    p.setFont(Label::systemFont(12, true));
    p.drawText(b, Qt::AlignCenter, Clock::now().toString(QStringLiteral("HH:mm")));
    // Battery at the right edge.
    const QRectF battery(b.right() - 30, b.center().y() - 4.5, 22, 9);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(battery, 2, 2);
    p.fillRect(battery.adjusted(2, 2, -6, -2), ink);
    p.fillRect(QRectF(battery.right() + 1, battery.center().y() - 2, 2, 4), ink);
}
