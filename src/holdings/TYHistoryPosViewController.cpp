/*
 * Lists the sold positions and opens the detail of the one selected. loadView installs the table,
 * viewDidLoad styles it and connects it, and each appearance fetches the positions again into
 * m_dataSource, from which row count, cells and selection are answered. While the page is showing
 * it is also the delegate of the side menu's gestures, a role taken on appearing and given up on
 * disappearing.
 */
#include "TYHistoryPosViewController.h"

#include "Analytics.h"
#include "EdgeInsets.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "Screen.h"
#include "TYContentArea.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYPosDetailViewController.h"
#include "TYPositionCell.h"
#include "TYPositionService.h"
#include "TYSideMenuPan.h"
#include "TYTitleBar.h"
#include "TessalyWidget.h"
#include "Color.h"

const QString TYHistoryPosViewController::kPageName = QStringLiteral("历史持仓界面");

TYHistoryPosViewController::TYHistoryPosViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYHistoryPosViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this);
}

void TYHistoryPosViewController::viewDidLoad()
{
    configSubViews();
}

void TYHistoryPosViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    // The header view is built before the table gets its delegate, so it is ready when the table
    // first asks for it.
    wrapTableHeaderView();
    m_tableView->setBackgroundColor(Color::clear());
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void TYHistoryPosViewController::wrapTableHeaderView()
{
    // The titles read name, quantity, return and cost, and cellForRowAtIndexPath fills its labels
    // with the same four figures. The bar takes the width the view has at load time.
    m_sectionHeaderView = keepUntilPlaced(TYTitleBar::quarterBar(
        view()->frame().width(),
        {QStringLiteral("股票名称"), QStringLiteral("数量"), QStringLiteral("收益"), QStringLiteral("成本")}));
}

void TYHistoryPosViewController::setDataSource(const QList<TYPositionEntity>& positions)
{
    // Stored before the reload, because the table asks for its row count and cells from this list.
    // Positions handed over before the table exists are simply kept until it reads them.
    m_dataSource = positions;
    if (m_tableView)
        m_tableView->reloadData();
}

void TYHistoryPosViewController::loadDataSource()
{
    setDataSource(TYPositionService::positionWithStatus(QStringLiteral("SOLD")));
}

// ---- appearance ----------------------------------------------------------------------------

void TYHistoryPosViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
    // Fetching on each appearance, not once at load, brings in a position sold since the page was
    // last shown.
    loadDataSource();
    // Paired with the call in viewWillDisappear. Without that one this page would go on answering
    // for gestures after another page has taken over.
    setGestureDelegates(true);
}

void TYHistoryPosViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
    setGestureDelegates(false);
}

void TYHistoryPosViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own);
}

bool TYHistoryPosViewController::shouldReceiveTouch(GestureRecognizer*, const Touch&)
{
    // For the gestures this page is delegate of, touches are accepted while the side bar is open
    // and refused otherwise, which leaves them to the table.
    return TessalyWidget::isSideBarVisible();
}

// ---- table ---------------------------------------------------------------------------------

int TYHistoryPosViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_dataSource.size());
}

TableViewCell* TYHistoryPosViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYPositionCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("stock position cell")));
    if (!cell)
        cell = new TYPositionCell(TableViewCell::StyleSubtitle, QStringLiteral("stock position cell"));
    cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
    // One separator per cell, however often it is configured again.
    if (!cell->findChild<ImageView*>(QStringLiteral("separator"))) {
        auto* line = new ImageView(QRectF(0, cell->frame().height() - 2, cell->frame().width(), 2));
        line->setObjectName(QStringLiteral("separator"));
        line->setAutoresizingMask(View::FlexibleWidth);
        line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        cell->addSubview(line);
    }
    if (Label* text = cell->textLabel())
        text->setTextColor(Color::lightText());
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    // No row here has a cash figure, so that label is kept empty on new and reused cells.
    cell->cashLabel()->setText(QString());
    // A row outside the list still gets a cell rather than null; the check keeps the list from
    // being read past its end.
    if (indexPath.row < 0 || indexPath.row >= m_dataSource.size())
        return cell;
    const TYPositionEntity& p = m_dataSource[indexPath.row];
    cell->stockNameLabel()->setText(p.name());
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(p.symbol()));
    // Takes total_amount(), unlike the home table, which works with amount().
    cell->stockAmountLabel()->setText(TYFigureText::count(double(p.total_amount())));
    // The rate is passed on unchanged with a percent sign as suffix, so it has to be in percent
    // already: 12.5 for 12.5%, not 0.125.
    TYCellStyle::showFigure(cell->stockPriceLabel(), p.rate(), 2, QStringLiteral("%"));
    TYCellStyle::showFigure(cell->stockMarkectValueLabel(), p.buy_cost(), 2);
    return cell;
}

double TYHistoryPosViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return 44;
}

double TYHistoryPosViewController::heightForHeaderInSection(TableView*, int)
{
    return 21;
}

View* TYHistoryPosViewController::viewForHeaderInSection(TableView*, int)
{
    // The same view is returned on every call; it is built once in wrapTableHeaderView.
    return m_sectionHeaderView;
}

void TYHistoryPosViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_dataSource.size())
        return;
    // The page lives in the home's pager: the home's navigation stack takes the detail.
    NavigationController* nav = parentViewController() ? parentViewController()->navigationController() : navigationController();
    // Checked before the detail is created, so there is no unplaced controller to delete, as there
    // can be in the home table.
    if (!nav)
        return;
    auto* detail = new TYPosDetailViewController(QStringLiteral("TYPosDetailViewController"));
    // The home table also calls setIsCurrentPosition(true) on this controller. That call is left
    // out here because these positions are sold.
    detail->setPosition(m_dataSource[indexPath.row]);
    nav->pushViewController(detail, true);
}
