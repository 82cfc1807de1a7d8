#include "TYScreenOpeners.h"

#include "Log.h"
#include "TYStockDetailPage.h"

namespace {
TYScreenOpeners::StockDetailPageMaker& stockDetailPageMaker()
{
    static TYScreenOpeners::StockDetailPageMaker maker;
    return maker;
}

TYScreenOpeners::MenuScreenMaker& menuScreenMaker()
{
    static TYScreenOpeners::MenuScreenMaker maker;
    return maker;
}
} // namespace

TYStockDetailPage::~TYStockDetailPage() = default;
TYStockDetailHost::~TYStockDetailHost() = default;

void TYScreenOpeners::setStockDetailPageMaker(StockDetailPageMaker maker)
{
    stockDetailPageMaker() = std::move(maker);
}

void TYScreenOpeners::setMenuScreenMaker(MenuScreenMaker maker)
{
    menuScreenMaker() = std::move(maker);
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
    if (menuScreenMaker())
        return true;
    qCWarning(lcTessaly) << "no side-menu screens: the screens were not composed";
    return false;
}

TYSideMenuScreen* TYScreenOpeners::makeMenuScreen(const QString& className)
{
    return canMakeMenuScreens() ? menuScreenMaker()(className) : nullptr;
}
