/*
 * Shows the user's trades grouped by stock, with a search by symbol, a tap to edit, a delete and a
 * rebuild of the holdings on the server. The main table and the search results share this object
 * as data source and delegate, and each callback tells them apart by comparing the table with
 * m_tableView. Lists are read from the local book and are not changed here by hand. A delete or
 * rebuild goes to the server under a spinner, its success asks for a sync, and the sync's reply is
 * written into the book before the list is read again.
 */
#include "TYTransLogViewController.h"

#include "AlertView.h"
#include "TYAppServices.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYSideMenuPan.h"
#include "TYSyncOwed.h"
#include "TYSyncService.h"
#include "TYTLogCell.h"
#include "TYTradeChangeAnswer.h"
#include "TYTransactionEditViewController.h"
#include "TYTransactionService.h"
#include "TessalyWidget.h"
#include "TextBound.h"
#include "Touch.h"

#include <QSet>
#include <memory>

// Opens and closes the page view in the analytics, so both calls must use the same name.
const QString TYTransLogViewController::kPageName = QStringLiteral("交易日志界面");
const QString TYTransLogViewController::kOfflineText = QStringLiteral("网络连接已断开");
const QString TYTransLogViewController::kRegenTitle = QStringLiteral("修复持仓记录");
const QString TYTransLogViewController::kRegenMessage = QStringLiteral(
    "如果发现持仓记录不正确，这个操作将会根据您的股票交易记录重新生成持仓。您的交易记录不会受到影响。整个过程可能要持续几分钟，请问要继续吗？");

namespace {
// These names are compared with the operation of each reply, so a request has to be sent under the
// same string for its answer to be recognised.
const QString kDataSync = QStringLiteral("DataSync");
const QString kDeleteTrans = QStringLiteral("MobileUserDeleteTrans");
const QString kRegenPositions = QStringLiteral("MobileUserReGenPositions");
// The user's book is portfolio 1.
const QString kRegenP1 = QStringLiteral("{\"por_id\":1}");
constexpr double kRequestTimeout = 3.0;
} // namespace

// The rebuild button is made here and not with the view, so it is in the navigation item before
// the view loads. m_rightButton is kept so that the button can be disabled while a rebuild is
// under way.
TYTransLogViewController::TYTransLogViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    setTitle(QStringLiteral("交易日志"));
    TessalyWidget::configLeftBarButtonItem(this);
    const Image background = Images::named(QStringLiteral("bg_btn_nav.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), background.size()));
    button->setImage(Images::named(QStringLiteral("side_tool.png")), Control::Normal);
    button->setBackgroundImage(background, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    button->addTarget(this, [this] { handleRightButtonTapped(); }, Control::TouchUpInside);
    m_rightButton = new BarButtonItem(button);
    navigationItem()->setRightBarButtonItem(m_rightButton);
}

// The observers' closures capture this object, so they must be gone before it is.
TYTransLogViewController::~TYTransLogViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
}

BarButtonItem* TYTransLogViewController::rightBarButton() const
{
    return m_rightButton;
}

// The height left after the status and navigation bars is split between the search bar, at the top
// with its fixed height, and the table, which takes the rest. The search display is made last
// because it needs both the bar and the root view.
void TYTransLogViewController::loadView()
{
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView = new TableView(QRectF(0, SearchBar::kBarHeight, Screen::kWidth, height - SearchBar::kBarHeight));
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_tableView);
    m_searchBar = new SearchBar(QRectF(0, 0, Screen::kWidth, SearchBar::kBarHeight));
    root->addSubview(m_searchBar);
    m_searchDisplay = new SearchDisplayController(m_searchBar, root, this);
    setView(root);
}

// The order counts: the tables get their data source in configSubViews() before loadDataSource()
// ends in a reload that asks it for rows.
void TYTransLogViewController::viewDidLoad()
{
    configNotificationListener();
    configSubViews();
    loadDataSource();
    // The view is loaded on the way to its first showing: the will-appear
    // that follows in the same turn of the event loop finds nothing new to read.
    m_loadedWithView = true;
    // When the view is loaded but does not appear in the same turn, this queued call clears the
    // flag, so a later first appearance reads the book instead of trusting what was read at
    // loading.
    QMetaObject::invokeMethod(this, [this] { m_loadedWithView = false; }, Qt::QueuedConnection);
}

void TYTransLogViewController::configNotificationListener()
{
    NotificationCenter::defaultCenter()->addObserver(this, TYAppServices::kNetworkConnectivityWasLostNotification, nullptr,
                                                     [this](const Notification& n) { handleNetWorkStatusNotification(n); });
    // A sync written while the log shows, sent by a screen left before its
    // reply came (the edit form it opened) or by another one.
    NotificationCenter::defaultCenter()->addObserver(this, TYSyncService::kBookSyncedNotification, nullptr,
                                                     [this](const Notification& n) {
                                                         // A log off screen needs no reload here, since
                                                         // viewWillAppear() reads the book again. A
                                                         // notification that carries this log as its object
                                                         // is passed over: the reply handler reloads the list
                                                         // itself after applying a sync.
                                                         if (isAppearingOrAppeared() && n.object() != this)
                                                             loadDataSource();
                                                     });
}

void TYTransLogViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    m_searchDisplay->setDelegate(this);
    m_searchDisplay->setSearchResultsDataSource(this);
    m_searchDisplay->setSearchResultsDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The results table can be null at this point; searchDisplayControllerWillBeginSearch() sets
    // the same look again for one that is there only by then.
    if (TableView* results = m_searchDisplay->searchResultsTableView()) {
        results->setBackgroundColor(QColor(Qt::black));
        results->setSeparatorStyle(TableView::SeparatorStyleNone);
    }
    m_searchBar->setAutoresizingMask(View::FlexibleWidth);
    m_searchBar->setPlaceholder(QStringLiteral("股票代码(如600036)"));
    m_searchBar->setTintColor(QColor(Qt::black));
    m_searchBar->sizeToFit();
    // The field is placed by the bar's layout, which a resting bar otherwise never gets.
    m_searchBar->setNeedsLayout();
    m_searchBar->layoutIfNeeded();
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
}

// ---- appearance ----------------------------------------------------------------------------

void TYTransLogViewController::viewWillAppear(bool)
{
    // Paired with the call in viewWillDisappear(), so the log is the recognisers' delegate only
    // while it is on show.
    setGestureDelegates(true);
    if (m_loadedWithView)
        m_loadedWithView = false;
    else
        loadDataSource();
    // Comes after the list has been filled from the local book: the user sees the trades at once,
    // and the reply, if a sync goes out, reloads them.
    syncWhileAChangeIsOwed();
    Analytics::beginLogPageView(kPageName);
}

// m_catchUp holds the one catch-up sync under way. While it is set, showing the log again starts
// no second one, and the reply handler uses it to tell this sync from the one that follows a
// delete or rebuild.
void TYTransLogViewController::syncWhileAChangeIsOwed()
{
    // A change the server made that no sync has brought (its sync failed
    // or was lost, or its answer never came): the list would offer trades
    // as they were before it. A change still out sends its own sync once
    // answered.
    if (!m_catchUp)
        m_catchUp = TYSyncOwed::syncIfDue(this);
}

void TYTransLogViewController::viewWillDisappear(bool)
{
    setGestureDelegates(false);
    Analytics::endLogPageView(kPageName);
}

void TYTransLogViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own);
}

bool TYTransLogViewController::shouldReceiveTouch(GestureRecognizer*, const Touch& touch)
{
    return TYSideMenuPan::shouldReceiveTouch(touch, m_tableView);
}

// ---- data ----------------------------------------------------------------------------------

void TYTransLogViewController::loadDataSource()
{
    // Sections come from symbols and rows from trades, so both are replaced together before the
    // table reloads. Pointers handed out earlier by rowsOf() must not be used after this.
    TYTransactionService::TradeLog log = TYTransactionService::tradeLog();
    m_stockSymbols = std::move(log.symbols);
    m_transactions = std::move(log.trades);
    if (m_tableView)
        m_tableView->reloadData();
}

// Groups the found trades by symbol. Trades of 600036, 000001 and 600036 give the sections 000001
// and 600036, the second with two rows in the order they were found. A name is stored under a key
// such as "600036:name"; when trades of one symbol carry different names, the last one found wins.
void TYTransLogViewController::wrapSearchResult(const QList<TYTransactionEntity>& found)
{
    QSet<QString> symbols;
    SearchResult result;
    for (const TYTransactionEntity& t : found) {
        symbols.insert(t.symbol());
        result.trades[t.symbol()].append(t);
        result.names.insert(t.symbol() + QStringLiteral(":name"), t.name());
    }
    m_resultSymbols = QStringList(symbols.begin(), symbols.end());
    // A QSet has no defined order, so without the sort the sections could change places from one
    // search to the next.
    m_resultSymbols.sort();
    // Must come after m_resultSymbols is set, as it reloads the results table, which counts its
    // sections from that list.
    setResultTransactions(result);
}

void TYTransLogViewController::setResultTransactions(const SearchResult& result)
{
    m_resultTransactions = result;
    if (TableView* results = m_searchDisplay ? m_searchDisplay->searchResultsTableView() : nullptr)
        results->reloadData();
}

// The one place that turns a table and section into trades, so row counts, cells, taps and deletes
// agree. It returns null for a section out of range or a symbol without trades. The pointer leads
// into the member maps and holds only until the next load or search replaces them.
const QList<TYTransactionEntity>* TYTransLogViewController::rowsOf(TableView* tableView, int section) const
{
    if (tableView == m_tableView) {
        if (section < 0 || section >= m_stockSymbols.size())
            return nullptr;
        const auto it = m_transactions.constFind(m_stockSymbols[section].value(QStringLiteral("symbol")).toString());
        return it == m_transactions.cend() ? nullptr : &it.value();
    }
    if (section < 0 || section >= m_resultSymbols.size())
        return nullptr;
    const auto it = m_resultTransactions.trades.constFind(m_resultSymbols[section]);
    return it == m_resultTransactions.trades.cend() ? nullptr : &it.value();
}

// ---- tables --------------------------------------------------------------------------------

int TYTransLogViewController::numberOfSectionsInTableView(TableView* tableView)
{
    return int(tableView == m_tableView ? m_stockSymbols.size() : m_resultSymbols.size());
}

int TYTransLogViewController::numberOfRowsInSection(TableView* tableView, int section)
{
    const QList<TYTransactionEntity>* rows = rowsOf(tableView, section);
    return rows ? int(rows->size()) : 0;
}

TableViewCell* TYTransLogViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    const bool main = tableView == m_tableView;
    // The two tables use separate identifiers because their cells carry different separator lines.
    const QString reuseIdentifier = main ? QStringLiteral("log cells") : QStringLiteral("search result cells");
    auto* cell = qobject_cast<TYTLogCell*>(tableView->dequeueReusableCellWithIdentifier(reuseIdentifier));
    if (!cell) {
        cell = new TYTLogCell(TableViewCell::StyleDefault, reuseIdentifier);
        if (main) {
            cell->addLineSeparator();
        } else {
            // Added only when a cell is made, so a reused cell does not collect a second line. It
            // fills the lowest unit of the cell: in a cell 44 high it starts at 43.
            auto* line = new View(QRectF(0, cell->frame().height() - 1, cell->frame().width(), 1));
            line->setAutoresizingMask(View::FlexibleWidth);
            line->setBackgroundColor(Color::rgb(33, 32, 33));
            cell->addSubview(line);
        }
    }
    cell->setSelectionStyle(main ? TableViewCell::SelectionStyleGray : TableViewCell::SelectionStyleBlue);
    const QList<TYTransactionEntity>* rows = rowsOf(tableView, indexPath.section);
    // The path is checked against the current rows; one outside them still gets a cell, but no
    // trade is written into it.
    if (rows && indexPath.row >= 0 && indexPath.row < rows->size())
        cell->showTransaction(rows->at(indexPath.row));
    return cell;
}

// Trades can be deleted from the main log only; commitEditingStyle() holds to the same rule.
bool TYTransLogViewController::canEditRowAtIndexPath(TableView* tableView, const IndexPath&)
{
    return tableView == m_tableView;
}

double TYTransLogViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return 44;
}

double TYTransLogViewController::heightForHeaderInSection(TableView* tableView, int)
{
    // A search without a match leaves no header strip above the empty results.
    if (tableView != m_tableView && m_resultSymbols.isEmpty())
        return 0;
    return 24;
}

// The height of 24 matches heightForHeaderInSection(), so a change to one needs the other. The
// label starts 180 wide and shrinks its font for a longer text.
View* TYTransLogViewController::sectionHeader(const QString& name, const QString& symbol)
{
    const double width = view()->frame().width();
    auto* header = new View(QRectF(0, 0, width, 24));
    header->setBackgroundColor(Color::clear());
    auto* image = new ImageView(QRectF(0, 0, width, 24));
    image->setAutoresizingMask(View::FlexibleWidth);
    image->setImage(Images::named(QStringLiteral("bg_titlebar.png")));
    image->setContentMode(ImageView::ScaleToFill);
    header->addSubview(image);
    auto* label = new Label(QRectF(10, 0, 180, 24));
    label->setTextAlignment(Qt::AlignLeft);
    label->setBackgroundColor(Color::clear());
    label->setFont(Label::systemFont(14));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextColor(Color::rgb(161, 158, 158));
    label->setShadowColor(Color::rgb(37, 37, 39));
    label->setShadowOffset(QPointF(0, 1));
    label->setAutoresizingMask(View::FlexibleWidth | View::FlexibleRightMargin);
    // The name set apart: a direction mark it carries stays within it.
    label->setText(QStringLiteral("%1 (%2)").arg(TextBound::isolated(name), TessalyWidget::shortSymbol(symbol)));
    image->addSubview(label);
    return header;
}

View* TYTransLogViewController::viewForHeaderInSection(TableView* tableView, int section)
{
    if (tableView == m_tableView) {
        if (section < 0 || section >= m_stockSymbols.size())
            return nullptr;
        const QVariantMap& entry = m_stockSymbols[section];
        return sectionHeader(entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("symbol")).toString());
    }
    if (section < 0 || section >= m_resultSymbols.size())
        return nullptr;
    const QString symbol = m_resultSymbols[section];
    // The key has to be built exactly as wrapSearchResult() builds it, or the header shows an
    // empty name.
    return sectionHeader(m_resultTransactions.names.value(symbol + QStringLiteral(":name")), symbol);
}

void TYTransLogViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    const QList<TYTransactionEntity>* rows = rowsOf(tableView, indexPath.section);
    if (!rows || indexPath.row < 0 || indexPath.row >= rows->size())
        return;
    // A copy, not a reference: rows points into lists that a reload or a new search replaces, and
    // closing the search below comes before the trade is used.
    const TYTransactionEntity trade = rows->at(indexPath.row);
    // A tap in the results gives up the keyboard and closes the search first, so the user comes
    // back from the edit form to the main log.
    if (tableView != m_tableView) {
        if (m_searchBar && m_searchBar->isFirstResponder())
            m_searchBar->resignFirstResponder();
        if (m_searchDisplay)
            m_searchDisplay->setActive(false, true);
    }
    auto* edit = new TYTransactionEditViewController(QStringLiteral("TYTransactionEditViewController"));
    // The form gets a trade of its own, so what is edited there does not show in the list until
    // the book is read again.
    edit->setTransaction(std::make_shared<TYTransactionEntity>(trade));
    // Without a navigation controller nothing would take the form over, so it is deleted here.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(edit, true);
    else
        delete edit;
}

// The row is not taken out of the list here. It stays until the server has accepted the delete and
// the sync that follows has been applied, so a refused delete leaves the list as it was.
void TYTransLogViewController::commitEditingStyle(TableView* tableView, EditingStyle style, const IndexPath& indexPath)
{
    if (tableView != m_tableView || style != EditingStyleDelete)
        return;
    Analytics::event(QStringLiteral("userDeletesTransaction"));
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    const QList<TYTransactionEntity>* rows = rowsOf(tableView, indexPath.section);
    if (!rows || indexPath.row < 0 || indexPath.row >= rows->size())
        return;
    const TYTransactionEntity& trade = rows->at(indexPath.row);
    // The last argument names the trade and says it was not deleted (未删除); it is the text for the
    // user should the change fail after the log has gone.
    sendChange(kDeleteTrans, TYSyncService::convertEntity2JSON(trade),
               TYTradeChangeAnswer::tradeWords(trade) + QStringLiteral(" 未删除"));
    showSpinner();
}

// ---- search --------------------------------------------------------------------------------

void TYTransLogViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController* controller)
{
    m_searchBar->sizeToFit();
    m_searchBar->setShowsCancelButton(true, true);
    if (TableView* results = controller->searchResultsTableView()) {
        results->setBackgroundColor(QColor(Qt::black));
        results->setSeparatorStyle(TableView::SeparatorStyleNone);
    }
}

void TYTransLogViewController::searchDisplayControllerWillEndSearch(SearchDisplayController*)
{
    m_searchBar->sizeToFit();
}

bool TYTransLogViewController::shouldReloadTableForSearchString(SearchDisplayController*, const QString& text)
{
    // The results are in place before true is returned, so the reload that this allows already
    // reads the new ones.
    wrapSearchResult(TYTransactionService::transactionContainsSymbol(text, false));
    return true;
}

// ---- rebuild -------------------------------------------------------------------------------

void TYTransLogViewController::handleRightButtonTapped()
{
    Analytics::event(QStringLiteral("userTapsRegenPos"));
    auto* alert = new AlertView(kRegenTitle, kRegenMessage, this, QStringLiteral("取消"), {QStringLiteral("确认")});
    alert->show();
}

void TYTransLogViewController::clickedButtonAtIndex(AlertView*, int buttonIndex)
{
    // 取消 is button 0 and 确认 button 1; anything but the confirmation leaves the holdings alone.
    if (buttonIndex != 1)
        return;
    processRegen();
    Analytics::event(QStringLiteral("userRegenPos"));
}

void TYTransLogViewController::processRegen()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    sendChange(kRegenPositions, kRegenP1, QStringLiteral("持仓记录未修复"));
    // Disabled only once the request has gone out, so an attempt without a network leaves the
    // button usable. The reply of the following sync, a failed request or the loss of the network
    // enables it again.
    setRightButtonEnabled(false);
}

// Shared by delete and rebuild. operation and p1 are what the server gets; change is the wording,
// handed over with the navigation controller so that it can be said over another screen. The
// spinner shown here stays through the change and the sync after it, until a reply or an offline
// notice hides the overlays.
void TYTransLogViewController::sendChange(const QString& operation, const QString& p1, const QString& change)
{
    // Not the log's: a change the server accepts after the log has gone
    // still reaches the book, and a refusal then is said.
    auto* service = new TYHttpService();
    service->setDelegate(new TYTradeChangeAnswer(this, navigationController(), change, {}, service));
    service->sendRequest(kTYServiceURL(), operation, p1, TYConfiguration::getToken(), kRequestTimeout);
    showSpinner();
}

void TYTransLogViewController::setRightButtonEnabled(bool enabled)
{
    if (m_rightButton)
        m_rightButton->setEnabled(enabled);
}

// ---- replies -------------------------------------------------------------------------------

void TYTransLogViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                   const QString& operation, bool success)
{
    // The first test matters: with no catch-up out, m_catchUp is null and a null service would
    // otherwise match it. This branch comes before the others because a catch-up is a data sync
    // too and would be taken for the one that ends a delete or rebuild.
    if (service && service == m_catchUp) {
        // The debt stays for the next showing when it failed. A change
        // under way keeps its spinner.
        m_catchUp = nullptr;
        // The list is read again only when the reply was a success and the book took it; otherwise
        // it stays as shown.
        if (success && TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service)))
            loadDataSource();
        return;
    }
    // returnCode has two meanings: for a failure it is the key of a localised message, for a
    // successful sync it is the response that gets written into the book.
    if (!success) {
        if (operation != kDataSync && operation != kDeleteTrans && operation != kRegenPositions)
            return;
        setRightButtonEnabled(true);
        // The spinner goes before the message is added, since this call hides every overlay of the
        // view and would take the message with it.
        hideHudForView(view());
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(ProgressHUD::Text);
        hud->setLabelText(LocalizedStrings::localizedString(returnCode, QString()));
        QPointer<TYTransLogViewController> self(this);
        // After one second only one overlay is hidden, unlike in showHud(). The guarded pointer
        // covers a log that is gone by then.
        Clock::callAfter(1.0, this, [self] {
            if (self)
                self->hideHudForError(self->view());
        });
        return;
    }
    // The end of a delete or rebuild: the book is written first, then the list is read from it,
    // and only then do the spinner and the button return to rest.
    if (operation == kDataSync) {
        TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
        loadDataSource();
        hideHudForView(view());
        setRightButtonEnabled(true);
    } else if (operation == kDeleteTrans || operation == kRegenPositions) {
        // The server has taken the change, but the sync cannot go out now. The offline text shows
        // instead, and its timer also removes the spinner left from sendChange().
        if (!TessalyWidget::isNetworkStatusNormal()) {
            showHud();
            return;
        }
        if (operation == kDeleteTrans)
            tyLog(returnCode);
        // The change's reply does not alter the list; the sync asked for here does, and its reply
        // comes back to this handler as "DataSync".
        TYSyncService::sendDataSyncRequestWithDelegate(this);
    }
}

// ---- overlays ------------------------------------------------------------------------------

void TYTransLogViewController::showSpinner()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Indeterminate);
}

// After two seconds every overlay of the view is hidden, a spinner among them, not just this text.
void TYTransLogViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(kOfflineText);
    QPointer<TYTransLogViewController> self(this);
    Clock::callAfter(2.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

void TYTransLogViewController::hideHudForView(View* v)
{
    ProgressHUD::hideAllHUDsForView(v, true);
}

void TYTransLogViewController::hideHudForError(View* v)
{
    ProgressHUD::hideHUDForView(v, true);
}

void TYTransLogViewController::handleNetWorkStatusNotification(const Notification&)
{
    // Old overlays go first, as hiding them after showHud() would remove the offline text too. The
    // button is enabled because the reply that would do it may not come once the connection is
    // lost.
    hideHudForView(view());
    showHud();
    setRightButtonEnabled(true);
}
