/*
 * Draws one of two pictures, squeezed about the vertical centre line by the cosine of the
 * progress, which setProgress stores before asking for a repaint.
 */
#include "TransitionView.h"

#include <QPainter>
#include <cmath>

TransitionView::TransitionView(const QImage& from, const QImage& to, const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_from(from)
    , m_to(to)
{
    setBackgroundColor(QColor(Qt::black));
}

void TransitionView::setProgress(double t)
{
    m_t = t;
    update();
}

void TransitionView::draw(QPainter& p)
{
    const QRectF b = bounds();
    const bool first = m_t < 0.5;
    // At 0.25 the old picture is about 71% wide, at 0.75 the new one.
    const double scale = first ? std::cos(m_t * M_PI) : -std::cos(m_t * M_PI);
    const QImage& img = first ? m_from : m_to;
    const double w = b.width() * std::max(0.0, scale);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(b.center().x() - w / 2, b.top(), w, b.height()), img);
}
