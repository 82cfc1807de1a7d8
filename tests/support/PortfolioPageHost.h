#pragma once
#include "TYPFDetailPageHolder.h"
#include "TYPortfolioEntity.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>
#include <functional>

class NavigationController;
class ScreenTest;

// Holds one portfolio detail page as the detail pager does: the page is a
// child controller whose view fills the area below the bars. Every
// portfolio a page hands back is recorded; onUpdateDisplay plays the pager's
// fan-out to the pages when a test wants it.
class PortfolioPageHost : public ViewController, public TYPFDetailPageHolder
{
    Q_OBJECT
public:
    explicit PortfolioPageHost(ViewController* page);

    ViewController* page() const { return m_page; }
    QList<TYPortfolioEntity> displayed;
    std::function<void(const TYPortfolioEntity&)> onUpdateDisplay;

    void updateDisplay(const TYPortfolioEntity& portfolio) override;
    void viewDidLoad() override;

    // The host in a navigation controller, shown as the window's root; the
    // page's view loads here.
    NavigationController* showIn(ScreenTest& screen);

private:
    QPointer<ViewController> m_page;
};
