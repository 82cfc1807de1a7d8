#pragma once
#include "AppDelegate.h"
#include "BarButtonItem.h"
#include "GestureRecognizer.h"
#include "IndexPath.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ScreenTest.h"
#include "TableView.h"

#include <QTest>
#include <memory>

// The app as it starts signed in, in a screen test's window: for the tests
// that open their screen through the side menu as the app builds it. The
// caller sets up the token and the feeds first.
struct SideMenuApp
{
    ScreenTest st;
    std::unique_ptr<AppDelegate> app;

    SideMenuApp();

    // The navigation container the menu's row shows in the content area.
    NavigationController* nav() const;

    // Selects the menu's row and lets the screen come up; the screen on top
    // of its container, or null when it is not a Screen.
    template <class Screen>
    Screen* openRow(int row)
    {
        selectRow(row);
        NavigationController* n = nav();
        return n ? qobject_cast<Screen*>(n->topViewController()) : nullptr;
    }
    void selectRow(int row);

    // The menu's pan asks screen; a swipe on the first row of the screen's
    // table offers delete and leaves the menu shut; the screen's bar button
    // then opens the menu.
    template <class Screen>
    void verifySwipeAndMenuButton(Screen* screen)
    {
        GestureRecognizer* pan = nav()->view()->gestureRecognizers().value(0);
        QVERIFY(pan);
        QCOMPARE(pan->delegate(), screen);
        TableView* table = screen->tableView();
        const QPointF row = table->convertToWindow(table->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).center());
        st.drag(row + QPointF(120, 0), row - QPointF(80, 0));
        st.advance(1);
        QVERIFY(!menuShowing());
        QCOMPARE(table->indexPathShowingDeleteConfirmation(), IndexPath::indexPathForRow(0, 0));
        QVERIFY(st.tap(screen->navigationItem()->leftBarButtonItem()->customView()));
        st.advance(0.3);
        QVERIFY(menuShowing());
    }

private:
    bool menuShowing() const;
};
