/*
 * Lists the trades of one holding and leads on to selling it or editing a trade. The list is read
 * again on each appearance, so a change made on a screen pushed from here shows on return. When
 * the reload finds no trades, the screen goes away once it has appeared. The holding's id has to
 * be set before the first appearance, and the stock name before the view loads, because the title
 * is set only then.
 */
#include "TYPositionLogViewController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Color.h"
#include "GestureRecognizer.h"
#include "Images.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Screen.h"
#include "SummaryViewController.h"
#include "TYContentArea.h"
#include "TYPosDetailViewController.h"
#include "TYSideMenuPan.h"
#include "TYStockSellViewController.h"
#include "TYTLogCell.h"
#include "TYTitleBar.h"
#include "TYTransactionEditViewController.h"
#include "TYTransactionService.h"
#include "TessalyWidget.h"

#include <memory>

const QString TYPositionLogViewController::kPageName = QStringLiteral("持仓日志界面");

TYPositionLogViewController::TYPositionLogViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    navigationItem()->setRightBarButtonItem(
        TYPosDetailViewController::wrapTradeButton(this, [this] { rightBarButtonItemTapped(); }));
    // While this is false, a tap on a row only clears its selection and no trade can be opened for
    // editing.
    m_isCurrentPos = false;
}

// Gives null when nothing is held, or when the object held is not a SummaryViewController.
SummaryViewController* TYPositionLogViewController::father() const
{
    return qobject_cast<SummaryViewController*>(m_father.data());
}

void TYPositionLogViewController::setFather(SummaryViewController* father)
{
    m_father = father;
}

void TYPositionLogViewController::loadView()
{
    m_tableView = TYContentArea::installTable(this);
}

void TYPositionLogViewController::viewDidLoad()
{
    configSubViews();
}

void TYPositionLogViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    setTitle(m_stockName);
    // Built before the delegate is set, because viewForHeaderInSection returns this one view each
    // time it is asked.
    m_headerView = keepUntilPlaced(wrapSectionHeader());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
}

View* TYPositionLogViewController::wrapSectionHeader()
{
    const double width = view()->frame().width();
    // A quarter of the width less 40, cut to a whole number. At a width of 320 it is 70: the
    // titles start at 20, 70, 140 and 230, and the last ends at 300, 20 short of the edge.
    const int c = int((width - 40) / 4);
    View* bar = TYTitleBar::bar(width, 21);
    const int middle = View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin;
    TYTitleBar::title(bar, QRectF(20, 5, c - 20, 11), QStringLiteral("交易类型"), Qt::AlignLeft,
                      View::FlexibleWidth | View::FlexibleRightMargin);
    TYTitleBar::title(bar, QRectF(c, 5, c, 11), QStringLiteral("价格"), Qt::AlignHCenter, middle);
    TYTitleBar::title(bar, QRectF(2 * c, 5, c, 11), QStringLiteral("数量"), Qt::AlignHCenter, middle);
    TYTitleBar::title(bar, QRectF(3 * c + 20, 5, c, 11), QStringLiteral("日期"), Qt::AlignHCenter,
                      View::FlexibleLeftMargin | View::FlexibleWidth);
    return bar;
}

// May be called before the view is loaded: the trades are then only stored, and the table reads
// them once it exists.
void TYPositionLogViewController::setPositionLogArray(const QList<TYTransactionEntity>& trades)
{
    m_positionLogArray = trades;
    if (m_tableView)
        m_tableView->reloadData();
}

void TYPositionLogViewController::loadDataSource()
{
    setPositionLogArray(TYTransactionService::transactionsWithPosId(m_posId));
}

// ---- appearance ----------------------------------------------------------------------------

void TYPositionLogViewController::viewWillAppear(bool)
{
    // Has to happen here, before viewDidAppear, which decides by the length of this list whether
    // the screen stays.
    loadDataSource();
    setGestureDelegates(true);
    Analytics::beginLogPageView(kPageName);
}

// The check waits until the screen has appeared so that the pop does not start in the middle of
// another transition.
void TYPositionLogViewController::viewDidAppear(bool)
{
    // Nothing of the holding is left to show: the screen on top goes.
    if (m_positionLogArray.isEmpty())
        if (NavigationController* nav = navigationController())
            nav->popViewController(true);
}

void TYPositionLogViewController::viewWillDisappear(bool)
{
    setGestureDelegates(false);
    Analytics::endLogPageView(kPageName);
}

// Taken on appearing and given up on disappearing; a screen left as delegate would go on answering
// for gestures that are no longer its own.
void TYPositionLogViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own);
}

// Refuses every touch for the recognizers this screen is the delegate of, so none of them starts
// here.
bool TYPositionLogViewController::shouldReceiveTouch(GestureRecognizer*, const Touch&)
{
    return false;
}

// ---- buttons -------------------------------------------------------------------------------

void TYPositionLogViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void TYPositionLogViewController::rightBarButtonItemTapped()
{
    // The sell screen is told only the holding's id. Without a navigation controller nothing would
    // take the new screen over, so it is deleted.
    auto* sell = new TYStockSellViewController(QStringLiteral("TYStockSellViewController"));
    sell->setPosId(m_posId);
    if (NavigationController* nav = navigationController())
        nav->pushViewController(sell, true);
    else
        delete sell;
}

// ---- table ---------------------------------------------------------------------------------

int TYPositionLogViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_positionLogArray.size());
}

TableViewCell* TYPositionLogViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYTLogCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("position log cell")));
    if (!cell) {
        cell = new TYTLogCell(TableViewCell::StyleDefault, QString());
        // Added only when a cell is made, so a reused cell does not collect a second line.
        cell->addLineSeparator();
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
    // A row outside the list leaves the cell's content as it is instead of reading past the end.
    if (indexPath.row >= 0 && indexPath.row < m_positionLogArray.size())
        cell->showTransaction(m_positionLogArray[indexPath.row]);
    return cell;
}

double TYPositionLogViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return 44;
}

double TYPositionLogViewController::heightForHeaderInSection(TableView*, int)
{
    // Matches the height of the bar built in wrapSectionHeader; the two have to change together.
    return 21;
}

View* TYPositionLogViewController::viewForHeaderInSection(TableView*, int)
{
    return m_headerView;
}

void TYPositionLogViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    // Comes before the checks, so the highlight clears even when the tap opens nothing.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (!m_isCurrentPos || indexPath.row < 0 || indexPath.row >= m_positionLogArray.size())
        return;
    auto* edit = new TYTransactionEditViewController(QStringLiteral("TYTransactionEditViewController"));
    // The edit screen gets a new entity made from the row, not the list's own element. The list
    // catches up when viewWillAppear loads the trades again.
    edit->setTransaction(std::make_shared<TYTransactionEntity>(m_positionLogArray[indexPath.row]));
    if (NavigationController* nav = navigationController())
        nav->pushViewController(edit, true);
    else
        delete edit;
}
