/*
 * Draws a row of equally wide titled segments and turns a touch that ends inside one into a
 * selection. Titles, enabled flags and labels are parallel lists filled together in the
 * constructor, so one index serves all three. A finished touch goes from endTracking() through
 * segmentAtPoint() to setSelectedSegmentIndex(), and then the value-changed action is sent. The
 * labels carry the text and draw() paints the rest, so a change of selection, tint or enabled
 * state needs both refreshLabels() and update().
 */
#include "SegmentedControl.h"

#include "Image.h"
#include "Images.h"
#include "Label.h"
#include "Touch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kHeight = 29;
constexpr double kPadding = 6;
}

SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent)
    : Control(QRectF(), parent)
    , m_titles(items)
{
    setBackgroundColor(QBrush(Qt::NoBrush));
    const QFont f = Label::systemFont(13);
    // The widest title sets the width of every segment: three titles with a widest of 40.5 give 3
    // * (40.5 + 12) = 157.5, rounded up to 158.
    double widest = 0;
    for (const QString& t : items) {
        widest = std::max(widest, QFontMetricsF(f).horizontalAdvance(t));
        m_enabled.append(true);
        auto* l = new Label(QRectF(), this);
        l->setText(t);
        l->setFont(f);
        l->setTextAlignment(Qt::AlignHCenter);
        l->setAdjustsFontSizeToFitWidth(true);
        l->setMinimumFontSize(8);
        l->setBackgroundColor(QBrush(Qt::NoBrush));
        // The labels cover nearly the whole control, so they must let touches through to it.
        l->setUserInteractionEnabled(false);
        m_labels.append(l);
    }
    // Equal segments as wide as the widest title needs.
    setFrame(QRectF(0, 0, std::ceil(items.size() * (widest + 2 * kPadding)), kHeight));
    refreshLabels();
}

QString SegmentedControl::titleForSegmentAtIndex(int index) const
{
    return m_titles.value(index);
}

void SegmentedControl::setTitle(const QString& title, int index)
{
    if (index < 0 || index >= m_titles.size())
        return;
    m_titles[index] = title;
    m_labels[index]->setText(title);
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range clears the selection instead of being ignored.
    m_selected = (index >= 0 && index < m_titles.size()) ? index : kNoSegment;
    refreshLabels();
    update();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const
{
    return index >= 0 && index < m_enabled.size() && m_enabled[index];
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
    if (segment < 0 || segment >= m_enabled.size())
        return;
    // Disabling the selected segment does not deselect it: its fill stays and only its title turns
    // grey.
    m_enabled[segment] = enabled;
    refreshLabels();
    update();
}

void SegmentedControl::setTintColor(const QColor& c)
{
    m_tint = c;
    refreshLabels();
    update();
}

QRectF SegmentedControl::rectForSegment(int index) const
{
    // At least 1, so a control without titles does not divide by zero.
    const int n = std::max(1, int(m_titles.size()));
    const double w = frame().width() / n;
    return QRectF(index * w, 0, w, frame().height());
}

int SegmentedControl::segmentAtPoint(const QPointF& p) const
{
    // The right and bottom edges are outside. A control of zero width also returns here, before
    // the division below.
    if (m_titles.isEmpty() || p.x() < 0 || p.y() < 0 || p.x() >= frame().width() || p.y() >= frame().height())
        return kNoSegment;
    // With three segments over 300, x = 250 gives int(250 / 100) = 2. The clamp keeps rounding
    // near the right edge from yielding an index past the end.
    return std::clamp(int(p.x() / (frame().width() / m_titles.size())), 0, int(m_titles.size()) - 1);
}

void SegmentedControl::endTracking(const Touch& touch)
{
    Control::endTracking(touch);
    if (!isTouchInside())
        return;
    const int s = segmentAtPoint(touch.locationInView(this));
    if (s == kNoSegment || s == m_selected || !isEnabledForSegmentAtIndex(s))
        return;
    // Selected before the action is sent, so a handler that reads selectedSegmentIndex() gets the
    // new value.
    setSelectedSegmentIndex(s);
    sendActionsForControlEvents(ValueChanged);
}

void SegmentedControl::layoutSubviews()
{
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setFrame(rectForSegment(i).adjusted(3, 0, -3, 0));
}

void SegmentedControl::refreshLabels()
{
    // A tint such as (40, 40, 40), lightness about 0.16, counts as dark and gives unselected
    // titles a light grey; the default blue, at 0.5, colours them itself.
    const bool dark = m_tint.lightnessF() < 0.3;
    for (int i = 0; i < m_labels.size(); ++i) {
        QColor c = i == m_selected ? QColor(Qt::white) : (dark ? QColor(220, 220, 220) : m_tint);
        // Comes last so that grey also overrides the white of a selected segment.
        if (!isEnabledForSegmentAtIndex(i) || !isEnabled())
            c = QColor(120, 119, 122);
        m_labels[i]->setTextColor(c);
    }
}

void SegmentedControl::draw(QPainter& painter)
{
    Control::draw(painter);
    const QRectF b(QPointF(0, 0), frame().size());
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark tint draws with the bundle's segment images when it has them.
    const Image off = Images::named(QStringLiteral("segcontrol_uns.png"));
    const Image on = Images::named(QStringLiteral("segcontrol_sel.png"));
    // Both images are needed; if either is missing, the tint fill is used for the whole row.
    const bool images = m_tint.lightnessF() < 0.3 && !off.isNull() && !on.isNull();
    QPainterPath outline;
    // The half-unit inset keeps the 1-wide outline inside the bounds.
    outline.addRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.save();
    // Clipping rounds the outer corners of the end segments. It is undone before the outline is
    // drawn, or the outer half of that line would be cut off.
    painter.setClipPath(outline);
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRectF r = rectForSegment(i);
        if (images) {
            const EdgeInsets caps{0, 10, 0, 10};
            (i == m_selected ? on : off).resizableImageWithCapInsets(caps).draw(painter, r);
        } else if (i == m_selected) {
            painter.fillRect(r, m_tint);
        }
    }
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(images ? QColor(10, 10, 10) : m_tint, 1));
    painter.drawPath(outline);
    for (int i = 1; i < m_titles.size(); ++i) {
        const double x = rectForSegment(i).left();
        painter.drawLine(QPointF(x, 0), QPointF(x, b.height()));
    }
}
