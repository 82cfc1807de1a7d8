/*
 * Supplies the current date and a monotonic count of seconds, which can follow real time, run at
 * another speed or move by hand. All of it rests on one state behind a mutex, and the helpers
 * ending in Locked expect the caller to hold it. Outside manual mode delayed calls go to QTimer;
 * in manual mode they wait in a schedule that advance() works through in order of due time.
 * ClockTimer uses a QTimer or that schedule, depending on the mode when it is started.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
struct ClockState
{
    QMutex mutex;
    bool fixed = false;          // now() runs from an anchor instead of the wall clock
    QDateTime anchor;            // clock time at the anchor
    QElapsedTimer sinceAnchor;   // real time since the anchor
    double speed = 1.0;
    bool instant = false;

    // Monotonic clock seconds: a base plus real time since the base at the
    // current speed, or the base alone in manual mode.
    QElapsedTimer mono;
    double monoBase = 0;
    qint64 monoRealAt = 0;

    bool manual = false;
    bool fixedBeforeManual = false;
    double anchorMono = 0; // monotonic seconds at the anchor (manual mode)

    struct Entry
    {
        double due;
        // Breaks ties, so calls due at the same moment run in the order they were made.
        quint64 seq;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::vector<Entry> schedule;
    quint64 nextSeq = 0;
};

ClockState& state()
{
    static ClockState s;
    return s;
}

double elapsedLocked(ClockState& s)
{
    if (!s.mono.isValid())
        s.mono.start();
    if (s.manual)
        return s.monoBase;
    // With a base of 10 s, 2000 ms of real time since it and a speed of 3, this gives 16 s.
    return s.monoBase + double(s.mono.elapsed() - s.monoRealAt) / 1000.0 * s.speed;
}

// Has to run before the speed changes, or real time already passed would be counted at the new
// speed: 10 s at speed 1 would turn into 20 s on a switch to 2.
void rebaseLocked(ClockState& s)
{
    s.monoBase = elapsedLocked(s);
    s.monoRealAt = s.mono.elapsed();
}

QDateTime nowLocked(ClockState& s)
{
    // With the anchor taken at 100 s and the base now at 105 s, the date is the anchor plus 5000
    // ms.
    if (s.manual)
        return s.anchor.addMSecs(qint64(std::llround((s.monoBase - s.anchorMono) * 1000.0)));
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
    // Manual mode measures from this value, so a date set there starts counting from the present
    // moment.
    s.anchorMono = elapsedLocked(s);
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
    // Written this way round so that NaN is caught along with zero and negative factors.
    if (!(factor > 0))
        factor = 1.0;
    rebaseLocked(s);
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
    // Rounded up so that a timer does not fire early: 0.3 s at speed 7 is 42.86 ms and becomes 43.
    return int(std::ceil(ms));
}

void Clock::callAfter(double seconds, QObject* context, std::function<void()> fn)
{
    if (!context)
        return;
    {
        ClockState& s = state();
        QMutexLocker lock(&s.mutex);
        // A call without delay goes to the event loop even in manual mode, so it does not wait for
        // advance() to move time.
        if (s.manual && seconds > 0) {
            s.schedule.push_back({elapsedLocked(s) + seconds, s.nextSeq++, QPointer<QObject>(context), std::move(fn)});
            return;
        }
    }
    // Reached with the mutex released, because toRealMs() locks it again through speed() and the
    // mutex is not recursive.
    QTimer::singleShot(toRealMs(seconds), context, std::move(fn));
}

void Clock::setManual(bool manual)
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.manual == manual)
        return;
    if (manual) {
        // Both the date and the base must be taken before the manual flag is set; afterwards the
        // helpers would return the frozen values instead of the running ones.
        const QDateTime current = nowLocked(s);
        rebaseLocked(s);
        s.fixedBeforeManual = s.fixed;
        s.manual = true;
        s.fixed = true;
        s.anchor = current;
        s.anchorMono = s.monoBase;
    } else {
        const QDateTime current = nowLocked(s);
        s.manual = false;
        // Real time that passed during manual mode is left out, so the count goes on from where
        // advance() left it.
        s.monoRealAt = s.mono.elapsed();
        s.fixed = s.fixedBeforeManual;
        s.anchor = current;
        s.sinceAnchor.start();
        // Calls still waiting are dropped, not handed over to real timers.
        s.schedule.clear();
    }
}

bool Clock::isManual()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.manual;
}

void Clock::advance(double seconds)
{
    ClockState& s = state();
    double target = 0;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.manual)
            return;
        target = s.monoBase + std::max(0.0, seconds);
    }
    // Lets events already queued run first, so that calls they schedule are counted from the time
    // before the step.
    QCoreApplication::processEvents();
    for (;;) {
        ClockState::Entry entry;
        {
            // Held only while picking an entry: the callback may use the clock itself, and may
            // even end manual mode, hence the check on each round.
            QMutexLocker lock(&s.mutex);
            if (!s.manual)
                return;
            auto it = std::min_element(s.schedule.begin(), s.schedule.end(), [](const auto& a, const auto& b) {
                return a.due < b.due || (a.due == b.due && a.seq < b.seq);
            });
            // Sums of decimal steps on a base taken from the real clock miss
            // a due time by a rounding error: "after 60 s" must fall due
            // when a test has advanced 59 s and then 1 s.
            if (it == s.schedule.end() || it->due > target + 1e-9)
                break;
            entry = std::move(*it);
            s.schedule.erase(it);
            // Time stands at the due moment while the callback runs. In a step of 10 s, a call due
            // at 4 s that asks for 3 s more is due at 7 s and still runs within this step.
            s.monoBase = std::max(s.monoBase, entry.due);
        }
        // Null once the context object is destroyed; its call is then skipped.
        if (entry.context)
            entry.fn();
        QCoreApplication::processEvents();
        // processEvents() leaves deferred deletions alone, so objects released with deleteLater()
        // are destroyed here, before the next entry is picked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        QMutexLocker lock(&s.mutex);
        // A callback may have advanced the clock past the target already, and time must not go
        // back.
        s.monoBase = std::max(s.monoBase, target);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double Clock::elapsed()
{
    ClockState& s = state();
    QMutexLocker lock(&s.mutex);
    return elapsedLocked(s);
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
    m_repeats = repeats;
    // Makes any manual call left from an earlier start outdated, as it compares the number it
    // captured with this one.
    ++m_generation;
    if (Clock::isManual()) {
        m_timer->stop();
        m_manualActive = true;
        scheduleManual();
        return;
    }
    m_manualActive = false;
    m_timer->setSingleShot(!repeats);
    m_timer->start(Clock::toRealMs(intervalSeconds));
}

void ClockTimer::scheduleManual()
{
    const quint64 generation = m_generation;
    // A repeating timer of no length would never let manual time move on.
    const double interval = m_repeats ? std::max(m_interval, 0.001) : m_interval;
    Clock::callAfter(interval, this, [this, generation] {
        if (generation != m_generation || !m_manualActive)
            return;
        // The next round is scheduled, or the timer marked inactive, before the signal goes out,
        // so a slot that calls stop() or start() has the last word.
        if (m_repeats)
            scheduleManual();
        else
            m_manualActive = false;
        emit timeout();
    });
}

void ClockTimer::stop()
{
    // A scheduled manual call cannot be withdrawn; the new number turns it into a no-op when it
    // falls due.
    ++m_generation;
    m_manualActive = false;
    m_timer->stop();
}

bool ClockTimer::isActive() const
{
    return m_manualActive || m_timer->isActive();
}
