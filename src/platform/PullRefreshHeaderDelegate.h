#pragma once
#include <QDateTime>

class PullRefreshHeader;

// Implemented next to QObject by the screen under a pull-to-refresh header.
class PullRefreshHeaderDelegate
{
public:
    virtual ~PullRefreshHeaderDelegate() = default;
    virtual void refreshHeaderDidTriggerRefresh(PullRefreshHeader*) = 0;
    // While true a pull does not start another refresh.
    virtual bool refreshHeaderDataSourceIsLoading(PullRefreshHeader*) { return false; }
    // Shown as the last update; an invalid date shows none.
    virtual QDateTime refreshHeaderDataSourceLastUpdated(PullRefreshHeader*) { return QDateTime(); }
};
