#include "TYSideMenuOwner.h"

#include "NavigationController.h"
#include "PanGestureRecognizer.h"
#include "RevealController.h"
#include "SideMenuController.h"
#include "View.h"
#include "Window.h"

#include "TYScreenOpeners.h"
#include "TYSideMenuScreen.h"

TYSideMenuOwner::~TYSideMenuOwner() = default;

RevealController* TYSideMenuOwner::revealController() const
{
    return m_revealController;
}

SideMenuController* TYSideMenuOwner::menuController() const
{
    return m_menuController;
}

QStringList TYSideMenuOwner::menuClassNames()
{
    return {QStringLiteral("SummaryViewController"),    QStringLiteral("TYPalRootViewController"),
            QStringLiteral("TYTransLogViewController"), QStringLiteral("TYCashFlowViewController"),
            QStringLiteral("TYWatchlistViewController"), QStringLiteral("TYShakeViewController"),
            QStringLiteral("TYMessageViewController"),  QStringLiteral("TYVtRootViewController"),
            QStringLiteral("TYSettingsViewController"), QStringLiteral("TYAboutViewController")};
}

QStringList TYSideMenuOwner::menuTitles()
{
    return {QStringLiteral("我的持仓"), QStringLiteral("收益分析"), QStringLiteral("交易日志"),
            QStringLiteral("资金流水"), QStringLiteral("自选股"),   QStringLiteral("摇一摇"),
            QStringLiteral("消息"),     QStringLiteral("Velto"),    QStringLiteral("设置"),
            QStringLiteral("关于")};
}

QStringList TYSideMenuOwner::menuImageNames()
{
    return {QStringLiteral("side_leadin.png"),    QStringLiteral("side_earnings.png"), QStringLiteral("side_log.png"),
            QStringLiteral("side_cash.png"),      QStringLiteral("side_watchlist.png"), QStringLiteral("side_shake.png"),
            QStringLiteral("side_notice.png"),    QStringLiteral("side_velto.png"),    QStringLiteral("side_setting.png"),
            QStringLiteral("side_info.png")};
}

void TYSideMenuOwner::configRevealController()
{
    QObject* owner = sideMenuOwnerObject();

    // A set left from an earlier build that never went on screen is dropped;
    // one that is shown stays with whoever shows it.
    if (RevealController* old = m_revealController) {
        Window* window = Window::keyWindow();
        const bool shown = old->presentingViewController() || (window && window->rootViewController() == old);
        if (!shown)
            old->deleteLater();
    }
    auto* container = new RevealController(QString(), owner);
    m_revealController = container;

    QPointer<QObject> guard(owner);
    auto revealBlock = [guard, this] {
        if (!guard)
            return;
        RevealController* c = revealController();
        if (!c)
            return;
        if (c->isMenuShowing())
            c->hideMenu(kRevealDuration);
        else
            c->showMenu(kRevealDuration);
    };

    // A row's screen is made when the row is first shown or asked for: at a
    // start behind the sign-in screen only the first is, and none of them
    // listens for anything before its view loads.
    QPointer<RevealController> target(container);
    const QStringList names = menuClassNames();
    auto makeRow = [names, revealBlock, target](int row) -> ViewController* {
        TYSideMenuScreen* screen = TYScreenOpeners::makeMenuScreen(names.value(row));
        if (!screen)
            return nullptr;
        screen->setRevealBlock(revealBlock);
        auto* nav = new NavigationController(screen);
        auto* pan = new PanGestureRecognizer();
        pan->addTarget(target, [target](GestureRecognizer* g) {
            if (target)
                target->dragContentView(g);
        });
        pan->setCancelsTouchesInView(true);
        // A sideways swipe on a pager inside a screen pages it rather than
        // opening the menu; an open menu still closes with any swipe.
        pan->setYieldsToInnerScrollViews([target] { return target && !target->isMenuShowing(); });
        nav->view()->addGestureRecognizer(pan);
        return nav;
    };
    // Without the app's screens there are no rows, as there is nothing to show.
    const bool composed = TYScreenOpeners::canMakeMenuScreens();
    m_menuController = new SideMenuController(container, {QStringLiteral("Tessaly")}, makeRow,
                                              composed ? menuTitles() : QStringList(),
                                              composed ? menuImageNames() : QStringList(), container);
}
