/*
 * Lays out, hit-tests and paints a ring of slices around the plot's centre. setSlices() turns the
 * values into cumulative start angles and measures the label texts; setGeometry() derives the
 * radii and the turn. Both end in layout(), which settles where labels go and which are drawn.
 * paint() and sliceAt() work from this shared state, but label places are cached, so they follow a
 * new protrusion only after another layout.
 */
#include "DonutRing.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// A point at a distance along an angle (degrees clockwise from 12 o'clock).
QPointF along(double degrees, double length)
{
    // Screen y grows downwards, hence the negated cosine: 0 degrees gives (0, -length), straight
    // up, and 90 gives (length, 0).
    const double a = degrees * M_PI / 180.0;
    return QPointF(std::sin(a) * length, -std::cos(a) * length);
}

// The angle of a direction, degrees clockwise from 12 o'clock: the
// inverse of along().
double bearing(const QPointF& direction)
{
    return std::atan2(direction.x(), -direction.y()) * 180.0 / M_PI;
}

// An angle brought into [0, 360).
double turned(double degrees)
{
    // fmod keeps the sign of its input: -390 leaves -30, which becomes 330.
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which is outside the
    // range.
    return d >= 360.0 ? 0.0 : d;
}

bool segmentMeetsRect(const QLineF& segment, const QRectF& rect)
{
    // A segment wholly inside the rectangle crosses no edge, so its ends are tested first.
    if (rect.contains(segment.p1()) || rect.contains(segment.p2()))
        return true;
    const QLineF edges[] = {QLineF(rect.topLeft(), rect.topRight()), QLineF(rect.topRight(), rect.bottomRight()),
                            QLineF(rect.bottomRight(), rect.bottomLeft()), QLineF(rect.bottomLeft(), rect.topLeft())};
    for (const QLineF& edge : edges)
        if (segment.intersects(edge) == QLineF::BoundedIntersection)
            return true;
    return false;
}
} // namespace

DonutRing::DonutRing(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    // Taps are read by the drawing surface, which asks sliceAt().
    setAcceptedMouseButtons(Qt::NoButton);
}

void DonutRing::setSlices(QList<Slice> slices)
{
    m_slices = std::move(slices);
    m_total = 0;
    for (const Slice& s : std::as_const(m_slices))
        m_total += s.value;
    // The extra last entry lets slice k span m_starts[k] to m_starts[k + 1] with no special case.
    // Values 1, 1 and 2 give 0, 90, 180 and 360; a total that isn't positive gives zeros.
    m_starts.resize(m_slices.size() + 1);
    m_starts[0] = 0;
    for (int k = 0; k < m_slices.size(); ++k)
        m_starts[k + 1] = m_starts[k] + (m_total > 0 ? 360.0 * (m_slices[k].value / m_total) : 0.0);
    // The text's measures do not depend on where it goes: taken once per
    // font, not at every turn of the ring.
    m_texts.resize(m_slices.size());
    QFont lastFont;
    std::optional<QFontMetricsF> metrics;
    for (int k = 0; k < m_slices.size(); ++k) {
        const Slice& s = m_slices[k];
        if (!s.labelVisible)
            continue;
        if (!metrics || s.labelFont != lastFont) {
            metrics.emplace(s.labelFont);
            lastFont = s.labelFont;
        }
        // Centred on its place where Qt's pie put its text items, half a
        // point left of and a point above the text's own middle.
        const QPointF origin(-metrics->horizontalAdvance(s.label) / 2 - 0.5,
                             -metrics->height() / 2 - 0.5 + metrics->ascent());
        m_texts[k] = Text{origin, metrics->tightBoundingRect(s.label).translated(origin)};
    }
    layout();
}

void DonutRing::setGeometry(const QRectF& plot, double outerRadius, double innerRadius, double startDegrees)
{
    // Has to come before m_plot changes: boundingRect() returns it, and the scene must still see
    // the old area at this point.
    prepareGeometryChange();
    m_plot = plot;
    // Kept at 1 or more because the hole's share and the protrusions are divided by it.
    m_outer = std::max(1.0, outerRadius);
    m_radius = std::min(std::min(plot.width(), plot.height()) / 2, m_outer);
    // With radii 100 and 50 in a plot of 120 x 120, the ring's radius is 60 and its hole 30. The
    // clamp leaves at least a twentieth of the radius as ring.
    m_hole = std::clamp(innerRadius / m_outer, 0.0, 0.95) * m_radius;
    m_start = startDegrees;
    layout();
    update();
}

void DonutRing::setProtrusion(int index, double points)
{
    if (index >= 0 && index < m_slices.size())
        m_slices[index].protrusion = points;
}

double DonutRing::startAngle(int index) const
{
    return m_start + m_starts.value(index);
}

double DonutRing::angleSpan(int index) const
{
    return index >= 0 && index < m_slices.size() ? m_starts[index + 1] - m_starts[index] : 0.0;
}

// The point a slice is drawn about: the ring's centre, or one pushed out along the slice's middle
// line. index isn't checked here, so callers must pass a valid one.
QPointF DonutRing::sliceCentre(int index) const
{
    const double protrusion = m_slices[index].protrusion;
    if (!(protrusion > 0))
        return centre();
    // A protrusion of 10 on an outer radius of 100 squeezed to 60 moves the slice by 6.
    return centre() + along(startAngle(index) + angleSpan(index) / 2, protrusion / m_outer * m_radius);
}

QPointF DonutRing::sliceMiddle(int index) const
{
    if (index < 0 || index >= m_slices.size())
        return QPointF();
    const double distance = m_hole > 0 ? m_hole + (m_radius - m_hole) / 2 : m_radius / 2;
    return sliceCentre(index) + along(startAngle(index) + angleSpan(index) / 2, distance);
}

int DonutRing::sliceAt(const QPointF& point) const
{
    // Written as a negated comparison so that NaN is turned away too.
    if (!(m_total > 0) || !(m_radius > 0))
        return -1;
    // Whether the point lies within the ring drawn about a centre.
    const auto inRing = [&](const QPointF& centre) {
        const QPointF d = point - centre;
        const double distance = std::hypot(d.x(), d.y());
        return distance >= m_hole && distance <= m_radius;
    };
    // A slice that stands out lies over its neighbours and left a gap behind.
    for (int k = int(m_slices.size()) - 1; k >= 0; --k) {
        // The loop counts down because paint() draws later slices over earlier ones, and the
        // topmost should win.
        if (!(m_slices[k].protrusion > 0))
            continue;
        const QPointF c = sliceCentre(k);
        if (inRing(c) && turned(bearing(point - c) - startAngle(k)) < angleSpan(k))
            return k;
    }
    if (!inRing(centre()))
        return -1;
    const double fromStart = turned(bearing(point - centre()) - m_start);
    // upper_bound finds the first start beyond the angle; the slice before it holds the angle.
    // With starts 0, 90, 180 and 360, an angle of 90 gives slice 1. Of several equal starts the
    // last is taken, which skips slices without a span.
    const int k = int(std::upper_bound(m_starts.begin(), m_starts.end(), fromStart) - m_starts.begin()) - 1;
    // A protruding slice was already tested at its shifted place, so an angle that falls in its
    // old place hits the gap.
    if (k < 0 || k >= m_slices.size() || m_slices[k].protrusion > 0 || !(fromStart < m_starts[k + 1]))
        return -1;
    return k;
}

bool DonutRing::labelDrawn(int index) const
{
    return index >= 0 && index < m_places.size() && m_places[index].drawn;
}

QRectF DonutRing::labelRect(int index) const
{
    return index >= 0 && index < m_places.size() ? m_places[index].ink : QRectF();
}

void DonutRing::layout()
{
    m_places.resize(m_slices.size());
    for (int k = 0; k < m_slices.size(); ++k) {
        Place& place = m_places[k];
        // Cleared first, so that a label drawn in an earlier layout doesn't survive the early exit
        // below.
        place.drawn = false;
        if (!m_slices[k].labelVisible || !(m_radius > 0) || !(m_total > 0))
            continue;
        const QPointF middle = sliceMiddle(k);
        place.baseline = middle + m_texts[k].origin;
        place.ink = m_texts[k].ink.translated(middle);
        place.drawn = m_plot.contains(place.ink) && textFits(place.ink, k);
    }
}

bool DonutRing::textFits(const QRectF& ink, int index) const
{
    const QPointF c = sliceCentre(index);
    // The point of a rectangle farthest from the centre is a corner, so four distances are enough.
    for (const QPointF& corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()})
        if (QLineF(c, corner).length() > m_radius)
            return false;
    if (m_hole > 0) {
        // Clamping the centre into the box gives the box's closest point to it; corners alone
        // would miss a hole that reaches into the middle of a side.
        const QPointF nearest(std::clamp(c.x(), ink.left(), ink.right()), std::clamp(c.y(), ink.top(), ink.bottom()));
        if (QLineF(c, nearest).length() < m_hole)
            return false;
    }
    // Inside the ring, the text is inside its slice unless it crosses one of
    // the slice's two edges (its middle, where it is placed, is inside).
    const double span = angleSpan(index);
    // A slice that fills the ring has both edges on the same line and no neighbour there; the
    // tolerance absorbs rounding.
    if (span >= 360.0 - 1e-9)
        return true;
    for (double edge : {startAngle(index), startAngle(index) + span})
        if (segmentMeetsRect(QLineF(c + along(edge, m_hole), c + along(edge, m_radius)), ink))
            return false;
    return true;
}

QPainterPath DonutRing::slicePath(int index) const
{
    const QPointF c = sliceCentre(index);
    const double start = startAngle(index), span = angleSpan(index);
    const QRectF outer(c.x() - m_radius, c.y() - m_radius, 2 * m_radius, 2 * m_radius);
    QPainterPath path;
    // Qt's arcs count counter-clockwise from 3 o'clock.
    if (m_hole > 0) {
        const QRectF inner(c.x() - m_hole, c.y() - m_hole, 2 * m_hole, 2 * m_hole);
        path.arcMoveTo(outer, 90 - start);
        path.arcTo(outer, 90 - start, -span);
        // Runs back from the slice's end to its start. arcTo() joins the arcs with one straight
        // edge, and closeSubpath() adds the other.
        path.arcTo(inner, 90 - start - span, span);
    } else {
        path.moveTo(c);
        path.arcTo(outer, 90 - start, -span);
    }
    path.closeSubpath();
    return path;
}

QRectF DonutRing::boundingRect() const
{
    return m_plot;
}

void DonutRing::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!(m_total > 0) || !(m_radius > 0))
        return;
    painter->save();
    // boundingRect() is just the plot, so a slice that stands out beyond it must be cut off.
    painter->setClipRect(m_plot);
    for (int k = 0; k < m_slices.size(); ++k) {
        painter->setPen(m_slices[k].pen);
        painter->setBrush(m_slices[k].brush);
        painter->drawPath(slicePath(k));
    }
    // Labels get a second pass so that no slice is painted over them.
    for (int k = 0; k < m_slices.size(); ++k) {
        if (!m_places[k].drawn)
            continue;
        painter->setFont(m_slices[k].labelFont);
        painter->setPen(m_slices[k].labelColor);
        painter->drawText(m_places[k].baseline, m_slices[k].label);
    }
    painter->restore();
}
