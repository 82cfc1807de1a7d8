/*
 * Fills one row per public portfolio from paged replies and opens a portfolio's detail pager when
 * its row is tapped. The inherited paging code asks for the operation name and the request text,
 * then gets the reply back as rows through pageOfReply(). Those rows sit as QVariants in
 * dataSourceArray(), which the cells, portfolios() and the row tap read back as TYPortfolioEntity.
 * Apart from the list, the chat button's unread badge is refreshed on a notification and on each
 * appearance.
 */
#include "TYPFListViewController.h"

#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NumberBadge.h"
#include "RGRadialProgressTheme.h"
#include "RGRadialProgressView.h"
#include "TYChatEntry.h"
#include "TYFigureText.h"
#include "TYPFCell.h"
#include "TYPFDetailViewController.h"
#include "TYPortfolioService.h"
#include "TableView.h"
#include "TessalyWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
const QString kCellIdentifier = QStringLiteral("pf cell");
} // namespace

TYPFListViewController::TYPFListViewController(const QString& nibName, QObject* parent)
    : TYPagedListViewController(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(QStringLiteral("Velto"));
    m_numberBadge = TYChatEntry::configChatBarButton(this, [this] { handleRightButtonTapped(); });
}

QList<TYPortfolioEntity> TYPFListViewController::portfolios() const
{
    // The entities are unpacked into a new list, so a caller may change the result without
    // touching the rows on show.
    QList<TYPortfolioEntity> out;
    for (const QVariant& row : dataSourceArray())
        out.append(row.value<TYPortfolioEntity>());
    return out;
}

QString TYPFListViewController::operation() const
{
    return QStringLiteral("MobileGetMyPortfolioList");
}

QString TYPFListViewController::requestP1(int pageNo) const
{
    // Page 2 gives {"pageSize":10,"pageNo":2,"privacy":"PUBLIC"}. The size is the same constant
    // that pageSize() reports, and the two must stay equal.
    return QStringLiteral("{\"pageSize\":%1,\"pageNo\":%2,\"privacy\":\"PUBLIC\"}").arg(kPageSize).arg(pageNo);
}

TYPagedListViewController::Page TYPFListViewController::pageOfReply(const QString& returnCode) const
{
    Page page;
    const QJsonDocument doc = QJsonDocument::fromJson(returnCode.toUtf8());
    // An object without an "items" array still counts as readable, but returns with no rows; text
    // that is no JSON object is unreadable.
    page.readable = doc.isObject();
    const QJsonValue items = doc.object().value(QStringLiteral("items"));
    if (!items.isArray())
        return page;
    // The count is taken from the raw array, not from the parsed rows, so an item the parser
    // leaves out is still counted as received.
    page.itemCount = int(items.toArray().size());
    for (const TYPortfolioEntity& portfolio : TYPortfolioService::parsePortfolioListString(items))
        page.rows.append(QVariant::fromValue(portfolio));
    return page;
}

QString TYPFListViewController::analyticsPageName() const
{
    return QStringLiteral("组合列表界面");
}

void TYPFListViewController::configSubViews()
{
    TYPagedListViewController::configSubViews();
    configNotificationListener();
}

void TYPFListViewController::configNotificationListener()
{
    NotificationCenter::defaultCenter()->addObserver(this, TYChatEntry::kNewChatMsgReceivedNotification, nullptr,
                                                     [this](const Notification&) { updateBadgeDisplay(); });
}

void TYPFListViewController::viewWillAppear(bool animated)
{
    TYPagedListViewController::viewWillAppear(animated);
    updateBadgeDisplay();
}

void TYPFListViewController::updateBadgeDisplay()
{
    TYChatEntry::updateBadgeDisplay(m_numberBadge);
}

void TYPFListViewController::handleRightButtonTapped()
{
    TYChatEntry::presentChat(this);
}

void TYPFListViewController::showRevealController()
{
    if (m_revealBlock)
        m_revealBlock();
}

double TYPFListViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return TYPFCell::kRowHeight;
}

TableViewCell* TYPFListViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    // Null when nothing can be reused; only then is a cell built, so the grey selection background
    // is made once per cell.
    auto* cell = qobject_cast<TYPFCell*>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = new TYPFCell(TableViewCell::StyleDefault, kCellIdentifier);
        auto* selected = new View(QRectF(QPointF(0, 0), cell->frame().size()));
        selected->setBackgroundColor(QColor(128, 128, 128));
        cell->setSelectedBackgroundView(selected);
    }

    // A row past the end yields a default entity instead of reading out of range.
    const TYPortfolioEntity portfolio = dataSourceArray().value(indexPath.row).value<TYPortfolioEntity>();
    const float rate = float(portfolio.rate());
    RGRadialProgressView* ring = cell->radicalProgress();
    ring->setProgressTotal(100);
    // A rate that cannot be shown fills nothing; one that rounds to zero is no loss.
    const TYFigureText::Tone tone = TYFigureText::tone(rate, 2);
    // The ring takes only the size of the rate, on a scale of 100: -3.5 fills 3.5, and the sign
    // shows through the flag and the colour below.
    ring->setProgressCounter(tone == TYFigureText::Tone::Missing ? 0.0f : std::fabs(rate));
    const bool gain = tone != TYFigureText::Tone::Loss;
    ring->setIsNagitive(!gain);
    // Red stands for a gain and green for a loss, as is usual on Chinese markets. Anything but a
    // loss, a missing rate included, is red.
    const QColor color = gain ? RGRadialProgressTheme::red() : RGRadialProgressTheme::green();
    cell->theme()->labelColor = color;
    cell->theme()->completedColor = color;
    ring->update();
    ring->setPfRate(rate);

    cell->pfNameLabel()->setText(portfolio.name());
    cell->pfDescLabel()->setText(portfolio.desc());
    cell->pfDaysLabel()->setText(TYFigureText::count(portfolio.livedays(), QStringLiteral("天")));
    return cell;
}

void TYPFListViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    TYPagedListViewController::didSelectRowAtIndexPath(tableView, indexPath);
    // The list may no longer hold the tapped row, and at() below must not be called out of range.
    if (indexPath.row < 0 || indexPath.row >= dataSourceArray().size())
        return;
    const TYPortfolioEntity portfolio = dataSourceArray().at(indexPath.row).value<TYPortfolioEntity>();
    auto* detail = new TYPFDetailViewController(QStringLiteral("TYPFDetailViewController"));
    // The id and title are set before the push, so the pager has them by the time it is shown.
    detail->setPfId(portfolio.por_id());
    detail->setNavBarTitleString(portfolio.name());
    // Without a navigation controller nothing takes the pager over, so it is deleted here.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(detail, true);
    else
        delete detail;
}
