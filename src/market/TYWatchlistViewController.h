#pragma once
#include "GestureRecognizerDelegate.h"
#include "PullRefreshHeaderDelegate.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "SearchDisplayDelegate.h"
#include "TYSecurity.h"
#include "TYSideMenuScreen.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

class Button;
class HttpRequestOperation;
class ImageView;
class PullRefreshHeader;
class TYDatabase;
class TYSearchResultCell;
class View;

// The watchlist, side-menu row 4: the stocks and funds the user watches,
// kept on the phone only, their quotes refreshed from the single-quote feed
// on every appearance and by a pull; a search over the suggestion feed adds
// to it, a swipe removes a row and a tap opens the row's detail screen.
class TYWatchlistViewController : public TYSideMenuScreen,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public SearchDisplayDelegate,
                                  public PullRefreshHeaderDelegate,
                                  public GestureRecognizerDelegate
{
    Q_OBJECT
public:
    static const QString kPageName;
    static constexpr double kRowHeight = 44;
    static constexpr double kEmptyRowHeight = 153;
    static constexpr double kSectionHeaderHeight = 24;
    static constexpr double kMarkButtonWidth = 77;

    explicit TYWatchlistViewController(const QString& nibName = QStringLiteral("TYWatchlistViewController"),
                                       QObject* parent = nullptr);
    ~TYWatchlistViewController() override;

    // ---- state
    QList<TYSecurity> arrayStocks() const { return m_arrayStocks; }
    // Reloads the list.
    void setArrayStocks(const QList<TYSecurity>& stocks);
    QList<QVariantMap> searchResult() const { return m_searchResult; }
    // Reloads the search results list.
    void setSearchResult(const QList<QVariantMap>& result);
    // 1 stocks, 2 funds: follows the scope bar, the type of an added security.
    int securityType() const { return m_securityType; }
    void setSecurityType(int type) { m_securityType = type; }
    bool isSearchMode() const { return m_isSearchMode; }
    bool isLoading() const { return m_reloading; }

    // ---- views
    SearchBar* searchBar() const { return m_searchBar; }
    SearchDisplayController* searchDisplayController() const { return m_searchDisplay; }
    TableView* tableView() const { return m_tableView; }
    ImageView* sectionHeaderView() const { return m_sectionHeader; }
    PullRefreshHeader* refreshHeaderView() const { return m_refreshHeaderView; }
    Button* watchlistEmptyAddButton() const { return m_watchlistEmptyAddButton; }
    Button* searchNavButton() const { return m_searchNavButton; }

    // ---- screen
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadDataSource();
    void initSectionHeader();
    void initTableView();
    void refreshStockData();
    void reloadTableViewDataSourceAll();
    void doneLoadingTableViewData();
    void loadDataSuccess();
    bool checkNet() const;
    // "网络连接已断开" for 1 second.
    void showHud();
    void hideHudForView(View* view);
    Q_INVOKABLE void searchBarButtonTapped();

    // ---- search rows and adding a result
    TableViewCell* configSearchCell(TYSearchResultCell* cell, TableView* tableView, const IndexPath& indexPath);
    Button* wrapAddPositionButton();
    Button* wrapMarkButton();
    void addButtonTapped(Button* sender);

    // ---- list and search results (told apart by the table)
    int numberOfRowsInSection(TableView* tableView, int section) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void commitEditingStyle(TableView* tableView, EditingStyle style, const IndexPath& indexPath) override;
    QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // ---- search display
    void searchDisplayControllerWillBeginSearch(SearchDisplayController* controller) override;
    void searchDisplayControllerWillEndSearch(SearchDisplayController* controller) override;
    bool shouldReloadTableForSearchString(SearchDisplayController* controller, const QString& text) override;
    bool shouldReloadTableForSearchScope(SearchDisplayController* controller, int scope) override;

    // ---- pull to refresh
    void refreshHeaderDidTriggerRefresh(PullRefreshHeader* header) override;
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeader* header) override;
    QDateTime refreshHeaderDataSourceLastUpdated(PullRefreshHeader* header) override;
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;

    // ---- the side-menu pan of the navigation view
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

private:
    void configNavigationBar();
    void setGestureDelegates(bool own);
    void requestSuggestions(const QString& text, int scope);
    // Offline while searching: the keyboard goes and the overlay shows.
    void searchOffline();
    TableViewCell* emptyListCell(TableView* tableView);
    // After a quote reply: the rows as stored, read on the connection that
    // wrote the reply when there is one, drawn as the loading ends.
    void showQuotes(TYDatabase* written);
    // Asks the feed for the quotes of these rows: every row (a refresh), or
    // only rows added since the last one.
    void requestQuotes(const QList<TYSecurity>& rows, bool everyRow);
    // After an answer: a refresh asked for while it was out asks for the
    // rows it did not cover, or for every row.
    void requestWaitingQuotes();

    QList<TYSecurity> m_arrayStocks;
    QList<QVariantMap> m_searchResult;
    int m_securityType = 1;
    bool m_isSearchMode = false;
    bool m_reloading = false;
    // How far the list moved down for the search bar, to move it back.
    double m_searchShift = 0;

    QPointer<SearchBar> m_searchBar;
    QPointer<SearchDisplayController> m_searchDisplay;
    QPointer<TableView> m_tableView;
    QPointer<ImageView> m_sectionHeader;
    QPointer<PullRefreshHeader> m_refreshHeaderView;
    QPointer<Button> m_watchlistEmptyAddButton;
    QPointer<Button> m_searchNavButton;
    // The quote request the feed has not answered yet.
    QPointer<HttpRequestOperation> m_quoteRequest;
    // The symbols asked for since the last whole refresh.
    QSet<QString> m_quotedSymbols;
    // Whether the request out asks for every row, or only for rows added.
    bool m_quoteRequestCoversAll = false;
    // What a refresh asked for while a quote request was out still asks for
    // once the answer is in.
    enum class WaitingRefresh
    {
        Nothing,
        AddedRows,
        EveryRow,
    };
    WaitingRefresh m_refreshWaiting = WaitingRefresh::Nothing;
};
