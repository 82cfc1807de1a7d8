/*
 * Adds a subscriber gate to the paged list and turns its JSON replies into pages. Requests carry
 * the portfolio id, and a reply's items go to the subclass, which makes the rows. The gate has two
 * parts that share one flag: a pull by a non-subscriber ends without a request, and a mask is
 * shown over the table. When a subscriber is reported while the mask is up, the mask is hidden and
 * the list starts again at its first page.
 */
#include "TYPFSubscriberListViewController.h"

#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "TYSyncService.h"
#include "TableView.h"

#include <QJsonArray>

TYPFSubscriberListViewController::TYPFSubscriberListViewController(const QString& nibName, QObject* parent)
    : TYPagedListViewController(nibName, parent)
{
}

void TYPFSubscriberListViewController::configSubViews()
{
    TYPagedListViewController::configSubViews();
    // Built once per view set-up and handed out by viewForHeaderInSection each time the table
    // asks, so the subclass need not rebuild it.
    m_sectionHeaderView = keepUntilPlaced(wrapSectionHeader());
}

QString TYPFSubscriberListViewController::requestP1(int pageNo) const
{
    // All values go out as JSON strings: portfolio 7, page 2 gives pfid "7", pageNo "2" and
    // pageSize "20". Chaining arg() works here because the inserted numbers contain no percent
    // markers.
    return QStringLiteral("{\"pfid\":\"%1\",\"pageNo\":\"%2\",\"pageSize\":\"%3\"}").arg(m_pfId).arg(pageNo).arg(kPageSize);
}

TYPagedListViewController::Page TYPFSubscriberListViewController::pageOfReply(const QString& returnCode) const
{
    Page page;
    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    page.readable = reply.isObject();
    const QJsonValue items = reply[QStringLiteral("items")];
    // An object without an items array still counts as readable, so the base treats it as an empty
    // page and not as a failure.
    if (!items.isArray())
        return page;
    // Counted from the raw items, not from the rows, because the base compares this number with
    // the page size to tell whether another page may follow.
    page.itemCount = int(items.toArray().size());
    page.rows = rowsOfItems(items);
    return page;
}

View* TYPFSubscriberListViewController::viewForHeaderInSection(TableView*, int)
{
    return m_sectionHeaderView;
}

double TYPFSubscriberListViewController::heightForHeaderInSection(TableView*, int)
{
    return 21;
}

void TYPFSubscriberListViewController::reloadTableViewDataSourceAll()
{
    if (m_isSubscriber) {
        TYPagedListViewController::reloadTableViewDataSourceAll();
        return;
    }
    // No request means no reply to end the pull, so the update time and the closing of the header
    // are taken care of here.
    setLastUpdateTime(Clock::now());
    finishLoadingLater();
    showHud(QStringLiteral("您还未订阅该组合"));
}

void TYPFSubscriberListViewController::configMask()
{
    // One mask serves the page for good; later reports only hide or show it.
    if (m_maskView)
        return;
    const QRectF frame = tableView()->frame();
    m_maskView = new View(frame);
    m_maskView->setObjectName(QStringLiteral("maskView"));
    m_maskView->setTag(kMaskTag);
    m_maskView->setBackgroundColor(Color::clear());
    // Same frame and same resizing rule as the table, so the mask keeps covering it when the page
    // changes size.
    m_maskView->setAutoresizingMask(tableView()->autoresizingMask());
    auto* picture = new ImageView(QRectF(QPointF(0, 0), frame.size()));
    picture->setObjectName(QStringLiteral("maskPicture"));
    picture->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    picture->setImage(Images::named(QStringLiteral("pf_mask_his.png")).resizableImageWithCapInsets(EdgeInsets{200, 0, 30, 0}));
    const Image note = Images::named(QStringLiteral("pf_note.png"));
    // Centred across the page: a view 320 wide and a note 200 wide give x = 60.
    auto* noteView = new ImageView(QRectF((view()->frame().width() - note.size().width()) / 2, 200, note.size().width(),
                                          note.size().height()));
    noteView->setObjectName(QStringLiteral("maskNote"));
    noteView->setImage(note);
    picture->addSubview(noteView);
    m_maskView->addSubview(picture);
    // Off until a non-subscriber is reported.
    m_maskView->setHidden(true);
    view()->insertSubviewAbove(m_maskView, tableView());
}

bool TYPFSubscriberListViewController::isMaskShown() const
{
    return m_maskView && !m_maskView->isHidden();
}

void TYPFSubscriberListViewController::setIsSubscriber(bool isSubscriber)
{
    m_isSubscriber = isSubscriber;
    // Brings the view up first, since configMask reads the table's frame and places the mask above
    // the table.
    view();
    configMask();
    const bool shown = isMaskShown();
    // Only a change of state acts. A first report of a subscriber finds the new mask still hidden
    // and asks for nothing; a repeated report of a non-subscriber leaves the shown mask alone.
    if (isSubscriber && shown) {
        m_maskView->setHidden(true);
        loadDataSource(true);
    } else if (!isSubscriber && !shown) {
        m_maskView->setHidden(false);
    }
}
