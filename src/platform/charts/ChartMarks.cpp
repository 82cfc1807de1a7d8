#include "ChartMarks.h"

#include <QGraphicsEllipseItem>
#include <QPainter>
#include <QPainterPath>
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

void ChartMarks::setCandles(QList<Candle> candles, const CandleLook& look)
{
    // The clip grows with the pen.
    prepareGeometryChange();
    m_candles = std::move(candles);
    m_candleLook = look;
    // Every candle is as wide as the shortest time between two neighbours
    // allows, as Qt sized them.
    m_candlePeriod = 0;
    for (qsizetype k = 1; k < m_candles.size(); ++k) {
        const double gap = std::abs(m_candles[k].x - m_candles[k - 1].x);
        m_candlePeriod = k == 1 ? gap : std::min(m_candlePeriod, gap);
    }
    layout();
    update();
}

int ChartMarks::count() const
{
    switch (m_kind) {
    case Columns:
        return int(m_values.size());
    case Circles:
        return int(m_points.size());
    case Candles:
        return int(m_candles.size());
    }
    return 0;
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
    // A candle's clip is rounded out from where the plot lies.
    if (m_size != plot.size() || (m_kind == Candles && pos() != plot.topLeft()))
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
    for (Mark& m : out) {
        m.rect.translate(pos());
        if (!m.upperWick.isNull())
            m.upperWick.translate(pos());
        if (!m.lowerWick.isNull())
            m.lowerWick.translate(pos());
    }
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
    else if (m_kind == Circles)
        layoutCircles();
    else
        layoutCandles();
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
        (belowBaseline ? below : m_drawn).append(Mark{slot, belowBaseline, rect, QLineF(), QLineF()});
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
        m_drawn.append(Mark{k, false, QRectF(corner, QSizeF(m_diameter, m_diameter)), QLineF(), QLineF()});
    }
}

void ChartMarks::layoutCandles()
{
    if (m_candles.isEmpty())
        return;
    const CandleLook& look = m_candleLook;
    // A lone candle has no neighbour to measure by, and is as narrow as a
    // body can be.
    const double period = m_candlePeriod;
    const double bodyWidth = look.bodyShare * period;
    // Only the candles whose body or pen can reach into the plot are placed,
    // and one more on either side.
    const double deltaX = m_size.width() / (m_maxX - m_minX);
    const double widest = std::max(look.minimumWidth, std::min(look.maximumWidth, bodyWidth * deltaX));
    const double pen = candlePenWidth();
    const double reach = (widest / 2 + pen + 1) / deltaX;
    const auto byX = [](const Candle& c, double x) { return c.x < x; };
    auto from = std::lower_bound(m_candles.cbegin(), m_candles.cend(), m_minX - reach, byX);
    auto to = std::lower_bound(from, m_candles.cend(), m_maxX + reach, byX);
    if (from != m_candles.cbegin())
        --from;
    if (to != m_candles.cend())
        ++to;
    m_drawn.reserve(to - from);
    for (auto it = from; it != to; ++it) {
        const Candle& c = *it;
        const double bodyLeft = c.x - bodyWidth / 2.0;
        const double bodyRight = bodyLeft + bodyWidth;
        const double upperBody = std::max(c.open, c.close);
        const double lowerBody = std::min(c.open, c.close);
        const QPointF topLeft = toPlot(bodyLeft, upperBody);
        const QPointF bottomRight = toPlot(bodyRight, lowerBody);
        QRectF body;
        body.setCoords(topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y());
        // Too wide a body keeps its right edge, too narrow one grows to the
        // left by half the shortfall: the arithmetic Qt did, for the same pixels.
        if (body.width() > look.maximumWidth) {
            const double extra = (body.width() - look.maximumWidth) / 2.0;
            body.adjust(extra, 0.0, 0.0, 0.0);
            body.setWidth(look.maximumWidth);
        }
        if (body.width() < look.minimumWidth) {
            const double extra = (look.minimumWidth - body.width()) / 2.0;
            body.adjust(-extra, 0.0, 0.0, 0.0);
            body.setWidth(look.minimumWidth);
        }
        // The wick stands in the middle of the body's caps, which are half
        // the body's width.
        const double capsInset = (body.width() - body.width() * 0.5) / 2.0;
        const double wickX = ((body.left() + capsInset) + (body.right() - capsInset)) / 2.0;
        Mark m{int(it - m_candles.cbegin()), !c.rising, body, QLineF(), QLineF()};
        if (c.high > upperBody)
            m.upperWick = QLineF(wickX, toPlot(bodyLeft, c.high).y(), wickX, body.top());
        if (c.low < lowerBody)
            m.lowerWick = QLineF(wickX, body.bottom(), wickX, toPlot(bodyRight, c.low).y());
        m_drawn.append(m);
    }
}

double ChartMarks::candlePenWidth() const
{
    return std::max(m_candleLook.rising.pen.widthF(), m_candleLook.falling.pen.widthF());
}

void ChartMarks::paintCandles(QPainter* painter) const
{
    // Each candle is drawn whole before the next, wick, body, outline, as
    // Qt's items drew them: where close candles share a pixel, the order of
    // drawing decides its colour.
    QPainterPath wicks;
    const QRectF plotClip = candlePlotClip();
    for (const Mark& m : std::as_const(m_drawn)) {
        // A candle whose middle lies past the plot's end is cut at the plot
        // as Qt cut it; one standing on the end (an axis that ends at the
        // newest candle) shows whole, its body reaching into the margin.
        const bool pastTheEnd = m.rect.center().x() > m_size.width() + 1;
        if (pastTheEnd) {
            painter->save();
            painter->setClipRect(plotClip, Qt::IntersectClip);
        }
        const Style& style = m.belowBaseline ? m_candleLook.falling : m_candleLook.rising;
        wicks.clear();
        if (!m.upperWick.isNull()) {
            wicks.moveTo(m.upperWick.p1());
            wicks.lineTo(m.upperWick.p2());
        }
        if (!m.lowerWick.isNull()) {
            wicks.moveTo(m.lowerWick.p1());
            wicks.lineTo(m.lowerWick.p2());
        }
        wicks.closeSubpath();
        painter->setPen(style.pen);
        // The wicks enclose nothing: filling them would paint no pixel.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(wicks);
        if (!m_candleLook.bodyOutline)
            painter->setPen(Qt::NoPen);
        painter->setBrush(style.brush);
        painter->drawRect(m.rect);
        if (pastTheEnd)
            painter->restore();
    }
}

QRectF ChartMarks::candlePlotClip() const
{
    // Qt clipped its candles to the plot grown by their pen's width on
    // every side, and a pixel more at the top, each edge rounded to the
    // nearest pixel: a candle at the plot's edge shows over the axis line.
    const double pen = candlePenWidth();
    const QRectF plot(pos(), m_size);
    const QRectF clip(QPointF(qRound(plot.left() - pen), qRound(plot.top() - 1 - pen)),
                      QPointF(qRound(plot.right() + pen), qRound(plot.bottom() + pen)));
    return clip.translated(-pos());
}

QRectF ChartMarks::boundingRect() const
{
    if (m_kind != Candles)
        return QRectF(QPointF(0, 0), m_size);
    // Room on the right for the widest body standing on the plot's end.
    return candlePlotClip().adjusted(0, 0, std::ceil(m_candleLook.maximumWidth / 2), 0);
}

void ChartMarks::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_drawn.isEmpty())
        return;
    if (m_kind == Candles) {
        paintCandles(painter);
        return;
    }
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
