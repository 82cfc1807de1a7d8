/*
 * Recognises a tap when a touch ends with the required tap count without having strayed more than
 * the slop from its start.
 */
#include "TapGestureRecognizer.h"

#include <QLineF>

namespace {
constexpr double kSlop = 10;
}

TapGestureRecognizer::TapGestureRecognizer(QObject* parent)
    : GestureRecognizer(parent)
{
}

void TapGestureRecognizer::touchesBegan(const Touch& touch)
{
    GestureRecognizer::touchesBegan(touch);
    m_start = touch.locationInWindow();
    m_failed = false;
}

void TapGestureRecognizer::touchesMoved(const Touch& touch)
{
    GestureRecognizer::touchesMoved(touch);
    // Measured from the start and remembered: a finger that strays 11 units and comes back still
    // gives no tap.
    if (QLineF(m_start, touch.locationInWindow()).length() > kSlop) {
        m_failed = true;
        setState(Failed);
    }
}

void TapGestureRecognizer::touchesEnded(const Touch& touch)
{
    GestureRecognizer::touchesEnded(touch);
    if (m_failed || state() == Failed)
        return;
    if (touch.tapCount() == m_taps)
        setState(Recognized);
}
