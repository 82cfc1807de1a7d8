/*
 * Launches the app through its delegate, hands the app's window to the screen test, and picks menu
 * rows by calling the menu controller directly.
 */
#include "SideMenuApp.h"

#include "Application.h"
#include "RevealController.h"
#include "SideMenuController.h"

SideMenuApp::SideMenuApp()
    : app(std::make_unique<AppDelegate>())
{
    app->didFinishLaunchingWithOptions(Application::sharedApplication(), {});
    st.useWindow(app->window());
    st.settle();
}

NavigationController* SideMenuApp::nav() const
{
    return qobject_cast<NavigationController*>(app->revealController()->contentViewController());
}

void SideMenuApp::selectRow(int row)
{
    app->menuController()->didSelectRowAtIndexPath(0, row);
    // Moves the manual clock on, so timed work the selection started falls due.
    st.advance(1);
}

bool SideMenuApp::menuShowing() const
{
    return app->revealController()->isMenuShowing();
}
