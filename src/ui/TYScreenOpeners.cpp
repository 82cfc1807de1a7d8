/*
 * Holds the app's screen factories in two function-local statics and makes screens from them on
 * request. The setters replace what is held, so they have to run before the first screen is asked
 * for; until then the makers log a warning and return null.
 */
#include "TYScreenOpeners.h"

#include "Log.h"
#include "TYStockDetailPage.h"

#include <algorithm>

namespace {
TYScreenOpeners::StockDetailPageMaker& stockDetailPageMaker()
{
    static TYScreenOpeners::StockDetailPageMaker maker;
    return maker;
}

TYScreenOpeners::MenuScreens& menuScreens()
{
    // The braces set each entry to null, which is how menuScreensSupplied recognises a table not
    // yet filled. A single null entry makes the whole table count as not supplied.
    static TYScreenOpeners::MenuScreens screens{};
    return screens;
}

bool menuScreensSupplied()
{
    const TYScreenOpeners::MenuScreens& screens = menuScreens();
    return std::all_of(screens.begin(), screens.end(), [](TYScreenOpeners::MenuScreenMaker m) { return m != nullptr; });
}
} // namespace

TYStockDetailPage::~TYStockDetailPage() = default;
TYStockDetailHost::~TYStockDetailHost() = default;

void TYScreenOpeners::setStockDetailPageMaker(StockDetailPageMaker maker)
{
    stockDetailPageMaker() = std::move(maker);
}

void TYScreenOpeners::setMenuScreens(const MenuScreens& screens)
{
    menuScreens() = screens;
}

TYStockDetailPage* TYScreenOpeners::makeStockDetailPage(const StockDetailSetup& setup)
{
    if (!stockDetailPageMaker()) {
        qCWarning(lcTessaly) << "no market page: the screens were not composed";
        return nullptr;
    }
    return stockDetailPageMaker()(setup);
}

bool TYScreenOpeners::canMakeMenuScreens()
{
    if (menuScreensSupplied())
        return true;
    qCWarning(lcTessaly) << "no side-menu screens: the screens were not composed";
    return false;
}

TYSideMenuScreen* TYScreenOpeners::makeMenuScreen(int row)
{
    // The range is tested first, so a bad row returns null without the warning about missing
    // screens and never reaches the array index.
    if (row < 0 || row >= kMenuScreenCount || !canMakeMenuScreens())
        return nullptr;
    return menuScreens()[size_t(row)]();
}
