/*
 * Draws a wheel of twelve spokes and turns it by one spoke per timer tick. startAnimating() runs
 * the timer, each tick moves m_step on and asks for a repaint, and draw() turns m_step into the
 * fade of each spoke. A style sets both colour and size, so changing it also resizes the view.
 */
#include "ActivityIndicator.h"

#include "Clock.h"

#include <QPainter>
#include <cmath>

ActivityIndicator::ActivityIndicator(int style, QWidget* parent)
    : View(QRectF(), parent)
    , m_style(-1)
    , m_timer(new ClockTimer(this))
{
    setUserInteractionEnabled(false);
    connect(m_timer, &ClockTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    setStyle(style);
    // Not animating yet, and m_hidesWhenStopped starts as true.
    setHidden(true);
}

void ActivityIndicator::setStyle(int style)
{
    m_style = style;
    m_color = style == Gray ? QColor(128, 128, 128) : QColor(Qt::white);
    const QSizeF s = sizeThatFits(QSizeF());
    setFrame(QRectF(frame().topLeft(), s));
    update();
}

QSizeF ActivityIndicator::sizeThatFits(const QSizeF&) const
{
    return m_style == WhiteLarge ? QSizeF(37, 37) : QSizeF(20, 20);
}

void ActivityIndicator::setHidesWhenStopped(bool on)
{
    m_hidesWhenStopped = on;
    if (!m_animating)
        setHidden(on);
}

void ActivityIndicator::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    m_timer->start(1.0 / 12.0, true);
}

void ActivityIndicator::stopAnimating()
{
    m_animating = false;
    m_timer->stop();
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicator::draw(QPainter& p)
{
    const QRectF b = bounds();
    const double r = std::min(b.width(), b.height()) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(b.center());
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // The age counts back from the leading spoke. With m_step 3, spoke 3 has age 0 and full
        // alpha, while spoke 4 has (3 - 4 + 12) % 12 = 11 and alpha 2/13. Adding 12 keeps the
        // remainder from going negative.
        const int age = (m_step - i + 12) % 12;
        c.setAlphaF(float(1.0 - age / 13.0));
        QPen pen(c, std::max(2.0, r / 4.5), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const double a = i * M_PI / 6;
        p.drawLine(QPointF(std::sin(a) * r * 0.45, -std::cos(a) * r * 0.45),
                   QPointF(std::sin(a) * r * 0.85, -std::cos(a) * r * 0.85));
    }
    p.restore();
}
