// The holdings table of the home screen: a row a holding, the add row when
// there are none, the search results while searching.
#include "SummaryViewController.h"

#include "Button.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "TYCellStyle.h"
#include "TYPosDetailViewController.h"
#include "TYPositionCell.h"
#include "TYSearchResultCell.h"
#include "TYStockCashEditViewController.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

namespace {
// Serves two tables through the same callbacks: the holdings table, and the search results for
// whichever other table asks. The holdings table has one row per holding and a cash row at the
// end; without holdings, row 0 is the add cell and row 1 the cash. Row count, height, cell and
// selection each work this layout out from m_stocksArray, so a change to it has to be made in all
// four. Selecting a row pushes the holding's detail or the cash editor.
const QString kPositionCellId = QStringLiteral("stock position cell");
// The add cell has the same class as a holding's cell. Its own identifier keeps the cell that
// carries the add button from being reused as a holding's row.
const QString kAddCellId = QStringLiteral("add position cell");
const QString kSearchCellId = QStringLiteral("search cell");
// Marks the separator a reused cell already carries.
constexpr int kSeparatorTag = 4107;

ImageView* separatorLine(double y, double width)
{
    auto* line = new ImageView(QRectF(0, y, width, 2));
    line->setAutoresizingMask(View::FlexibleWidth);
    line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
    line->setTag(kSeparatorTag);
    return line;
}

// The position y counts on the first call for a cell; a reused cell keeps its line where it was
// first put, held at full width by the autoresizing mask.
void addSeparatorOnce(TableViewCell* cell, double y)
{
    if (!cell->viewWithTag(kSeparatorTag))
        cell->addSubview(separatorLine(y, cell->frame().width()));
}
} // namespace

int SummaryViewController::numberOfRowsInSection(TableView* tableView, int)
{
    if (tableView != m_tableView)
        return int(m_searchResult.size());
    // Three holdings give 4 rows, 0 to 2 for the holdings and 3 for the cash. An empty list gives
    // 2, the add cell and the cash.
    return m_stocksArray.isEmpty() ? 2 : int(m_stocksArray.size()) + 1;
}

double SummaryViewController::heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    // The same test decides in cellForRowAtIndexPath whether the add cell is built; if the two
    // differ, the cell is drawn in a row of the wrong height.
    if (tableView == m_tableView && m_stocksArray.isEmpty() && indexPath.row == 0)
        return kAddCellHeight;
    return kRowHeight;
}

double SummaryViewController::heightForHeaderInSection(TableView* tableView, int section)
{
    if (tableView != m_tableView || section != 0)
        return 0;
    // Follows the real header view, with the constant standing in while there is none. Search
    // results get height 0, in step with the null view from viewForHeaderInSection.
    return m_headerView ? m_headerView->frame().height() : kHeaderHeight;
}

double SummaryViewController::heightForFooterInSection(TableView*, int)
{
    return 0;
}

View* SummaryViewController::viewForHeaderInSection(TableView* tableView, int section)
{
    return tableView == m_tableView && section == 0 ? m_headerView.data() : nullptr;
}

TableViewCell* SummaryViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (tableView != m_tableView) {
        // The cast gives null both when nothing waits for reuse and when the cell is of another
        // class, so one check covers both cases.
        auto* cell = qobject_cast<TYSearchResultCell*>(tableView->dequeueReusableCellWithIdentifier(kSearchCellId));
        if (!cell)
            cell = new TYSearchResultCell(TableViewCell::StyleDefault, kSearchCellId);
        configSearchCell(cell, tableView, indexPath);
        return cell;
    }
    if (m_stocksArray.isEmpty() && indexPath.row == 0)
        return addPositionCell(tableView);
    auto* cell = qobject_cast<TYPositionCell*>(tableView->dequeueReusableCellWithIdentifier(kPositionCellId));
    if (!cell)
        cell = new TYPositionCell(TableViewCell::StyleSubtitle, kPositionCellId);
    configPositionCell(cell, tableView, indexPath);
    return cell;
}

// Builds the cell shown in place of holdings. Its button is a single member that outlives a given
// cell and is moved to the one in use.
TableViewCell* SummaryViewController::addPositionCell(TableView* tableView)
{
    auto* cell = qobject_cast<TYPositionCell*>(tableView->dequeueReusableCellWithIdentifier(kAddCellId));
    if (!cell)
        cell = new TYPositionCell(TableViewCell::StyleSubtitle, kAddCellId);
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    addSeparatorOnce(cell, kAddCellHeight - 2);
    // Built once and centred by the width the cell has at that moment: a cell 320 wide and an
    // image 60 wide put it at x = 130.
    if (!m_positionEmptyAddButton) {
        const Image normal = Images::named(QStringLiteral("dashedplus.png"));
        m_positionEmptyAddButton = new Button(QRectF(QPointF((cell->frame().width() - normal.size().width()) / 2,
                                                             (kAddCellHeight - normal.size().height()) / 2),
                                                     normal.size()));
        m_positionEmptyAddButton->setImage(normal, Control::Normal);
        m_positionEmptyAddButton->setImage(Images::named(QStringLiteral("dashedplus_press.png")), Control::Highlighted);
        m_positionEmptyAddButton->addTarget(this, [this] { searchBarButtonTapped(); }, Control::TouchUpInside);
    }
    // Another cell may have been dequeued than the one holding the button, so the parent is
    // compared before the button is added.
    if (m_positionEmptyAddButton->superview() != cell->contentView())
        cell->contentView()->addSubview(m_positionEmptyAddButton);
    return cell;
}

// Fills a holding's row or the cash row. Both share one identifier, so a cell can change from one
// kind to the other and must have its labels overwritten either way.
void SummaryViewController::configPositionCell(TYPositionCell* cell, TableView*, const IndexPath& indexPath)
{
    cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
    addSeparatorOnce(cell, cell->frame().height() - 2);
    cell->textLabel()->setTextColor(Color::lightText());
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    // A cell last used for the cash row still carries the balance caption, which a holding's row
    // must not show.
    cell->cashLabel()->setText(QString());

    // The first index past the holdings is the cash row. This check also has to come before the
    // list is read below.
    if (indexPath.row >= m_stocksArray.size()) {
        for (Label* label : {cell->stockNameLabel(), cell->stockSymbolLabel(), cell->stockPriceLabel(), cell->stockAmountLabel()})
            label->setText(QString());
        TYCellStyle::showFigure(cell->stockMarkectValueLabel(), UserDefaults::doubleValue(TessalyWidget::kStockCashKey), 2);
        cell->cashLabel()->setText(QStringLiteral("余额"));
        return;
    }
    const TYPositionEntity& p = m_stocksArray[indexPath.row];
    // The gain on the amount held plus the profit the position already carries. Price 12, cost 10,
    // amount 100 and profit 50 give (12 - 10) * 100 + 50 = 250.
    const double profitAndLoss = (p.price() - p.buy_cost()) * p.amount() + p.profit();
    cell->stockNameLabel()->setText(p.name());
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(p.symbol()));
    // The arrow follows the profit as drawn (TYPositionCell).
    TYCellStyle::showFigure(cell->stockPriceLabel(), profitAndLoss, 2);
    // The label names do not match what they show here: stockPriceLabel takes the profit or loss,
    // and stockAmountLabel takes the latest price.
    TYCellStyle::showFigure(cell->stockAmountLabel(), p.price(), latestPriceDecimals(p));
    TYCellStyle::showFigure(cell->stockMarkectValueLabel(), p.amount() * p.price(), 2);
}

int SummaryViewController::latestPriceDecimals(const TYPositionEntity& p) const
{
    // Needs the exact text FUND; a type that is empty or written otherwise gets two decimals like
    // a stock.
    const bool fund = p.security_type() == QLatin1String("FUND");
    return fund ? 4 : 2;
}

void SummaryViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // A tap on a search result just puts the slider away; the way to the buy form is the row's add
    // button.
    if (tableView != m_tableView) {
        if (m_sliderContainer)
            m_sliderContainer->removeFromSuperview();
        return;
    }
    NavigationController* nav = navigationController();
    const int holdings = int(m_stocksArray.size());
    // Has to come before the test below: with no holdings, 0 < 0 is false and the add cell would
    // open the cash editor.
    if (holdings == 0 && indexPath.row == 0)
        return; // the add cell: its button opens the search
    if (indexPath.row < holdings) {
        auto* detail = new TYPosDetailViewController(QStringLiteral("TYPosDetailViewController"));
        detail->setPosition(m_stocksArray[indexPath.row]);
        detail->setIsCurrentPosition(true);
        if (nav)
            nav->pushViewController(detail, true);
        else
            delete detail;
        return;
    }
    auto* edit = new TYStockCashEditViewController(QStringLiteral("TYStockCashEditViewController"));
    // The balance is passed on as the stored text, whereas the table reads the same key as a
    // number and draws it with two decimals.
    edit->setCurrentAmount(UserDefaults::string(TessalyWidget::kStockCashKey));
    edit->setFather(this);
    if (nav)
        nav->pushViewController(edit, true);
    else
        delete edit;
}
