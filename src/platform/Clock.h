#pragma once
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;

// The one source of "now" and of every delay, timer and animation duration.
// Tests raise its speed, fix the current time or make animations instant so
// that nothing waits for real seconds. Safe to read from any thread.
class Clock
{
public:
    static QDateTime now();
    static QDate today();
    // From this call on, now() runs from t at the clock's speed.
    static void setNow(const QDateTime& t);
    // Back to the real wall clock (speed stays).
    static void resetNow();
    // factor 60: one real second is sixty clock seconds.
    static void setSpeed(double factor);
    static double speed();
    static void setInstantAnimations(bool instant);
    static bool instantAnimations();
    // Real milliseconds for a span of clock seconds (never negative).
    static int toRealMs(double seconds);
    // Runs fn once after the given clock seconds, on context's thread;
    // dropped when context is destroyed first.
    static void callAfter(double seconds, QObject* context, std::function<void()> fn);

    // Manual mode: clock time stands still until advance() moves it, and every
    // delay, timer and animation tick falls due inside advance(). Screen tests
    // use it so that "after 1 s" is exact and costs no real time. A zero delay
    // still runs on the next turn of the event loop.
    static void setManual(bool manual);
    static bool isManual();
    // Moves manual time forward, running what falls due in time order, then
    // processes pending events. Does nothing outside manual mode.
    static void advance(double seconds);
    // Seconds of clock time since the process started (monotonic in every mode).
    static double elapsed();
};

// A timer whose interval is given in clock seconds.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit ClockTimer(QObject* parent = nullptr);
    void start(double intervalSeconds, bool repeats = true);
    void stop();
    bool isActive() const;
    double interval() const { return m_interval; }

signals:
    void timeout();

private:
    void scheduleManual();
    QTimer* m_timer;
    double m_interval = 0;
    bool m_repeats = true;
    bool m_manualActive = false;
    quint64 m_generation = 0;
};
