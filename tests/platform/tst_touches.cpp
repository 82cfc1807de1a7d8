/*
 * Sends simulated taps and drags through a window and checks which view, control or recogniser
 * receives them, above all while a navigation stack is sliding. Pad, Gate and Page record what
 * reaches them; showStack builds a stack at rest, pageTarget finds a button on it, and ScreenTest
 * delivers the touches and moves time on. The slide tests share an order: start an animated
 * change, settle, advance part of the way, act, then advance by 0.5 so the slide is over before
 * the last checks. Each test builds its own ScreenTest, so no screen state passes from one to the
 * next.
 */
#include "TestEnv.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "GestureRecognizerDelegate.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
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
        // A run of moves counts once, so the expected logs don't depend on how many moves a drag
        // is cut into.
        if (log.isEmpty() || log.last() != "moved")
            log << "moved";
    }
    void touchesEnded(const Touch&) override { log << "ended"; }
    void touchesCancelled(const Touch&) override { log << "cancelled"; }
};

// Answers a recogniser's question whether it may have a touch with a fixed value, and keeps where
// the touch was, in the coordinates of the recogniser's own view rather than the view that was
// hit.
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
// A screen of a stack with a bar button and a button in its content, each
// counting the taps that reach it; it may push another screen, animated, as
// soon as it has appeared.
class Page : public ViewController
{
public:
    Page()
    {
        navigationItem()->setRightBarButtonItem(
            new BarButtonItem(QStringLiteral("记一笔"), this, [this] { ++barTaps; }));
    }
    void viewDidLoad() override
    {
        // content is null until this has run, so whoever needs the button must have the view
        // loaded first, as pageTarget does.
        content = new Button(QRectF(10, 10, 100, 44));
        content->addTarget(this, [this] { ++contentTaps; }, Control::TouchUpInside);
        view()->addSubview(content);
    }
    void viewDidAppear(bool) override
    {
        // The pointer is cleared before the push, so a page that appears a second time pushes
        // nothing.
        if (ViewController* next = std::exchange(pushOnAppear, nullptr))
            navigationController()->pushViewController(next, true);
    }
    Control* barButton() { return qobject_cast<Control*>(navigationItem()->rightBarButtonItem()->customView()); }
    Button* content = nullptr;
    ViewController* pushOnAppear = nullptr;
    int barTaps = 0;
    int contentTaps = 0;
};

// The back button the stack puts on the bar, where it shows.
Control* shownBackButton(NavigationController* nav)
{
    // The title is compared as well as the visibility, since the bar may hold other buttons; the
    // first match wins, and null means no back button shows.
    for (View* v : nav->navigationBar()->subviews())
        if (auto* b = qobject_cast<Button*>(v); b && !b->isHidden() && b->titleForState(Control::Normal) == "返回")
            return b;
    return nullptr;
}

// What a tap on one of the shown page's buttons answers with.
Control* pageTarget(const QString& target, NavigationController* nav, Page* page)
{
    if (target == "back")
        return shownBackButton(nav);
    if (target == "bar button")
        return page->barButton();
    // Asking for the view makes it load, which creates content; without this a page not yet shown
    // would give null.
    page->view();
    return page->content;
}

// A stack of A, B and, when three are asked for, C, shown with nothing sliding.
NavigationController* showStack(ScreenTest& screen, const QList<Page*>& pages)
{
    // The first page becomes the root, so the list must not be empty. The others are pushed
    // without animation and before the stack is on screen, which leaves no slide to wait for.
    auto* nav = new NavigationController(pages.first());
    for (Page* p : pages.mid(1))
        nav->pushViewController(p, false);
    screen.show(nav);
    return nav;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for its namesake,
// which then runs once per row and reads the columns with QFETCH.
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
    void slidingStackTakesNoTap_data();
    void slidingStackTakesNoTap();
    void fingerDownBeforeSlideIsCancelled_data();
    void fingerDownBeforeSlideIsCancelled();
    void touchesReturnAfterOverlappingSlides_data();
    void touchesReturnAfterOverlappingSlides();
    void stackThatTakesNoTouchesStaysSo();
};

void TestTouches::hitTestSkips_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("interaction");
    QTest::addColumn<bool>("topGetsIt");
    QTest::newRow("opaque") << 1.0 << false << true << true;
    QTest::newRow("alpha 0") << 0.0 << false << true << false;
    // 0.005 must be passed over and 0.3 must be hit, so the limit lies somewhere between them;
    // these rows don't pin it closer.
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
    // Both pads have the same frame, x 20 to 220 and y 100 to 300, so the tap at (100, 200) lies
    // in both. The one added later is in front, and exactly one of them must log the end of the
    // touch.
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
    // The child sees the touch begin before the pan is recognised, then loses it: no "ended" may
    // follow "cancelled". The 3 is a least count, as a longer drag may report more changes.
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
    // The row covers y 100 to 144, so the drag starts inside it, while the recogniser sits on the
    // view around it.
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
    // The row itself would call this point (40, 20); (40, 120) shows that it was converted to the
    // recogniser's view.
    QCOMPARE(gate.lastLocation, QPointF(40, 120));
    // A refused touch must cause no action at all, so that case is exact; an accepted one is
    // checked only against the least count.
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
    // The point is clear of the button, which ends at x 90 and y 50, so only the recognisers are
    // tried here.
    screen.tap(QPointF(160, 300));
    QCOMPARE(singles, 1);
    QCOMPARE(doubles, 0);
    for (int i = 0; i < 2; ++i) { // two taps in quick succession
        // Raw press and release events leave the gap between the taps to the advance of 0.1 below,
        // short enough for the two to count as a pair.
        QTest::mousePress(screen.window(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 300));
        QTest::mouseRelease(screen.window(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 300));
        screen.advance(0.1);
    }
    QCOMPARE(doubles, 1);
    // Enough time passes that the tap on the button is not taken as a follow-up to the pair.
    screen.advance(1);
    screen.tap(button);
    QCOMPARE(pressed, 1);
    // A drag is no tap.
    const int before = singles;
    // The count is compared with its value just before the drag, because the earlier taps have
    // already raised it.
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
    // Each event gets a target that logs its name, leaving out repeats in a row, so several drag
    // events read as one. The name is copied into the lambda because it must outlive the loop
    // step.
    for (const auto& [event, name] : names)
        control->addTarget(vc, [&events, name = name] {
            if (events.isEmpty() || events.last() != name)
                events << name;
        }, event);
    // The control spans x 100 to 200, so a finger that stops at 180 is still inside and lifts as
    // an inside release.
    screen.drag(QPointF(150, 150), QPointF(180, 150), 2);
    QCOMPARE(events, QStringList({"down", "dragIn", "upIn"}));
    events.clear();
    // 300 is 100 beyond the right edge: the drag starts inside, leaves, and must end as an outside
    // release without an inside one.
    screen.drag(QPointF(150, 150), QPointF(300, 150), 3);
    QCOMPARE(events, QStringList({"down", "dragIn", "dragOut", "upOut"}));
    QVERIFY(!control->isHighlighted());

    // A recogniser above that takes over cancels the control's tracking.
    events.clear();
    auto* pan = new PanGestureRecognizer();
    vc->view()->addGestureRecognizer(pan);
    screen.drag(QPointF(150, 150), QPointF(190, 150), 4);
    // No drag event comes between the two and no release follows: after the cancel the control
    // hears nothing more of this finger.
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
    // In the window the badge covers x 140 to 160 and y 190 to 210, so its upper half sticks out
    // above the button, whose top is at 200.
    auto* badge = new View(QRectF(40, -10, 20, 20));
    badge->setBackgroundColor(QColor(255, 0, 0));
    button->addSubview(badge);
    vc->view()->addSubview(button);
    screen.settle();
    // (150, 195) is in the half that sticks out, so the black behind shows while the button clips.
    QCOMPARE(screen.grab().pixelColor(150, 195), QColor(0, 0, 0)); // clipped by default
    button->setClipsToBounds(false);
    screen.settle();
    const QImage img = screen.grab();
    QCOMPARE(img.pixelColor(150, 195), QColor(255, 0, 0));
    QCOMPARE(img.pixelColor(120, 220), QColor(0, 0, 255));
    // 100 + 40 and 200 - 10: the offsets add up, and a negative one is kept even though it leaves
    // the parent's bounds.
    QCOMPARE(badge->convertToWindow(QPointF(0, 0)), QPointF(140, 190));
}

void TestTouches::slidingStackTakesNoTap_data()
{
    QTest::addColumn<bool>("push");
    QTest::addColumn<QString>("target");
    // Three targets in two directions make six rows.
    for (const QString target : {"back", "bar button", "content"}) {
        QTest::newRow(qPrintable("push, " + target)) << true << target;
        QTest::newRow(qPrintable("pop, " + target)) << false << target;
    }
}

// A quick second tap while a screen slides away (or in) would reach the
// screen under it, already shown: 返回 there would take the user one screen
// further back than they meant.
void TestTouches::slidingStackTakesNoTap()
{
    QFETCH(bool, push);
    QFETCH(QString, target);
    ScreenTest screen;
    auto* a = new Page();
    auto* b = new Page();
    auto* c = new Page();
    NavigationController* nav = showStack(screen, push ? QList<Page*>{a, b} : QList<Page*>{a, b, c});
    // The page whose bar and content show during the slide, the one leaving,
    // and the one a working 返回 on the shown page leads to.
    Page* shown = push ? c : b;
    // The page that leaves may be deleted once its slide ends, so it is held by a pointer that
    // turns null, and the check after the slide accepts either outcome.
    QPointer<Page> leaving = push ? b : c;
    Page* below = push ? b : a;
    if (push)
        nav->pushViewController(c, true);
    else
        QCOMPARE(nav->popViewController(true), c);
    screen.settle();
    screen.advance(0.2);
    // Guards the test itself: had the slide already ended, the tap would rightly work and the
    // checks below would mean nothing.
    QVERIFY2(leaving->view()->isShownOnScreen(), "the slide is still under way");
    QPointer<Control> button = pageTarget(target, nav, shown);
    QVERIFY(button);
    // A true result does not say the button took the tap; the top page and the counters below tell
    // that.
    QVERIFY(screen.tap(button)); // the tap lets the slide end
    // Not a comparison of pointers: a 返回 that got through has deleted the
    // page, which the failure message would read.
    QVERIFY2(nav->topViewController() == shown, "the tap moved the stack");
    QCOMPARE(shown->barTaps, 0);
    QCOMPARE(shown->contentTaps, 0);

    // Once the slide is over, the same tap works.
    QVERIFY(!leaving || !leaving->view()->isShownOnScreen());
    QVERIFY(button && screen.tap(button));
    screen.advance(0.5);
    // The counters were 0 after the first tap, so a sum of 1 means that only the second one
    // counted.
    if (target == "back")
        QCOMPARE(nav->topViewController(), below);
    else
        QCOMPARE(shown->barTaps + shown->contentTaps, 1);
}

void TestTouches::fingerDownBeforeSlideIsCancelled_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("liftedAfterSlide");
    for (const QString target : {"back", "bar button", "content"})
        QTest::newRow(qPrintable(target + ", lifted during the slide")) << target << false;
    // The page that slid in has its own bar button under the finger by then.
    QTest::newRow("bar button, lifted after the slide") << "bar button" << true;
}

// A finger put down on B, then the stack pushes C from code (a reply, a
// timer): lifting the finger must not act on B's button, gone or going.
void TestTouches::fingerDownBeforeSlideIsCancelled()
{
    QFETCH(QString, target);
    QFETCH(bool, liftedAfterSlide);
    ScreenTest screen;
    auto* a = new Page();
    auto* b = new Page();
    auto* c = new Page();
    NavigationController* nav = showStack(screen, {a, b});
    Control* button = pageTarget(target, nav, b);
    QVERIFY(button && button->isShownOnScreen());
    // The point is worked out before the push, as the button may move with the slide while the
    // finger stays where it went down.
    const QPoint at = button->convertToWindow(button->bounds().center()).toPoint();
    QTest::mousePress(screen.window(), Qt::LeftButton, Qt::NoModifier, at);
    // Shows that the press did reach the button, without which the later checks would pass for
    // nothing.
    QVERIFY(button->isHighlighted());
    nav->pushViewController(c, true);
    screen.settle();
    // The highlight must go when the slide starts, while the finger is still down, not only when
    // it lifts.
    QVERIFY(!button->isHighlighted());
    // 0.2 falls within the slide and 0.5 after it, so the release meets either a moving stack or C
    // at rest.
    screen.advance(liftedAfterSlide ? 0.5 : 0.2);
    QTest::mouseRelease(screen.window(), Qt::LeftButton, Qt::NoModifier, at);
    screen.settle();
    screen.advance(0.5);
    QCOMPARE(nav->topViewController(), c);
    // B is still in the stack under C, so its counters can be read. Neither page may count the
    // release: B lost the touch, and C never saw it begin.
    QCOMPARE(b->barTaps + b->contentTaps, 0);
    QCOMPARE(c->barTaps + c->contentTaps, 0);
    QVERIFY(!button->isHighlighted());
}

void TestTouches::touchesReturnAfterOverlappingSlides_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("pop from code during a push") << "pop";
    QTest::newRow("stack replaced at once during a push") << "replace";
    // Ending the first slide lets its page push a third: two slides at once.
    QTest::newRow("push during a push whose page pushes on appearing") << "push";
}

void TestTouches::touchesReturnAfterOverlappingSlides()
{
    QFETCH(QString, second);
    ScreenTest screen;
    auto* a = new Page();
    auto* b = new Page();
    auto* c = new Page();
    NavigationController* nav = showStack(screen, {a, b});
    // Set before C is pushed, so that it is in place whenever C appears.
    if (second == "push")
        c->pushOnAppear = new Page();
    nav->pushViewController(c, true);
    screen.settle();
    // Well short of the 0.2 at which the slide is known to be running still, so the second change
    // overlaps the first.
    screen.advance(0.1);
    // Popping C and replacing the stack with A and B both leave B on top; only the push case
    // changes this.
    Page* top = b;
    if (second == "pop") {
        QCOMPARE(nav->popViewController(true), c); // code is not held off
    } else if (second == "replace") {
        nav->setViewControllers({a, b}, false);
    } else {
        auto* d = new Page();
        nav->pushViewController(d, true);
        // D must end on top even though C pushes a page of its own when it appears.
        top = d;
    }
    screen.settle();
    screen.advance(0.5);
    screen.settle();
    QCOMPARE(nav->topViewController(), top);
    // If either slide left touches switched off after it ended, these counters would stay at 0.
    // Both the bar and the content are tried, since a tap could be lost in one and not the other.
    QVERIFY(screen.tap(top->barButton()));
    QCOMPARE(top->barTaps, 1);
    QVERIFY(screen.tap(top->content));
    QCOMPARE(top->contentTaps, 1);
}

void TestTouches::stackThatTakesNoTouchesStaysSo()
{
    ScreenTest screen;
    auto* a = new Page();
    auto* b = new Page();
    NavigationController* nav = showStack(screen, {a});
    // Turned off before the push, so a slide that blocks touches for its duration must put back
    // this value at its end rather than simply turn them on.
    nav->view()->setUserInteractionEnabled(false);
    nav->pushViewController(b, true);
    screen.settle();
    screen.advance(0.5);
    // The tap is sent and reported as such, yet the button must not count it.
    QVERIFY(screen.tap(b->barButton()));
    QCOMPARE(b->barTaps, 0);
    QVERIFY(!nav->view()->isUserInteractionEnabled());
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
TESSALY_TEST_MAIN(TestTouches)
#include "tst_touches.moc"
