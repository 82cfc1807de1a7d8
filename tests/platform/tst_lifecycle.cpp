/*
 * Checks which lifecycle calls screens get, and in what order, as they are pushed, popped,
 * presented, dismissed and replaced. Screens append their calls to one shared list, which tests
 * clear just before the step they examine and compare after it. ScreenTest::advance() gives
 * animated transitions time to finish, and settle() comes before the checks that a removed
 * controller is deleted. Two more tests follow gesture delegates that change hands between screens
 * and keyboard notices around a screen's deletion.
 */
#include "TestEnv.h"

#include "FirstResponder.h"
#include "GestureRecognizerDelegate.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PanGestureRecognizer.h"
#include "TextField.h"
#include "ScreenTest.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QPointer>
#include <QSet>

namespace {
// Shared by all screens, so calls from different screens keep their order relative to each other.
QStringList g_calls;

// Records every lifecycle call as "<name>.<call>".
class Screen : public ViewController
{
public:
    explicit Screen(const QString& name)
        : m_name(name)
    {
    }
    void viewDidLoad() override { g_calls << m_name + ".didLoad"; }
    void viewWillAppear(bool) override { g_calls << m_name + ".willAppear"; }
    void viewDidAppear(bool) override
    {
        // Logged before the pop, so the calls the pop causes stand after this one in the list.
        g_calls << m_name + ".didAppear";
        if (popOnAppear)
            navigationController()->popViewController(false);
    }
    void viewWillDisappear(bool) override { g_calls << m_name + ".willDisappear"; }
    void viewDidDisappear(bool) override { g_calls << m_name + ".didDisappear"; }
    QString m_name;
    // Makes the screen pop itself from inside its own didAppear call. Set it only on a screen in a
    // navigation stack, since the navigation controller is used without a null check.
    bool popOnAppear = false;
};

// Takes the navigation view's recognisers while shown, as side-menu screens do.
class GateScreen : public Screen, public GestureRecognizerDelegate
{
public:
    using Screen::Screen;
    void viewWillAppear(bool a) override
    {
        Screen::viewWillAppear(a);
        // Takes only the recognisers present at this moment; one added later keeps the delegate it
        // has until the next appearance.
        for (GestureRecognizer* r : navigationController()->view()->gestureRecognizers())
            r->setDelegate(this);
    }
    void viewWillDisappear(bool a) override
    {
        Screen::viewWillDisappear(a);
        // Clears the delegate without asking who holds it. This works because the leaving screen's
        // willDisappear comes before the arriving screen's willAppear; in the other order it would
        // wipe out the new screen's claim.
        for (GestureRecognizer* r : navigationController()->view()->gestureRecognizers())
            r->setDelegate(nullptr);
    }
    bool shouldReceiveTouch(GestureRecognizer*, const Touch&) override { return true; }
};
// Observes the keyboard as the chat and form screens do and counts the notices
// that reach it after its own destructor ran, in a counter that outlives it.
int g_noticesAfterDestruction = 0;
// The addresses are only compared, never followed. None is taken out again, so the set tells
// screens apart as long as a single KeyboardScreen is built, as here.
QSet<const void*> g_destroyedScreens;
class KeyboardScreen : public ViewController
{
public:
    KeyboardScreen()
    {
        // The screen does not unregister itself anywhere, so the last test shows whether the
        // registration ends with the screen.
        NotificationCenter::defaultCenter()->addObserver(
            this, FirstResponder::kDidHideNotification, nullptr,
            [this](const Notification&) {
                // Uses this as a bare address and reads no member, since the case being counted is
                // one where the destructor has already run.
                if (g_destroyedScreens.contains(this))
                    ++g_noticesAfterDestruction;
            });
    }
    // A derived destructor runs before those of its bases, so the screen is marked before
    // ViewController's part is torn down.
    ~KeyboardScreen() override { g_destroyedScreens.insert(this); }
    void viewDidLoad() override
    {
        field = new TextField(QRect(10, 10, 200, 30), view());
    }
    TextField* field = nullptr;
};
} // namespace

class TestLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void init() { g_calls.clear(); }
    void pushAndPop_data();
    void pushAndPop();
    void presentAndDismiss_data();
    void presentAndDismiss();
    void viewLoadsOnce();
    void gestureDelegateSurvivesPush();
    void popFromDidAppear();
    void replaceStack();
    void noNoticeReachesADestroyedScreen();
};

void TestLifecycle::pushAndPop_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("at once") << false;
    QTest::newRow("animated") << true;
}

void TestLifecycle::pushAndPop()
{
    QFETCH(bool, animated);
    ScreenTest screen;
    auto* a = new Screen("A");
    auto* nav = new NavigationController(a);
    screen.show(nav);
    // A container page gets its parent's calls, after the parent.
    auto* b = new Screen("B");
    auto* page = new Screen("page");
    // Added before the list is cleared, so only the calls forwarded during the push and pop are
    // compared.
    b->addChildViewController(page);
    g_calls.clear();

    nav->pushViewController(b, animated);
    screen.advance(1);
    // The leaving screen is told first in both halves: A before B for will, then A before B for
    // did. Both data rows expect the same list, so animation must not change the order.
    QCOMPARE(g_calls, QStringList({"B.didLoad", "A.willDisappear", "B.willAppear", "page.willAppear",
                                   "A.didDisappear", "B.didAppear", "page.didAppear"}));
    QCOMPARE(nav->topViewController(), b);
    // The page was never pushed itself; it has to find the navigation controller through its
    // parent.
    QCOMPARE(page->navigationController(), nav);

    g_calls.clear();
    // A QPointer turns null when its object is deleted, so it can show the deletion without
    // touching freed memory.
    QPointer<ViewController> gone = nav->popViewController(animated);
    screen.advance(1);
    QCOMPARE(g_calls, QStringList({"B.willDisappear", "page.willDisappear", "A.willAppear", "B.didDisappear",
                                   "page.didDisappear", "A.didAppear"}));
    QCOMPARE(nav->viewControllers(), QList<ViewController*>({a}));
    screen.settle();
    QVERIFY(gone.isNull());
}

void TestLifecycle::presentAndDismiss_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<int>("style");
    QTest::newRow("at once") << false << 0;
    QTest::newRow("cover vertical") << true << 0;
    QTest::newRow("flip") << true << 1;
}

void TestLifecycle::presentAndDismiss()
{
    QFETCH(bool, animated);
    QFETCH(int, style);
    ScreenTest screen;
    auto* a = new Screen("A");
    auto* nav = new NavigationController(a);
    screen.show(nav);
    auto* m = new Screen("M");
    // M sits in its own navigation controller, so that container is what gets presented while the
    // logged calls come from M inside it.
    auto* modalNav = new NavigationController(m);
    modalNav->setModalTransitionStyle(style);
    g_calls.clear();

    bool presented = false;
    a->presentViewController(modalNav, animated, [&] { presented = true; });
    screen.advance(1);
    QVERIFY(presented);
    QCOMPARE(g_calls, QStringList({"M.didLoad", "A.willDisappear", "M.willAppear", "A.didDisappear", "M.didAppear"}));
    QCOMPARE(a->presentedViewController(), modalNav);
    QCOMPARE(screen.window()->topmostController(), modalNav);

    g_calls.clear();
    QPointer<ViewController> guard(modalNav);
    // Called on M, which was not presented itself, yet the whole container must go: the guard
    // watches modalNav.
    m->dismissViewController(animated); // from inside the presented screen
    screen.advance(1);
    QCOMPARE(g_calls, QStringList({"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
    QVERIFY(!a->presentedViewController());
    screen.settle();
    QVERIFY(guard.isNull());
}

void TestLifecycle::viewLoadsOnce()
{
    ScreenTest screen;
    auto* a = new Screen("A");
    auto* nav = new NavigationController(a);
    screen.show(nav);
    auto* b = new Screen("B");
    nav->pushViewController(b, false);
    nav->popViewController(false);
    nav->pushViewController(new Screen("C"), false);
    nav->popViewController(false);
    QCOMPARE(g_calls.count("A.didLoad"), 1);
    // Asking for the view again must give the same one, and the count after it shows that asking
    // loads nothing.
    QVERIFY(a->view() == a->view());
    QCOMPARE(g_calls.count("A.didLoad"), 1);
}

void TestLifecycle::gestureDelegateSurvivesPush()
{
    ScreenTest screen;
    auto* first = new GateScreen("first");
    auto* nav = new NavigationController(first);
    auto* pan = new PanGestureRecognizer();
    // Added before the screen is shown, because GateScreen claims recognisers in viewWillAppear()
    // and would miss one added afterwards.
    nav->view()->addGestureRecognizer(pan);
    screen.show(nav);
    QCOMPARE(pan->delegate(), first);

    auto* second = new GateScreen("second");
    nav->pushViewController(second, true);
    screen.advance(1);
    QCOMPARE(pan->delegate(), second);
    // The push must neither drop the recogniser nor add others to the navigation view.
    QCOMPARE(nav->view()->gestureRecognizers(), QList<GestureRecognizer*>({pan}));

    nav->popViewController(true);
    screen.advance(1);
    QCOMPARE(pan->delegate(), first);
}

void TestLifecycle::popFromDidAppear()
{
    ScreenTest screen;
    auto* a = new Screen("A");
    auto* nav = new NavigationController(a);
    screen.show(nav);
    auto* b = new Screen("B");
    b->popOnAppear = true;
    g_calls.clear();
    nav->pushViewController(b, true);
    screen.advance(1);
    QCOMPARE(nav->viewControllers(), QList<ViewController*>({a}));
    // The calls before B.didAppear belong to the push and are cut off. From there on the pop must
    // give its full sequence, although it began inside the push's last call.
    QCOMPARE(g_calls.mid(g_calls.indexOf("B.didAppear")),
             QStringList({"B.didAppear", "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    QVERIFY(a->view()->isShownOnScreen());
}

void TestLifecycle::replaceStack()
{
    ScreenTest screen;
    auto* a = new Screen("A");
    auto* nav = new NavigationController(a);
    screen.show(nav);
    nav->pushViewController(new Screen("B"), false);
    auto* c = new Screen("C");
    auto* d = new Screen("D");
    QPointer<ViewController> oldA(a);
    g_calls.clear();
    // The stack was A and B. B leaves the top and D takes its place, while C goes in underneath
    // and so gets no appearance calls.
    nav->setViewControllers({c, d}, false);
    QCOMPARE(nav->viewControllers(), QList<ViewController*>({c, d}));
    QCOMPARE(nav->topViewController(), d);
    QVERIFY(g_calls.contains("B.willDisappear") && g_calls.contains("D.didAppear"));
    QVERIFY(!g_calls.contains("C.willAppear"));
    screen.settle();
    // A was already covered by B, but dropping out of the stack must delete it all the same.
    QVERIFY(oldA.isNull());
    QVERIFY(d->view()->isShownOnScreen());
}

// Deleting a screen whose field holds the keyboard posts the keyboard's
// did-hide while the view goes; the screen must no longer hear it.
void TestLifecycle::noNoticeReachesADestroyedScreen()
{
    ScreenTest screen;
    auto* s = new KeyboardScreen;
    auto* nav = new NavigationController(s);
    screen.show(nav);
    QVERIFY(s->field->becomeFirstResponder());
    QVERIFY(FirstResponder::isKeyboardVisible());
    g_noticesAfterDestruction = 0;
    // Deleted directly, while it is still the navigation controller's root and its field holds the
    // keyboard.
    delete s;
    // Shows that the keyboard did go down during the deletion, so a count of zero is not merely
    // due to nothing having been hidden.
    QVERIFY(!FirstResponder::isKeyboardVisible());
    QCOMPARE(g_noticesAfterDestruction, 0);
}

TESSALY_TEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
