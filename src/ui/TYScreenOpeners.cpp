#include "TYScreenOpeners.h"

#include "Log.h"
#include "TYStockDetailPage.h"

namespace {
TYScreenOpeners::StockDetailPageMaker& stockDetailPageMaker()
{
    static TYScreenOpeners::StockDetailPageMaker maker;
    return maker;
}

TYScreenOpeners::MenuScreensMaker& menuScreensMaker()
{
    static TYScreenOpeners::MenuScreensMaker maker;
    return maker;
}
} // namespace

TYStockDetailPage::~TYStockDetailPage() = default;
TYStockDetailHost::~TYStockDetailHost() = default;

void TYScreenOpeners::setStockDetailPageMaker(StockDetailPageMaker maker)
{
    stockDetailPageMaker() = std::move(maker);
}

void TYScreenOpeners::setMenuScreensMaker(MenuScreensMaker maker)
{
    menuScreensMaker() = std::move(maker);
}

TYStockDetailPage* TYScreenOpeners::makeStockDetailPage(const StockDetailSetup& setup)
{
    if (!stockDetailPageMaker()) {
        qCWarning(lcTessaly) << "no market page: the screens were not composed";
        return nullptr;
    }
    return stockDetailPageMaker()(setup);
}

QList<TYSideMenuScreen*> TYScreenOpeners::makeMenuScreens(const QStringList& classNames)
{
    if (!menuScreensMaker()) {
        qCWarning(lcTessaly) << "no side-menu screens: the screens were not composed";
        return {};
    }
    return menuScreensMaker()(classNames);
}
