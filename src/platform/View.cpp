/*
 * Builds a tree of views with frames, scroll offsets, opacity and rotation on top of QWidget.
 * Frame, alpha and rotation keep the wanted value beside the one on screen, while the content
 * offset has a single value that an animation itself moves. A setter applies its value at once or,
 * while Animation is capturing, hands over a step function that applies values in between. Frames
 * reach Qt through applyGeometry(), which adds the parent's offset and the view's own overflow, so
 * a change of either must place the children again. Painting shifts the painter by widgetOffset(),
 * so drawing code works in the view's own coordinates.
 */
#include "View.h"

#include "Animation.h"
#include "GestureRecognizer.h"
#include "Touch.h"

#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// At or below this alpha a view counts as invisible: its widget is hidden, hitTest() passes it
// over and isShownOnScreen() is false.
constexpr double kTransparent = 0.01;

// Moves each edge value linearly: x going from 10 to 30 is 15 at t = 0.25. t is not clamped here.
QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}
} // namespace

View::View(const QRectF& frame, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation, false);
    setFocusPolicy(Qt::NoFocus);
    // During construction the virtual layoutSubviews() reached from setFrame() is View's own empty
    // one, so a subclass's layout does not run for this first size.
    setFrame(frame);
}

View::~View() = default;

// Scrolling moves content up and left, overflow moves it down and right. With an offset of (0,
// 100) and no overflow, the own point (0, 100) lands on widget pixel (0, 0).
QPointF View::widgetOffset() const
{
    return QPointF(m_overflow.left(), m_overflow.top()) - m_boundsOrigin;
}

// Stores the wanted frame at once, so frame() gives the target even while the widget is still
// moving towards it. Subviews are then resized and the parent's overflow is worked out again.
void View::setFrame(const QRectF& frame)
{
    const QRectF old = m_frame;
    QRectF f = frame;
    // NaN or infinity in one value discards the whole rectangle, because such a number would
    // spread through the overflow and rounding sums.
    if (!std::isfinite(f.x()) || !std::isfinite(f.y()) || !std::isfinite(f.width()) || !std::isfinite(f.height()))
        f = QRectF();
    if (f.width() < 0)
        f.setWidth(0);
    if (f.height() < 0)
        f.setHeight(0);
    m_frame = f;
    if (Animation::isCapturing() && old != f) {
        // The step function remembers this number and does nothing once a later setFrame() has
        // raised it, so two animations never fight over one frame.
        const quint64 gen = ++m_frameGen;
        QPointer<View> self(this);
        // Starting from the frame on screen lets a new animation take over from a running one
        // without a jump.
        const QRectF from = m_presentedFrame.isNull() ? old : m_presentedFrame;
        Animation::addCaptured(this, [self, gen, from, f](double t) {
            if (self && self->m_frameGen == gen)
                self->applyGeometry(lerp(from, f, t));
        });
    } else {
        // Raised even when the frame is the same, so setting the current frame outside a capture
        // stops a running animation and snaps to the target.
        ++m_frameGen;
        applyGeometry(f);
    }
    // Only a new size concerns the subviews. Under a capture their own setFrame() calls are
    // captured too, so they animate along with this view.
    if (old.size() != f.size()) {
        autoresize(old.size(), f.size());
        layoutSubviews();
    }
    // The parent's overflow is measured from its children's frames, so a move alone can change it.
    if (View* parent = superview())
        parent->updateOverflow();
}

void View::setCenter(const QPointF& c)
{
    QRectF f = m_frame;
    f.moveCenter(c);
    setFrame(f);
}

// Turns a frame in the parent's coordinates into whole widget pixels. The widget covers the frame
// plus the overflow: a frame at (10, 20) sized 100 x 40 with a top overflow of 5, in an unscrolled
// parent without overflow, becomes a widget at (10, 15) sized 100 x 45.
void View::applyGeometry(const QRectF& presented)
{
    m_presentedFrame = presented;
    QPointF origin = presented.topLeft();
    if (View* parent = superview())
        origin += parent->widgetOffset();
    origin -= QPointF(m_overflow.left(), m_overflow.top());
    const QSizeF size(presented.width() + m_overflow.left() + m_overflow.right(),
                      presented.height() + m_overflow.top() + m_overflow.bottom());
    const QRect r(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))),
                  QSize(int(std::lround(size.width())), int(std::lround(size.height()))));
    // Skipping an equal rectangle avoids needless work when an animation step moves by less than a
    // pixel.
    if (geometry() != r)
        setGeometry(r);
}

void View::setContentOffset(const QPointF& offset)
{
    const QPointF old = m_boundsOrigin;
    if (Animation::isCapturing() && old != offset) {
        const quint64 gen = ++m_offsetGen;
        QPointer<View> self(this);
        // contentOffset() gives the target until the first step runs and the value in between
        // after that, unlike frame(), which gives the target throughout.
        m_boundsOrigin = offset;
        Animation::addCaptured(this, [self, gen, old, offset](double t) {
            if (!self || self->m_offsetGen != gen)
                return;
            self->m_boundsOrigin = old + (offset - old) * t;
            // Child widgets sit at frame minus offset, so each step has to place them again.
            self->relayoutChildren();
            self->update();
        });
        return;
    }
    ++m_offsetGen;
    m_boundsOrigin = offset;
    relayoutChildren();
    update();
}

void View::setRotation(double radians)
{
    if (!std::isfinite(radians))
        return;
    const double old = m_rotation;
    m_rotation = radians;
    if (Animation::isCapturing() && old != radians) {
        const quint64 gen = ++m_rotationGen;
        QPointer<View> self(this);
        Animation::addCaptured(this, [self, gen, old, radians](double t) {
            if (!self || self->m_rotationGen != gen)
                return;
            // Only the drawn angle moves; rotation() already gives the target. The steps start
            // from the previous wanted angle, not from the one on screen.
            self->m_presentedRotation = old + (radians - old) * t;
            self->update();
        });
        return;
    }
    ++m_rotationGen;
    m_presentedRotation = radians;
    update();
}

// Uses the frame each child has on screen, so a child in the middle of its own animation keeps its
// place. A presented frame with no width and no height counts as not set, and the wanted frame
// stands in.
void View::relayoutChildren()
{
    for (View* child : subviews())
        child->applyGeometry(child->m_presentedFrame.isNull() ? child->m_frame : child->m_presentedFrame);
}

// The default answers with the present size, so sizeToFit() changes something only where a
// subclass overrides this.
QSizeF View::sizeThatFits(const QSizeF&) const
{
    return m_frame.size();
}

void View::sizeToFit()
{
    const QSizeF s = sizeThatFits(m_frame.size());
    setFrame(QRectF(m_frame.topLeft(), s));
}

// ---- hierarchy

void View::addSubview(View* view)
{
    // isDescendantOfView() also walks the ancestors, so a view cannot be put inside its own
    // subview and close a loop.
    if (!view || view == this || isDescendantOfView(view))
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    // A view that is already a subview also comes to the front here.
    view->raise();
    // The widget's position depends on this parent's offset and overflow, so it must be computed
    // again after a change of parent.
    view->applyGeometry(view->m_frame);
    // Qt hides a widget whose parent changes; this shows it again unless it is hidden or
    // transparent.
    view->applyVisibility();
    updateOverflow();
}

void View::insertSubviewBelow(View* view, View* sibling)
{
    addSubview(view);
    // addSubview() may have refused the view, so its parent is checked again before stacking.
    if (view && sibling && sibling->superview() == this && view->superview() == this)
        view->stackUnder(sibling);
}

void View::insertSubviewAbove(View* view, View* sibling)
{
    addSubview(view);
    if (!view || !sibling || sibling->superview() != this || view->superview() != this)
        return;
    // Qt can only stack under: put every sibling above `sibling` above `view`.
    const QList<View*> subs = subviews();
    // With A, B, C and a new V to go above A, addSubview() gives A, B, C, V. Raising V, then B,
    // then C leaves A, V, B, C. The list is taken beforehand, so raising does not disturb the
    // loop.
    const int at = subs.indexOf(sibling);
    view->raise();
    for (int i = at + 1; i < subs.size(); ++i)
        if (subs[i] != view)
            subs[i]->raise();
}

void View::removeFromSuperview()
{
    // Read before the parent is cleared, since superview() gives null afterwards. The view is left
    // without a parent, so from then on no superview deletes it.
    View* parent = superview();
    if (parentWidget()) {
        hide();
        setParent(nullptr);
    }
    if (parent)
        parent->updateOverflow();
}

void View::bringSubviewToFront(View* view)
{
    if (view && view->superview() == this)
        view->raise();
}

void View::sendSubviewToBack(View* view)
{
    if (view && view->superview() == this)
        view->lower();
}

View* View::superview() const
{
    return qobject_cast<View*>(parentWidget());
}

// Relies on Qt keeping children() in stacking order, where raise() moves a widget to the end. The
// cast drops children that are not views, such as recognisers and opacity effects.
QList<View*> View::subviews() const
{
    QList<View*> out;
    for (QObject* o : children())
        if (auto* v = qobject_cast<View*>(o); v && v->parentWidget() == this)
            out.append(v);
    return out;
}

// A view counts as its own descendant, and a null argument gives false.
bool View::isDescendantOfView(const View* view) const
{
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w == view)
            return true;
    return false;
}

// Tags start at 0, so a search for 0 finds this view itself unless it was given another tag.
View* View::viewWithTag(int tag)
{
    if (m_tag == tag)
        return this;
    for (View* child : subviews())
        if (View* found = child->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // The removed child may be half destroyed at this moment, so the measuring waits for the event
    // loop. With this view as its context, the timer does not fire once the view is gone.
    if (event->removed())
        QTimer::singleShot(0, this, [this] { updateOverflow(); });
}

// ---- appearance

void View::setHidden(bool hidden)
{
    m_hidden = hidden;
    applyVisibility();
}

void View::setAlpha(double alpha)
{
    if (!std::isfinite(alpha))
        return;
    alpha = qBound(0.0, alpha, 1.0);
    const double old = m_alpha;
    m_alpha = alpha;
    if (Animation::isCapturing() && old != alpha) {
        const quint64 gen = ++m_alphaGen;
        QPointer<View> self(this);
        Animation::addCaptured(this, [self, gen, old, alpha](double t) {
            // alpha() and hitTest() already use the target; only the opacity on screen passes
            // through the values in between.
            if (self && self->m_alphaGen == gen)
                self->applyOpacity(old + (alpha - old) * t);
        });
        return;
    }
    ++m_alphaGen;
    applyOpacity(alpha);
}

void View::applyOpacity(double alpha)
{
    // Close to opaque the effect is dropped, because Qt renders a widget with an effect through an
    // extra offscreen image. Qt deletes the effect it replaces.
    if (alpha > 0.999) {
        if (graphicsEffect())
            setGraphicsEffect(nullptr);
    } else if (alpha > kTransparent) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha);
    }
    // A fully transparent view is not drawn at all (and not hit, see hitTest).
    m_presentedAlpha = alpha;
    applyVisibility();
}

// Hidden flag and opacity on screen decide together, so fading in a view that is set hidden does
// not show it.
void View::applyVisibility()
{
    if (parentWidget() || isWindow())
        setVisible(!m_hidden && m_presentedAlpha > kTransparent);
}

void View::setBackgroundColor(const QBrush& brush)
{
    m_background = brush;
    update();
}

void View::setClipsToBounds(bool clips)
{
    m_clips = clips;
    updateOverflow();
}

// Measures how far shown children stick out past each edge and widens the widget by that much,
// since Qt cuts children off at their parent's rectangle. A 20 x 20 child at (30, -10) in a 40 x
// 40 view gives 10 at the top and 10 at the right. The children's wanted frames count, not the
// animated ones.
void View::updateOverflow()
{
    QMarginsF overflow;
    if (!m_clips) {
        const QRectF own(QPointF(0, 0), m_frame.size());
        for (View* child : subviews()) {
            if (child->isHidden())
                continue;
            const QRectF f = child->m_frame.translated(-m_boundsOrigin);
            overflow.setLeft(std::max(overflow.left(), own.left() - f.left()));
            overflow.setTop(std::max(overflow.top(), own.top() - f.top()));
            overflow.setRight(std::max(overflow.right(), f.right() - own.right()));
            overflow.setBottom(std::max(overflow.bottom(), f.bottom() - own.bottom()));
        }
    }
    // Stopping when nothing changed spares the whole subtree a new placement.
    if (overflow == m_overflow)
        return;
    m_overflow = overflow;
    applyGeometry(m_presentedFrame.isNull() ? m_frame : m_presentedFrame);
    // A new left or top overflow shifts widgetOffset(), so the children must move to stay in place
    // on screen.
    relayoutChildren();
    update();
}

// Several requests before the event loop runs again end in one layout pass. Calling
// layoutIfNeeded() sooner does the work at once and leaves the timer nothing to do.
void View::setNeedsLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] { layoutIfNeeded(); });
}

void View::layoutIfNeeded()
{
    if (!m_layoutPending)
        return;
    // Cleared before the layout runs, so a request made from inside layoutSubviews() schedules
    // another pass instead of being lost.
    m_layoutPending = false;
    layoutSubviews();
}

// Shares the change of size among a child's flexible margins and size in proportion to their old
// lengths. When a parent grows from 100 to 200, a child at x 10 with width 80 becomes 180 wide if
// only its width is flexible; with only both margins flexible, each gains 50 and x becomes 60.
void View::autoresize(const QSizeF& oldSize, const QSizeF& newSize)
{
    if (oldSize.isEmpty() && oldSize.width() == 0 && oldSize.height() == 0)
        return; // a view that had no size yet has nothing to keep in proportion
    const double dw = newSize.width() - oldSize.width();
    const double dh = newSize.height() - oldSize.height();
    for (View* child : subviews()) {
        const int m = child->m_autoresizing;
        if (m == FlexibleNone)
            continue;
        QRectF f = child->m_frame;
        auto share = [](double delta, bool a, double va, bool b, double vb, bool c, double vc, double* out) {
            const int n = int(a) + int(b) + int(c);
            if (n == 0)
                return;
            const double total = (a ? va : 0) + (b ? vb : 0) + (c ? vc : 0);
            // When the flexible parts add up to nothing or less there is no proportion to follow,
            // so the change is split evenly.
            out[0] = a ? (total > 0 ? delta * va / total : delta / n) : 0;
            out[1] = b ? (total > 0 ? delta * vb / total : delta / n) : 0;
            out[2] = c ? (total > 0 ? delta * vc / total : delta / n) : 0;
        };
        double h[3] = {0, 0, 0};
        share(dw, m & FlexibleLeftMargin, f.left(), m & FlexibleWidth, f.width(), m & FlexibleRightMargin,
              oldSize.width() - f.right(), h);
        double v[3] = {0, 0, 0};
        share(dh, m & FlexibleTopMargin, f.top(), m & FlexibleHeight, f.height(), m & FlexibleBottomMargin,
              oldSize.height() - f.bottom(), v);
        // The far margin's share is not applied: it results from the new position and size. Size
        // is held at 0 when the parent shrinks by more than the child has.
        f = QRectF(f.x() + h[0], f.y() + v[0], std::max(0.0, f.width() + h[1]), std::max(0.0, f.height() + v[1]));
        child->setFrame(f);
    }
}

void View::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.translate(widgetOffset());
    // Turns about the middle of the bounds. Subviews are widgets that paint themselves, so they do
    // not turn with it.
    if (m_presentedRotation != 0) {
        const QPointF c = bounds().center();
        p.translate(c);
        p.rotate(m_presentedRotation * 180.0 / M_PI);
        p.translate(-c);
    }
    if (m_background.style() != Qt::NoBrush) {
        QBrush b = m_background;
        if (b.style() == Qt::TexturePattern) {
            // Patterns start at the view's own origin.
            b.setTransform(QTransform::fromTranslate(m_boundsOrigin.x(), m_boundsOrigin.y()));
        }
        fillInBands(p, bounds(), b);
    }
    draw(p);
}

void View::fillInBands(QPainter& p, const QRectF& area, const QBrush& brush)
{
    // Qt's raster engine hands a fill of 96 rows or more to its thread pool,
    // whose threads it starts on that first use, one per processor: the
    // pattern behind a full-screen view made every start pay for them.
    // Bands of fewer rows stay on this thread and give the same pixels, since
    // every row is blended on its own and a pattern is anchored by its brush,
    // not by the rectangle. Only whole pixels are cut, so no edge moves.
    constexpr int kRowsPerBand = 64;
    const QRect whole = area.toRect();
    // Banding needs whole pixels both before and after the transform and no scaling or rotation;
    // other areas go to Qt in one piece.
    if (p.transform().type() > QTransform::TxTranslate || QRectF(whole) != area || whole.height() <= kRowsPerBand
        || QRectF(p.transform().mapRect(QRectF(whole)).toRect()) != p.transform().mapRect(QRectF(whole))) {
        p.fillRect(area, brush);
        return;
    }
    // QRect's bottom() is the last row itself, hence the + 1: 150 rows from y = 0 give bands of
    // 64, 64 and 22.
    for (int y = whole.top(); y <= whole.bottom(); y += kRowsPerBand)
        p.fillRect(QRect(whole.left(), y, whole.width(), std::min(kRowsPerBand, whole.bottom() + 1 - y)), brush);
}

void View::draw(QPainter&) {}

// ---- touches

bool View::pointInside(const QPointF& point) const
{
    return bounds().contains(point);
}

// Asks the front subview first and falls back to this view. It works with wanted frames and alpha,
// so a moving view is hit at its destination, and a child outside the bounds gets no touch unless
// pointInside() is overridden.
View* View::hitTest(const QPointF& point)
{
    if (m_hidden || m_alpha <= kTransparent || !m_interaction || !isVisible())
        return nullptr;
    if (!pointInside(point))
        return nullptr;
    const QList<View*> subs = subviews();
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        View* child = *it;
        // For a child framed at (10, 20) and scrolled to (0, 100), the point (15, 25) becomes (5,
        // 105) in the child's coordinates.
        const QPointF inChild = point - child->m_frame.topLeft() + child->m_boundsOrigin;
        if (View* hit = child->hitTest(inChild))
            return hit;
    }
    return this;
}

// The defaults drop the touch; they do not pass it on to the superview.
void View::touchesBegan(const Touch&) {}
void View::touchesMoved(const Touch&) {}
void View::touchesEnded(const Touch&) {}
void View::touchesCancelled(const Touch&) {}

bool View::gestureRecognizerShouldBegin(GestureRecognizer*)
{
    return true;
}

void View::addGestureRecognizer(GestureRecognizer* recognizer)
{
    if (!recognizer)
        return;
    // Taken off its former view's list first, so that two views do not list the same recogniser.
    if (GestureRecognizer* r = recognizer; r->view() && r->view() != this)
        r->view()->removeGestureRecognizer(r);
    recognizer->setParent(this);
    recognizer->attach(this);
    for (const auto& existing : m_recognizers)
        if (existing == recognizer)
            return;
    m_recognizers.append(recognizer);
}

// Also clears out entries whose recogniser has been deleted; running backwards keeps the remaining
// indexes right.
void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    for (int i = m_recognizers.size() - 1; i >= 0; --i)
        if (!m_recognizers[i] || m_recognizers[i] == recognizer)
            m_recognizers.removeAt(i);
    if (recognizer && recognizer->view() == this)
        recognizer->attach(nullptr);
}

QList<GestureRecognizer*> View::gestureRecognizers() const
{
    QList<GestureRecognizer*> out;
    for (const auto& r : m_recognizers)
        if (r)
            out.append(r);
    return out;
}

// ---- coordinates

QPointF View::convertToWindow(const QPointF& point) const
{
    // Goes through the real widget positions, so during an animation the result follows what is on
    // screen, rounded to pixels.
    return mapTo(window(), point + widgetOffset());
}

QPointF View::convertFromWindow(const QPointF& windowPoint) const
{
    return mapFrom(window(), windowPoint) - widgetOffset();
}

// Goes by way of window coordinates, so both views should be in the same window. A null view
// leaves the result in window coordinates.
QPointF View::convertPointToView(const QPointF& point, const View* view) const
{
    const QPointF w = convertToWindow(point);
    return view ? view->convertFromWindow(w) : w;
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const
{
    return QRectF(convertPointToView(rect.topLeft(), view), rect.size());
}

// Checks wanted values up to the first window, whose own visibility then decides. A view partway
// through fading out to 0 already counts as not shown.
bool View::isShownOnScreen() const
{
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        if (auto* v = qobject_cast<const View*>(w); v && (v->m_hidden || v->m_alpha <= kTransparent))
            return false;
        if (w->isWindow())
            return w->isVisible();
    }
    return false;
}

// The setters called inside changes register their steps between the two Animation calls. An empty
// changes still closes the capture it opened.
void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    Animation::beginCapture();
    if (changes)
        changes();
    Animation::endCapture(duration, std::move(completion));
}
