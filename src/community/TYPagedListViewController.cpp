/*
 * Runs a paged table from request to rows. Loading and scrolling end in send(), which files each
 * request under its service with its kind and epoch; the reply looks that entry up, is dropped,
 * held back or applied, and handlePage then changes the rows and the paging state. Subclasses
 * supply the operation, the parameters, the page size and the parsing. The footer's presence and
 * m_shouldLoadMore are set together on each applied page, since scrolling checks the first and
 * loadMore the second.
 */
#include "TYPagedListViewController.h"

#include "ActivityIndicator.h"
#include "Analytics.h"
#include "Clock.h"
#include "Color.h"
#include "Images.h"
#include "Log.h"
#include "PrintObject.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYContentArea.h"
#include "TYHttpService.h"
#include "TYPFPageStyle.h"
#include "TableView.h"
#include "TessalyWidget.h"

namespace {
const QString kOffline = QStringLiteral("网络连接已断开");
constexpr double kFooterHeight = 94;
} // namespace

TYPagedListViewController::TYPagedListViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

bool TYPagedListViewController::isFooterAttached() const
{
    // Asks the table itself instead of keeping a flag, so the answer cannot drift from what is
    // shown.
    return m_tableView && m_footerView && m_tableView->tableFooterView() == m_footerView;
}

void TYPagedListViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this, QStringLiteral("tableView"));
}

void TYPagedListViewController::viewDidLoad()
{
    // Views come first: the handling of a reply relies on the footer and its spinner. The call is
    // virtual, so a subclass's additions are in place as well before the first request.
    configSubViews();
    loadDataSource(true);
}

void TYPagedListViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(analyticsPageName());
}

void TYPagedListViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(analyticsPageName());
}

void TYPagedListViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    const double w = std::floor(view()->frame().width());
    m_footerView = new View(QRectF(0, 0, w, kFooterHeight));
    m_footerView->setObjectName(QStringLiteral("footerView"));
    m_footerView->setBackgroundColor(Color::clear());
    m_footerView->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin);
    // White, as its style: a black spinner is lost on the lists' dark rows.
    m_activityIndicator = new ActivityIndicator(ActivityIndicator::WhiteLarge);
    m_activityIndicator->setHidesWhenStopped(true);
    m_activityIndicator->sizeToFit();
    // The middle of the footer: for a width of 375 this is x = 187, y = 47. The flexible margins
    // keep it centred later.
    m_activityIndicator->setCenter(QPointF(int(w) / 2, kFooterHeight / 2));
    m_activityIndicator->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    m_footerView->addSubview(m_activityIndicator);
    // Not attached until a full page has come; until then it waits, hidden,
    // on the page's view.
    view()->addSubview(m_footerView);
    m_footerView->setHidden(true);

    configPullRefresh();
}

void TYPagedListViewController::configPullRefresh()
{
    attachRefreshHeader(this, m_tableView, view()->frame().width(), QStringLiteral("refreshHeaderView"));
}

void TYPagedListViewController::attachFooter(bool attach)
{
    // Asking for the state already in force does nothing, so consecutive full pages leave the
    // footer in place.
    if (!m_tableView || !m_footerView || attach == isFooterAttached())
        return;
    if (attach) {
        m_footerView->setHidden(false);
        m_tableView->setTableFooterView(m_footerView);
        return;
    }
    // Moved out first, so that the table does not release the footer.
    view()->addSubview(m_footerView);
    m_footerView->setHidden(true);
    m_tableView->setTableFooterView(nullptr);
}

void TYPagedListViewController::finishLoadingLater()
{
    finishLoadingLaterFor(this);
}

void TYPagedListViewController::loadDataSource(bool showSpinner)
{
    view();
    // Returns before the epoch is raised, so a request already in flight stays valid and the rows
    // and page number are untouched.
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud(kOffline);
        setLastUpdateTime(Clock::now());
        finishLoadingLater();
        return;
    }
    if (showSpinner)
        TYPFPageStyle::showSpinner(view());
    // Back to 1 at request time, not at the reply, so a further page asked for meanwhile is page 2
    // of the new list.
    m_currentPage = 1;
    m_isLoadMore = false;
    // Requests sent earlier keep the old number, which is how their replies are recognised as
    // stale.
    ++m_epoch;
    m_heldFurtherPage.reset();
    send(1, false);
}

void TYPagedListViewController::loadMore()
{
    view();
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud(kOffline);
        return;
    }
    if (!m_shouldLoadMore)
        return;
    // The running spinner is also the lock that scrollViewDidScroll checks, so it starts before
    // the request goes out.
    m_activityIndicator->startAnimating();
    ++m_currentPage;
    send(m_currentPage, true);
    m_isLoadMore = true;
}

void TYPagedListViewController::send(int pageNo, bool further)
{
    auto* service = new TYHttpService();
    service->setDelegate(this);
    // Filed before sending, so that a reply finds its entry however soon it comes; one without an
    // entry is ignored.
    m_requests.insert(service, Request{further, m_epoch});
    service->sendRequest(kTYServiceURL(), operation(), requestP1(pageNo), TYConfiguration::getToken(), 10.0);
}

void TYPagedListViewController::reloadTableViewDataSourceAll()
{
    setReloading(true);
    loadDataSource(false);
}

void TYPagedListViewController::showHud(const QString& text)
{
    TYPFPageStyle::showText(view(), text, 2.0);
}

int TYPagedListViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_rows.size());
}

void TYPagedListViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void TYPagedListViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView == m_tableView) {
        // With content 1000 high in a frame of 400, the bottom is reached at offset 600. Content
        // shorter than the frame gives a negative limit, so a list at rest counts as being at its
        // bottom too; the footer check below then decides.
        const bool atBottom =
            scrollView->contentOffset().y() >= scrollView->contentSize().height() - scrollView->frame().height();
        if (atBottom) {
            // One further page at a time; the header does not hear of this scroll.
            if (m_activityIndicator && m_activityIndicator->isAnimating())
                return;
            if (isFooterAttached())
                loadMore();
        }
    }
    forwardDidScroll(scrollView);
}

void TYPagedListViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    forwardDidEndDragging(scrollView);
}

QString TYPagedListViewController::describeRow(const QVariant& row) const
{
    return QString::fromUtf8(PrintObject::toJson(PrintObject::getObjectData(row), 0));
}

void TYPagedListViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                    const QString& operation, bool success)
{
    // Each entry serves one reply: it is removed below, so a second reply from the same service
    // would find nothing.
    const auto found = m_requests.constFind(service);
    if (found == m_requests.constEnd())
        return;
    // Copied, because erasing the entry invalidates the iterator.
    const Request request = *found;
    m_requests.erase(found);

    if (request.epoch != m_epoch) {
        // Asked for before the newest first page: its rows would not follow
        // the rows shown. Only its footer spinner is ours to stop.
        if (request.further && m_activityIndicator)
            m_activityIndicator->stopAnimating();
        return;
    }

    const Reply reply{returnCode, operation, success};
    // This request has already left m_requests, so only others still in flight count. Returning
    // here also leaves the update time and the header to the first page's reply.
    if (request.further && firstPageOnItsWay()) {
        // Shown (or refused) after its first page, which would otherwise
        // replace its rows or turn paging back on past it.
        m_heldFurtherPage = reply;
        return;
    }
    // For a further page this is always false; the result matters only below, where a held page
    // waits for its first page.
    const bool firstPageShown = applyReply(request, reply);
    if (!request.further && m_heldFurtherPage) {
        // Copied out before the reset, which destroys the stored reply.
        const Reply held = *m_heldFurtherPage;
        m_heldFurtherPage.reset();
        // Without rows of its first page a further page has nothing to follow.
        if (firstPageShown)
            applyReply(Request{true, request.epoch}, held);
        else
            m_activityIndicator->stopAnimating();
    }
    // Reached by applied replies whether they succeeded or failed, but not by stale or held ones.
    setLastUpdateTime(Clock::now());
    doneLoadingTableViewData();
}

bool TYPagedListViewController::applyReply(const Request& request, const Reply& reply)
{
    if (!reply.success) {
        showFailure(reply.returnCode);
        return false;
    }
    if (reply.operation != operation())
        return false;
    return handlePage(request, reply.returnCode);
}

void TYPagedListViewController::showFailure(const QString& returnCode)
{
    // With paging off and the footer gone, scrolling asks for nothing more until a first page
    // arrives full.
    m_shouldLoadMore = false;
    attachFooter(false);
    m_activityIndicator->stopAnimating();
    // The spinner overlay goes before the failure text is put up on the same view, as hiding
    // overlays afterwards could take the text with it.
    hideHudForView(view());
    TYPFPageStyle::showFailure(view(), returnCode);
}

bool TYPagedListViewController::firstPageOnItsWay() const
{
    // The epoch must match too: a first page of an older epoch will be dropped on arrival, so
    // waiting for it would be pointless.
    for (const Request& r : m_requests)
        if (!r.further && r.epoch == m_epoch)
            return true;
    return false;
}

bool TYPagedListViewController::handlePage(const Request& request, const QString& returnCode)
{
    const Page page = pageOfReply(returnCode);
    if (!page.readable) {
        // A reply that does not read (a number past the double range makes
        // the whole text unreadable) failed: the rows shown stay, and the
        // user is told rather than left before an empty page.
        showFailure(QString());
        return false;
    }
    const bool hasRows = page.itemCount > 0;
    if (request.further) {
        if (hasRows) {
            // A full page is the only hint of a successor. With a page size of 20 and 40 items in
            // all, page 2 is full and page 3 is asked for; it comes back empty and ends paging in
            // the branch below.
            m_shouldLoadMore = page.itemCount >= pageSize();
            attachFooter(m_shouldLoadMore);
            // Taken before appending, to mark where the new rows begin: 20 rows plus 20 more
            // insert indexes 20 to 39.
            const int oldCount = int(m_rows.size());
            // The rows must be in the list before the table is told of the insertion, since
            // numberOfRowsInSection counts this list.
            m_rows.append(page.rows);
            QList<IndexPath> added;
            for (int i = oldCount; i < m_rows.size(); ++i) {
                tyLog(QStringLiteral("NEW ITEM:%1").arg(describeRow(m_rows.at(i))));
                added.append(IndexPath::indexPathForRow(i, 0));
            }
            // A page can have items yet yield no rows; the table then needs no update, though
            // paging was still judged by the item count.
            if (!added.isEmpty()) {
                m_tableView->beginUpdates();
                m_tableView->insertRowsAtIndexPaths(added, TableView::RowAnimationMiddle);
                m_tableView->endUpdates();
            }
        } else {
            m_shouldLoadMore = false;
            attachFooter(false);
        }
        m_activityIndicator->stopAnimating();
        return false;
    }
    if (hasRows) {
        // A first page replaces the rows as a whole, hence the full reload below instead of an
        // insertion.
        m_rows = page.rows;
        m_shouldLoadMore = page.itemCount >= pageSize();
        attachFooter(m_shouldLoadMore);
    } else {
        // An empty first page ends paging but leaves m_rows as it was.
        m_shouldLoadMore = false;
        attachFooter(false);
    }
    m_tableView->reloadData();
    hideHudForView(view());
    return hasRows;
}
