#pragma once
#include "TYPositionEntity.h"

class View;
class ViewController;

// The market page of one security as a holding's detail screen embeds it as
// its last page. The page belongs to the market screens and the holding's
// detail to the holdings screens; neither folder includes the other, so they
// meet here and the app supplies the page (TYScreenOpeners).
class TYStockDetailPage
{
public:
    virtual ~TYStockDetailPage();
    virtual ViewController* pageController() = 0;
    virtual void setPosition(const TYPositionEntity& position) = 0;
    virtual void setShouldShowBigChart(bool show) = 0;
};

// The screen holding such a page, told when the page's first chart load has
// ended: every overlay of the given view goes. It owns the page, which
// therefore never outlives it.
class TYStockDetailHost
{
public:
    virtual ~TYStockDetailHost();
    virtual void viewHideHud(View* view) = 0;
    // The host's own view, the one the page hands back to viewHideHud.
    virtual View* hostView() = 0;
};
