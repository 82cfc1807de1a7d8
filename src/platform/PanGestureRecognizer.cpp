/*
 * Turns a touch into a pan by driving the recogniser state from Possible to Began, Changed and
 * Ended. Positions are kept in window coordinates, so the view arguments play no part. Each move
 * updates the velocity first, then the state; the base class sees every touch before that.
 */
#include "PanGestureRecognizer.h"

#include "Clock.h"
#include "ScrollView.h"
#include "View.h"

#include <cmath>

#include <QLineF>

namespace {
constexpr double kThreshold = 10;
}

PanGestureRecognizer::PanGestureRecognizer(QObject* parent)
    : GestureRecognizer(parent)
{
}

QPointF PanGestureRecognizer::translationInView(const View*) const
{
    return m_touch.locationInWindow() - m_start;
}

void PanGestureRecognizer::setTranslation(const QPointF& translation, const View*)
{
    // Shifts the start point so that translationInView returns this value now. Setting zero after
    // each change makes the next reading a step instead of a total.
    m_start = m_touch.locationInWindow() - translation;
}

QPointF PanGestureRecognizer::velocityInView(const View*) const
{
    return m_velocity;
}

void PanGestureRecognizer::touchesBegan(const Touch& touch)
{
    GestureRecognizer::touchesBegan(touch);
    m_start = m_last = touch.locationInWindow();
    m_velocity = QPointF();
    m_lastTime = Clock::elapsed();
}

void PanGestureRecognizer::touchesMoved(const Touch& touch)
{
    GestureRecognizer::touchesMoved(touch);
    const double now = Clock::elapsed();
    // Two moves at the same clock time would divide by zero, so the earlier velocity stands.
    if (now > m_lastTime)
        m_velocity = (touch.locationInWindow() - m_last) / (now - m_lastTime);
    m_last = touch.locationInWindow();
    m_lastTime = now;
    if (state() == Possible) {
        // Straight-line distance: a move of (6, 8) is exactly 10 and counts. The deciding move
        // gives Began, and later ones give Changed.
        if (QLineF(m_start, touch.locationInWindow()).length() >= kThreshold)
            setState(innerScrollViewTookSwipe(touch) ? Failed : Began);
    } else if (state() == Began || state() == Changed) {
        setState(Changed);
    }
}

bool PanGestureRecognizer::innerScrollViewTookSwipe(const Touch& touch) const
{
    if (!m_yieldWhen || !m_yieldWhen())
        return false;
    const QPointF moved = touch.locationInWindow() - m_start;
    // A mostly vertical move never yields; an exact diagonal counts as sideways.
    if (std::abs(moved.x()) < std::abs(moved.y()))
        return false;
    // Climbs from the touched view and stops short of the pan's own view. Only a scroll view with
    // content wider than itself counts.
    for (View* v = touch.view(); v && v != view(); v = v->superview()) {
        auto* scroller = qobject_cast<ScrollView*>(v);
        if (scroller && scroller->isDragging() && scroller->contentSize().width() > scroller->bounds().width())
            return true;
    }
    return false;
}

void PanGestureRecognizer::touchesEnded(const Touch& touch)
{
    GestureRecognizer::touchesEnded(touch);
    if (state() == Began || state() == Changed)
        setState(Ended);
}
