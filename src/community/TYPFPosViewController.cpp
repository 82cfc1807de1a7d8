/*
 * Shows a portfolio's three asset totals above a table with two sections, pending orders first and
 * holdings second. A load sends one request, and a readable reply goes to the holder, not straight
 * into the table. The table changes only in updateDisplay(), which replaces both arrays and then
 * reloads. A pull to refresh reaches the server only for subscribers; others get a message. The
 * section numbers 0 and 1 carry the same meaning in the row counts, headers and cells, and must be
 * changed together.
 */
#include "TYPFPosViewController.h"

#include "CFormat.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "TYConfiguration.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYHttpService.h"
#include "TYOrderCell.h"
#include "TYPFPageStyle.h"
#include "TYPositionCell.h"
#include "TableView.h"
#include "TessalyWidget.h"

namespace {
const QString kGetPortfolio = QStringLiteral("MobileGetPortfolio");
const QString kPositionCell = QStringLiteral("position cell");
const QString kOrderCell = QStringLiteral("order cell");
} // namespace

TYPFPosViewController::TYPFPosViewController(const QString& nibName, QObject* parent)
    : TYPFPageViewController(nibName, QStringLiteral("组合持仓界面"), parent)
{
}

ScrollView* TYPFPosViewController::makeContentView(const QRectF& bounds)
{
    // The table takes the place of the plain scroll view, so the base class sizes and places it
    // like any other page content.
    auto* table = new TableView(bounds);
    table->setObjectName(QStringLiteral("tableView"));
    return table;
}

void TYPFPosViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    tableView()->setDataSource(this);
    tableView()->setDelegate(this);
    tableView()->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    tableView()->setSeparatorStyle(TableView::SeparatorStyleNone);
    tableView()->setTableHeaderView(wrapSummary());
    // Both section headers are built once and kept, since viewForHeaderInSection() hands out the
    // same two views each time the table asks.
    m_orderHeaderView = keepUntilPlaced(wrapOrderSectionHeader());
    m_posHeaderView = keepUntilPlaced(wrapPosSectionHeader());
    configPullRefresh();
}

View* TYPFPosViewController::wrapSummary()
{
    const double width = view()->frame().width();
    const Image ellipse = Images::named(QStringLiteral("ellipse.png"));
    const QSizeF e = ellipse.size();
    // The badge image starts 20 below the top, and the 40 added to its height leaves the same 20
    // under it.
    auto* summary = new View(QRectF(0, 0, width, e.height() + 40));
    summary->setObjectName(QStringLiteral("summaryView"));
    summary->setBackgroundColor(view()->backgroundColor());
    auto* badge = new ImageView(QRectF((width - e.width()) / 2, 20, e.width(), e.height()));
    badge->setObjectName(QStringLiteral("badge"));
    badge->setImage(ellipse);
    summary->addSubview(badge);

    // Three columns with two gaps of 10 fill the image's width: 320 gives columns of 100 at x 0,
    // 110 and 220.
    const double column = (e.width() - 20) / 3;
    // Titles and values share the height left after 15 at the top and 15 at the bottom: 130 gives
    // two rows of 50, the titles at y 15 and the values at 65.
    const double rowHeight = (e.height() - 30) / 2;
    const QStringList titles = {QStringLiteral("总资产"), QStringLiteral("可用资金"), QStringLiteral("总借款")};
    // These are pointers to the members themselves, so the loop can store each new label in its
    // own field. The four arrays run in parallel and must keep the same order.
    QPointer<Label>* values[] = {&m_totalAssetsLabel, &m_activeAssetsLabel, &m_totalMortgageLabel};
    const QColor colours[] = {TYPFPageStyle::red(), TYPFPageStyle::red(), TYPFPageStyle::green()};
    const char* names[] = {"totalAssetsLabel", "activeAssetsLabel", "totalMortgageLabel"};
    for (int i = 0; i < 3; ++i) {
        const double x = i * (column + 10);
        badge->addSubview(TYPFPageStyle::valueLabel(QRectF(x, 15, column, rowHeight), 19, true, TYPFPageStyle::grey(), titles[i]));
        // The zeros only hold the place until updateDisplay() brings the real totals.
        Label* value = TYPFPageStyle::valueLabel(QRectF(x, 15 + rowHeight, column, rowHeight), 21, true, colours[i],
                                                 QStringLiteral("0000"));
        value->setObjectName(QString::fromLatin1(names[i]));
        *values[i] = value;
        badge->addSubview(value);
    }
    return summary;
}

View* TYPFPosViewController::wrapOrderSectionHeader()
{
    const double width = view()->frame().width();
    // Cut to whole points so that the columns start on whole coordinates: a width of 414 gives 82,
    // not 82.8. At 320 the columns are 64 wide, the price running from 74 to 128 and the type
    // starting at 182.
    const double W = int(width / 5);
    View* header = TYPFPageStyle::columnHeader(width, {
                                                          {QStringLiteral("在途挂单"), QRectF(0, 5, W, 11)},
                                                          {QStringLiteral("价格"), QRectF(W + 10, 5, W - 10, 11)},
                                                          {QStringLiteral("数量"), QRectF(2 * W, 5, W, 11)},
                                                          {QStringLiteral("类型"), QRectF(3 * W - 10, 5, W, 11)},
                                                          {QStringLiteral("日期／时间"), QRectF(4 * W, 5, W, 11)},
                                                      });
    header->setObjectName(QStringLiteral("orderHeaderView"));
    return header;
}

View* TYPFPosViewController::wrapPosSectionHeader()
{
    const double width = view()->frame().width();
    // Four equal columns, again cut to whole points: 375 gives 93, which leaves 3 points free at
    // the right.
    const double W = int(width * 0.25);
    View* header = TYPFPageStyle::columnHeader(width, {
                                                          {QStringLiteral("当前持仓"), QRectF(0, 5, W, 11)},
                                                          {QStringLiteral("最新价格"), QRectF(W, 5, W, 11)},
                                                          {QStringLiteral("盈亏"), QRectF(2 * W, 5, W, 11)},
                                                          {QStringLiteral("市值"), QRectF(3 * W, 5, W, 11)},
                                                      });
    header->setObjectName(QStringLiteral("posHeaderView"));
    return header;
}

void TYPFPosViewController::configPullRefresh()
{
    attachRefreshHeader(this, tableView(), view()->frame().width(), QStringLiteral("refreshHeaderView"));
}

void TYPFPosViewController::updateDisplay(const TYPortfolioEntity& portfolio)
{
    // Asking for the view makes sure it is loaded. The holder may call this before the page has
    // been shown, and the labels and the table do not exist until then.
    view();
    m_totalAssetsLabel->setText(TYFigureText::fixed(portfolio.totalassets(), 0));
    m_activeAssetsLabel->setText(TYFigureText::fixed(portfolio.balance(), 0));
    m_totalMortgageLabel->setText(TYFigureText::fixed(portfolio.totalOwed(), 0));
    // Both arrays are replaced before the reload, so the row counts and the cells come from the
    // same portfolio.
    m_orderArray = portfolio.orders();
    m_positionArray = portfolio.holdings();
    tableView()->reloadData();
}

void TYPFPosViewController::reloadTableViewDataSourceAll()
{
    if (m_subscribed) {
        // The reloading state lasts until the reply is handled, or until loadDataSource() gives up
        // for want of a network. No spinner is asked for here, as the pull has its own header.
        setReloading(true);
        loadDataSource(false);
        return;
    }
    setLastUpdateTime(Clock::now());
    // No request goes out for a non-subscriber, so no reply will end the pull; it has to be
    // finished from here.
    finishLoadingLaterFor(this);
    showHud(QStringLiteral("您还未订阅该组合"));
}

void TYPFPosViewController::loadDataSource(bool showSpinner)
{
    // The overlays below are put on this view, so it has to be loaded first.
    view();
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud(QStringLiteral("网络连接已断开"));
        // As no reply will come, the refresh is ended here, or the header would be left in its
        // loading state.
        finishLoadingLaterFor(this);
        return;
    }
    if (showSpinner)
        TYPFPageStyle::showSpinner(view());
    auto* service = new TYHttpService();
    service->setDelegate(this);
    // The id is sent as a JSON string: 42 becomes {"por_id":"42"}. The answer arrives in
    // serviceDidReceiveResponseForService().
    service->sendRequest(kTYServiceURL(), kGetPortfolio, QStringLiteral("{\"por_id\":\"%1\"}").arg(pfId()),
                         TYConfiguration::getToken(), 10.0);
}

void TYPFPosViewController::showHud(const QString& text)
{
    TYPFPageStyle::showText(view(), text, 1.0);
}

void TYPFPosViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                const QString& operation, bool success)
{
    if (!success) {
        // The spinner goes before the message appears; hiding afterwards could take down the
        // message instead. On failure returnCode is an error key, on success it is the JSON text.
        hideHudForView(view());
        TYPFPageStyle::showFailure(view(), returnCode);
    } else if (operation == kGetPortfolio) {
        TYPortfolioEntity portfolio;
        if (TYPFPageStyle::parsePortfolio(returnCode, &portfolio)) {
            m_portfolio = portfolio;
            // This page's own rows are not touched here. They change when the holder calls
            // updateDisplay(), so without a holder the table keeps its old content.
            showOnHolder(portfolio);
        } else {
            // A reply that does not read failed as surely as a refused one.
            hideHudForView(view());
            // The text is no error key in this case, so an empty one is passed to get the general
            // failure message.
            TYPFPageStyle::showFailure(view(), QString());
        }
    }
    // Reached on success and on failure alike, so the refresh ends whatever came back.
    setLastUpdateTime(Clock::now());
    doneLoadingTableViewData();
}

int TYPFPosViewController::numberOfSectionsInTableView(TableView*)
{
    return 2;
}

int TYPFPosViewController::numberOfRowsInSection(TableView*, int section)
{
    // An empty array gives a section without rows; its column header is still supplied.
    return int(section == 0 ? m_orderArray.size() : m_positionArray.size());
}

double TYPFPosViewController::heightForHeaderInSection(TableView*, int)
{
    // Equal to the height columnHeader() gives its view, so the two must change together.
    return 21;
}

View* TYPFPosViewController::viewForHeaderInSection(TableView*, int section)
{
    return section == 0 ? m_orderHeaderView : m_posHeaderView;
}

TableViewCell* TYPFPosViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    const bool order = indexPath.section == 0;
    // Each kind has its own identifier, so that a reused order cell is not handed to a holding or
    // the other way round.
    const QString identifier = order ? kOrderCell : kPositionCell;
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        if (order)
            cell = new TYOrderCell(TableViewCell::StyleSubtitle, identifier);
        else
            cell = new TYPositionCell(TableViewCell::StyleSubtitle, identifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
        cell->setAccessoryType(TableViewCell::AccessoryNone);
        // Added only when the cell is created; doing it for reused cells too would pile up one
        // line on another.
        cell->addSubview(TYPFPageStyle::rowSeparator(cell->frame().width(), tableView->rowHeight()));
    }
    // The cell's real class picks the filling, which runs for new and reused cells alike, so a
    // reused one does not keep its former row's texts.
    if (auto* orderCell = qobject_cast<TYOrderCell*>(cell))
        configOrderCell(orderCell, indexPath);
    else if (auto* positionCell = qobject_cast<TYPositionCell*>(cell))
        configPositionCell(positionCell, indexPath);
    return cell;
}

void TYPFPosViewController::configPositionCell(TYPositionCell* cell, const IndexPath& indexPath)
{
    const TYPositionEntity holding = m_positionArray.value(indexPath.row);
    // The open gain on the shares still held plus the profit the entity already carries: price 12,
    // cost 10, amount 100 and profit 50 give 2 * 100 + 50 = 250.
    const double pal = (holding.price() - holding.buy_cost()) * holding.amount() + holding.profit();
    cell->stockNameLabel()->setText(holding.name());
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(holding.symbol()));
    // The label names do not match what they show here: stockAmountLabel takes the latest price
    // and stockPriceLabel the profit or loss, following the order of the column titles.
    TYCellStyle::showFigure(cell->stockAmountLabel(), holding.price(), 2);
    TYCellStyle::showFigure(cell->stockPriceLabel(), pal, 2);
    TYCellStyle::showFigure(cell->stockMarkectValueLabel(), holding.amount() * holding.price(), 2);
    // Cleared on purpose, as this table has no column for it and a reused cell could still hold
    // text.
    cell->cashLabel()->setText(QStringLiteral(""));
}

void TYPFPosViewController::configOrderCell(TYOrderCell* cell, const IndexPath& indexPath)
{
    // value() gives a default order for a row out of range, where at() would not be allowed.
    const TYOrderEntity order = m_orderArray.value(indexPath.row);
    cell->stockNameLabel()->setText(order.name());
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(order.symbol()));
    TYCellStyle::showFigure(cell->stockPriceLabel(), order.price(), 2);
    cell->stockAmountLabel()->setText(TYFigureText::count(order.amount()));
    // As in lastTransText(), any type other than "SELL" reads as a purchase.
    cell->orderTypeLabel()->setText(order.type() == QLatin1String("SELL") ? QStringLiteral("卖出") : QStringLiteral("买入"));
    cell->setTimeText(order.createdTime());
}

void TYPFPosViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    // The page is the table's delegate, so scroll events arrive here and have to be passed on for
    // the refresh header to follow the pull.
    forwardDidScroll(scrollView);
}

void TYPFPosViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    // The end of the drag is passed on as well, since letting go is what decides whether a pull
    // starts a refresh.
    forwardDidEndDragging(scrollView);
}
