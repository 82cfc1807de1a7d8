#include "TestEnv.h"

#include "Button.h"
#include "GestureRecognizerDelegate.h"
#include "PanGestureRecognizer.h"
#include "ScreenTest.h"
#include "TapGestureRecognizer.h"
#include "Touch.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

namespace {
// A view that writes down the touches it gets.
class Pad : public View
{
public:
    using View::View;
    QStringList log;
    void touchesBegan(const Touch&) override { log << "began"; }
    void touchesMoved(const Touch&) override
    {
        if (log.isEmpty() || log.last() != "moved")
            log << "moved";
    }
    void touchesEnded(const Touch&) override { log << "ended"; }
    void touchesCancelled(const Touch&) override { log << "cancelled"; }
};

class Gate : public QObject, public GestureRecognizerDelegate
{
public:
    bool answer = true;
    QPointF lastLocation;
    bool shouldReceiveTouch(GestureRecognizer* r, const Touch& t) override
    {
        lastLocation = t.locationInView(r->view());
        return answer;
    }
};
} // namespace

class TestTouches : public QObject
{
    Q_OBJECT
private slots:
    void hitTestSkips_data();
    void hitTestSkips();
    void recognizerDelegateGatesTouch_data();
    void recognizerDelegateGatesTouch();
    void tapRecognizerCounts();
    void controlEvents();
    void childOutsideBounds();
};

void TestTouches::hitTestSkips_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("interaction");
    QTest::addColumn<bool>("topGetsIt");
    QTest::newRow("opaque") << 1.0 << false << true << true;
    QTest::newRow("alpha 0") << 0.0 << false << true << false;
    QTest::newRow("nearly transparent") << 0.005 << false << true << false;
    QTest::newRow("faint but there") << 0.3 << false << true << true;
    QTest::newRow("hidden") << 1.0 << true << true << false;
    QTest::newRow("no interaction") << 1.0 << false << false << false;
}

void TestTouches::hitTestSkips()
{
    QFETCH(double, alpha);
    QFETCH(bool, hidden);
    QFETCH(bool, interaction);
    QFETCH(bool, topGetsIt);
    ScreenTest screen;
    auto* vc = new ViewController();
    screen.show(vc);
    auto* below = new Pad(QRectF(20, 100, 200, 200));
    auto* top = new Pad(QRectF(20, 100, 200, 200));
    vc->view()->addSubview(below);
    vc->view()->addSubview(top);
    top->setAlpha(alpha);
    top->setHidden(hidden);
    top->setUserInteractionEnabled(interaction);
    screen.tap(QPointF(100, 200));
    QCOMPARE(top->log.contains("ended"), topGetsIt);
    QCOMPARE(below->log.contains("ended"), !topGetsIt);
}

void TestTouches::recognizerDelegateGatesTouch_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("childSees");
    QTest::addColumn<int>("panActions");
    QTest::newRow("delegate says no") << false << QStringList{"began", "moved", "ended"} << 0;
    QTest::newRow("delegate says yes") << true << QStringList{"began", "cancelled"} << 3; // began, changed, ended
}

void TestTouches::recognizerDelegateGatesTouch()
{
    QFETCH(bool, answer);
    QFETCH(QStringList, childSees);
    QFETCH(int, panActions);
    ScreenTest screen;
    auto* vc = new ViewController();
    screen.show(vc);
    auto* row = new Pad(QRectF(0, 100, 320, 44));
    vc->view()->addSubview(row);
    auto* pan = new PanGestureRecognizer();
    Gate gate;
    gate.answer = answer;
    pan->setDelegate(&gate);
    QSet<int> states;
    int actions = 0;
    pan->addTarget(vc, [&](GestureRecognizer* r) {
        ++actions;
        states << r->state();
    });
    vc->view()->addGestureRecognizer(pan);
    screen.drag(QPointF(40, 120), QPointF(200, 122));
    QCOMPARE(row->log, childSees);
    QCOMPARE(gate.lastLocation, QPointF(40, 120));
    if (panActions == 0)
        QCOMPARE(actions, 0);
    else
        QVERIFY(actions >= panActions);
    if (answer)
        QVERIFY(states.contains(GestureRecognizer::Began) && states.contains(GestureRecognizer::Ended));
}

void TestTouches::tapRecognizerCounts()
{
    ScreenTest screen;
    auto* vc = new ViewController();
    screen.show(vc);
    auto* single = new TapGestureRecognizer();
    auto* twice = new TapGestureRecognizer();
    twice->setNumberOfTapsRequired(2);
    int singles = 0, doubles = 0;
    single->addTarget(vc, [&](GestureRecognizer*) { ++singles; });
    twice->addTarget(vc, [&](GestureRecognizer*) { ++doubles; });
    vc->view()->addGestureRecognizer(single);
    vc->view()->addGestureRecognizer(twice);
    // A button under a single-tap recogniser still gets its tap.
    auto* button = new Button(QRectF(10, 10, 80, 40));
    int pressed = 0;
    button->addTarget(vc, [&] { ++pressed; }, Control::TouchUpInside);
    vc->view()->addSubview(button);
    screen.tap(QPointF(160, 300));
    QCOMPARE(singles, 1);
    QCOMPARE(doubles, 0);
    for (int i = 0; i < 2; ++i) { // two taps in quick succession
        QTest::mousePress(screen.window(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 300));
        QTest::mouseRelease(screen.window(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 300));
        screen.advance(0.1);
    }
    QCOMPARE(doubles, 1);
    screen.advance(1);
    screen.tap(button);
    QCOMPARE(pressed, 1);
    // A drag is no tap.
    const int before = singles;
    screen.drag(QPointF(160, 300), QPointF(160, 360));
    QCOMPARE(singles, before);
}

void TestTouches::controlEvents()
{
    ScreenTest screen;
    auto* vc = new ViewController();
    screen.show(vc);
    auto* control = new Control(QRectF(100, 100, 100, 100));
    vc->view()->addSubview(control);
    QStringList events;
    const QList<QPair<int, QString>> names = {{Control::TouchDown, "down"},
                                              {Control::TouchDragInside, "dragIn"},
                                              {Control::TouchDragOutside, "dragOut"},
                                              {Control::TouchUpInside, "upIn"},
                                              {Control::TouchUpOutside, "upOut"},
                                              {Control::TouchCancel, "cancel"}};
    for (const auto& [event, name] : names)
        control->addTarget(vc, [&events, name = name] {
            if (events.isEmpty() || events.last() != name)
                events << name;
        }, event);
    screen.drag(QPointF(150, 150), QPointF(180, 150), 2);
    QCOMPARE(events, QStringList({"down", "dragIn", "upIn"}));
    events.clear();
    screen.drag(QPointF(150, 150), QPointF(300, 150), 3);
    QCOMPARE(events, QStringList({"down", "dragIn", "dragOut", "upOut"}));
    QVERIFY(!control->isHighlighted());

    // A recogniser above that takes over cancels the control's tracking.
    events.clear();
    auto* pan = new PanGestureRecognizer();
    vc->view()->addGestureRecognizer(pan);
    screen.drag(QPointF(150, 150), QPointF(190, 150), 4);
    QCOMPARE(events, QStringList({"down", "cancel"}));
}

void TestTouches::childOutsideBounds()
{
    ScreenTest screen;
    auto* vc = new ViewController();
    screen.show(vc);
    vc->view()->setBackgroundColor(QColor(Qt::black));
    auto* button = new View(QRectF(100, 200, 60, 40));
    button->setBackgroundColor(QColor(0, 0, 255));
    auto* badge = new View(QRectF(40, -10, 20, 20));
    badge->setBackgroundColor(QColor(255, 0, 0));
    button->addSubview(badge);
    vc->view()->addSubview(button);
    screen.settle();
    QCOMPARE(screen.grab().pixelColor(150, 195), QColor(0, 0, 0)); // clipped by default
    button->setClipsToBounds(false);
    screen.settle();
    const QImage img = screen.grab();
    QCOMPARE(img.pixelColor(150, 195), QColor(255, 0, 0));
    QCOMPARE(img.pixelColor(120, 220), QColor(0, 0, 255));
    QCOMPARE(badge->convertToWindow(QPointF(0, 0)), QPointF(140, 190));
}

TESSALY_TEST_MAIN(TestTouches)
#include "tst_touches.moc"
