#pragma once
#include "ActivityIndicator.h"
#include "PullRefreshHeader.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYPullRefreshSupport.h"
#include "ViewController.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <optional>


// A list that the server hands out in pages: the first page on load and on
// pull-to-refresh, each further page when the list is scrolled to its bottom
// while the last page was full. A spinner in the table footer marks a further
// page in flight; the footer is attached only while a further page may exist.
//
// Replies are matched to their requests: a further page asked for before the
// newest first-page request is stale when it arrives and only stops the
// footer spinner, so a pull during a further page never ends with the old
// page's rows or with a spinner that blocks every later page. A further page
// asked for while the newest first page is still on its way waits for it, so
// whichever answers first, the rows come in page order, each once.
class TYPagedListViewController : public ViewController,
                                  public TYHttpServiceDelegate,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public TYPullRefreshSupport
{
    Q_OBJECT
public:
    explicit TYPagedListViewController(const QString& nibName, QObject* parent = nullptr);

    TableView* tableView() const { return m_tableView; }
    View* footerView() const { return m_footerView; }
    ActivityIndicator* activityIndicator() const { return m_activityIndicator; }
    // The rows shown, as records in QVariants, in server order.
    const QList<QVariant>& dataSourceArray() const { return m_rows; }
    int currentPage() const { return m_currentPage; }
    bool shouldLoadMore() const { return m_shouldLoadMore; }
    bool isLoadMore() const { return m_isLoadMore; }
    bool isFooterAttached() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The first page, with the spinner overlay when asked.
    void loadDataSource(bool showSpinner);
    // The next page, while the last one was full.
    void loadMore();
    // Pull-to-refresh: the first page without the overlay.
    void reloadTableViewDataSourceAll() override;
    // A text-only overlay for 2 s.
    void showHud(const QString& text);

    int numberOfRowsInSection(TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

protected:
    // One page of a reply: how many items the server sent (whether the page
    // was full) and the rows made of them.
    struct Page
    {
        int itemCount = 0;
        QList<QVariant> rows;
        // False when the reply is not the JSON object it should be: the
        // page then reports a failure instead of showing nothing.
        bool readable = true;
    };

    virtual QString operation() const = 0;
    virtual QString requestP1(int pageNo) const = 0;
    // A page of this many items or more may have a successor.
    virtual int pageSize() const = 0;
    virtual Page pageOfReply(const QString& returnCode) const = 0;
    virtual QString analyticsPageName() const = 0;
    // Logged for each row a further page adds.
    virtual QString describeRow(const QVariant& row) const;
    // Builds the page's views; the base makes the table's background, footer
    // and pull-to-refresh header.
    virtual void configSubViews();
    void configPullRefresh();
    // The header closes after 0.5 s, as after a pull that asks nothing.
    void finishLoadingLater();

private:
    struct Request
    {
        bool further = false;
        quint64 epoch = 0;
    };
    void send(int pageNo, bool further);
    void attachFooter(bool attach);
    struct Reply
    {
        QString returnCode;
        QString operation;
        bool success = false;
    };
    // True when a first page with rows was shown.
    bool applyReply(const Request& request, const Reply& reply);
    bool handlePage(const Request& request, const QString& returnCode);
    // What a failed reply does: paging stops and the failure text shows.
    void showFailure(const QString& returnCode);
    bool firstPageOnItsWay() const;

    QPointer<TableView> m_tableView;
    QPointer<View> m_footerView;
    QPointer<ActivityIndicator> m_activityIndicator;
    QList<QVariant> m_rows;
    int m_currentPage = 1;
    bool m_shouldLoadMore = true;
    bool m_isLoadMore = false;
    // Raised by every first-page request; a reply from an older epoch is stale.
    quint64 m_epoch = 0;
    QHash<const TYHttpService*, Request> m_requests;
    // A further page's reply that came before its first page; its spinner
    // runs on until it is shown.
    std::optional<Reply> m_heldFurtherPage;
};
