#pragma once
#include "Touch.h"

#include <QList>
#include <QObject>
#include <QPointer>

class GestureRecognizer;
class View;
class Window;

// The one event filter that turns mouse input on a Window into touches: the
// platform's hit test picks the view, the recognisers of that view and its
// ancestors are offered the touch first (after their delegate agrees), and a
// recogniser that recognises while cancelling touches in its view cancels the
// view's touch. A widget with the property "tessalyNativeMouse" set gets Qt's
// own mouse events instead (for embedded native editors). A context-menu
// click goes to the view the hit test finds, like a touch.
class TouchRouter : public QObject
{
    Q_OBJECT
public:
    static void install();
    // Delivers a mouse or context-menu event to receiver past the router:
    // the way a view hands the touch it was given to an editor inside it.
    static bool sendNative(QObject* receiver, QEvent* event);
    // Cancels the touch in progress when it began on area or inside it: the
    // view and the recognisers get touchesCancelled, and the rest of that
    // finger's movement goes nowhere. Safe to call while the touch is being
    // handed out (from a view's or a recogniser's own handler).
    static void cancelTouchesIn(const View* area);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TouchRouter(QObject* parent);
    bool routeContextMenu(QObject* watched, class QContextMenuEvent* event);
    void begin(Window* window, const QPointF& point);
    void move(const QPointF& point);
    void end(const QPointF& point, bool cancelled);
    bool recognizerTookOver() const;
    void cancelIn(const View* area);
    void endIfCancelPending();

    struct Active
    {
        QPointer<Window> window;
        QPointer<View> view;
        QList<QPointer<GestureRecognizer>> recognizers;
        QPointF start;
        QPointF last;
        int tapCount = 1;
        bool viewCancelled = false;
        bool cancelPending = false;
        bool live = false;
    };
    Active m_active;
    int m_handingOut = 0;
    QPointF m_lastTapPoint;
    double m_lastTapTime = -100;
    int m_lastTapCount = 0;
};
