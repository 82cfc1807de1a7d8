#include "TYSideMenuOwner.h"

#include "NavigationController.h"
#include "PanGestureRecognizer.h"
#include "RevealController.h"
#include "SideMenuController.h"
#include "View.h"
#include "Window.h"

#include "TYScreenOpeners.h"
#include "TYSideMenuScreen.h"

#include <array>

TYSideMenuOwner::~TYSideMenuOwner() = default;

RevealController* TYSideMenuOwner::revealController() const
{
    return m_revealController;
}

SideMenuController* TYSideMenuOwner::menuController() const
{
    return m_menuController;
}

namespace {
// One a row, as many as the app's screens: the compiler holds the three lists together.
constexpr auto kTitles = std::to_array<const char16_t*>({u"我的持仓", u"收益分析", u"交易日志", u"资金流水", u"自选股",
                                                         u"摇一摇", u"消息", u"Velto", u"设置", u"关于"});
constexpr auto kImages = std::to_array<const char16_t*>(
    {u"side_leadin.png", u"side_earnings.png", u"side_log.png", u"side_cash.png", u"side_watchlist.png",
     u"side_shake.png", u"side_notice.png", u"side_velto.png", u"side_setting.png", u"side_info.png"});
static_assert(kTitles.size() == TYScreenOpeners::kMenuScreenCount);
static_assert(kImages.size() == TYScreenOpeners::kMenuScreenCount);

QStringList texts(const auto& list)
{
    QStringList out;
    for (const char16_t* text : list)
        out << QString::fromUtf16(text);
    return out;
}
} // namespace

QStringList TYSideMenuOwner::menuTitles()
{
    return texts(kTitles);
}

QStringList TYSideMenuOwner::menuImageNames()
{
    return texts(kImages);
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
    auto makeRow = [revealBlock, target](int row) -> ViewController* {
        TYSideMenuScreen* screen = TYScreenOpeners::makeMenuScreen(row);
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
