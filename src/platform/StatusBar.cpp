#include "StatusBar.h"

#include "Clock.h"
#include "Label.h"

#include <QPainter>

StatusBar::StatusBar(QWidget* parent)
    : View(QRectF(), parent)
{
    setUserInteractionEnabled(false);
    tick();
}

void StatusBar::setStyle(int style)
{
    m_style = style;
    update();
}

void StatusBar::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    // The clock may have been set or switched to manual time since the last tick.
    tick();
}

void StatusBar::tick()
{
    const QDateTime now = Clock::now();
    const QString shown = now.toString(QStringLiteral("HH:mm"));
    if (shown != m_time) {
        m_time = shown;
        update();
    }
    // Next at the turn of the minute; a clock set meanwhile is caught then.
    const QTime t = now.time();
    const double intoMinute = t.second() + t.msec() / 1000.0;
    const double wait = std::max(0.05, 60.0 - intoMinute);
    const quint64 generation = ++m_tickGeneration;
    Clock::callAfter(wait, this, [this, generation] {
        if (generation == m_tickGeneration)
            tick();
    });
}

void StatusBar::draw(QPainter& p)
{
    const QColor ink = m_style == 1 ? QColor(Qt::white) : QColor(Qt::black);
    const QRectF b = bounds();
    p.setPen(ink);
    p.setFont(Label::systemFont(12, true));
    p.drawText(b, Qt::AlignCenter, m_time);
    // Battery at the right edge.
    const QRectF battery(b.right() - 30, b.center().y() - 4.5, 22, 9);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(battery, 2, 2);
    p.fillRect(battery.adjusted(2, 2, -6, -2), ink);
    p.fillRect(QRectF(battery.right() + 1, battery.center().y() - 2, 2, 4), ink);
}
