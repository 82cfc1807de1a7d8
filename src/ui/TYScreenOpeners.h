#pragma once
#include "TYPositionEntity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TYSideMenuScreen;
class TYStockDetailHost;
class TYStockDetailPage;

// Where one subsystem's screens need a screen of another, or the shared
// floor needs the screens of all of them, they ask here; the app fills these
// in at start-up, so no screen folder includes another.
class TYScreenOpeners
{
public:
    // What the holding's detail hands the market page it embeds.
    struct StockDetailSetup
    {
        QString symbol;
        QString name;
        // 1 stock, 2 fund.
        int securityType = 1;
        // 2 the remove button, 3 the add button.
        int stockStatus = 0;
        TYPositionEntity position;
        bool shouldShowBigChart = false;
        // Told when the page's first chart load has ended; it owns the page.
        TYStockDetailHost* father = nullptr;
    };
    using StockDetailPageMaker = std::function<TYStockDetailPage*(const StockDetailSetup&)>;
    // The side menu's rows, in order: each makes its row's screen. The app
    // names each screen class once, here, and the compiler counts the rows.
    static constexpr int kMenuScreenCount = 10;
    using MenuScreenMaker = TYSideMenuScreen* (*)();
    using MenuScreens = std::array<MenuScreenMaker, kMenuScreenCount>;

    static void setStockDetailPageMaker(StockDetailPageMaker maker);
    static void setMenuScreens(const MenuScreens& screens);

    // Null, and logged, until the app has supplied the maker.
    static TYStockDetailPage* makeStockDetailPage(const StockDetailSetup& setup);
    // False, and logged, until the app has supplied the menu screens.
    static bool canMakeMenuScreens();
    // The screen of the row; null, and logged, until the app has supplied
    // the menu screens, and null for a row out of range.
    static TYSideMenuScreen* makeMenuScreen(int row);
};
