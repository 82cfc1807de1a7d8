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

#include <array>

namespace {
// Each screen is made with its class name as its interface-file name.
template<typename Screen>
TYSideMenuScreen* make()
{
    return new Screen(QString::fromLatin1(Screen::staticMetaObject.className()));
}

// The side menu's rows in order; the side-menu builder holds their titles and icons.
// A list of another length is no MenuScreens: the build stops there.
constexpr auto kMenuScreens = std::to_array<TYScreenOpeners::MenuScreenMaker>(
    {make<SummaryViewController>, make<TYPalRootViewController>, make<TYTransLogViewController>,
     make<TYCashFlowViewController>, make<TYWatchlistViewController>, make<TYShakeViewController>,
     make<TYMessageViewController>, make<TYVtRootViewController>, make<TYSettingsViewController>,
     make<TYAboutViewController>});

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
    TYScreenOpeners::setMenuScreens(kMenuScreens);
    TYScreenOpeners::setStockDetailPageMaker(makeStockDetailPage);
}
