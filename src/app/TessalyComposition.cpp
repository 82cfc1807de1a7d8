#include "TessalyComposition.h"

#include "SummaryViewController.h"
#include "TYAboutViewController.h"
#include "TYCashFlowViewController.h"
#include "TYMessageViewController.h"
#include "TYPalRootViewController.h"
#include "TYScreenOpeners.h"
#include "TYSettingsViewController.h"
#include "TYShakeViewController.h"
#include "TYStockDetailViewController.h"
#include "TYTransLogViewController.h"
#include "TYVtRootViewController.h"
#include "TYWatchlistViewController.h"

namespace {
QList<TYSideMenuScreen*> makeMenuScreens(const QStringList& names)
{
    if (names.size() < 10)
        return {};
    return {new SummaryViewController(names[0]),    new TYPalRootViewController(names[1]),
            new TYTransLogViewController(names[2]), new TYCashFlowViewController(names[3]),
            new TYWatchlistViewController(names[4]), new TYShakeViewController(names[5]),
            new TYMessageViewController(names[6]),  new TYVtRootViewController(names[7]),
            new TYSettingsViewController(names[8]), new TYAboutViewController(names[9])};
}

TYStockDetailPage* makeStockDetailPage(const TYScreenOpeners::StockDetailSetup& setup)
{
    auto* market = new TYStockDetailViewController(QStringLiteral("TYStockDetailViewController"));
    market->setFather(setup.father);
    market->setStockSymbol(setup.symbol);
    market->setStockName(setup.name);
    market->setStockStatus(setup.stockStatus);
    market->setPosition(setup.position);
    market->setShouldShowBigChart(setup.shouldShowBigChart);
    market->setSecurityType(setup.securityType);
    return market;
}
} // namespace

void TessalyComposition::install()
{
    TYScreenOpeners::setMenuScreensMaker(makeMenuScreens);
    TYScreenOpeners::setStockDetailPageMaker(makeStockDetailPage);
}
