/*
 * Checks that a MotionManager hands samples to its handler at the set interval, stops when told,
 * and shows a shake as a short burst. The device's acceleration is one value reached through
 * static functions, so init() puts it back to rest before each test. The whole class runs on a
 * manual clock, and tests move time with Clock::advance().
 */
#include "TestEnv.h"

#include "Clock.h"
#include "MotionManager.h"

class TestMotionManager : public QObject
{
    Q_OBJECT
private slots:
    // Manual clock time: samples fall due inside advance(), whatever the machine's load.
    void initTestCase() { Clock::setManual(true); }
    void cleanupTestCase() { Clock::setManual(false); }
    void init() { MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration()); }

    void shakeReachesHandlerThenSensorRests()
    {
        MotionManager motion;
        motion.setAccelerometerUpdateInterval(0.1);
        // There is no reading until the first sample arrives, so callers must test the result
        // before using it.
        QVERIFY(!motion.accelerometerData());
        QList<Acceleration> samples;
        motion.startAccelerometerUpdates([&](const Acceleration& a) { samples.append(a); });
        QVERIFY(motion.isAccelerometerActive());
        Clock::advance(0.1);
        QVERIFY(!samples.isEmpty());
        // At rest only gravity is read, as -1 along z.
        QCOMPARE(samples.first().z, -1.0);

        MotionManager::shake();
        Clock::advance(0.1);
        QVERIFY(samples.last().x > 2.0);
        const Acceleration shaken = samples.last();
        QVERIFY(shaken.y > 1.3 && shaken.z < -2.6);
        QCOMPARE(motion.accelerometerData()->x, shaken.x);
        // The shake is short: the sensor rests again by itself.
        Clock::advance(1.0);
        QCOMPARE(MotionManager::deviceAcceleration().x, 0.0);
        QCOMPARE(samples.last().x, 0.0);
    }

    void samplesFollowTheInterval()
    {
        MotionManager fast, slow;
        fast.setAccelerometerUpdateInterval(0.05);
        slow.setAccelerometerUpdateInterval(2.0);
        int fastCount = 0, slowCount = 0;
        fast.startAccelerometerUpdates([&](const Acceleration&) { ++fastCount; });
        slow.startAccelerometerUpdates([&](const Acceleration&) { ++slowCount; });
        // 0.52 holds ten whole intervals of 0.05; the spare 0.02 keeps the tenth from depending on
        // rounding.
        Clock::advance(0.52);
        QVERIFY2(fastCount >= 10, qPrintable(QString::number(fastCount)));
        // 10 fast samples span 0.5 clock seconds, well short of one slow interval.
        QVERIFY(slowCount <= 1);
        slow.setAccelerometerUpdateInterval(0); // raised to the floor, never a busy loop
        QCOMPARE(slow.accelerometerUpdateInterval(), 0.01);
    }

    void stoppedManagerDeliversNothing()
    {
        MotionManager motion;
        motion.setAccelerometerUpdateInterval(0.05);
        int calls = 0;
        motion.startAccelerometerUpdates([&](const Acceleration&) { ++calls; });
        Clock::advance(0.1);
        QVERIFY(calls > 0);
        motion.stopAccelerometerUpdates();
        QVERIFY(!motion.isAccelerometerActive());
        const int before = calls;
        // The last reading stays available after the stop.
        const double lastX = motion.accelerometerData()->x;
        // Changes the device's value, so a sample that still came through would show in lastX as
        // well as in the count.
        MotionManager::shake();
        Clock::advance(0.4); // eight intervals of clock time
        QCOMPARE(calls, before);
        QCOMPARE(motion.accelerometerData()->x, lastX);
    }

    void desktopShortcutShakes()
    {
        MotionManager motion;
        QWidget somewhere;
        // The plain letter goes first and must leave the device at rest; only with Control does it
        // shake.
        QTest::keyClick(&somewhere, Qt::Key_S);
        QCOMPARE(MotionManager::deviceAcceleration().x, 0.0);
        QTest::keyClick(&somewhere, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(MotionManager::deviceAcceleration().x > 2.0);
    }

    void handlerMayStopItsManager()
    {
        auto* motion = new MotionManager;
        motion->setAccelerometerUpdateInterval(0.05);
        int calls = 0;
        motion->startAccelerometerUpdates([&](const Acceleration&) {
            ++calls;
            // Stops the manager from inside its own delivery, so the code calling the handler must
            // cope with updates ending in mid-call.
            motion->stopAccelerometerUpdates();
        });
        Clock::advance(0.05);
        QCOMPARE(calls, 1);
        // Four more intervals pass, and the count must stay at one.
        Clock::advance(0.2);
        QCOMPARE(calls, 1);
        delete motion;
    }
};

TESSALY_TEST_MAIN(TestMotionManager)
#include "tst_motionmanager.moc"
