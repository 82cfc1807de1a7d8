#pragma once
#include "Touch.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class View;

// Watches the touches that begin in its view or the view's descendants and
// turns them into a gesture. The touch router offers every touch to the
// recognisers of the touched view and of its ancestors; a recogniser that
// recognises while cancelsTouchesInView is set cancels the view's touch.
class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = Ended;

    explicit GestureRecognizer(QObject* parent = nullptr);

    // action runs on every state change that reports (began, changed, ended,
    // cancelled); dropped once receiver is destroyed.
    void addTarget(QObject* receiver, std::function<void(GestureRecognizer*)> action);
    View* view() const;
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool on) { m_cancelsTouches = on; }
    // A GestureRecognizerDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    // Where the last touch is, in v's coordinates.
    QPointF locationInView(const View* v) const;
    int numberOfTouches() const { return m_tracking ? 1 : 0; }

    // ---- called by the touch router
    bool shouldReceive(const Touch& touch);
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);
    // Back to Possible once the touch sequence is over.
    void reset();
    void attach(View* view);

protected:
    void setState(State state);
    Touch m_touch;
    bool m_tracking = false;

private:
    struct Target
    {
        QPointer<QObject> receiver;
        std::function<void(GestureRecognizer*)> action;
    };
    std::vector<Target> m_targets;
    QPointer<View> m_view;
    QPointer<QObject> m_delegate;
    State m_state = Possible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
};
