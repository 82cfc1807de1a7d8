/*
 * Holds one touch's window points and converts them to a view's coordinates when asked. Window and
 * view are guarded pointers, so both accessors return null once the object is deleted.
 */
#include "Touch.h"

#include "View.h"

#include <QWidget>

Touch::Touch(QWidget* window, View* view, const QPointF& windowPoint, const QPointF& previousWindowPoint, Phase phase,
             int tapCount)
    : m_window(window)
    , m_view(view)
    , m_point(windowPoint)
    , m_previous(previousWindowPoint)
    , m_phase(phase)
    , m_tapCount(tapCount)
{
}

QPointF Touch::locationInView(const View* v) const
{
    // Once the window is deleted there is nothing to convert from, so the window point comes back
    // as it is.
    if (!v || !m_window)
        return m_point;
    return v->convertFromWindow(m_point);
}

QPointF Touch::previousLocationInView(const View* v) const
{
    if (!v || !m_window)
        return m_previous;
    return v->convertFromWindow(m_previous);
}

View* Touch::view() const
{
    return m_view;
}

QWidget* Touch::window() const
{
    return m_window;
}
