/*
 * Filters the application's mouse events and keeps one touch at a time in m_active, from the left
 * press through begin, move and end. Recognisers are called before the view at each step, so that
 * their state can decide whether the view's touch goes on or is cancelled. While begin and move
 * call handlers, m_handingOut holds back a cancellation, which endIfCancelPending carries out
 * afterwards.
 */
#include "TouchRouter.h"

#include "Clock.h"
#include "GestureRecognizer.h"
#include "View.h"
#include "Window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineF>
#include <QMouseEvent>

namespace {
// Measured from the last uncancelled release to the new press. A press 0.3 later and 20 points
// away counts as the next tap; one 0.4 later starts again at 1.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 30;
int g_native = 0;
QPointer<TouchRouter> g_router;
} // namespace

bool TouchRouter::sendNative(QObject* receiver, QEvent* event)
{
    if (!receiver || !event)
        return false;
    // sendEvent runs the application's event filters too, so eventFilter would take this event
    // again; the counter makes it step aside. It is a count, not a flag, because a handler may
    // send another event before this one returns.
    ++g_native;
    const bool done = QCoreApplication::sendEvent(receiver, event);
    --g_native;
    return done;
}

TouchRouter::TouchRouter(QObject* parent)
    : QObject(parent)
{
}

void TouchRouter::install()
{
    if (g_router || !qApp)
        return;
    // qApp owns the router, and g_router goes null when it is deleted, so a repeated install adds
    // no second filter.
    g_router = new TouchRouter(qApp);
    qApp->installEventFilter(g_router);
}

void TouchRouter::cancelTouchesIn(const View* area)
{
    if (g_router)
        g_router->cancelIn(area);
}

void TouchRouter::cancelIn(const View* area)
{
    const View* v = m_active.view;
    if (!area || !m_active.live || !v || !v->isDescendantOfView(area))
        return;
    // Ending the touch now would change the lists the router is walking
    // through; it ends once the handlers have returned.
    if (m_handingOut > 0) {
        m_active.cancelPending = true;
        return;
    }
    end(m_active.last, true);
}

void TouchRouter::endIfCancelPending()
{
    if (m_handingOut == 0 && m_active.live && m_active.cancelPending)
        end(m_active.last, true);
}

bool TouchRouter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (g_native > 0)
        return false;
    if (t == QEvent::ContextMenu)
        return routeContextMenu(watched, static_cast<QContextMenuEvent*>(event));
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
        t != QEvent::MouseButtonDblClick)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* window = qobject_cast<Window*>(widget->window());
    if (!window)
        return false;
    if (widget->property("tessalyNativeMouse").toBool())
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPointF point = widget->mapTo(window, me->position());
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (me->button() == Qt::LeftButton)
            begin(window, point);
        break;
    case QEvent::MouseMove:
        if (m_active.live && (me->buttons() & Qt::LeftButton))
            move(point);
        break;
    case QEvent::MouseButtonRelease:
        if (me->button() == Qt::LeftButton && m_active.live)
            end(point, false);
        break;
    default:
        break;
    }
    // Swallowed even when no touch came of it, as with a right press or a move with no button
    // held, so the widget does not handle the event as well.
    return true;
}

bool TouchRouter::routeContextMenu(QObject* watched, QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Mouse)
        return false; // from the keyboard: the focused editor answers at its caret
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* window = widget ? qobject_cast<Window*>(widget->window()) : nullptr;
    if (!window || widget->property("tessalyNativeMouse").toBool())
        return false;
    const QPointF point = widget->mapTo(window, QPointF(event->pos()));
    View* hit = window->hitTest(point);
    if (!hit)
        return true;
    QContextMenuEvent routed(QContextMenuEvent::Mouse, hit->mapFrom(window, point.toPoint()), event->globalPos(),
                             event->modifiers());
    sendNative(hit, &routed);
    return true;
}

void TouchRouter::begin(Window* window, const QPointF& point)
{
    // The last touch never got its release; cancelling it keeps its view and recognisers from
    // being left midway.
    if (m_active.live)
        end(m_active.last, true);
    const double now = Clock::elapsed();
    int taps = 1;
    if (now - m_lastTapTime <= kMultiTapInterval && QLineF(point, m_lastTapPoint).length() <= kMultiTapDistance)
        taps = m_lastTapCount + 1;

    m_active = Active();
    m_active.window = window;
    m_active.start = m_active.last = point;
    m_active.tapCount = taps;
    m_active.live = true;
    View* hit = window->hitTest(point);
    m_active.view = hit;
    const Touch touch(window, hit, point, point, Touch::Began, taps);
    // With no view under the press the loop is skipped, and the touch stays live with nobody to
    // tell. Otherwise recognisers are listed from the hit view outwards, and that list serves for
    // the whole touch.
    for (View* v = hit; v; v = v->superview())
        for (GestureRecognizer* r : v->gestureRecognizers())
            if (r->isEnabled() && hit->gestureRecognizerShouldBegin(r) && r->shouldReceive(touch))
                m_active.recognizers.append(r);
    ++m_handingOut;
    for (const auto& r : m_active.recognizers)
        if (r)
            r->touchesBegan(touch);
    // A view whose touch is withdrawn before it began hears nothing of it.
    if (m_active.cancelPending)
        m_active.viewCancelled = true;
    else if (m_active.view && m_active.live)
        m_active.view->touchesBegan(touch);
    --m_handingOut;
    endIfCancelPending();
}

bool TouchRouter::recognizerTookOver() const
{
    for (const auto& r : m_active.recognizers) {
        if (!r || !r->cancelsTouchesInView())
            continue;
        const auto s = r->state();
        if (s == GestureRecognizer::Began || s == GestureRecognizer::Changed || s == GestureRecognizer::Ended)
            return true;
    }
    return false;
}

void TouchRouter::move(const QPointF& point)
{
    const Touch touch(m_active.window, m_active.view, point, m_active.last, Touch::Moved, m_active.tapCount);
    m_active.last = point;
    ++m_handingOut;
    for (const auto& r : m_active.recognizers)
        if (r)
            r->touchesMoved(touch);
    if (m_active.view && !m_active.viewCancelled && !m_active.cancelPending) {
        // The view hears of the takeover once; viewCancelled then keeps later moves and the end
        // from it, while the recognisers go on getting them.
        if (recognizerTookOver()) {
            m_active.viewCancelled = true;
            m_active.view->touchesCancelled(touch);
        } else {
            m_active.view->touchesMoved(touch);
        }
    }
    --m_handingOut;
    endIfCancelPending();
}

void TouchRouter::end(const QPointF& point, bool cancelled)
{
    // Handlers below work from a copy with m_active cleared, so a cancelTouchesIn from one of them
    // finds no live touch and cannot end this one twice.
    Active active = m_active;
    m_active = Active();
    const Touch touch(active.window, active.view, point, active.last,
                      cancelled ? Touch::Cancelled : Touch::Ended, active.tapCount);
    for (const auto& r : active.recognizers) {
        if (!r)
            continue;
        if (cancelled)
            r->touchesCancelled(touch);
        else
            r->touchesEnded(touch);
    }
    // recognizerTookOver reads m_active, already empty here, so the copy is tested instead. By now
    // each recogniser has handled the release, and one that recognises only at that point still
    // cancels the view's touch.
    bool tookOver = false;
    for (const auto& r : active.recognizers) {
        if (!r || !r->cancelsTouchesInView())
            continue;
        const auto s = r->state();
        if (s == GestureRecognizer::Began || s == GestureRecognizer::Changed || s == GestureRecognizer::Ended)
            tookOver = true;
    }
    if (active.view && !active.viewCancelled) {
        if (cancelled || tookOver)
            active.view->touchesCancelled(touch);
        else
            active.view->touchesEnded(touch);
    }
    // Reset comes last because the test above reads the states it clears.
    for (const auto& r : active.recognizers)
        if (r)
            r->reset();
    // A cancelled touch is no tap, so the count carries on from the one before it.
    if (!cancelled) {
        m_lastTapTime = Clock::elapsed();
        m_lastTapPoint = point;
        m_lastTapCount = active.tapCount;
    }
}
