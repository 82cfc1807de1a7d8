#pragma once
#include "PullRefreshHeader.h"
#include "PullRefreshHeaderDelegate.h"
#include "ScrollView.h"

#include <QDateTime>
#include <QPointer>

class QObject;
class View;

// The pull-to-refresh side of a screen, kept next to its ViewController: the
// header above one scroll view, whether a reload is in flight and when the
// data last came. A pull asks the screen for reloadTableViewDataSourceAll().
class TYPullRefreshSupport : public PullRefreshHeaderDelegate
{
public:
    PullRefreshHeader* refreshHeaderView() const { return m_refreshHeaderView; }
    bool reloading() const { return m_reloading; }
    QDateTime lastUpdateTime() const { return m_lastUpdateTime; }

    virtual void reloadTableViewDataSourceAll() = 0;
    void doneLoadingTableViewData();
    void hideHudForView(View* view);

    void refreshHeaderDidTriggerRefresh(PullRefreshHeader* header) override;
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeader* header) override;
    QDateTime refreshHeaderDataSourceLastUpdated(PullRefreshHeader* header) override;

protected:
    // Puts the header just above `host`'s content, as wide as `width`, with
    // `owner` (this same object) as its delegate; an empty name leaves the
    // header unnamed.
    void attachRefreshHeader(QObject* owner, ScrollView* host, double width, const QString& name);
    // The header follows the drags of its own scroll view only.
    void forwardDidScroll(ScrollView* scrollView);
    void forwardDidEndDragging(ScrollView* scrollView);
    // The header closes after 0.5 s, unless `owner` is gone by then.
    void finishLoadingLaterFor(QObject* owner);
    void setReloading(bool reloading) { m_reloading = reloading; }
    void setLastUpdateTime(const QDateTime& time) { m_lastUpdateTime = time; }

private:
    QPointer<ScrollView> m_refreshHost;
    QPointer<PullRefreshHeader> m_refreshHeaderView;
    bool m_reloading = false;
    QDateTime m_lastUpdateTime;
};
