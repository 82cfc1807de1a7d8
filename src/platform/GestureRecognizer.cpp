/*
 * Holds what gestures share: the latest touch, the current state and the callbacks to run when the
 * state is reported. The touch handlers here only record the touch and, on cancellation, end a
 * running gesture; other transitions go through the protected setState(). reset() returns to
 * Possible without a report.
 */
#include "GestureRecognizer.h"

#include "GestureRecognizerDelegate.h"
#include "View.h"

GestureRecognizer::GestureRecognizer(QObject* parent)
    : QObject(parent)
{
}

void GestureRecognizer::addTarget(QObject* receiver, std::function<void(GestureRecognizer*)> action)
{
    if (!receiver || !action)
        return;
    m_targets.push_back({QPointer<QObject>(receiver), std::move(action)});
}

View* GestureRecognizer::view() const
{
    return m_view;
}

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Disabling in mid-touch reports a cancellation only if the gesture had begun; a touch still
    // undecided is dropped silently.
    if (!enabled && m_tracking) {
        if (m_state == Began || m_state == Changed)
            setState(Cancelled);
        reset();
    }
}

QPointF GestureRecognizer::locationInView(const View* v) const
{
    return m_touch.locationInView(v);
}

bool GestureRecognizer::shouldReceive(const Touch& touch)
{
    if (!m_enabled || !m_view)
        return false;
    // A delegate that is gone, or that does not implement the interface, vetoes nothing.
    if (auto* d = dynamic_cast<GestureRecognizerDelegate*>(m_delegate.data()))
        return d->shouldReceiveTouch(this, touch);
    return true;
}

void GestureRecognizer::touchesBegan(const Touch& touch)
{
    m_touch = touch;
    m_tracking = true;
}

void GestureRecognizer::touchesMoved(const Touch& touch)
{
    m_touch = touch;
}

void GestureRecognizer::touchesEnded(const Touch& touch)
{
    m_touch = touch;
}

void GestureRecognizer::touchesCancelled(const Touch& touch)
{
    m_touch = touch;
    if (m_state == Began || m_state == Changed)
        setState(Cancelled);
}

void GestureRecognizer::reset()
{
    m_tracking = false;
    m_state = Possible;
}

void GestureRecognizer::attach(View* view)
{
    m_view = view;
}

void GestureRecognizer::setState(State state)
{
    m_state = state;
    if (state == Possible || state == Failed)
        return;
    QPointer<GestureRecognizer> self(this);
    // Iterating over a copy lets an action add targets; those hear from the next report on. The
    // guarded pointer ends the loop if an action destroys the recogniser.
    const auto targets = m_targets;
    for (const Target& t : targets) {
        if (!self)
            return;
        if (t.receiver)
            t.action(this);
    }
}
