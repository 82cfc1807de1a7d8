#pragma once

class NavigationController;
class QObject;
class TableView;
class Touch;

// The side menu's drag recognisers sit on each menu navigation view; the
// screen on show gates them while it is visible, so that its own rows and
// search keep the touches they need.
class TYSideMenuPan
{
public:
    // Whether a hand-back clears only the recognisers the screen still gates,
    // or every recogniser of the navigation view.
    enum class Release { OwnOnly, All };

    // own: makes delegate the gate of every recogniser on nav's view;
    // otherwise hands them back as release says. No navigation, nothing to do.
    static void setGestureDelegates(NavigationController* nav, QObject* delegate, bool own,
                                    Release release = Release::OwnOnly);

    // An open menu takes every touch, as any drag closes it. Otherwise none
    // while blocked (a search on show), and a touch that starts on a row of
    // rows is the row's: a tap, or a swipe to delete.
    static bool shouldReceiveTouch(const Touch& touch, const TableView* rows, bool blocked = false);
};
