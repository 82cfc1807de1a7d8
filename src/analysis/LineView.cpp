/*
 * Stores point pairs under the address of their label and asks for a repaint on each change; draw
 * then paints them in hash order.
 */
#include "LineView.h"

#include <QPainter>

LineView::LineView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
}

void LineView::addPointPair(const QPointF& first, const QPointF& second, QObject* label)
{
    if (!label)
        return;
    // The entry of a deleted label stays until reset or until a new label at the same address
    // replaces it, so counting and drawing both test the weak pointer.
    m_pointPairs.insert(label, Pair{label, first, second});
    update();
}

void LineView::reset()
{
    m_pointPairs.clear();
    update();
}

int LineView::pairCount() const
{
    int live = 0;
    for (const Pair& p : m_pointPairs)
        live += p.label ? 1 : 0;
    return live;
}

void LineView::draw(QPainter& painter)
{
    View::draw(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey(170, 170, 170);
    for (const Pair& p : std::as_const(m_pointPairs)) {
        if (!p.label)
            continue;
        painter.setPen(QPen(grey, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(p.first, p.second);
        painter.setPen(Qt::NoPen);
        painter.setBrush(grey);
        painter.drawEllipse(p.first, 2, 2);
        painter.drawEllipse(p.second, 2, 2);
    }
}
