/*
 * The constructor adopts the page as a child controller, viewDidLoad() puts its view into the
 * host's, and updateDisplay() takes what the page hands back.
 */
#include "PortfolioPageHost.h"

#include "NavigationController.h"
#include "ScreenTest.h"
#include "View.h"

PortfolioPageHost::PortfolioPageHost(ViewController* page)
    : m_page(page)
{
    setTitle(QStringLiteral("组合详情"));
    addChildViewController(page);
}

void PortfolioPageHost::updateDisplay(const TYPortfolioEntity& portfolio)
{
    // Recorded before the callback runs, so the callback finds this portfolio last in the list.
    displayed.append(portfolio);
    if (onUpdateDisplay)
        onUpdateDisplay(portfolio);
}

void PortfolioPageHost::viewDidLoad()
{
    view()->setBackgroundColor(Qt::black);
    // The QPointer reads null once the page is deleted.
    if (!m_page)
        return;
    // The page fills the area below the bars and follows it.
    View* pageView = m_page->view();
    pageView->setFrame(view()->bounds());
    pageView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view()->addSubview(pageView);
}

NavigationController* PortfolioPageHost::showIn(ScreenTest& screen)
{
    auto* nav = new NavigationController(this);
    screen.show(nav);
    return nav;
}
