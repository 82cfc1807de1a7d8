#pragma once
#include <QPointF>
#include <QPointer>

class View;
class QWidget;

// One finger on the screen (the mouse on this platform), in window points.
class Touch
{
public:
    enum Phase { Began, Moved, Stationary, Ended, Cancelled };

    Touch() = default;
    Touch(QWidget* window, View* view, const QPointF& windowPoint, const QPointF& previousWindowPoint, Phase phase,
          int tapCount);

    // In v's own coordinates (its bounds); the window's when v is null.
    QPointF locationInView(const View* v) const;
    QPointF previousLocationInView(const View* v) const;
    QPointF locationInWindow() const { return m_point; }
    View* view() const;
    QWidget* window() const;
    Phase phase() const { return m_phase; }
    int tapCount() const { return m_tapCount; }

private:
    QPointer<QWidget> m_window;
    QPointer<View> m_view;
    QPointF m_point;
    QPointF m_previous;
    Phase m_phase = Began;
    int m_tapCount = 1;
};
