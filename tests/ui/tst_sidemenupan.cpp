/*
 * Checks who holds the delegate of a navigation view's pan recognisers once a screen hands them
 * back. The single data-driven test arms two recognisers for one object, may let a second object
 * take them over, then releases them for the first in one of the two Release modes.
 */
#include "TestEnv.h"

#include "NavigationController.h"
#include "PanGestureRecognizer.h"
#include "TYSideMenuPan.h"
#include "View.h"
#include "ViewController.h"

#include <QObject>
#include <QtTest>

class TestSideMenuPan : public QObject
{
    Q_OBJECT
private slots:
    void handBackLeavesOrClearsAnotherGate_data();
    void handBackLeavesOrClearsAnotherGate();
};

void TestSideMenuPan::handBackLeavesOrClearsAnotherGate_data()
{
    QTest::addColumn<bool>("releaseAll");
    QTest::addColumn<bool>("otherTookOver");
    QTest::addColumn<bool>("clearedAfter");
    // The last column says whether the delegate must end up null. Just the second row keeps it:
    // there the release spares a delegate that is not its own.
    QTest::newRow("own only, still ours") << false << false << true;
    QTest::newRow("own only, another gate took over") << false << true << false;
    QTest::newRow("all, still ours") << true << false << true;
    QTest::newRow("all, another gate took over") << true << true << true;
}

// The screen going away hands the recognisers back; with OwnOnly a screen
// that already gates them in its place keeps them.
void TestSideMenuPan::handBackLeavesOrClearsAnotherGate()
{
    QFETCH(bool, releaseAll);
    QFETCH(bool, otherTookOver);
    QFETCH(bool, clearedAfter);
    NavigationController nav(new ViewController());
    // Two recognisers, so that a call reaching just one of them fails.
    auto* first = new PanGestureRecognizer();
    auto* second = new PanGestureRecognizer();
    nav.view()->addGestureRecognizer(first);
    nav.view()->addGestureRecognizer(second);
    QObject screen;
    QObject other;

    TYSideMenuPan::setGestureDelegates(&nav, &screen, true);
    QCOMPARE(first->delegate(), &screen);
    QCOMPARE(second->delegate(), &screen);

    // The takeover comes before the release, so the release meets a delegate that is no longer the
    // screen's.
    if (otherTookOver)
        TYSideMenuPan::setGestureDelegates(&nav, &other, true);
    TYSideMenuPan::setGestureDelegates(&nav, &screen, false,
                                       releaseAll ? TYSideMenuPan::Release::All : TYSideMenuPan::Release::OwnOnly);
    QObject* expected = clearedAfter ? nullptr : &other;
    QCOMPARE(first->delegate(), expected);
    QCOMPARE(second->delegate(), expected);
}

TESSALY_TEST_MAIN(TestSideMenuPan)
#include "tst_sidemenupan.moc"
