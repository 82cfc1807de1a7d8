/*
 * Moves a view's content offset by finger drags and by timed runs. The pan recogniser feeds
 * handlePan(), which either follows the finger or passes the drag to the subclass hooks; on
 * release endDrag() picks a resting offset and decelerateTo() glides there. Finger moves and
 * animation ticks alike go through setContentOffset(const QPointF&), the one place that reports
 * did-scroll. Timed scrolls and settling share m_animation, so each stops the previous run before
 * starting its own.
 */
#include "ScrollView.h"

#include "Animation.h"
#include "PanGestureRecognizer.h"
#include "ScrollViewDelegate.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kSettleDuration = 0.3;
constexpr double kAnimatedDuration = 0.3;
// A flick faster than this (points per second) turns the page.
constexpr double kPageFlickVelocity = 300;
}

ScrollView::ScrollView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    m_pan = new PanGestureRecognizer(this);
    // Touches of rows and buttons inside still end normally unless the drag
    // has really begun.
    m_pan->setCancelsTouchesInView(true);
    // A sideways scroller inside (a legend in a pager) that takes a swipe
    // keeps it: both moving would turn the page under the finger too.
    m_pan->setYieldsToInnerScrollViews([] { return true; });
    m_pan->addTarget(this, [this](GestureRecognizer* r) { handlePan(r); });
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView()
{
    stopAnimation();
}

ScrollViewDelegate* ScrollView::scrollDelegate() const
{
    // The delegate is stored as a plain QObject, so the interface is found by a cross-cast; an
    // object that does not implement it gives null and simply hears nothing.
    return m_delegate ? dynamic_cast<ScrollViewDelegate*>(m_delegate.data()) : nullptr;
}

void ScrollView::setContentSize(const QSizeF& size)
{
    m_contentSize = QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height()));
    update();
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    // Only the limits change, not the offset. A delegate that sets a top inset of 60 in
    // did-end-dragging gets a resting y of -60 instead of 0, because endDrag() reads the limits
    // again.
    m_inset = inset;
}

void ScrollView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
    // This stops the finger only; code can still move the content.
    m_pan->setEnabled(on);
}

void ScrollView::setContentOffset(const QPointF& offset)
{
    // Compared before the base call, which overwrites the old offset. During a capture the
    // delegate is told even when the offset stays the same.
    const bool changed = offset != contentOffset();
    View::setContentOffset(offset);
    if (changed || Animation::isCapturing())
        didScroll();
}

void ScrollView::didScroll()
{
    if (ScrollViewDelegate* d = scrollDelegate())
        d->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    if (!animated) {
        // A run still in progress would overwrite this offset at its next tick.
        stopAnimation();
        setContentOffset(offset);
        return;
    }
    // The constant is a double, so this picks the duration overload and not this method again.
    setContentOffset(offset, kAnimatedDuration);
}

void ScrollView::setContentOffset(const QPointF& offset, double duration, std::function<void(bool)> completion)
{
    stopAnimation();
    const QPointF from = contentOffset();
    QPointer<ScrollView> self(this);
    m_animation = Animation::run(
        std::max(0.0, duration), this,
        [self, from, offset](double t) {
            // Linear between the two ends: from y 0 to 200, t = 0.25 gives 50.
            if (self)
                self->setContentOffset(from + (offset - from) * t);
        },
        [self, offset, completion](bool finished) {
            if (!self)
                return;
            // A finished run lands exactly on the target; an unfinished one leaves the content
            // where it is. The delegate and completion are called in both cases.
            if (finished && self->contentOffset() != offset)
                self->setContentOffset(offset);
            if (ScrollViewDelegate* d = self->scrollDelegate())
                d->scrollViewDidEndScrollingAnimation(self);
            if (completion)
                completion(finished);
        });
}

void ScrollView::stopAnimation()
{
    if (m_animation) {
        QPointer<Animation> a = m_animation;
        m_animation = nullptr;
        a->deleteLater();
    }
    // With the flag down, a settle's completion returns early, so an interrupted settle does not
    // report did-end-decelerating.
    m_decelerating = false;
}

QPointF ScrollView::minimumContentOffset() const
{
    return QPointF(-m_inset.left, -m_inset.top);
}

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF lo = minimumContentOffset();
    const double maxX = m_contentSize.width() + m_inset.right - frame().width();
    const double maxY = m_contentSize.height() + m_inset.bottom - frame().height();
    // Content smaller than the frame would put the maximum below the minimum, which std::clamp
    // does not allow. Without insets, 300 points of content in a 480 frame give -180, raised to 0;
    // 1000 points give 520.
    return QPointF(std::max(lo.x(), maxX), std::max(lo.y(), maxY));
}

QPointF ScrollView::clampOffset(const QPointF& p) const
{
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    return QPointF(std::clamp(p.x(), lo.x(), hi.x()), std::clamp(p.y(), lo.y(), hi.y()));
}

// With a minimum of 0, a pull to y = -80 shows -40; without bouncing it stays at 0.
QPointF ScrollView::rubberBand(const QPointF& p) const
{
    const QPointF c = clampOffset(p);
    if (!m_bounces)
        return c;
    // Past an edge the content follows the finger at half speed.
    return c + (p - c) * 0.5;
}

void ScrollView::handlePan(GestureRecognizer* recognizer)
{
    auto* pan = static_cast<PanGestureRecognizer*>(recognizer);
    const QPointF translation = pan->translationInView(this);
    switch (pan->state()) {
    case GestureRecognizer::Began: {
        stopAnimation();
        // Asked once per drag; the answer holds until the drag ends. On a refusal the start offset
        // and m_dragging stay untouched and the delegate is not told.
        m_panScrolls = panShouldScroll(translation);
        if (!m_panScrolls)
            return;
        m_dragStartOffset = contentOffset();
        m_dragging = true;
        if (ScrollViewDelegate* d = scrollDelegate())
            d->scrollViewWillBeginDragging(this);
        // The distance already covered when the pan began is applied at once.
        [[fallthrough]];
    }
    case GestureRecognizer::Changed: {
        if (!m_panScrolls) {
            panMovedUnscrolled(translation);
            return;
        }
        // The offset runs against the finger: moving it up 30 points raises y by 30.
        QPointF delta = -translation;
        // Only the directions the content can move in follow the finger
        // (a pull past the top is allowed while bouncing).
        if (m_contentSize.width() <= frame().width() && !m_paging)
            delta.setX(0);
        // Vertical movement is locked only if the content is also wider than the frame, so a short
        // list can still be pulled down.
        if (m_contentSize.height() <= frame().height() && m_contentSize.width() > frame().width())
            delta.setY(0);
        setContentOffset(rubberBand(m_dragStartOffset + delta));
        break;
    }
    case GestureRecognizer::Ended:
    case GestureRecognizer::Cancelled:
        if (!m_panScrolls) {
            panEndedUnscrolled(translation, pan->velocityInView(this));
            m_panScrolls = true;
            return;
        }
        // A cancelled pan counts as released without speed, so it cannot turn a page by a flick.
        endDrag(pan->state() == GestureRecognizer::Ended ? pan->velocityInView(this) : QPointF());
        break;
    default:
        break;
    }
}

// Each axis rounds to the nearest page, and a flick adds a page only if rounding still gives the
// starting one, so a long fast drag does not skip two. With 320-point pages from offset 0, release
// at 100 with velocity -500 rounds to 0 and goes on to 320; release at 200 already rounds to page
// 1 and stays there. The final clamp keeps a flick on the last page within the content.
QPointF ScrollView::pagedTarget(const QPointF& velocity) const
{
    const double w = frame().width();
    const double h = frame().height();
    QPointF target = contentOffset();
    auto page = [](double offset, double size, double v, double start) {
        if (size <= 0)
            return offset;
        double p = std::round(offset / size);
        const double startPage = std::round(start / size);
        if (std::abs(v) > kPageFlickVelocity && p == startPage)
            p += v < 0 ? 1 : -1; // finger moving left shows the next page
        return p * size;
    };
    target.setX(page(target.x(), w, velocity.x(), m_dragStartOffset.x()));
    target.setY(page(target.y(), h, velocity.y(), m_dragStartOffset.y()));
    return clampOffset(target);
}

void ScrollView::endDrag(const QPointF& velocity)
{
    m_dragging = false;
    const QPointF now = contentOffset();
    QPointF target = m_paging ? pagedTarget(velocity) : clampOffset(now);
    // When the content already rests in a valid place, no settle runs and did-end-decelerating
    // does not follow.
    const bool willDecelerate = target != now;
    if (ScrollViewDelegate* d = scrollDelegate())
        d->scrollViewDidEndDragging(this, willDecelerate);
    if (!willDecelerate)
        return;
    // The delegate may have changed the insets (a refresh header holding the
    // content open), so the resting place is worked out again.
    target = m_paging ? pagedTarget(velocity) : clampOffset(contentOffset());
    decelerateTo(target);
}

void ScrollView::decelerateTo(const QPointF& target)
{
    stopAnimation();
    // Must come after stopAnimation(), which clears the flag.
    m_decelerating = true;
    const QPointF from = contentOffset();
    QPointer<ScrollView> self(this);
    m_animation = Animation::run(
        kSettleDuration, this,
        [self, from, target](double t) {
            if (self)
                self->setContentOffset(from + (target - from) * t);
        },
        [self, target](bool) {
            if (!self || !self->m_decelerating)
                return;
            if (self->contentOffset() != target)
                self->setContentOffset(target);
            // State is cleared before the delegate is called, so a scroll it starts from there
            // keeps its own m_animation.
            self->m_decelerating = false;
            self->m_animation = nullptr;
            if (ScrollViewDelegate* d = self->scrollDelegate())
                d->scrollViewDidEndDecelerating(self);
        });
}
