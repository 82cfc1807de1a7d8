/*
 * Turns a view's touch callbacks into control events and runs the actions registered for them. A
 * touch goes from touchesBegan through touchesMoved to touchesEnded or touchesCancelled, which
 * keep the tracking and highlighted flags and call the overridable tracking methods before sending
 * events. Actions and tracking methods may destroy the control, so the send loop and the two
 * closing callbacks check a QPointer to it before going on.
 */
#include "Control.h"

#include "TapGestureRecognizer.h"
#include "Touch.h"

Control::Control(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
}

void Control::addTarget(QObject* receiver, std::function<void()> action, int events)
{
    if (!receiver || !action || events == 0)
        return;
    m_targets.push_back({QPointer<QObject>(receiver), std::move(action), events});
}

void Control::removeTargets(QObject* receiver)
{
    // Entries whose receiver has already been destroyed are swept out in the same pass.
    std::erase_if(m_targets, [receiver](const Target& t) { return !t.receiver || t.receiver == receiver; });
}

void Control::sendActionsForControlEvents(int events)
{
    QPointer<Control> self(this);
    // Iterates over a copy, because an action may add or remove targets. A target removed by an
    // earlier action still runs in this round if its receiver lives.
    const auto targets = m_targets;
    for (const Target& t : targets) {
        if (!self)
            return;
        if ((t.events & events) && t.receiver)
            t.action();
    }
}

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    stateChanged();
}

void Control::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    stateChanged();
}

void Control::setSelected(bool on)
{
    if (m_selected == on)
        return;
    m_selected = on;
    stateChanged();
}

int Control::state() const
{
    int s = Normal;
    if (m_highlighted)
        s |= Highlighted;
    if (!m_enabled)
        s |= Disabled;
    if (m_selected)
        s |= Selected;
    return s;
}

bool Control::beginTracking(const Touch&)
{
    return true;
}

bool Control::continueTracking(const Touch&)
{
    return true;
}

void Control::endTracking(const Touch&) {}
void Control::cancelTracking(const Touch&) {}

void Control::touchesBegan(const Touch& touch)
{
    if (!m_enabled)
        return;
    m_inside = true;
    setHighlighted(true);
    m_tracking = beginTracking(touch);
    QPointer<Control> self(this);
    sendActionsForControlEvents(touch.tapCount() > 1 ? (TouchDown | TouchDownRepeat) : TouchDown);
    if (!self)
        return;
}

void Control::touchesMoved(const Touch& touch)
{
    if (!m_enabled)
        return;
    const bool inside = pointInside(touch.locationInView(this));
    const bool was = m_inside;
    m_inside = inside;
    setHighlighted(inside);
    // Once continueTracking answers false it is not asked again for this touch and endTracking is
    // skipped, but the drag and touch-up events still go out.
    if (m_tracking)
        m_tracking = continueTracking(touch);
    int events = inside ? TouchDragInside : TouchDragOutside;
    // Crossing the edge adds a second bit to the same call: leaving sends TouchDragOutside |
    // TouchDragExit, 8 | 32 = 40, so a target registered for both runs once.
    if (inside != was)
        events |= inside ? TouchDragEnter : TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touch& touch)
{
    if (!m_enabled)
        return;
    const bool inside = pointInside(touch.locationInView(this));
    m_inside = inside;
    QPointer<Control> self(this);
    if (m_tracking)
        endTracking(touch);
    if (!self)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const Touch& touch)
{
    QPointer<Control> self(this);
    if (m_tracking)
        cancelTracking(touch);
    if (!self)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(TouchCancel);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer* recognizer)
{
    auto* tap = qobject_cast<TapGestureRecognizer*>(recognizer);
    // A recogniser on the control itself, or one that needs several taps, may still begin.
    if (tap && tap->view() != this && tap->numberOfTapsRequired() == 1)
        return false;
    return true;
}
