#include "ChartMarks.h"

#include <QGraphicsEllipseItem>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numeric>

ChartMarks::ChartMarks(Kind kind, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_kind(kind)
{
    // Taps and the crosshair are read by the chart view, not by the scene.
    setAcceptedMouseButtons(Qt::NoButton);
    // The scene clips the item to the plot exactly as it clipped Qt's bars
    // and markers to their series item.
    setFlag(ItemClipsToShape);
}

void ChartMarks::setColumns(QList<double> values, double width, double offset, const Style& above, const Style& below)
{
    m_values = std::move(values);
    m_width = width;
    m_offset = offset;
    m_above = above;
    m_below = below;
    layout();
    update();
}

void ChartMarks::setCircles(QList<QPointF> points, double diameter, const Style& style)
{
    m_points = std::move(points);
    m_diameter = diameter;
    m_above = style;
    // Qt centres a marker by its bounding box, which takes in the pen: a
    // marker with a pen sits that much up and to the left of its point.
    QGraphicsEllipseItem box(0, 0, diameter, diameter);
    box.setPen(style.pen);
    m_markerBox = box.boundingRect().size();
    m_byX.clear();
    m_byX.reserve(m_points.size());
    for (int k = 0; k < m_points.size(); ++k)
        if (std::isfinite(m_points[k].x()) && std::isfinite(m_points[k].y()))
            m_byX.append(k);
    std::stable_sort(m_byX.begin(), m_byX.end(), [this](int a, int b) { return m_points[a].x() < m_points[b].x(); });
    layout();
    update();
}

void ChartMarks::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    layout();
    update();
}

void ChartMarks::setGeometry(const QRectF& plot, double minX, double maxX, double minY, double maxY)
{
    if (pos() == plot.topLeft() && m_size == plot.size() && m_minX == minX && m_maxX == maxX && m_minY == minY
        && m_maxY == maxY)
        return;
    if (m_size != plot.size())
        prepareGeometryChange();
    // The item stands where Qt put its series items, so that a mark's pixels
    // come out of the same arithmetic.
    setPos(plot.topLeft());
    m_size = plot.size();
    m_minX = minX;
    m_maxX = maxX;
    m_minY = minY;
    m_maxY = maxY;
    layout();
    update();
}

QList<ChartMarks::Mark> ChartMarks::drawnMarks() const
{
    QList<Mark> out = m_drawn;
    for (Mark& m : out)
        m.rect.translate(pos());
    return out;
}

QPointF ChartMarks::toPlot(double x, double y) const
{
    const double deltaX = m_size.width() / (m_maxX - m_minX);
    const double deltaY = m_size.height() / (m_maxY - m_minY);
    return QPointF((x - m_minX) * deltaX, m_size.height() - (y - m_minY) * deltaY);
}

void ChartMarks::layout()
{
    m_drawn.clear();
    const bool usable = m_shown && m_size.width() > 0 && m_size.height() > 0 && std::isfinite(m_minX)
        && std::isfinite(m_maxX) && std::isfinite(m_minY) && std::isfinite(m_maxY) && m_maxX > m_minX
        && m_maxY > m_minY;
    if (!usable)
        return;
    if (m_kind == Columns)
        layoutColumns();
    else
        layoutCircles();
}

void ChartMarks::layoutColumns()
{
    const int last = int(m_values.size()) - 1;
    if (last < 0)
        return;
    // Qt lays out the slots from one before the first in view to one after
    // the last. A slot's value stands in one of its two stacked bar sets,
    // above or below the baseline, and the other set's part is empty; the
    // set above is drawn first, then the set below.
    const double from = std::floor(m_minX) - 1, to = std::ceil(m_maxX) + 1;
    const int first = int(std::max(std::min(from, double(last)), 0.0));
    const int end = int(std::max(std::min(to, double(last)), double(first)));
    QList<Mark> below;
    for (int slot = first; slot <= end; ++slot) {
        const double v = m_values[slot];
        const double left = m_offset + slot - m_width / 2, right = m_offset + slot + m_width / 2;
        QRectF rect;
        rect.setTopLeft(toPlot(left, v));
        rect.setBottomRight(toPlot(right, 0.0));
        rect = rect.normalized();
        // An empty column is hidden, pen and all.
        if (rect.isEmpty())
            continue;
        const bool belowBaseline = v < 0.0;
        (belowBaseline ? below : m_drawn).append(Mark{slot, belowBaseline, rect});
    }
    m_drawn += below;
}

void ChartMarks::layoutCircles()
{
    // A point outside the axes' ranges is not drawn at all, even where half
    // its circle would show; those inside are drawn in the series' order.
    const auto begin = std::lower_bound(m_byX.cbegin(), m_byX.cend(), m_minX,
        [this](int k, double x) { return m_points[k].x() < x; });
    QList<int> inView;
    for (auto it = begin; it != m_byX.cend() && m_points[*it].x() <= m_maxX; ++it) {
        const double y = m_points[*it].y();
        if (y >= m_minY && y <= m_maxY)
            inView.append(*it);
    }
    std::sort(inView.begin(), inView.end());
    m_drawn.reserve(inView.size());
    for (int k : inView) {
        const QPointF at = toPlot(m_points[k].x(), m_points[k].y());
        QPointF corner;
        corner.setX(at.x() - m_markerBox.width() / 2);
        corner.setY(at.y() - m_markerBox.height() / 2);
        m_drawn.append(Mark{k, false, QRectF(corner, QSizeF(m_diameter, m_diameter))});
    }
}

QRectF ChartMarks::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void ChartMarks::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_drawn.isEmpty())
        return;
    if (m_kind == Columns) {
        for (const Mark& m : std::as_const(m_drawn)) {
            const Style& style = m.belowBaseline ? m_below : m_above;
            painter->setPen(style.pen);
            painter->setBrush(style.brush);
            painter->drawRect(m.rect);
        }
        return;
    }
    // Each circle is drawn in its own frame at its corner, as Qt drew each
    // marker item, so that its outline is rasterised the same.
    const QTransform base = painter->worldTransform();
    painter->setPen(m_above.pen);
    painter->setBrush(m_above.brush);
    const QRectF circle(0, 0, m_diameter, m_diameter);
    for (const Mark& m : std::as_const(m_drawn)) {
        QTransform at = base;
        at.translate(m.rect.x(), m.rect.y());
        painter->setWorldTransform(at);
        painter->drawEllipse(circle);
    }
    painter->setWorldTransform(base);
}
