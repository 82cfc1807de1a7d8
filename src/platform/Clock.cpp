#include "Clock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>
#include <cmath>

namespace {
struct ClockState
{
    QMutex mutex;
    bool fixed = false;          // now() runs from an anchor instead of the wall clock
    QDateTime anchor;            // clock time at the anchor
    QElapsedTimer sinceAnchor;   // real time since the anchor
    double speed = 1.0;
    bool instant = false;
};

ClockState& state()
{
    static ClockState s;
    return s;
}

QDateTime nowLocked(ClockState& s)
{
    if (!s.fixed)
        return QDateTime::currentDateTime();
    const qint64 realMs = s.sinceAnchor.isValid() ? s.sinceAnchor.elapsed() : 0;
    return s.anchor.addMSecs(qint64(std::llround(double(realMs) * s.speed)));
}
} // namespace

QDateTime Clock::now()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return nowLocked(s);
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setNow(const QDateTime& t)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixed = true;
    s.anchor = t;
    s.sinceAnchor.start();
}

void Clock::resetNow()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixed = false;
}

void Clock::setSpeed(double factor)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!(factor > 0))
        factor = 1.0;
    if (s.fixed) { // keep now() continuous across the change
        s.anchor = nowLocked(s);
        s.sinceAnchor.start();
    }
    s.speed = factor;
}

double Clock::speed()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.speed;
}

void Clock::setInstantAnimations(bool instant)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    s.instant = instant;
}

bool Clock::instantAnimations()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.instant;
}

int Clock::toRealMs(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double ms = seconds * 1000.0 / speed();
    if (ms > 2147483647.0)
        return 2147483647;
    return int(std::ceil(ms));
}

void Clock::callAfter(double seconds, QObject* context, std::function<void()> fn)
{
    if (!context)
        return;
    QTimer::singleShot(toRealMs(seconds), context, std::move(fn));
}

ClockTimer::ClockTimer(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

void ClockTimer::start(double intervalSeconds, bool repeats)
{
    m_interval = intervalSeconds;
    m_timer->setSingleShot(!repeats);
    m_timer->start(Clock::toRealMs(intervalSeconds));
}

void ClockTimer::stop()
{
    m_timer->stop();
}

bool ClockTimer::isActive() const
{
    return m_timer->isActive();
}
