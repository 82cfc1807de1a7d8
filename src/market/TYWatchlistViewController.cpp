/*
 * Shows the watchlist as a table of quotes, refreshes them on appearing or on a pull, and lets the
 * user search for stocks and funds to add. The rows live in m_arrayStocks and come from
 * TYWatchlistService; a quote reply is first written to the store and the list then read back from
 * it. A refresh asked for while a quote request is out is noted in m_refreshWaiting and dealt with
 * after the reply or the error. One object serves two tables, the list and the search results, and
 * tells them apart by comparing with m_tableView. Ending a search reads the rows again and starts
 * a refresh.
 */
#include "TYWatchlistViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "GestureRecognizer.h"
#include "HttpRequestOperation.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "Screen.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "TYCellStyle.h"
#include "TYOptionalStockCell.h"
#include "TYSearchResultCell.h"
#include "TYSideMenuPan.h"
#include "TYStockDetailViewController.h"
#include "TYStockQuoteService.h"
#include "TYWatchlistService.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "Touch.h"
#include "UserDefaults.h"

#include <QUrl>

const QString TYWatchlistViewController::kPageName = QStringLiteral("自选股界面");

namespace {
const QString kStockCellId = QStringLiteral("stock position cell");
const QString kEmptyCellId = QStringLiteral("add stock button cell");
const QString kSearchCellId = QStringLiteral("search cell");
const QString kStockPlaceholder = QStringLiteral("600 / 601 / 000");
const QString kFundPlaceholder = QStringLiteral("请输入基金代码/名称");
const QString kOfflineText = QStringLiteral("网络连接已断开");
const QColor kColumnTitleColor(161, 158, 158);
const QColor kColumnTitleShadow(37, 37, 39);
// Marks the divider a reused cell already carries.
constexpr int kDividerTag = 5107;

Image addListBackground(bool pressed)
{
    return Images::named(pressed ? QStringLiteral("bg_icon_add_list_press.png") : QStringLiteral("bg_icon_add_list.png"));
}
} // namespace

TYWatchlistViewController::TYWatchlistViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    configNavigationBar();
    // 1 stands for stocks and 2 for funds, as shouldReloadTableForSearchScope sets them. The start
    // value has to agree with the first scope button, since a row may be added before the scope is
    // ever changed.
    m_securityType = 1;
}

// A view that has a parent is left to it, since Qt deletes children along with their parent. If
// that has already happened, the QPointer reads null and nothing is deleted twice.
TYWatchlistViewController::~TYWatchlistViewController()
{
    // The column header and the empty-list button are the screen's while no
    // view holds them.
    for (const QPointer<View>& kept : {QPointer<View>(m_sectionHeader), QPointer<View>(m_watchlistEmptyAddButton)})
        if (kept && !kept->parentWidget())
            delete kept.data();
}

void TYWatchlistViewController::configNavigationBar()
{
    TessalyWidget::configLeftBarButtonItem(this);
    const Image icon = Images::named(QStringLiteral("icon_search_nav.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setImage(icon, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    button->addTarget(this, [this] { searchBarButtonTapped(); }, Control::TouchUpInside);
    m_searchNavButton = button;
    navigationItem()->setRightBarButtonItem(new BarButtonItem(button, this));
    setTitle(LocalizedStrings::localizedString(QStringLiteral("watchlist title")));
}

// ---- views ---------------------------------------------------------------------------

void TYWatchlistViewController::loadView()
{
    // What the interface file holds: the content area under the bars, the
    // search bar at its top and the search display over it.
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_searchBar = new SearchBar(QRectF(0, 0, Screen::kWidth, SearchBar::kBarHeight));
    m_searchBar->setAutoresizingMask(View::FlexibleWidth);
    // Under the list until a search begins, and as after every search.
    m_searchBar->setAlpha(0);
    // The bar goes in before the table, which initTableView adds on top of it later. The search
    // makes room by moving the table down, not by raising the bar.
    root->addSubview(m_searchBar);
    m_searchDisplay = new SearchDisplayController(m_searchBar, root, this);
    m_searchDisplay->setDelegate(this);
    m_searchDisplay->setSearchResultsDataSource(this);
    m_searchDisplay->setSearchResultsDelegate(this);
    setView(root);
}

void TYWatchlistViewController::viewDidLoad()
{
    // The order matters: the column header and the rows exist before the table is made, so the
    // table finds both when it first asks. At this point setArrayStocks has no table to reload and
    // only stores the rows. The refresh comes last because it may end at once, for an empty list,
    // and then touches the table and its refresh header.
    initSectionHeader();
    loadDataSource();
    initTableView();
    m_searchBar->setTintColor(QColor(Qt::black));
    m_searchBar->setPlaceholder(kStockPlaceholder);
    // The position of a title is its scope number: shouldReloadTableForSearchScope takes 1 as
    // funds and anything else as stocks. Swapping the titles would store added securities under
    // the wrong type.
    m_searchBar->setScopeButtonTitles({QStringLiteral("股票"), QStringLiteral("基金")});
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    m_searchBar->setBackgroundImage(
        Images::named(QStringLiteral("bg_bar.png")).resizableImageWithCapInsets(EdgeInsets{2, 1, 2, 1}));
    TessalyWidget::configBaseViewBackgroundColor(this);
    refreshStockData();
}

// Built once and kept in a member, because the table asks for its section header again and again.
// Until the table takes it no view owns it, which is why the destructor looks at its parent.
void TYWatchlistViewController::initSectionHeader()
{
    if (m_sectionHeader)
        return;
    const double width = view()->frame().width();
    auto* header = new ImageView(QRectF(0, 0, width, kSectionHeaderHeight));
    header->setImage(Images::named(QStringLiteral("bg_titlebar.png")));
    header->setContentMode(ImageView::ScaleToFill);
    header->setAutoresizingMask(View::FlexibleWidth);
    // Four columns of 80 points side by side, from 0 to 320: the last starts at 240 and ends at
    // 240 + 80. A column that changes its width has to move those to its right.
    const struct {
        double x;
        const char* text;
    } columns[] = {{0, "股票名称"}, {80, "最新价格"}, {160, "涨跌"}, {240, "换手率"}};
    for (const auto& c : columns) {
        auto* label = new Label(QRectF(c.x, 0, 80, kSectionHeaderHeight));
        label->setTextAlignment(Qt::AlignHCenter);
        label->setFont(Label::systemFont(14));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextColor(kColumnTitleColor);
        label->setShadowColor(kColumnTitleShadow);
        label->setShadowOffset(QPointF(0, 1));
        label->setBackgroundColor(Color::clear());
        label->setAutoresizingMask(View::FlexibleWidth | View::FlexibleRightMargin);
        label->setText(QString::fromUtf8(c.text));
        header->addSubview(label);
    }
    m_sectionHeader = header;
}

// Each part is made only if it is missing, so a second call neither adds another table nor another
// refresh header.
void TYWatchlistViewController::initTableView()
{
    if (!m_tableView) {
        auto* table = new TableView(view()->bounds());
        table->setAutoresizingMask(view()->autoresizingMask());
        table->setBackgroundColor(Color::clear());
        table->setSeparatorStyle(TableView::SeparatorStyleNone);
        table->setDataSource(this);
        table->setDelegate(this);
        // Above everything else: outside a search the list covers the bar.
        view()->addSubview(table);
        m_tableView = table;
    }
    if (!m_refreshHeaderView) {
        const QRectF b = m_tableView->bounds();
        // The header sits just above the first row: for a table 400 high it reaches from -400 to
        // 0, out of sight until the list is pulled down.
        m_refreshHeaderView = new PullRefreshHeader(QRectF(0, -b.height(), b.width(), b.height()));
        m_refreshHeaderView->setDelegate(this);
        m_tableView->addSubview(m_refreshHeaderView);
    }
}

// ---- appearance ------------------------------------------------------------------------

void TYWatchlistViewController::viewWillAppear(bool)
{
    setGestureDelegates(true);
    // viewDidLoad runs once, but the list may have changed while another screen was in front, so
    // the rows are read again on each appearance before the refresh asks for their quotes.
    loadDataSource();
    if (m_refreshHeaderView)
        m_refreshHeaderView->startRefresh(m_tableView);
    Analytics::beginLogPageView(kPageName);
}

void TYWatchlistViewController::viewWillDisappear(bool)
{
    setGestureDelegates(false);
    Analytics::endLogPageView(kPageName);
}

void TYWatchlistViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own, TYSideMenuPan::Release::All);
}

bool TYWatchlistViewController::shouldReceiveTouch(GestureRecognizer*, const Touch& touch)
{
    return TYSideMenuPan::shouldReceiveTouch(touch, m_tableView, m_isSearchMode);
}

// ---- rows ------------------------------------------------------------------------------

void TYWatchlistViewController::loadDataSource()
{
    setArrayStocks(TYWatchlistService::securitiesInWatchlistWithStatus(1));
}

// For changes that are to be drawn at once. showQuotes writes m_arrayStocks directly instead,
// because the step after it reloads the table anyway.
void TYWatchlistViewController::setArrayStocks(const QList<TYSecurity>& stocks)
{
    m_arrayStocks = stocks;
    if (m_tableView)
        m_tableView->reloadData();
}

// The results are replaced as a whole before the table reloads. Buttons made for the former
// results carry their old row numbers, so addButtonTapped checks the row against the new size.
void TYWatchlistViewController::setSearchResult(const QList<QVariantMap>& result)
{
    m_searchResult = result;
    if (m_searchDisplay && m_searchDisplay->searchResultsTableView())
        m_searchDisplay->searchResultsTableView()->reloadData();
}

// ---- quotes ----------------------------------------------------------------------------

void TYWatchlistViewController::refreshStockData()
{
    // The first appearance refreshes twice in one moment, once as the view
    // loads and once as it appears: the second waits for the answer to the
    // first, which ends both loading states, rather than ask the feed again.
    // A row added meanwhile is asked for once that answer is in. A request
    // for added rows alone leaves the other rows' quotes as old as they
    // were: a refresh asked for while it is out asks for every row after it.
    if (m_quoteRequest && !m_quoteRequest->isFinished()) {
        // The note can only grow. While a request for added rows is out, a refresh notes EveryRow;
        // while a full one is out, it notes AddedRows, but only over Nothing, so a wish for every
        // row is never reduced to the added ones.
        if (!m_quoteRequestCoversAll)
            m_refreshWaiting = WaitingRefresh::EveryRow;
        else if (m_refreshWaiting == WaitingRefresh::Nothing)
            m_refreshWaiting = WaitingRefresh::AddedRows;
        return;
    }
    Analytics::event(QStringLiteral("watchlistLoadPrice"), {{QStringLiteral("watchlist count"), int(m_arrayStocks.size())}});
    // An empty list has nothing to ask the feed for.
    if (m_arrayStocks.isEmpty()) {
        // No reply will come to end the loading state of a pull, so it is ended here.
        doneLoadingTableViewData();
        return;
    }
    // Cleared here and not in requestQuotes, so that the set grows over the requests that follow
    // one refresh. After a request for A and B and a later one for C it holds all three, and C is
    // not taken for a new row again.
    m_quotedSymbols.clear();
    requestQuotes(m_arrayStocks, true);
}

// The symbols count as asked for when the request is sent, not when it is answered. One the feed
// has no quote for is therefore left until the next full refresh and not asked for over and over.
void TYWatchlistViewController::requestQuotes(const QList<TYSecurity>& rows, bool everyRow)
{
    for (const TYSecurity& s : rows)
        m_quotedSymbols.insert(s.symbol());
    // refreshStockData reads this while the request is out, to decide whether a later refresh
    // still needs every row or just the added ones.
    m_quoteRequestCoversAll = everyRow;
    const QString symbols = TYStockQuoteService::stockSymbolStringForSecurities(rows);
    auto* operation = new HttpRequestOperation(QUrl(TYStockQuoteService::quoteUrlStringWithTencentAPI(symbols, 0)), this);
    m_quoteRequest = operation;
    QPointer<TYWatchlistViewController> self(this);
    operation->setCompletionBlock(
        [self](HttpRequestOperation*, const QString& text) {
            if (!self)
                return;
            // The quotes are written in this pass of the event loop and the
            // list read back in the next, on the connection that wrote them.
            TYStockQuoteService::applyQuoteReply(text, self, &TYStockQuoteService::updatePositionWithTencentQuoteContent,
                                                 [self](TYDatabase* written) {
                                                     if (self)
                                                         self->showQuotes(written);
                                                 });
        },
        [self](HttpRequestOperation*, const QString& error) {
            if (!self)
                return;
            tyLog(QStringLiteral("error msg: %1").arg(error));
            // A failure goes the same way as an answer: the loading state has to end, and a
            // refresh noted meanwhile still has to be sent.
            self->requestWaitingQuotes();
        });
    operation->start();
}

// Without a database to read from, the list comes through the service's default one. The table is
// not reloaded here, since requestWaitingQuotes does that on each of its paths.
void TYWatchlistViewController::showQuotes(TYDatabase* written)
{
    m_arrayStocks = written ? TYWatchlistService::securitiesInWatchlistWithStatus(1, *written)
                            : TYWatchlistService::securitiesInWatchlistWithStatus(1);
    requestWaitingQuotes();
}

void TYWatchlistViewController::requestWaitingQuotes()
{
    const WaitingRefresh waiting = m_refreshWaiting;
    // Taken and cleared before anything is sent, because refreshStockData and later refreshes may
    // write a new note. A note left standing would make each reply start another request.
    m_refreshWaiting = WaitingRefresh::Nothing;
    // A refresh of every row still to come keeps the loading state of the
    // pull that asked for it; the rows of the answer in are drawn meanwhile.
    // Otherwise the rows are drawn by the reload that ends the loading
    // state: a reload for each cost half a millisecond on a long list.
    if (waiting == WaitingRefresh::EveryRow && !m_arrayStocks.isEmpty()) {
        // With EveryRow waiting, the full refresh starts from here and m_reloading stays as it is
        // until that refresh is answered. An emptied list does not come this way: it falls through
        // to the normal end, finds no added rows and sends nothing.
        if (m_tableView)
            m_tableView->reloadData();
        refreshStockData();
        return;
    }
    doneLoadingTableViewData();
    if (waiting == WaitingRefresh::Nothing)
        return;
    // Only the rows the answer that came in was not asked for.
    QList<TYSecurity> added;
    // Say A and B were asked for and C was added before the answer came: the set holds A and B, so
    // only C is sent. When C is answered nothing is waiting any more and the chain stops.
    for (const TYSecurity& s : std::as_const(m_arrayStocks))
        if (!m_quotedSymbols.contains(s.symbol()))
            added.append(s);
    if (!added.isEmpty())
        requestQuotes(added, false);
}

void TYWatchlistViewController::reloadTableViewDataSourceAll()
{
    // If a request is already out, refreshStockData merely leaves a note, and the flag stays up
    // until the answer to that request, or to the full one following it, ends the loading state.
    m_reloading = true;
    refreshStockData();
}

// Ends a refresh whether or not a pull began it. The flag is cleared first because the header asks
// for it through refreshHeaderDataSourceIsLoading, and the reload is the one that draws the new
// quotes.
void TYWatchlistViewController::doneLoadingTableViewData()
{
    m_reloading = false;
    if (m_tableView)
        m_tableView->reloadData();
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_tableView);
}

// Ends the loading state as doneLoadingTableViewData does, but without drawing the rows again.
void TYWatchlistViewController::loadDataSuccess()
{
    m_reloading = false;
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_tableView);
}

// A stored status of 0 counts as offline and any other value as online. The search methods ask
// TessalyWidget::isNetworkStatusNormal instead.
bool TYWatchlistViewController::checkNet() const
{
    return UserDefaults::integerValue(TessalyWidget::kNetworkStatusKey) != 0;
}

// The message takes itself down after a second. That timer also ends an offline pull, since
// hideHudForView tells the refresh header that loading is over.
void TYWatchlistViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(kOfflineText);
    QPointer<TYWatchlistViewController> self(this);
    Clock::callAfter(1.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

// More than hiding the HUD: the refresh header is told to finish as well. The offline pull and the
// pull on an empty list send no request and depend on this to close the header.
void TYWatchlistViewController::hideHudForView(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_tableView);
}

void TYWatchlistViewController::refreshHeaderDidTriggerRefresh(PullRefreshHeader*)
{
    // With rows, a pull either asks for quotes or, offline, shows the message. Without rows there
    // is nothing to ask for: the header is let go after 0.2 seconds, once its own trigger has
    // returned, and m_reloading is left down.
    if (!m_arrayStocks.isEmpty()) {
        if (checkNet())
            reloadTableViewDataSourceAll();
        else
            showHud();
        return;
    }
    QPointer<TYWatchlistViewController> self(this);
    Clock::callAfter(0.2, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
    m_reloading = false;
}

bool TYWatchlistViewController::refreshHeaderDataSourceIsLoading(PullRefreshHeader*)
{
    return m_reloading;
}

QDateTime TYWatchlistViewController::refreshHeaderDataSourceLastUpdated(PullRefreshHeader*)
{
    return Clock::now();
}

// The search results report their scrolling to this object too, being a table with the same
// delegate. Without the comparison, scrolling the results would move the refresh header of the
// list.
void TYWatchlistViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView == m_tableView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidScroll(scrollView);
}

void TYWatchlistViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (scrollView == m_tableView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidEndDragging(scrollView);
}

// ---- table -------------------------------------------------------------------------------

int TYWatchlistViewController::numberOfRowsInSection(TableView* tableView, int)
{
    // Any table but the list is the results table. An empty watchlist still has one row, the one
    // with the add button, so a row number alone does not prove that m_arrayStocks has an entry
    // for it.
    if (tableView != m_tableView)
        return int(m_searchResult.size());
    return m_arrayStocks.isEmpty() ? 1 : int(m_arrayStocks.size());
}

double TYWatchlistViewController::heightForRowAtIndexPath(TableView* tableView, const IndexPath&)
{
    if (tableView == m_tableView && m_arrayStocks.isEmpty())
        return kEmptyRowHeight;
    return kRowHeight;
}

double TYWatchlistViewController::heightForHeaderInSection(TableView* tableView, int)
{
    return tableView == m_tableView ? kSectionHeaderHeight : 0;
}

// The one header view is handed to the list only. The results table gets null, in step with the
// height of 0 that heightForHeaderInSection gives it.
View* TYWatchlistViewController::viewForHeaderInSection(TableView* tableView, int)
{
    return tableView == m_tableView ? m_sectionHeader.data() : nullptr;
}

TableViewCell* TYWatchlistViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (tableView != m_tableView) {
        auto* cell = qobject_cast<TYSearchResultCell*>(tableView->dequeueReusableCellWithIdentifier(kSearchCellId));
        if (!cell)
            cell = new TYSearchResultCell(TableViewCell::StyleDefault, kSearchCellId);
        return configSearchCell(cell, tableView, indexPath);
    }
    // Must come before the list is indexed: the single row of an empty watchlist has number 0 but
    // no security behind it.
    if (m_arrayStocks.isEmpty())
        return emptyListCell(tableView);

    auto* cell = qobject_cast<TYOptionalStockCell*>(tableView->dequeueReusableCellWithIdentifier(kStockCellId));
    if (!cell) {
        cell = new TYOptionalStockCell(TableViewCell::StyleDefault, kStockCellId);
        cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
        const double h = cell->frame().height();
        // The line is added only to a new cell; a reused one brings its line along, and adding it
        // on each call would pile them up. The flexible width lets it follow the cell when that is
        // resized.
        auto* line = new ImageView(QRectF(0, h - 2, cell->frame().width(), 2));
        line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        line->setAutoresizingMask(View::FlexibleWidth);
        line->setTag(kDividerTag);
        cell->addSubview(line);
    }
    const TYSecurity& s = m_arrayStocks[indexPath.row];
    cell->labelName()->setText(s.name());
    cell->labelsymbol()->setText(TessalyWidget::shortSymbol(s.symbol()));
    // A row is added with a price of 0 and no quote: until one comes it reads
    // as a dash, not as 0.00 rising by 0.00%. The arrow follows the change as
    // drawn (TYOptionalStockCell): none beside a dash.
    if (s.markectPrice() > 0) {
        // Type 2 is a fund, whose price gets four decimals: 1.2345 stays 1.2345, while a stock at
        // 12.345 is shown with two. The price decides for all three figures, so a row without one
        // shows no rate either.
        TYCellStyle::showFigure(cell->labelMarketPrice(), s.markectPrice(), s.securityTypeId() == 2 ? 4 : 2);
        TYCellStyle::showFigure(cell->labelFloatRate(), s.floatRate(), 2, QStringLiteral("%"));
        TYCellStyle::showFigure(cell->labelTurnoverRate(), s.turnoverRate(), 2, QStringLiteral("%"));
    } else {
        const QString dash = TYFigureText::dash();
        // setFigure takes the text and a shorter one for when the first is too wide. A dash has no
        // shorter form, so it is given twice.
        for (Label* figure : {cell->labelMarketPrice(), cell->labelFloatRate(), cell->labelTurnoverRate()})
            figure->setFigure(dash, dash);
    }
    return cell;
}

// This cell has an identifier of its own, so that the cell holding the add button is never handed
// out for a stock row.
TableViewCell* TYWatchlistViewController::emptyListCell(TableView* tableView)
{
    auto* cell = qobject_cast<TYOptionalStockCell*>(tableView->dequeueReusableCellWithIdentifier(kEmptyCellId));
    if (!cell)
        cell = new TYOptionalStockCell(TableViewCell::StyleDefault, kEmptyCellId);
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    // The button is made once and outlives the cell it was first shown in. It is centred in the
    // row: an image 60 high in a row of 100 would start at (100 - 60) / 2 = 20.
    if (!m_watchlistEmptyAddButton) {
        const Image normal = Images::named(QStringLiteral("dashedplus_watchlist.png"));
        const QSizeF size = normal.size();
        auto* button = new Button(QRectF(QPointF((cell->frame().width() - size.width()) / 2,
                                                 (kEmptyRowHeight - size.height()) / 2),
                                         size));
        button->setImage(normal, Control::Normal);
        button->setImage(Images::named(QStringLiteral("dashedplus_watchlist_press.png")), Control::Highlighted);
        button->addTarget(this, [this] { searchBarButtonTapped(); }, Control::TouchUpInside);
        m_watchlistEmptyAddButton = button;
    }
    // Done on each call, because the table may hand out another cell than last time; the button
    // then moves to that one.
    cell->contentView()->addSubview(m_watchlistEmptyAddButton);
    return cell;
}

void TYWatchlistViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    // A tap on a search result does nothing here, as results are added through their button. The
    // range check also stops the row of an empty watchlist, where row 0 is not below a size of 0.
    if (tableView != m_tableView || indexPath.row < 0 || indexPath.row >= m_arrayStocks.size())
        return;
    const TYSecurity s = m_arrayStocks[indexPath.row];
    auto* detail = new TYStockDetailViewController(QStringLiteral("TYStockDetailViewController"));
    // The detail screen is given its security before it is pushed, so that the values are there
    // when its view loads and starts asking for data.
    detail->setStockSymbol(s.symbol());
    detail->setSecurityType(s.securityTypeId());
    detail->setStockStatus(2);
    detail->setStockName(s.name());
    // Once pushed, the screen belongs to the navigation controller. Without one nothing would take
    // it over, so it is deleted here.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(detail, true);
    else
        delete detail;
}

// Keeps the add-button row and the search results from being deleted. commitEditingStyle asks
// again before it uses the row as an index.
bool TYWatchlistViewController::canEditRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    return tableView == m_tableView && indexPath.row >= 0 && indexPath.row < m_arrayStocks.size();
}

void TYWatchlistViewController::commitEditingStyle(TableView* tableView, EditingStyle style, const IndexPath& indexPath)
{
    if (style != EditingStyleDelete || !canEditRowAtIndexPath(tableView, indexPath))
        return;
    Analytics::event(QStringLiteral("deleteStockWatchlist"));
    // The row is removed from the store and the list read back, instead of being taken out of
    // m_arrayStocks, so the two cannot drift apart. After the last row is gone the same reload
    // brings up the add button.
    TYWatchlistService::removeSecurityFromWatchlist(m_arrayStocks[indexPath.row].securityId());
    loadDataSource();
}

QString TYWatchlistViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&)
{
    return QStringLiteral("删除");
}

// ---- search --------------------------------------------------------------------------------

void TYWatchlistViewController::searchBarButtonTapped()
{
    if (m_searchBar)
        m_searchBar->becomeFirstResponder();
}

void TYWatchlistViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController* controller)
{
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    // The height is read after sizeToFit, so it includes the scope bar, and is remembered for the
    // way back. With a bar 88 high the list moves from 0 to 88, and the end of the search takes
    // off the same 88 whatever height the bar has by then.
    m_searchShift = m_searchBar->frame().height();
    if (m_tableView)
        m_tableView->setFrame(m_tableView->frame().translated(0, m_searchShift));
    m_searchBar->setAlpha(1);
    // Asked for before the loop, which looks for the cancel button among the bar's subviews. The
    // loop gives its title and backgrounds to each Button it finds there, so another button placed
    // directly in the bar would be restyled too.
    m_searchBar->setShowsCancelButton(true, true);
    for (View* v : m_searchBar->subviews()) {
        auto* button = qobject_cast<Button*>(v);
        if (!button)
            continue;
        button->setTitle(QStringLiteral("取消"), Control::Normal);
        button->setBackgroundImage(addListBackground(false).resizableImageWithCapInsets(EdgeInsets{1, 5, 1, 5}),
                                   Control::Normal);
        button->setBackgroundImage(addListBackground(true).resizableImageWithCapInsets(EdgeInsets{1, 5, 1, 5}),
                                   Control::Highlighted);
    }
    m_isSearchMode = true;
    if (TableView* results = controller ? controller->searchResultsTableView() : nullptr) {
        results->setBackgroundColor(QColor(Qt::black));
        results->setSeparatorStyle(TableView::SeparatorStyleNone);
    }
}

void TYWatchlistViewController::searchDisplayControllerWillEndSearch(SearchDisplayController*)
{
    m_searchBar->setShowsScopeBar(true);
    m_searchBar->sizeToFit();
    if (m_tableView)
        m_tableView->setFrame(m_tableView->frame().translated(0, -m_searchShift));
    // Reset once the list is back, so that a second end without a new beginning moves it by 0 and
    // not up again.
    m_searchShift = 0;
    m_searchBar->setAlpha(0);
    m_isSearchMode = false;
    // Rows added during the search are in the store but not yet in m_arrayStocks. They are read
    // first, so that the refresh that follows includes them.
    loadDataSource();
    if (m_refreshHeaderView)
        m_refreshHeaderView->startRefresh(m_tableView);
}

bool TYWatchlistViewController::shouldReloadTableForSearchString(SearchDisplayController*, const QString& text)
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        searchOffline();
        return false;
    }
    // The suggestions arrive later and reload the table through setSearchResult. Until then the
    // results already held stay on show.
    requestSuggestions(text, m_searchBar->selectedScopeButtonIndex());
    return true;
}

bool TYWatchlistViewController::shouldReloadTableForSearchScope(SearchDisplayController*, int scope)
{
    // The type is set before the network is looked at, so that it agrees with the selected scope
    // even when the search stops there. addButtonTapped stores a new security under this type.
    if (scope == 1) {
        m_searchBar->setPlaceholder(kFundPlaceholder);
        m_securityType = 2;
    } else {
        m_searchBar->setPlaceholder(kStockPlaceholder);
        m_securityType = 1;
    }
    if (!TessalyWidget::isNetworkStatusNormal()) {
        searchOffline();
        return false;
    }
    requestSuggestions(m_searchBar->text(), scope);
    return true;
}

void TYWatchlistViewController::requestSuggestions(const QString& text, int scope)
{
    // The reply may come after the screen has gone; the QPointer is null then and the result is
    // dropped.
    QPointer<TYWatchlistViewController> self(this);
    TYStockQuoteService::requestSuggestionsForText(text, scope, this, [self](const QList<QVariantMap>& result) {
        if (self)
            self->setSearchResult(result);
    });
}

void TYWatchlistViewController::searchOffline()
{
    if (m_searchBar->isFirstResponder())
        m_searchBar->resignFirstResponder();
    showHud();
}

TableViewCell* TYWatchlistViewController::configSearchCell(TYSearchResultCell* cell, TableView*, const IndexPath& indexPath)
{
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    // Found by its tag, since a reused cell already has its divider.
    if (!cell->viewWithTag(kDividerTag)) {
        auto* divider = new View(QRectF(0, cell->frame().height() - 1, cell->frame().width(), 1));
        divider->setBackgroundColor(Color::rgb(33, 32, 33));
        divider->setAutoresizingMask(View::FlexibleWidth);
        divider->setTag(kDividerTag);
        cell->addSubview(divider);
    }
    cell->textLabel()->setTextColor(Color::lightText());
    // value() gives an empty map for a row outside the list, so a table asking with an outdated
    // row gets empty texts instead of a failed index.
    const QVariantMap result = m_searchResult.value(indexPath.row);
    const QString symbol = result.value(QStringLiteral("symbol")).toString();
    cell->stockSymbolLabel()->setText(TessalyWidget::shortSymbol(symbol));
    cell->stockNameLabel()->setText(result.value(QStringLiteral("name")).toString());
    Button* accessory = TYWatchlistService::isSecurityAlreadyInWatchlist(symbol, 1) ? wrapMarkButton()
                                                                                     : wrapAddPositionButton();
    // The tag is how addButtonTapped learns the row. A reused cell may have served another row
    // before, so its button is made anew and tagged on each call.
    accessory->setTag(indexPath.row);
    // A replaced accessory stays behind as a hidden child of the cell.
    if (View* old = cell->accessoryView())
        old->deleteLater();
    cell->setAccessoryView(accessory);
    return cell;
}

Button* TYWatchlistViewController::wrapAddPositionButton()
{
    const Image icon = Images::named(QStringLiteral("icon_add_list.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setImage(icon, Control::Normal);
    button->setBackgroundImage(addListBackground(false), Control::Normal);
    button->setBackgroundImage(addListBackground(true), Control::Highlighted);
    // The handler needs the button for its tag, which is set only after this method returns. The
    // row is thus read at the time of the tap.
    QPointer<Button> sender(button);
    button->addTarget(this, [this, sender] {
        if (sender)
            addButtonTapped(sender);
    }, Control::TouchUpInside);
    return button;
}

// Stands where the add button would be once a security is in the list. It has no target, so a tap
// changes only its look. Its width is fixed to fit the text and its height comes from the
// background image.
Button* TYWatchlistViewController::wrapMarkButton()
{
    const Image background = addListBackground(false);
    auto* button = new Button(QRectF(0, 0, kMarkButtonWidth, background.size().height()));
    button->setTitle(QStringLiteral("已添加"), Control::Normal);
    button->setBackgroundImage(background.resizableImageWithCapInsets(EdgeInsets{0, 5, 0, 5}), Control::Normal);
    button->setBackgroundImage(addListBackground(true).resizableImageWithCapInsets(EdgeInsets{0, 5, 0, 5}),
                               Control::Highlighted);
    return button;
}

void TYWatchlistViewController::addButtonTapped(Button* sender)
{
    TableView* results = m_searchDisplay ? m_searchDisplay->searchResultsTableView() : nullptr;
    // A missing sender gives -1, which the range check below turns away together with outdated
    // rows.
    const int row = sender ? sender->tag() : -1;
    // The results may have been replaced since the button was made.
    if (!results || row < 0 || row >= m_searchResult.size())
        return;
    // The cell can be null when the row is not on screen. The security is still added then, and
    // only the swap of the button is skipped.
    TableViewCell* cell = results->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0));
    const QVariantMap result = m_searchResult[row];

    TYSecurity security;
    security.setSymbol(result.value(QStringLiteral("symbol")).toString());
    security.setName(result.value(QStringLiteral("name")).toString());
    // A price of 0 marks a row that has no quote yet; cellForRowAtIndexPath draws dashes for it
    // until one comes in.
    security.setMarkectPrice(0);
    security.setTurnoverRate(0);
    security.setSecurityTypeId(m_securityType);
    // A fund is stored under the prefix "of" in place of the first two characters of its symbol:
    // "xx000001" becomes "of000001". This has to happen before the security is handed to the
    // service.
    if (m_securityType == 2)
        security.setSymbol(QStringLiteral("of%1").arg(security.symbol().mid(2)));

    if (TYWatchlistService::addSecurityToWatchlist(security)) {
        if (cell) {
            Button* mark = wrapMarkButton();
            mark->setTag(row);
            // The old accessory is normally the very button whose tap is being handled, so it must
            // not be deleted on the spot. deleteLater waits until control is back in the event
            // loop.
            if (View* old = cell->accessoryView())
                old->deleteLater();
            cell->setAccessoryView(mark);
        }
        // Leaving the search brings the new row into view: searchDisplayControllerWillEndSearch
        // reads the list again and starts the refresh that gets its first quote. When adding fails
        // the search stays open behind the alert.
        if (m_searchDisplay)
            m_searchDisplay->setActive(false, true);
        return;
    }
    auto* alert = new AlertView(QStringLiteral("：（"), QStringLiteral("添加自选股的时候出错了！"), nullptr,
                                QStringLiteral("我知道了"));
    alert->show();
}
