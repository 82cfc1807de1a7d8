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

#include <QHash>

namespace {
// Each screen is made with its class name as its interface-file name.
template<typename Screen>
TYSideMenuScreen* make(const QString& name)
{
    return new Screen(name);
}

TYSideMenuScreen* makeMenuScreen(const QString& name)
{
    using Maker = TYSideMenuScreen* (*)(const QString&);
    static const QHash<QString, Maker> makers{
        {QStringLiteral("SummaryViewController"), make<SummaryViewController>},
        {QStringLiteral("TYPalRootViewController"), make<TYPalRootViewController>},
        {QStringLiteral("TYTransLogViewController"), make<TYTransLogViewController>},
        {QStringLiteral("TYCashFlowViewController"), make<TYCashFlowViewController>},
        {QStringLiteral("TYWatchlistViewController"), make<TYWatchlistViewController>},
        {QStringLiteral("TYShakeViewController"), make<TYShakeViewController>},
        {QStringLiteral("TYMessageViewController"), make<TYMessageViewController>},
        {QStringLiteral("TYVtRootViewController"), make<TYVtRootViewController>},
        {QStringLiteral("TYSettingsViewController"), make<TYSettingsViewController>},
        {QStringLiteral("TYAboutViewController"), make<TYAboutViewController>}};
    const Maker maker = makers.value(name);
    return maker ? maker(name) : nullptr;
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
    TYScreenOpeners::setMenuScreenMaker(makeMenuScreen);
    TYScreenOpeners::setStockDetailPageMaker(makeStockDetailPage);
}
