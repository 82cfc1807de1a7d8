/*
 * Turns the simulated device and checks how the window follows: its interface orientation, the
 * frames of the views and the notifications sent out. Small controllers answer with fixed masks,
 * and the window has to settle on a direction the controller on show permits. The device is one
 * object shared by the tests, so its orientation is set by number in a test and put back
 * afterwards.
 */
#include "TestEnv.h"

#include "Device.h"
#include "InterfaceOrientation.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ScreenTest.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

namespace {
class PortraitNav : public NavigationController
{
public:
    using NavigationController::NavigationController;
    bool shouldAutorotate() const override { return false; }
    int supportedInterfaceOrientations() const override { return InterfaceOrientation::MaskPortrait; }
};

class Turning : public ViewController
{
public:
    int supportedInterfaceOrientations() const override { return InterfaceOrientation::MaskAllButUpsideDown; }
};

class LandscapeOnly : public ViewController
{
public:
    int supportedInterfaceOrientations() const override { return InterfaceOrientation::MaskLandscape; }
};

// Observes orientation changes by selector, as the screens register.
class Observer : public QObject
{
    Q_OBJECT
public:
    QList<int> seen;
    // Q_INVOKABLE makes the method callable by its name, which is what the registration passes.
    // The cast relies on the notification's object being the device named in that registration.
    Q_INVOKABLE void orientationChanged(const Notification& n)
    {
        seen << qobject_cast<Device*>(n.object())->orientation();
    }
};
} // namespace

class TestRotation : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, failed ones included, so a
    // turned device does not carry over into the next run.
    void cleanup() { Device::currentDevice()->setOrientation(1); }
    void portraitOnlyStaysPortrait_data();
    void portraitOnlyStaysPortrait();
    void turningScreenTurns();
    void landscapePresentationTurnsAndBack();
    void orientationNotifications();
};

void TestRotation::portraitOnlyStaysPortrait_data()
{
    // These are device values, not interface values: turningScreenTurns shows device 3 giving the
    // interface LandscapeRight.
    QTest::addColumn<int>("device");
    QTest::newRow("landscape left") << 3;
    QTest::newRow("landscape right") << 4;
    QTest::newRow("upside down") << 2;
}

void TestRotation::portraitOnlyStaysPortrait()
{
    QFETCH(int, device);
    ScreenTest screen;
    auto* nav = new PortraitNav(new Turning()); // the container's answer counts, not its screen's
    screen.show(nav);
    Device::currentDevice()->setOrientation(device);
    screen.settle();
    QCOMPARE(screen.window()->interfaceOrientation(), int(InterfaceOrientation::Portrait));
    // The window has to keep its portrait size as well as its orientation value.
    QCOMPARE(screen.window()->size(), QSize(320, 480));
}

void TestRotation::turningScreenTurns()
{
    ScreenTest screen;
    auto* vc = new Turning();
    screen.show(vc);
    Device::currentDevice()->setOrientation(3);
    // Nothing settles in between, so the orientation and the swapped 480x320 frame have to be in
    // place when setOrientation returns.
    QCOMPARE(screen.window()->interfaceOrientation(), int(InterfaceOrientation::LandscapeRight));
    QCOMPARE(vc->view()->frame(), QRectF(0, 0, 480, 320));
    Device::currentDevice()->setOrientation(5); // face up: no change
    QCOMPARE(screen.window()->interfaceOrientation(), int(InterfaceOrientation::LandscapeRight));
}

void TestRotation::landscapePresentationTurnsAndBack()
{
    ScreenTest screen;
    auto* home = new ViewController();
    auto* nav = new NavigationController(home);
    screen.show(nav);
    Device::currentDevice()->setOrientation(3);
    // With plain controllers a device at 3 leaves the window portrait, so the turn further down
    // can be put down to chart.
    QCOMPARE(screen.window()->interfaceOrientation(), int(InterfaceOrientation::Portrait));

    auto* chart = new LandscapeOnly();
    chart->setModalTransitionStyle(ViewController::FlipHorizontal);
    home->presentViewController(chart, true);
    screen.advance(1);
    // Either landscape direction passes, because the device is already on its side before the
    // chart is presented.
    QVERIFY(InterfaceOrientation::isLandscape(screen.window()->interfaceOrientation()));
    QCOMPARE(chart->view()->frame(), QRectF(0, 0, 480, 320));
    // The screenshot keeps the portrait size although the chart's view is laid out as 480x320.
    QCOMPARE(screen.window()->screenshot().size(), QSize(320, 480));

    // The device is upright again before the dismissal, and the container below must get its
    // 320x480 frame back and be visible.
    Device::currentDevice()->setOrientation(1);
    chart->dismissViewController(true);
    screen.advance(1);
    QCOMPARE(screen.window()->interfaceOrientation(), int(InterfaceOrientation::Portrait));
    QCOMPARE(nav->view()->frame(), QRectF(0, 0, 320, 480));
    QVERIFY(nav->view()->isShownOnScreen());
}

void TestRotation::orientationNotifications()
{
    ScreenTest screen;
    auto* observer = new Observer();
    // Paired with the end call at the bottom of the test; the changes being checked fall between
    // the two.
    Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    NotificationCenter::defaultCenter()->addObserver(observer, "orientationChanged",
                                                     Device::OrientationDidChangeNotification,
                                                     Device::currentDevice());
    Device::currentDevice()->setOrientation(4);
    Device::currentDevice()->setOrientation(6);
    // An exact match: one notification for each change, in order, delivered before setOrientation
    // returns.
    QCOMPARE(observer->seen, QList<int>({4, 6}));
    delete observer;
    Device::currentDevice()->setOrientation(1); // a destroyed observer is not called
    Device::currentDevice()->endGeneratingDeviceOrientationNotifications();
}

TESSALY_TEST_MAIN(TestRotation)
#include "tst_rotation.moc"
