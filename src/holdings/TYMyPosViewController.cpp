/*
 * Runs a list of live holdings on top of SummaryViewController. The rows are read when the view
 * loads and again at each appearance, where a price refresh follows. Failed requests show a short
 * message, and a lost connection goes to the inherited handler.
 */
#include "TYMyPosViewController.h"

#include "Analytics.h"
#include "TYAppServices.h"
#include "Clock.h"
#include "LocalizedStrings.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "TYFormPieces.h"

const QString TYMyPosViewController::kPageName = QStringLiteral("我的持仓界面");

TYMyPosViewController::TYMyPosViewController(const QString& nibName, QObject* parent)
    : SummaryViewController(nibName, parent)
{
    setTitleArray({QStringLiteral("当前持仓"), QStringLiteral("历史持仓")});
    setTitle(titleArray().first());
}

// Does not call the base version, so setup that this screen needs from there has to be done here.
void TYMyPosViewController::viewDidLoad()
{
    loadDataSource();
    NotificationCenter::defaultCenter()->addObserver(this, TYAppServices::kNetworkConnectivityWasLostNotification, nullptr,
                                                     [this](const Notification& n) { handleNetWorkStatusNotification(n); });
    configSubViews();
    configPullRefreshControl();
}

View* TYMyPosViewController::wrapSectionHeader()
{
    return columnTitleBar(0, view()->frame().width(), {QStringLiteral("股票名称"), QStringLiteral("最新价格"),
                                                       QStringLiteral("盈亏"), QStringLiteral("市值")});
}

int TYMyPosViewController::latestPriceDecimals(const TYPositionEntity&) const
{
    return 2;
}

// The rows are reread before the refresh starts, so that it works from the current holdings. The
// gesture delegates taken here are given back in viewWillDisappear.
void TYMyPosViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
    setGestureDelegates(true);
    loadDataSource();
    autoRefreshStockData();
}

void TYMyPosViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
    setGestureDelegates(false);
}

void TYMyPosViewController::loadDataSource()
{
    setStocksArray(livePositions());
}

void TYMyPosViewController::hideHudForView(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}

void TYMyPosViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                const QString&, bool success)
{
    if (success)
        return;
    // On failure returnCode serves as the key of the message text.
    TYFormPieces::showTextHud(view(), LocalizedStrings::localizedString(returnCode));
    // The guarded pointer covers a screen destroyed within that second.
    QPointer<TYMyPosViewController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            self->hideHudForError(self->view());
    });
}
