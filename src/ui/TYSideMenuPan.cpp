/*
 * Gates drag recognisers that several screens share: one function sets or clears their delegate,
 * the other answers whether a touch may reach them. Neither keeps any state, so the recognisers'
 * own delegate pointers are the only record of which screen holds the gate.
 */
#include "TYSideMenuPan.h"

#include "GestureRecognizer.h"
#include "NavigationController.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "Touch.h"

void TYSideMenuPan::setGestureDelegates(NavigationController* nav, QObject* delegate, bool own, Release release)
{
    if (!nav)
        return;
    for (GestureRecognizer* r : nav->view()->gestureRecognizers()) {
        // Taking ownership replaces whatever delegate was set. With OwnOnly, a hand-back that
        // comes after another screen has taken over leaves that screen's gate in place.
        if (own)
            r->setDelegate(delegate);
        else if (release == Release::All || r->delegate() == delegate)
            r->setDelegate(nullptr);
    }
}

bool TYSideMenuPan::shouldReceiveTouch(const Touch& touch, const TableView* rows, bool blocked)
{
    // This test comes first so that an open menu takes the touch even while blocked is true.
    if (TessalyWidget::isSideBarVisible())
        return true;
    if (blocked)
        return false;
    if (!rows)
        return true;
    // In the table's own coordinates, so a scrolled list still finds its row.
    return !rows->indexPathForRowAtPoint(touch.locationInView(rows)).isValid();
}
