#pragma once
#include <QObject>
#include <functional>
#include <optional>

class ClockTimer;

// One accelerometer reading, in g.
struct Acceleration
{
    double x = 0;
    double y = 0;
    double z = 0;
};

// The accelerometer. The device's sensor is simulated: it rests at
// (0, 0, -1) (lying face up) until a test or the desktop shortcut Ctrl+S
// (once a manager exists) shakes it; a started manager samples it at its
// update interval (clock seconds).
class MotionManager : public QObject
{
    Q_OBJECT
public:
    explicit MotionManager(QObject* parent = nullptr);

    bool isAccelerometerAvailable() const { return true; }
    // Seconds between samples; values below 0.01 s are raised to it.
    void setAccelerometerUpdateInterval(double seconds);
    double accelerometerUpdateInterval() const { return m_interval; }

    // handler (optional) gets every sample, at the update interval.
    void startAccelerometerUpdates(std::function<void(const Acceleration&)> handler = {});
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const;
    // The latest sample; none until the first one after a start.
    std::optional<Acceleration> accelerometerData() const { return m_latest; }

    // The simulated sensor, shared by every manager.
    static void setDeviceAcceleration(const Acceleration& a);
    static Acceleration deviceAcceleration();
    static Acceleration restingAcceleration() { return {0, 0, -1}; }
    // A strong shake lasting kShakeSeconds, then the sensor rests again.
    static void shake();
    static constexpr double kShakeSeconds = 0.5;

private:
    void sample();

    ClockTimer* m_timer;
    double m_interval = 0.1;
    std::function<void(const Acceleration&)> m_handler;
    std::optional<Acceleration> m_latest;
};
