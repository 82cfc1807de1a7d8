/*
 * Drives a slider with simulated mouse input in a real window and checks its geometry, the amount
 * it shows, its control events and the pick it hands to its delegate. Rig builds the screen, wires
 * a Receiver and an event log to the slider, and gives the tests a Finger that speaks in slider
 * coordinates. A test usually drags the knob, looks at the state while the button is still down,
 * then releases and looks at the picks. Each test builds its own Rig, so no slider state passes
 * from one to the next.
 */
#include "TestEnv.h"

#include "Button.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "PanGestureRecognizer.h"
#include "ScreenTest.h"
#include "TYSlider.h"
#include "TYSliderDelegate.h"
#include "ViewController.h"
#include "Window.h"

#include <QMouseEvent>
#include <memory>

namespace {
// Where the slider lies in the window.
const QPointF kOrigin(126, 150);

struct Pick
{
    int amount;
    // A QPointer turns null when the button is destroyed, so a stored pick can outlive the screen
    // it came from.
    QPointer<Button> trigger;
    QVariantMap stock;
};

class Receiver : public QObject, public TYSliderDelegate
{
public:
    QList<Pick> picks;
    void sliderDidSelectValue(int amount, Button* trigger, const QVariantMap& stock) override
    {
        picks.append({amount, trigger, stock});
    }
};

// The slider and the button exist from viewDidLoad on; before that both pointers are null.
class SliderScreen : public ViewController
{
public:
    TYSlider* slider = nullptr;
    Button* trigger = nullptr;
    void viewDidLoad() override
    {
        view()->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
        // The size handed in is not the slider's: it takes its background's.
        slider = new TYSlider(QRectF(kOrigin, QSizeF(10, 10)));
        view()->addSubview(slider);
        trigger = new Button(QRectF(270, 160, 40, 30));
        view()->addSubview(trigger);
    }
};

// A finger on the slider, in the slider's own coordinates.
struct Finger
{
    ScreenTest& st;
    QPointF at(double x, double y) const { return kOrigin + QPointF(x, y); }
    // Press and release round to whole pixels, because QTest takes a QPoint there. Fractions reach
    // the slider through move alone.
    void press(double x, double y) const
    {
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, at(x, y).toPoint());
        st.settle();
    }
    void move(double x, double y) const
    {
        const QPointF p = at(x, y);
        // Built by hand to keep the fraction of the position. A move event names no button of its
        // own, and the held left button in the buttons argument is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, p, st.window()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(st.window(), &move);
        st.settle();
    }
    void release(double x, double y) const
    {
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, at(x, y).toPoint());
        st.settle();
    }
};

struct Rig
{
    ScreenTest st;
    SliderScreen* screen = new SliderScreen();
    Receiver receiver;
    TYSlider* slider = nullptr;
    // Holds a reference to st, so st has to stay declared above it: members are initialised in the
    // order of their declaration.
    Finger finger{st};
    QList<int> events;
    Rig()
    {
        // The screen has to be shown before its slider is read, since the pointer is set in
        // viewDidLoad.
        st.show(screen);
        slider = screen->slider;
        slider->setDelegate(&receiver);
        slider->setTrigger(screen->trigger);
        slider->setStock({{"name", QStringLiteral("中信证券")}, {"symbol", QStringLiteral("sh600030")}});
        // One target per event type, each capturing its own e, so the log keeps the order in which
        // the events fired.
        for (int e : {Control::TouchDown, Control::TouchDragInside, Control::TouchDragOutside, Control::TouchUpInside,
                      Control::TouchUpOutside, Control::TouchCancel})
            slider->addTarget(&receiver, [this, e] { events.append(e); }, e);
    }
    // Presses on the knob at rest and drags its centre to y.
    void dragKnobTo(double y)
    {
        // At rest the centre is (34, 148): the knob's corner is at (20, 132) and it measures 28 by
        // 32. The drag takes two moves, one halfway and one to the target, which is why the event
        // log shows two drag events.
        const QPointF knob = slider->cursor()->frame().center();
        finger.press(knob.x(), knob.y());
        finger.move(knob.x(), (knob.y() + y) / 2);
        finger.move(knob.x(), y);
    }
    // The state before a drag and again after a pick. The fill has no height and sits at 164, the
    // bottom of the track.
    void verifyAtRest()
    {
        QCOMPARE(slider->currentValue(), 0);
        QCOMPARE(slider->amountLabel()->text(), QString("0"));
        QCOMPARE(slider->cursor()->frame().topLeft(), QPointF(20, 132));
        QCOMPARE(slider->rangeView()->frame(), QRectF(20, 164, 28, 0));
    }
};
} // namespace

class TestSlider : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnv::freshHome(); }

    void takesItsBackgroundSize()
    {
        Rig r;
        const Image background = Images::named(QStringLiteral("bg_sleectnum.png"));
        const Image knob = Images::named(QStringLiteral("btn_select.png"));
        QVERIFY(!background.isNull());
        QVERIFY(!knob.isNull());
        QVERIFY(!Images::named(QStringLiteral("img_select.png")).isNull());
        // The layout rests on these: the track ends 8 points above the bottom
        // and the knob is 32 high, so each 4 points of fill are 100 shares.
        QCOMPARE(background.size().height(), 172.0);
        QCOMPARE(knob.size().height(), 32.0);
        QCOMPARE(r.slider->frame(), QRectF(kOrigin, background.size()));
        QCOMPARE(r.slider->backgroundImageView()->frame(), QRectF(QPointF(0, 0), background.size()));
        QCOMPARE(r.slider->amountLabel()->frame(), QRectF(8, 5, background.size().width() - 16, 19));
        QCOMPARE(r.slider->rangFrame(), QRectF(20, 32, 28, 132));
        // The track is 132 high and the knob 32, which leaves 100 points of travel: 25 steps of 4
        // points, at 100 shares a step.
        QCOMPARE(r.slider->maxValue(), 2500);
        QVERIFY(r.slider->amountLabel()->adjustsFontSizeToFitWidth());
        QCOMPARE(r.slider->cursor()->frame().size(), knob.size());
        // The knob stays over the track.
        QVERIFY(r.slider->cursor()->frame().left() >= 20 && r.slider->cursor()->frame().right() <= 48);
        r.verifyAtRest();
    }

    void drags_data()
    {
        QTest::addColumn<double>("toY");
        QTest::addColumn<double>("knobCentre");
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("amount");
        // The fill is 148 minus the knob's centre, and the amount counts whole steps of 4 points.
        // A centre at 141 gives a fill of 7, which is one full step and so 100 shares.
        QTest::newRow("fill 0") << 148.0 << 148.0 << 0 << 0;
        QTest::newRow("fill 3") << 145.0 << 145.0 << 3 << 0;
        QTest::newRow("fill 4") << 144.0 << 144.0 << 4 << 100;
        QTest::newRow("fill 7") << 141.0 << 141.0 << 7 << 100;
        QTest::newRow("fill 8") << 140.0 << 140.0 << 8 << 200;
        QTest::newRow("fill 48") << 100.0 << 100.0 << 48 << 1200;
        // 100.4 lands on 100, so the fill stays a whole number: 148 - 100 = 48, or 12 steps.
        QTest::newRow("half a point rounds") << 100.4 << 100.0 << 48 << 1200;
        QTest::newRow("top of the track") << 48.0 << 48.0 << 100 << 2500;
        // Beyond either end the knob stops at the end of its travel, with its centre at 48 or 148.
        QTest::newRow("far above") << -140.0 << 48.0 << 100 << 2500;
        QTest::newRow("far below") << 320.0 << 148.0 << 0 << 0;
    }
    void drags()
    {
        QFETCH(double, toY);
        QFETCH(double, knobCentre);
        QFETCH(int, fill);
        QFETCH(int, amount);
        Rig r;
        r.dragKnobTo(toY);
        QCOMPARE(r.slider->cursor()->frame().center().y(), knobCentre);
        QCOMPARE(r.slider->cursor()->frame().left(), 20.0);
        // The fill hangs from the knob's lower edge, 16 below its centre, and reaches down to 164.
        QCOMPARE(r.slider->rangeView()->frame(), QRectF(20, knobCentre + 16, 28, fill));
        QCOMPARE(r.slider->currentValue(), amount);
        QCOMPARE(r.slider->amountLabel()->text(), QString::number(amount));
        // The button is still down here, and a pick is handed over on release.
        QVERIFY(r.receiver.picks.isEmpty());
        if (amount == 1200)
            r.st.shot("slider_1200");
    }

    void releaseAtZeroChangesNothing()
    {
        Rig r;
        r.dragKnobTo(145);
        // A fill of 3 is less than one step, so the amount is 0. The release makes no pick and
        // also leaves the knob where it was dropped.
        r.finger.release(34, 145);
        QVERIFY(r.receiver.picks.isEmpty());
        QCOMPARE(r.slider->cursor()->frame().center().y(), 145.0);
        QCOMPARE(r.slider->rangeView()->frame().height(), 3.0);
        QCOMPARE(r.slider->currentValue(), 0);

        // A tap without a drag picks nothing either.
        const QPointF knob = r.slider->cursor()->frame().center();
        r.finger.press(knob.x(), knob.y());
        r.finger.release(knob.x(), knob.y());
        QVERIFY(r.receiver.picks.isEmpty());
    }

    void releaseHandsOverThePick()
    {
        Rig r;
        // A centre at 136 gives a fill of 12, three steps, so 300 shares.
        r.dragKnobTo(136);
        QCOMPARE(r.slider->currentValue(), 300);
        r.finger.release(34, 136);
        QCOMPARE(r.receiver.picks.size(), 1);
        QCOMPARE(r.receiver.picks[0].amount, 300);
        QCOMPARE(r.receiver.picks[0].trigger.data(), r.screen->trigger);
        QCOMPARE(r.receiver.picks[0].stock.value("symbol").toString(), QString("sh600030"));
        QCOMPARE(r.receiver.picks[0].stock.value("name").toString(), QString("中信证券"));
        r.verifyAtRest();

        // The next drag starts from 0 again.
        r.dragKnobTo(140);
        QCOMPARE(r.slider->currentValue(), 200);
        r.finger.release(34, 140);
        QCOMPARE(r.receiver.picks.size(), 2);
        QCOMPARE(r.receiver.picks[1].amount, 200);
    }

    // Control events are judged against the track, not the whole control.
    void eventsFollowTheTrack()
    {
        Rig r;
        r.dragKnobTo(100);
        QCOMPARE(r.events, (QList<int>{Control::TouchDown, Control::TouchDragInside, Control::TouchDragInside}));
        r.events.clear();
        // Beside the track but inside the control.
        r.finger.move(60, 100);
        QCOMPARE(r.events, QList<int>{Control::TouchDragOutside});
        // The log was not cleared after the move, so the list below still begins with that move's
        // event. The release itself adds TouchUpOutside.
        r.finger.release(60, 100);
        QCOMPARE(r.events, (QList<int>{Control::TouchDragOutside, Control::TouchUpOutside}));
        // Letting go beside the track still picks: the amount follows the height of the finger,
        // and that stayed at 100.
        QCOMPARE(r.receiver.picks.size(), 1);
        QCOMPARE(r.receiver.picks[0].amount, 1200);
        r.events.clear();
        r.dragKnobTo(120);
        r.finger.release(34, 120);
        QCOMPARE(r.events.last(), int(Control::TouchUpInside));
    }

    // A drag taken over by a recogniser (the side-menu pan) picks nothing.
    void cancelledDragPicksNothing()
    {
        Rig r;
        // The recogniser sits on the screen's view, above the slider, and takes the touch over
        // during the drag. The release that follows must then find nothing to pick.
        auto* pan = new PanGestureRecognizer();
        r.screen->view()->addGestureRecognizer(pan);
        r.dragKnobTo(100);
        QVERIFY(r.events.contains(Control::TouchCancel));
        r.finger.release(34, 100);
        QVERIFY(r.receiver.picks.isEmpty());
    }

    void pickAfterTheDelegateIsGone()
    {
        Rig r;
        auto receiver = std::make_unique<Receiver>();
        // Replaces the Rig's receiver with one that is destroyed before the drag. The release must
        // do without a delegate and still bring the slider back to rest.
        r.slider->setDelegate(receiver.get());
        receiver.reset();
        r.dragKnobTo(136);
        r.finger.release(34, 136);
        QVERIFY(r.receiver.picks.isEmpty());
        r.verifyAtRest();
    }

    void showsAGivenAmount()
    {
        Rig r;
        r.slider->updateSliderViewWithCurrentValue(1200);
        QCOMPARE(r.slider->amountLabel()->text(), QString("1200"));
        QCOMPARE(r.slider->currentValue(), 1200);
        // 1200 shares are 12 steps, a fill of 48. Its top is at 164 - 48 = 116, and the knob
        // stands on it at 116 - 32 = 84.
        QCOMPARE(r.slider->rangeView()->frame(), QRectF(20, 116, 28, 48));
        QCOMPARE(r.slider->cursor()->frame(), QRectF(20, 84, 28, 32));
    }
};

TESSALY_TEST_MAIN(TestSlider)
#include "tst_slider.moc"
