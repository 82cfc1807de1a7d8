/*
 * Works out which stretch of an axis is shown and moves it. Pans, zooms and jumps to the end all
 * compute a wanted range and hand it to setRange(), which clamps it and applies it at once or
 * through an animation. Listeners hear of a move through rangeChanged(), while a reset drops the
 * visible range so that range() falls back to the default or the data.
 */
#include "ChartAxis.h"

#include "ChartView.h"
#include "Clock.h"

#include <QVariantAnimation>
#include <cmath>

ChartAxis::ChartAxis(Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{
}

StyleNode* ChartAxis::style()
{
    if (!m_style)
        m_style = new StyleNode(StyleNode::Axis, this);
    return m_style;
}

void ChartAxis::setTitle(const QString& t)
{
    m_title = t;
}

ChartRange ChartAxis::range() const
{
    if (m_visible.isValid())
        return m_visible;
    return m_default.isValid() ? m_default : m_data;
}

ChartRange ChartAxis::limits() const
{
    return m_default.united(m_data);
}

// Shifts a range back inside the limits with its span kept: with limits 0 to 100, 90 to 120
// becomes 70 to 100. An invalid or zero-span range comes back unchanged.
ChartRange ChartAxis::clamp(const ChartRange& r) const
{
    const ChartRange lim = limits();
    if (!r.isValid() || !lim.isValid() || !(r.span() > 0))
        return r;
    if (r.span() >= lim.span())
        return lim;
    double lo = r.minimum(), hi = r.maximum();
    if (lo < lim.minimum()) {
        hi += lim.minimum() - lo;
        lo = lim.minimum();
    }
    if (hi > lim.maximum()) {
        lo -= hi - lim.maximum();
        hi = lim.maximum();
    }
    return ChartRange(lo, hi);
}

void ChartAxis::applyRange(const ChartRange& r)
{
    if (m_visible == r)
        return;
    m_visible = r;
    emit rangeChanged();
}

void ChartAxis::setRange(const ChartRange& r, bool animated)
{
    if (!r.isValid() || !std::isfinite(r.minimum()) || !std::isfinite(r.maximum()) || r.maximum() < r.minimum())
        return;
    // A running animation would go on overwriting the new range. It is stopped before range() is
    // read, so the next one starts from where it had got to.
    if (m_animation)
        m_animation->stop();
    const ChartRange target = clamp(r);
    const ChartRange from = range();
    if (!animated || Clock::instantAnimations() || !from.isValid()) {
        applyRange(target);
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(Clock::toRealMs(0.4));
    anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim, &QVariantAnimation::valueChanged, this, [this, from, target](const QVariant& v) {
        const double t = v.toDouble();
        applyRange(ChartRange(from.minimum() + (target.minimum() - from.minimum()) * t,
            from.maximum() + (target.maximum() - from.maximum()) * t));
    });
    // Ends on the exact target, whatever rounding the interpolation left.
    connect(anim, &QVariantAnimation::finished, this, [this, target] { applyRange(target); });
    m_animation = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChartAxis::resetZoom()
{
    if (m_animation)
        m_animation->stop();
    m_visible = ChartRange();
    emit rangeChanged();
}

void ChartAxis::panToEnd(bool animated)
{
    const ChartRange lim = limits();
    const ChartRange now = range();
    if (!lim.isValid() || !now.isValid())
        return;
    // The default range may reach past the data, so the data's own end is preferred.
    const double end = m_data.isValid() ? m_data.maximum() : lim.maximum();
    setRange(ChartRange(end - now.span(), end), animated);
}

void ChartAxis::panBy(double delta)
{
    if (!m_panGesture || delta == 0 || !std::isfinite(delta))
        return;
    const ChartRange now = range();
    if (!now.isValid())
        return;
    setRange(ChartRange(now.minimum() + delta, now.maximum() + delta));
}

// Keeps the anchor at the same relative place unless clamping shifts the result: 0 to 100 with
// factor 2 and anchor 25 gives 12.5 to 62.5.
void ChartAxis::zoomBy(double factor, double anchor)
{
    if (!m_zoomGesture || !(factor > 0) || !std::isfinite(factor) || factor == 1.0)
        return;
    const ChartRange now = range();
    if (!now.isValid())
        return;
    setRange(ChartRange(anchor - (anchor - now.minimum()) / factor, anchor + (now.maximum() - anchor) / factor));
}
