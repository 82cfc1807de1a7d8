#pragma once
#include "AlertViewDelegate.h"
#include "GestureRecognizerDelegate.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "SearchDisplayDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYSideMenuScreen.h"
#include "TYTransactionEntity.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class BarButtonItem;
class TYHttpService;
class Notification;

// The trade log, side-menu row 2: every live trade of the book, one section
// per security, searchable by symbol. A swipe deletes a trade on the server
// and a toolbar button asks the server to rebuild the positions from the
// trades; either is followed by a synchronisation, after which the list is
// read from the store again. The screen never writes the store itself.
class TYTransLogViewController : public TYSideMenuScreen,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public SearchDisplayDelegate,
                                 public AlertViewDelegate,
                                 public GestureRecognizerDelegate,
                                 public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    explicit TYTransLogViewController(const QString& nibName = QStringLiteral("TYTransLogViewController"), QObject* parent = nullptr);
    ~TYTransLogViewController() override;

    static const QString kPageName;
    static const QString kOfflineText;
    static const QString kRegenTitle;
    static const QString kRegenMessage;

    // Search results: the symbols found (in ascending order), their trades
    // and, under symbol + ":name", the name of the last trade found.
    struct SearchResult
    {
        QHash<QString, QList<TYTransactionEntity>> trades;
        QHash<QString, QString> names;
    };

    QList<QVariantMap> stockSymbols() const { return m_stockSymbols; }
    QHash<QString, QList<TYTransactionEntity>> transactions() const { return m_transactions; }
    QStringList resultSymbols() const { return m_resultSymbols; }
    SearchResult resultTransactions() const { return m_resultTransactions; }
    // Every search is a new read, so setting them always reloads the results table.
    void setResultTransactions(const SearchResult& result);

    TableView* tableView() const { return m_tableView; }
    SearchBar* searchBar() const { return m_searchBar; }
    SearchDisplayController* searchDisplayController() const { return m_searchDisplay; }
    BarButtonItem* rightBarButton() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadDataSource();
    void wrapSearchResult(const QList<TYTransactionEntity>& found);
    void handleRightButtonTapped();
    void processRegen();
    // "网络连接已断开" for 2 seconds; every overlay of the view goes with it.
    void showHud();
    void hideHudForView(View* view);
    void hideHudForError(View* view);
    void handleNetWorkStatusNotification(const Notification& notification);

    // ---- tables
    int numberOfSectionsInTableView(TableView* tableView) override;
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    void commitEditingStyle(TableView* tableView, EditingStyle style, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // ---- search
    void searchDisplayControllerWillBeginSearch(SearchDisplayController* controller) override;
    void searchDisplayControllerWillEndSearch(SearchDisplayController* controller) override;
    bool shouldReloadTableForSearchString(SearchDisplayController* controller, const QString& text) override;

    void clickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

private:
    void configNotificationListener();
    void configSubViews();
    void setGestureDelegates(bool own);
    void setRightButtonEnabled(bool enabled);
    void showSpinner();
    // Posts a change of the book's trades under the spinner.
    void sendChange(const QString& operation, const QString& p1, const QString& change);
    // While a change the server made is owed to the book, each showing
    // asks for it, as the positions home does.
    void syncWhileAChangeIsOwed();
    View* sectionHeader(const QString& name, const QString& symbol);
    const QList<TYTransactionEntity>* rowsOf(TableView* tableView, int section) const;

    QList<QVariantMap> m_stockSymbols;
    QHash<QString, QList<TYTransactionEntity>> m_transactions;
    QStringList m_resultSymbols;
    SearchResult m_resultTransactions;

    QPointer<TableView> m_tableView;
    QPointer<SearchBar> m_searchBar;
    QPointer<SearchDisplayController> m_searchDisplay;
    QPointer<BarButtonItem> m_rightButton;
    bool m_loadedWithView = false;
    // The catch-up sync under way, so that showings meanwhile send no other.
    QPointer<TYHttpService> m_catchUp;
};
