/*
 * Links one pull-to-refresh header to one scroll view and relays between them: drags go in through
 * the forward methods, and a pull comes back as refreshHeaderDidTriggerRefresh, which starts the
 * screen's own reload. The header learns from m_reloading whether a load is running. Nothing here
 * raises that flag by itself, so a reload brackets its work with setReloading(true) and
 * doneLoadingTableViewData.
 */
#include "TYPullRefreshSupport.h"

#include "Clock.h"
#include "ProgressHUD.h"

void TYPullRefreshSupport::attachRefreshHeader(QObject* owner, ScrollView* host, double width, const QString& name)
{
    m_refreshHost = host;
    const double h = host->frame().height();
    // A host 400 high gives a frame from -400 to 0, out of sight above the content.
    m_refreshHeaderView = new PullRefreshHeader(QRectF(0, -h, width, h));
    if (!name.isEmpty())
        m_refreshHeaderView->setObjectName(name);
    m_refreshHeaderView->setDelegate(owner);
    host->addSubview(m_refreshHeaderView);
}

void TYPullRefreshSupport::doneLoadingTableViewData()
{
    m_reloading = false;
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_refreshHost);
}

void TYPullRefreshSupport::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

void TYPullRefreshSupport::finishLoadingLaterFor(QObject* owner)
{
    QPointer<QObject> guard(owner);
    // The guard covers `this` only because the owner is this same object.
    Clock::callAfter(0.5, owner, [this, guard] {
        if (guard)
            doneLoadingTableViewData();
    });
}

void TYPullRefreshSupport::forwardDidScroll(ScrollView* scrollView)
{
    if (m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidScroll(scrollView);
}

void TYPullRefreshSupport::forwardDidEndDragging(ScrollView* scrollView)
{
    if (m_refreshHeaderView && scrollView == m_refreshHost)
        m_refreshHeaderView->scrollViewDidEndDragging(scrollView);
}

void TYPullRefreshSupport::refreshHeaderDidTriggerRefresh(PullRefreshHeader*)
{
    reloadTableViewDataSourceAll();
}

bool TYPullRefreshSupport::refreshHeaderDataSourceIsLoading(PullRefreshHeader*)
{
    return m_reloading;
}

QDateTime TYPullRefreshSupport::refreshHeaderDataSourceLastUpdated(PullRefreshHeader*)
{
    return m_lastUpdateTime;
}
