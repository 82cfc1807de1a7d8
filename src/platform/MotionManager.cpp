/*
 * Simulates an accelerometer from one reading shared by the process. A shake or
 * setDeviceAcceleration writes the reading; each running manager's timer copies it and hands it to
 * that manager's handler, so one shake reaches all of them.
 */
#include "MotionManager.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {
Acceleration& sensor()
{
    static Acceleration a = MotionManager::restingAcceleration();
    return a;
}
// A later shake extends the earlier one instead of being cut short by its end.
int& shakeGeneration()
{
    static int g = 0;
    return g;
}

// The desktop has no sensor: Ctrl+S anywhere in the app shakes the device.
class ShakeShortcut : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is ignored, but Shift or Alt held as well makes it another shortcut.
            if (key->key() == Qt::Key_S && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
                MotionManager::shake();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void installShakeShortcut()
{
    static bool installed = false;
    // Without an application nothing is marked as installed, so a manager made later tries again.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new ShakeShortcut(QCoreApplication::instance()));
}
} // namespace

MotionManager::MotionManager(QObject* parent)
    : QObject(parent)
    , m_timer(new ClockTimer(this))
{
    installShakeShortcut();
    connect(m_timer, &ClockTimer::timeout, this, &MotionManager::sample);
}

void MotionManager::setAccelerometerUpdateInterval(double seconds)
{
    // Zero and negative intervals become 0.01 seconds, the shortest allowed.
    m_interval = std::max(seconds > 0 ? seconds : 0.0, 0.01);
    // A running timer is restarted to take up the new interval.
    if (m_timer->isActive())
        m_timer->start(m_interval, true);
}

void MotionManager::startAccelerometerUpdates(std::function<void(const Acceleration&)> handler)
{
    m_handler = std::move(handler);
    m_timer->start(m_interval, true);
}

void MotionManager::stopAccelerometerUpdates()
{
    m_timer->stop();
    m_handler = nullptr;
}

bool MotionManager::isAccelerometerActive() const
{
    return m_timer->isActive();
}

void MotionManager::sample()
{
    m_latest = sensor();
    if (m_handler) {
        // The handler may stop or delete this manager.
        auto handler = m_handler;
        // The local copy outlives a stop that clears m_handler, and no member is touched after
        // this call.
        handler(*m_latest);
    }
}

void MotionManager::setDeviceAcceleration(const Acceleration& a)
{
    sensor() = a;
}

Acceleration MotionManager::deviceAcceleration()
{
    return sensor();
}

void MotionManager::shake()
{
    sensor() = {2.4, 1.6, -2.8};
    // With two shakes close together, the first callback holds 1, finds 2 and leaves the reading
    // alone; the second restores rest.
    const int generation = ++shakeGeneration();
    Clock::callAfter(kShakeSeconds, QCoreApplication::instance(), [generation] {
        if (generation == shakeGeneration())
            sensor() = restingAcceleration();
    });
}
