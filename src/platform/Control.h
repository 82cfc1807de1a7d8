#pragma once
#include "View.h"

#include <functional>
#include <vector>

// A view that tracks a touch and sends control events to its targets:
// touch-down when the touch begins, drag inside/outside while it moves,
// up inside/outside when it ends, cancel when a recogniser takes it over.
// Subclasses shape the tracking through the four tracking calls.
class Control : public View
{
    Q_OBJECT
public:
    enum Event {
        TouchDown = 1 << 0,
        TouchDownRepeat = 1 << 1,
        TouchDragInside = 1 << 2,
        TouchDragOutside = 1 << 3,
        TouchDragEnter = 1 << 4,
        TouchDragExit = 1 << 5,
        TouchUpInside = 1 << 6,
        TouchUpOutside = 1 << 7,
        TouchCancel = 1 << 8,
        ValueChanged = 1 << 12,
        AllTouchEvents = 0x0FFF,
        AllEvents = 0xFFFFFFF,
    };
    enum State { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };

    explicit Control(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // action runs for any of events; dropped once receiver is destroyed.
    void addTarget(QObject* receiver, std::function<void()> action, int events);
    void removeTargets(QObject* receiver);
    void sendActionsForControlEvents(int events);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    bool isSelected() const { return m_selected; }
    void setSelected(bool on);
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_inside; }
    int state() const;

    // Tracking: begin answers whether to go on tracking, continue likewise.
    virtual bool beginTracking(const Touch& touch);
    virtual bool continueTracking(const Touch& touch);
    virtual void endTracking(const Touch& touch);
    virtual void cancelTracking(const Touch& touch);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    // A single-tap recogniser of an ancestor does not take a control's tap.
    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override;

protected:
    virtual void stateChanged() { update(); }

private:
    struct Target
    {
        QPointer<QObject> receiver;
        std::function<void()> action;
        int events;
    };
    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
    bool m_inside = false;
};
