/*
 * Runs the trade log screen inside a test window against a scripted server and a fresh local
 * database, and checks what it lists, sends and says. Most tests store trades with BookRows, build
 * a Log, act on the screen or on an edit form opened from it, and then read rows, overlays,
 * recorded requests and database values. Timing is driven by hand: replies marked as held stay at
 * the server until releaseHeld, and st.advance moves animations and overlays on. Trades must be
 * stored before the Log is built, since building it shows the screen.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "AppDelegate.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "BookRows.h"
#include "Button.h"
#include "Clock.h"
#include "FakeServer.h"
#include "Images.h"
#include "Label.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "PageChecks.h"
#include "PanGestureRecognizer.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "ServerTradeBook.h"
#include "SideMenuApp.h"
#include "SearchBar.h"
#include "ScreenChecks.h"
#include "SearchDisplayController.h"
#include "SqliteFile.h"
#include "TYConfiguration.h"
#include "TYSyncOwed.h"
#include "TYTLogCell.h"
#include "TYTransLogViewController.h"
#include "TYTransactionEditViewController.h"
#include "TableView.h"
#include "TextField.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "TradeFormRig.h"
#include "Touch.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

using BookRows::Trade;

namespace {
// Four trades under three symbols, so the main list starts with three sections. The last trade is
// the only one of sz000002: when it is deleted its section goes too, and the tests read that as a
// drop from 3 sections to 2. A ninth value, left out here, marks a trade as deleted.
const QList<Trade> kBook = {
    {1, 1, "sh600030", "中信证券", "BUY", 1000, 10.5, "2013-03-01 10:02:00"},
    {2, 1, "sh600030", "中信证券", "SELL", 300, 12.85, "2013-06-20 14:55:00"},
    {3, 2, "sh600036", "招商银行", "BUY", 500, 11.2, "2013-04-12 13:45:10"},
    {4, 3, "sz000002", "万科Ａ", "BUY", 200, 9.8, "2013-05-02 09:35:00"},
};

// The server's book after a delete: the trade marked deleted.
QJsonObject deletedPayload(const Trade& t)
{
    // The fields follow the names the server uses in a sync reply, not those of the local table.
    // Only the trade's own values vary; the portfolio and the two times are fixed. A test that
    // wants the trade alive overwrites isDeleted with 0 afterwards.
    const QJsonObject trade{{"trans_id", t.id},     {"portfolio_id", 1},      {"symbol", t.symbol},
                            {"name", t.name},       {"amount", t.amount},     {"price", t.price},
                            {"type", t.type},       {"security_type", "STOCK"}, {"tr_time", t.time},
                            {"posId", t.posId},     {"isDeleted", 1},         {"createdTime", "1372660200000"},
                            {"modifiedTime", "1393812000000"}};
    return QJsonObject{{"transaction", QJsonArray{trade}}};
}

// Where a view shows in the window.
QRectF onScreen(const View* v)
{
    // A null target view asks for window coordinates, so rectangles of views at different depths
    // can be compared with each other.
    return v->convertRectToView(v->bounds(), nullptr);
}

// Marks a reply to be kept back by the server: the request counts in heldCount until releaseHeld
// lets the answer go. Tests use the gap to change the screen, the network status or the form while
// an answer is out.
FakeReply held(FakeReply reply)
{
    reply.hold = true;
    return reply;
}

// Trade 9001 of holding 1, a buy of shares at 10, as the local book holds it.
bool storeOneBuy(int shares)
{
    // The position goes in first, and the trade is stored only if that worked. The trade's id and
    // values match those of serverWithOneBuy, so a sync from that book speaks about this very row.
    return BookRows::store(BookRows::Position{})
        && BookRows::store(Trade{9001, 1, "sh600030", "中信证券", "BUY", shares, 10, "2013-07-01 14:30:00"});
}

// The same buy (its first trade is 9001) as the server's book holds it, at price.
ServerTradeBook serverWithOneBuy(FakeServer& server, int shares, double price = 10)
{
    // The book starts with a count of 0 and gets its shares from the one trade booked into it. A
    // price other than the local 10 stands for an edit that the local book has not heard of yet.
    ServerTradeBook book(server, {1, "sh600030", "中信证券", "STOCK", 0});
    book.book("BUY", shares, price, "2013-07-01 14:30:00");
    return book;
}

// The fixture of most tests: a server, a window and the log as root of a navigation controller.
// Members are built in the order written, so screen exists before nav takes it, and the test
// window is torn down before the server it talks to.
struct Log
{
    FakeServer server;
    ScreenTest st;
    TYTransLogViewController* screen = new TYTransLogViewController(QStringLiteral("TYTransLogViewController"));
    NavigationController* nav = new NavigationController(screen);
    PanGestureRecognizer* sidePan = new PanGestureRecognizer();

    // beforeShown: called with the server before the log appears (and
    // sends what it sends on appearing).
    explicit Log(const std::function<void(FakeServer&)>& beforeShown = {})
    {
        // The server has to run before the screen is shown, because the log may sync as it
        // appears. A failed check in this constructor leaves only the constructor; the test body
        // still goes on with the fixture, though the test is recorded as failed.
        QVERIFY(server.start());
        server.useAsMakerServer();
        // The screen sends this token as the second parameter of its requests; the deletion and
        // rebuild tests compare it there.
        TYConfiguration::setToken(TradeFormRig::kToken);
        if (beforeShown)
            beforeShown(server);
        // The recognizer must sit on the navigation view before the log appears, for the log makes
        // itself the delegate of the pan it finds there. sideMenuGesture depends on this order.
        nav->view()->addGestureRecognizer(sidePan);
        st.show(nav);
        st.settle();
    }
    TableView* table() const { return screen->tableView(); }
    // Taps a trade of the main list and lets its edit form slide in; null
    // when no form came.
    TYTransactionEditViewController* openTrade(int section, int row)
    {
        // The tap goes through the window, so the row has to be on screen. Half a second lets the
        // push finish; if the log is still on top afterwards, the cast yields null and the
        // caller's check fails.
        if (!st.tap(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, section))))
            return nullptr;
        st.advance(0.5);
        return qobject_cast<TYTransactionEditViewController*>(nav->topViewController());
    }
    // Edits the price of the first trade to price and saves; 返回 while the
    // edit's answer is held, and the form goes.
    void editPriceAndLeave(const QString& price)
    {
        // The QPointer turns null when the form is destroyed, which is how the last line knows
        // that the form is really gone and not just hidden. A failed check here returns from this
        // helper only, and the test goes on.
        QPointer<TYTransactionEditViewController> edit = openTrade(0, 0);
        QVERIFY(edit);
        edit->buyPriceTextFiled()->setText(price);
        edit->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        // Waits until the server has the edit before going back; leaving earlier could test a form
        // that never sent anything. The caller must have scripted a held reply for the change, or
        // the count never reaches 1.
        QTRY_COMPARE(server.heldCount(), 1);
        edit->handleBackButtonTapped();
        st.advance(0.5);
        QTRY_VERIFY(edit.isNull());
    }
    TableView* results() const { return screen->searchDisplayController()->searchResultsTableView(); }
    // The headers as they read: the name's isolate marks draw nothing.
    QStringList headers(TableView* t) const
    {
        // Asks the screen for a new header view per section, so headers scrolled out of sight are
        // read too. Each view belongs to the caller and is deleted after its text is copied. A
        // missing header gives an empty string, which keeps list positions equal to section
        // numbers.
        QStringList out;
        t->layoutIfNeeded();
        for (int s = 0; s < t->numberOfSections(); ++s) {
            View* h = screen->viewForHeaderInSection(t, s);
            Label* label = h ? h->findChild<Label*>() : nullptr;
            // U+2068 opens an isolate and U+2069 closes it. With both removed, the text can be
            // compared with a plain string such as "招商银行 (600036)".
            out << (label ? QString(label->text()).remove(QChar(0x2068)).remove(QChar(0x2069)) : QString());
            delete h;
        }
        return out;
    }
    QString row(TableView* t, int section, int r)
    {
        // Builds the cell through the data source, so the row need not be visible, and deletes it
        // after reading. The columns are type, price, amount and date, as in
        // "卖出|12.85|300|2013-06-20"; callers pick one with section, where 1 is the price and 2 the
        // amount. A missing cell gives an empty string.
        auto* cell = qobject_cast<TYTLogCell*>(screen->cellForRowAtIndexPath(t, IndexPath::indexPathForRow(r, section)));
        const QString text = cell ? QStringList{cell->typeLabel()->text(), cell->priceLabel()->text(),
                                                cell->amountLabel()->text(), cell->dateLabel()->text()}
                                        .join('|')
                                  : QString();
        delete cell;
        return text;
    }
    void search(const QString& text)
    {
        // The tap makes the search active, which the results table needs. Text made only of
        // characters below 128 is then typed as keys; a single character beyond that, as in "招商",
        // sends the whole text down the other path.
        QVERIFY(st.tap(screen->searchBar()->searchField()));
        QVERIFY(screen->searchDisplayController()->isActive());
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            st.type(text);
        } else {
            // Typed through an input method: the bar hears the committed text.
            screen->searchBar()->setText(text);
            screen->shouldReloadTableForSearchString(screen->searchDisplayController(), text);
        }
        st.settle();
    }
    QString hud() const
    {
        // Empty both when no overlay is up and when the overlay has no text, as a bare spinner
        // has. Tests that must tell the two apart ask ProgressHUD directly.
        ProgressHUD* h = ProgressHUD::HUDForView(screen->view());
        return h ? h->labelText() : QString();
    }
    void waitFor(const QString& op, int count)
    {
        // Waits for an exact number of requests of one operation, counted from the start of the
        // test. The marker wait and the settling that follow let the screen take in what has
        // arrived before the caller looks at it.
        QTRY_COMPARE(server.requestsFor(op).size(), count);
        QVERIFY(server.waitForMarker());
        st.settle();
    }
    AlertView* alert() const { return st.window()->findChild<AlertView*>(); }
};
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row and reads its values with QFETCH.
class TestTransLog : public QObject
{
    Q_OBJECT
private slots:
    // Called before every test and every data row. The database, network status, analytics records
    // and side menu hook are shared by the whole process, so a test that changed them, or stopped
    // half way, would otherwise decide the result of the next.
    void init()
    {
        TestDatabase::installFresh();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        Analytics::clearRecords();
        TessalyWidget::setSideBarVisibleHook({});
    }

    // The size check on the analytics records comes before last(), which must not be called on an
    // empty list. The record it reads is the one made when the log came on show.
    void barsAndTitle()
    {
        Log l;
        QCOMPARE(l.screen->title(), QString("交易日志"));
        QVERIFY(l.screen->navigationItem()->leftBarButtonItem());
        auto* tool = qobject_cast<Button*>(l.screen->rightBarButton()->customView());
        QVERIFY(tool);
        QCOMPARE(tool->frame().size(), Images::named("bg_btn_nav.png").size());
        QVERIFY(!tool->imageForState(Control::Normal).isNull());
        QCOMPARE(l.screen->searchBar()->placeholder(), QString("股票代码(如600036)"));
        QVERIFY(Analytics::records().size() >= 1);
        QCOMPARE(Analytics::records().last().name, QString("交易日志界面"));
    }

    // With no trades there is no section 0, yet its header height is still asked for and has to
    // come back as 0 and not reach into an empty result list.
    void emptyStore()
    {
        Log l;
        QCOMPARE(l.table()->numberOfSections(), 0);
        l.search("600");
        QCOMPARE(l.results()->numberOfSections(), 0);
        QCOMPARE(l.screen->heightForHeaderInSection(l.results(), 0), 0.0);
    }

    void sectionsPerNameAndSymbol()
    {
        // The three symbols of kBook and the second name for sh600030 make four sections. The
        // section of the second name shows trades 1, 2 and 5, because its rows are chosen by
        // symbol alone.
        QVERIFY(BookRows::store(kBook));
        // The same symbol under a second name forms a section of its own, listing all of its trades.
        QVERIFY(BookRows::store(Trade{5, 1, "sh600030", "中信证券Ｂ", "BUY", 100, 11, "not a time"}));
        Log l;
        const QStringList headers = l.headers(l.table());
        QCOMPARE(headers.size(), 4);
        QVERIFY(headers.contains("中信证券 (600030)"));
        QVERIFY(headers.contains("中信证券Ｂ (600030)"));
        QVERIFY(headers.contains("招商银行 (600036)"));
        QVERIFY(headers.contains("万科Ａ (000002)"));
        // Sections are found by their header and rows with contains, so this test does not fix the
        // order of either.
        const int b = int(headers.indexOf("中信证券Ｂ (600030)"));
        QCOMPARE(l.table()->numberOfRowsInSection(b), 3);
        QCOMPARE(l.table()->numberOfRowsInSection(int(headers.indexOf("万科Ａ (000002)"))), 1);
        QStringList rows;
        for (int r = 0; r < 3; ++r)
            rows << l.row(l.table(), b, r);
        QVERIFY(rows.contains("买入|10.50|1000|2013-03-01"));
        QVERIFY(rows.contains("卖出|12.85|300|2013-06-20"));
        // The time of trade 5 cannot be read as a date, so its row ends in an empty date column
        // and is still listed.
        QVERIFY(rows.contains("买入|11.00|100|"));
        QCOMPARE(l.table()->rectForHeaderInSection(0).height(), 24.0);
        QCOMPARE(l.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height(), 44.0);
    }

    // A direction mark in a synced name (an unclosed right-to-left
    // override) stays within the name: the code after it reads as written,
    // "(600030)", never "(030006)", in the list and in the search results.
    void headerNameKeepsItsDirectionToItself_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("right-to-left override") << QStringLiteral("中信证券\u202E");
        // The stray U+2069 would close the isolate that the header opens around the name, and the
        // override after it would then act on the code. This row fails if the header wraps the
        // name without dealing with marks inside it.
        QTest::newRow("right-to-left override, closed by a stray mark") << QStringLiteral("中信证券\u2069\u202E");
        // Hebrew letters make these names run right to left by themselves, so the mark at the end
        // stands in text that already has that direction.
        QTest::newRow("right-to-left embedding") << QStringLiteral("\u05D0\u05D1\u202B");
        QTest::newRow("right-to-left isolate left open") << QStringLiteral("\u05D0\u05D1\u2067");
    }
    void headerNameKeepsItsDirectionToItself()
    {
        QFETCH(QString, name);
        QVERIFY(BookRows::store(Trade{1, 1, "sh600030", name, "BUY", 1000, 10.5, "2013-03-01 10:02:00"}));
        Log l;
        // Used for the main list and for the results, which are two tables served by the same
        // screen. The header is made for this call, so the unique_ptr deletes it even when a check
        // fails. Such a failure leaves the lambda only, not the test.
        const auto verifyHeader = [&](TableView* t) {
            t->layoutIfNeeded();
            QCOMPARE(t->numberOfSections(), 1);
            std::unique_ptr<View> header(l.screen->viewForHeaderInSection(t, 0));
            Label* label = header ? header->findChild<Label*>() : nullptr;
            QVERIFY(label);
            QString why;
            QVERIFY2(ScreenChecks::readsInOrder(label, QStringLiteral(" (600030)"), &why), qPrintable(why));
        };
        verifyHeader(l.table());
        // Each data row gets a picture of its own: the tag "right-to-left override" ends up as
        // translog_header_right-to-left_override.
        l.st.shot(QStringLiteral("translog_header_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        l.search("600030");
        verifyHeader(l.results());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("headers");
        // The code is typed without its market prefix: "600036" has to find the stored symbol
        // "sh600036".
        QTest::newRow("bare code") << "600036" << QStringList{"招商银行 (600036)"};
        QTest::newRow("sections in symbol order") << "600" << QStringList{"中信证券 (600030)", "招商银行 (600036)"};
        QTest::newRow("a name is not searched") << "招商" << QStringList{};
        // In SQL a single quote ends a text literal, so text pasted into a statement would break
        // it. The search has to treat it as an ordinary character, which no symbol contains.
        QTest::newRow("a quote finds nothing") << "'" << QStringList{};
        // Trade 9, stored as deleted, is the only one with this code, so a hit could only come
        // from a deleted row.
        QTest::newRow("deleted trades are not found") << "000003" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, headers);
        QVERIFY(BookRows::store(kBook));
        // The last value, true, stores the trade as deleted. It has a symbol of its own so that it
        // cannot hide among the sections of kBook.
        QVERIFY(BookRows::store(Trade{9, 4, "sz000003", "某某", "BUY", 1, 1, "2013-05-02 09:35:00", true}));
        Log l;
        l.search(text);
        QCOMPARE(l.headers(l.results()), headers);
        // The screen keeps one symbol per result section, so the two counts have to agree; for a
        // search without hits both are 0 and the header height is 0 as well.
        QCOMPARE(l.screen->resultSymbols().size(), headers.size());
        QCOMPARE(l.screen->heightForHeaderInSection(l.results(), 0), headers.isEmpty() ? 0.0 : 24.0);
        // Section 0 is sh600030, the lower of the two symbols, with a buy and a sell. Row 1 is the
        // sell, so here the order of the rows counts too.
        if (text == "600") {
            QCOMPARE(l.results()->numberOfRowsInSection(0), 2);
            QCOMPARE(l.row(l.results(), 0, 1), QString("卖出|12.85|300|2013-06-20"));
        }
        // Search rows cannot be deleted.
        QVERIFY(!l.screen->canEditRowAtIndexPath(l.results(), IndexPath::indexPathForRow(0, 0)));
    }

    void searchRowTapEndsTheSearchThenOpensTheTrade()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        l.search("600036");
        QVERIFY(l.screen->searchDisplayController()->isActive());
        // Calls the delegate method directly. The search must have ended by the time it returns,
        // before the clock moves; the edit form is looked for only after the half second its push
        // takes.
        l.screen->didSelectRowAtIndexPath(l.results(), IndexPath::indexPathForRow(0, 0));
        QVERIFY(!l.screen->searchDisplayController()->isActive());
        QVERIFY(!l.screen->searchBar()->isFirstResponder());
        l.st.advance(0.5);
        auto* edit = qobject_cast<TYTransactionEditViewController*>(l.nav->topViewController());
        QVERIFY(edit);
        QCOMPARE(edit->transaction()->trans_id(), 3);
    }

    void mainRowTapOpensTheTrade()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        // The section is looked up by header, so the test does not rely on where 万科Ａ stands in the
        // list. Its single trade has id 4.
        const int s = int(l.headers(l.table()).indexOf("万科Ａ (000002)"));
        TYTransactionEditViewController* edit = l.openTrade(s, 0);
        QVERIFY(edit);
        QCOMPARE(edit->transaction()->trans_id(), 4);
    }

    // A trade edited from the log, 返回 pressed while the edit's sync is
    // out: its reply still reaches the book, and the log on show lists the
    // trade as edited with nothing more from the user.
    void anEditWhoseSyncLandsAfterReturnShows()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        // The reply is built from the deletion payload with isDeleted set back to 0, which leaves
        // trade 4 alive with an amount of 300 where the local book has 200.
        Trade edited = kBook[3];
        edited.amount = 300;
        QJsonObject payload = deletedPayload(edited);
        QJsonObject trade = payload.value("transaction").toArray().first().toObject();
        trade.insert("isDeleted", 0);
        payload.insert("transaction", QJsonArray{trade});
        l.server.scriptOp("MobileUserUpdateTrans", FakeReply::success());
        // The update is answered at once and only the sync is held, so the held request waited for
        // below is the sync, and the form is left between the two.
        l.server.scriptOp("DataSync", held(TradeFormRig::successWith(payload)));
        const int s = int(l.headers(l.table()).indexOf("万科Ａ (000002)"));
        QCOMPARE(l.row(l.table(), s, 0).section('|', 2, 2), QString("200"));
        QPointer<TYTransactionEditViewController> edit = l.openTrade(s, 0);
        QVERIFY(edit);
        edit->amountTextFiled()->setText("300");
        edit->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        QTRY_COMPARE(l.server.heldCount(), 1);
        edit->handleBackButtonTapped();
        l.st.advance(0.5);
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(l.nav->topViewController(), l.screen);
        // Still 200: the server has accepted the edit, but the list reads the local book, which
        // changes only when the sync is written.
        QCOMPARE(l.row(l.table(), s, 0).section('|', 2, 2), QString("200"));
        l.server.releaseHeld();
        QTRY_COMPARE(l.row(l.table(), s, 0).section('|', 2, 2), QString("300"));
        QCOMPARE(TradeFormRig::p1(l.server.requestsFor("MobileUserUpdateTrans").value(0)).value("amount").toInt(), 300);
    }

    // A change of a trade that the server accepts or refuses after its
    // screen has gone (the edit form after 返回, the log after the side
    // menu switched to another screen): an accepted one reaches the book
    // with nothing more from the user and the log on show lists it; a
    // refused one is said over the screen on show, naming the trade.
    void aChangeAnsweredAfterItsScreenHasGone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("edit accepted") << "edit" << true;
        QTest::newRow("edit refused") << "edit" << false;
        QTest::newRow("deletion accepted") << "delete" << true;
        QTest::newRow("deletion refused") << "delete" << false;
        QTest::newRow("rebuild accepted") << "regen" << true;
    }
    void aChangeAnsweredAfterItsScreenHasGone()
    {
        QFETCH(QString, change);
        QFETCH(bool, accepted);
        QVERIFY(storeOneBuy(10));
        Log l;
        ServerTradeBook book = serverWithOneBuy(l.server, 10);
        // Each entry pairs whether the server's book takes the change with the reply it sends.
        // Both come from the same flag here, so the server never reports a refusal for a change it
        // has made.
        book.scriptChanges({{accepted, held(accepted ? FakeReply::success() : FakeReply::failure("INVALID_PARAMETER"))}});
        // A watcher beside l.screen, which is a plain pointer and is left dangling when the log is
        // deleted below. The last check uses it to tell that the log outlived an edit and did not
        // outlive a deletion or a rebuild.
        QPointer<TYTransLogViewController> log = l.screen;
        QPointer<TYTransactionEditViewController> edit;
        if (change == "edit") {
            edit = l.openTrade(0, 0);
            QVERIFY(edit);
            edit->buyPriceTextFiled()->setText("12");
            edit->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        } else if (change == "delete") {
            l.screen->commitEditingStyle(l.table(), TableViewDataSource::EditingStyleDelete,
                                         IndexPath::indexPathForRow(0, 0));
        } else {
            l.screen->processRegen();
        }
        // The change has to be at the server before its screen goes; otherwise the screen's end
        // could come before the request and nothing would be left to answer.
        QTRY_COMPARE(l.server.heldCount(), 1);
        if (change == "edit") {
            edit->handleBackButtonTapped();
            l.st.advance(0.5);
            QTRY_VERIFY(edit.isNull());
            QCOMPARE(l.nav->topViewController(), l.screen);
        } else {
            // The side menu puts another screen in the log's place.
            l.nav->setViewControllers({new ViewController()}, false);
            // Taking the log out of the controller and deleting it leaves no screen to receive the
            // answer. After this the test may use nav and the database, but not screen, table() or
            // row(), which is why those appear only in the edit case.
            delete l.screen;
            l.st.settle();
        }
        l.server.releaseHeld();
        // Reads the stored trade straight from the database file, so it works whether or not a log
        // is left to show it.
        const auto stored = [](const QString& column) {
            return SqliteFile::scalar(TestDatabase::path(),
                                      QStringLiteral("select %1 from t_transaction where tr_id = 9001").arg(column));
        };
        if (!accepted) {
            // The text names the trade as the change would have left it: the edit speaks of the
            // new price 12, the deletion of the stored price 10.
            const QString text = change == "edit" ? "中信证券 买入 10股，价格12 的修改未保存"
                                                  : "中信证券 买入 10股，价格10 未删除";
            QTRY_COMPARE(TradeFormRig::hudText(l.nav->view()), QString("请求参数有误，请检查后重试"));
            QCOMPARE(ProgressHUD::HUDForView(l.nav->view())->detailsLabelText(), text);
            l.st.advance(0.5);
            l.st.shot("translog_refused_" + change + "_after_its_screen");
            // With the half second before the picture this makes 1.5 seconds, after which the
            // overlay must have gone without a tap.
            l.st.advance(1);
            QCOMPARE(TradeFormRig::hudCount(l.nav->view()), 0);
            QVERIFY(l.server.waitForMarker());
            // A refused change has altered nothing at the server, so no sync may follow, and the
            // local trade keeps its price of 10 and its place in the book.
            QVERIFY(l.server.requestsFor("DataSync").isEmpty());
            QCOMPARE(stored("price").toDouble(), 10.0);
            QCOMPARE(stored("is_deleted").toInt(), 0);
            return;
        }
        QTRY_COMPARE(l.server.requestsFor("DataSync").size(), 1);
        QVERIFY(l.server.waitForMarker());
        // A row in t_sync_owed stands for a sync still to be made. It must be gone once the sync
        // is written, or the log would ask again the next time it shows.
        QTRY_COMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
        if (change == "edit") {
            QCOMPARE(stored("price").toDouble(), 12.0);
            QCOMPARE(l.row(l.table(), 0, 0).section('|', 1, 1), QString("12.00"));
        } else if (change == "delete") {
            QCOMPARE(stored("is_deleted").toInt(), 1);
        }
        // True in two ways: the log is alive after an edit, and gone after a deletion or a
        // rebuild.
        QVERIFY(log.isNull() == (change != "edit"));
    }

    // Trade 9001 (10 at 10) is edited to a price of 12 and the answer comes
    // after 返回. A second edit of the same trade changes the count to 8 and
    // keeps the first edit's price: from a form opened after the first
    // edit's sync was written, before it (the sync written while the form is
    // up), while the first edit's sync was lost, or saved before the first
    // edit's answer came. A save whose own sync brings the first edit shows
    // it and posts nothing: what it would post is not what the user saw, and
    // they save again.
    void aSecondEditKeepsTheFirst_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("form opened after the sync") << "after";
        QTest::newRow("sync written while the form is up") << "while up";
        QTest::newRow("first sync lost, the save syncs first") << "lost";
        QTest::newRow("saved before the first answer") << "answer out";
    }
    void aSecondEditKeepsTheFirst()
    {
        QFETCH(QString, when);
        QVERIFY(storeOneBuy(10));
        Log l;
        ServerTradeBook book = serverWithOneBuy(l.server, 10);
        // The first edit's answer is held and the second edit's comes at once, so any later wait
        // for a held reply concerns the first edit.
        book.scriptChanges({{true, held(FakeReply::success())}, {true, FakeReply::success()}});
        using Sync = ServerTradeBook::Sync;
        // Sets what happens to the first two syncs in order. For "lost" the first gets no answer;
        // for "answer out" the first sync is the one the second save makes, so it is answered; in
        // the other two cases it is held until the test lets it go.
        book.scriptSyncs({when == "lost" ? Sync::Lost : when == "answer out" ? Sync::Answered : Sync::Held,
                          Sync::Answered});
        l.editPriceAndLeave("12");
        if (when != "answer out") {
            // This lets the answer to the first edit go, and that answer is what makes the app ask
            // for a sync. Where the sync is held too, it takes a second releaseHeld to write it.
            l.server.releaseHeld();
            QTRY_COMPARE(l.server.requestsFor("DataSync").size(), 1);
            QVERIFY(l.server.waitForMarker());
        }
        if (when == "after") {
            l.server.releaseHeld();
            QTRY_COMPARE(l.row(l.table(), 0, 0).section('|', 1, 1), QString("12.00"));
        }
        QPointer<TYTransactionEditViewController> second = l.openTrade(0, 0);
        QVERIFY(second);
        if (when == "while up") {
            // The form was opened before the sync was written, so it starts from the old price.
            // When the sync lands, the untouched price follows the book and the typed count is
            // kept.
            QCOMPARE(second->buyPriceTextFiled()->text(), QString("10.00"));
            second->amountTextFiled()->setText("8");
            l.server.releaseHeld();
            QTRY_COMPARE(second->buyPriceTextFiled()->text(), QString("12.00"));
            // What the user typed stays.
            QCOMPARE(second->amountTextFiled()->text(), QString("8"));
            QCOMPARE(TradeFormRig::hudText(second->view()), TYTransactionEditViewController::kTradeUpdatedText);
        } else {
            second->amountTextFiled()->setText("8");
        }
        second->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        if (when == "lost" || when == "answer out") {
            if (when == "answer out") {
                // The save waits for the first edit's answer before its sync.
                QVERIFY(l.server.waitForMarker());
                QVERIFY(l.server.requestsFor("DataSync").isEmpty());
                // The button stays disabled while the save waits, so a second press cannot start
                // another save.
                QVERIFY(!second->saveButton()->isEnabled());
                l.server.releaseHeld();
            }
            QTRY_COMPARE(TradeFormRig::hudText(second->view()), TYTransactionEditViewController::kTradeUpdatedText);
            QTRY_VERIFY(second->saveButton()->isEnabled());
            QCOMPARE(second->buyPriceTextFiled()->text(), QString("12.00"));
            QCOMPARE(second->amountTextFiled()->text(), QString("8"));
            QVERIFY(l.server.waitForMarker());
            // The one update on record is the first edit. The save just pressed brought the price
            // of 12 into the form and posted nothing.
            QCOMPARE(l.server.requestsFor("MobileUserUpdateTrans").size(), 1);
            l.st.advance(0.5);
            l.st.shot("translog_second_edit_shows_the_first");
            // The overlay is given 1.5 seconds in all before the second press, which is the one
            // that posts.
            l.st.advance(1);
            second->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        }
        QTRY_COMPARE(l.server.requestsFor("MobileUserUpdateTrans").size(), 2);
        QTRY_COMPARE(l.nav->topViewController(), l.screen);
        // Index 1 is the second edit. It has to carry both changes, 8 from this form and 12 from
        // the first edit; posting the old price of 10 would undo the first edit at the server.
        const QJsonObject posted = TradeFormRig::p1(l.server.requestsFor("MobileUserUpdateTrans").at(1));
        QCOMPARE(posted.value("amount").toInt(), 8);
        QCOMPARE(posted.value("price").toDouble(), 12.0);
        QCOMPARE(book.trades().first().value("amount").toInt(), 8);
        QCOMPARE(book.trades().first().value("price").toDouble(), 12.0);
        QTRY_COMPARE(l.row(l.table(), 0, 0).section('|', 1, 2), QString("12.00|8"));
        QVERIFY(l.server.waitForMarker());
        QTRY_COMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
    }

    // A buy of 10000 at 10 is edited to a price of 20, answered after 返回,
    // and opened again at once: 8000 typed into 交易数量 works the charges
    // out from 8000 at 10. The first edit's price reaches the form (its sync
    // written while the form is up, or lost, and then brought by the save's
    // own sync): the charges are worked out again from 8000 at 20, and the
    // save posts the trade as the form shows it, never 8000 at 20 with the
    // charges of 8000 at 10.
    void anEditWhosePriceFollowsTheBookWorksItsChargesOutAgain_data()
    {
        QTest::addColumn<bool>("firstSyncLost");
        QTest::newRow("first sync written while the form is up") << false;
        QTest::newRow("first sync lost, the save syncs first") << true;
    }
    void anEditWhosePriceFollowsTheBookWorksItsChargesOutAgain()
    {
        QFETCH(bool, firstSyncLost);
        QVERIFY(storeOneBuy(10000));
        Log l;
        ServerTradeBook book = serverWithOneBuy(l.server, 10000);
        book.scriptChanges({{true, held(FakeReply::success())}, {true, FakeReply::success()}});
        using Sync = ServerTradeBook::Sync;
        // One sync for each edit. The first is lost or held as the data row says, and the second
        // is answered in both cases.
        book.scriptSyncs({firstSyncLost ? Sync::Lost : Sync::Held, Sync::Answered});
        l.editPriceAndLeave("20");
        l.server.releaseHeld();
        QTRY_COMPARE(l.server.requestsFor("DataSync").size(), 1);
        QVERIFY(l.server.waitForMarker());

        QPointer<TYTransactionEditViewController> second = l.openTrade(0, 0);
        QVERIFY(second);
        TextField* count = second->amountTextFiled();
        QVERIFY(l.st.tap(count));
        // The old count is removed with the field's clear button and the new one typed as keys, as
        // a user would do it; typing is what makes the form work its charges out.
        l.st.tap(count->convertToWindow(count->clearButtonRect().center()));
        QCOMPARE(count->text(), QString());
        l.st.type("8000");
        // Returns the price and the three charge fields together, so a price that has moved on
        // while its charges have not shows up in one comparison. It reads the live form and may be
        // called only while that is up.
        const auto charges = [&second] {
            return QStringList{second->buyPriceTextFiled()->text(), second->changeFeeTextFiled()->text(),
                               second->earnPointTextFiled()->text(), second->cutPointTextFiled()->text()};
        };
        QCOMPARE(charges(), (QStringList{"10.00", "80.00", "12.00", "9.00"}));
        // At 10 the 8000 shares come to 80000, at 20 to 160000. The value doubles, and so does
        // each charge: 80 to 160, 12 to 24 and 9 to 18.
        const QStringList followed{"20.00", "160.00", "24.00", "18.00"};
        if (!firstSyncLost) {
            l.server.releaseHeld();
            QTRY_COMPARE(charges(), followed);
            QCOMPARE(count->text(), QString("8000"));
        }
        second->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        if (firstSyncLost) {
            QTRY_COMPARE(TradeFormRig::hudText(second->view()), TYTransactionEditViewController::kTradeUpdatedText);
            QCOMPARE(charges(), followed);
            QCOMPARE(count->text(), QString("8000"));
            QVERIFY(l.server.waitForMarker());
            // Only the first edit has been posted so far; this press has synced and shown the new
            // price with its charges, and the next one sends them.
            QCOMPARE(l.server.requestsFor("MobileUserUpdateTrans").size(), 1);
            l.st.advance(0.5);
            l.st.shot("translog_edit_charges_follow_the_book");
            l.st.advance(1);
            QVERIFY(second->saveButton()->isEnabled());
            second->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        }
        QTRY_COMPARE(l.server.requestsFor("MobileUserUpdateTrans").size(), 2);
        const QJsonObject posted = TradeFormRig::p1(l.server.requestsFor("MobileUserUpdateTrans").at(1));
        QCOMPARE(posted.value("amount").toInt(), 8000);
        QCOMPARE(posted.value("price").toDouble(), 20.0);
        QCOMPARE(posted.value("changefee").toDouble(), 160.0);
        QCOMPARE(posted.value("earnpoint").toDouble(), 24.0);
        QCOMPARE(posted.value("cutpoint").toDouble(), 18.0);
        QTRY_COMPARE(l.nav->topViewController(), l.screen);
    }

    // Another device deletes the trade while its edit form is up: the sync
    // that brings the deletion is written while the form is up, or is the
    // save's own. The form says the trade is gone, and no save posts it.
    void anEditOfATradeTheBookNoLongerHoldsIsNotPosted_data()
    {
        QTest::addColumn<bool>("bySave");
        QTest::newRow("synced while the form is up") << false;
        QTest::newRow("synced by the save") << true;
    }
    void anEditOfATradeTheBookNoLongerHoldsIsNotPosted()
    {
        QFETCH(bool, bySave);
        QVERIFY(storeOneBuy(10));
        Log l;
        ServerTradeBook book = serverWithOneBuy(l.server, 10);
        QPointer<TYTransactionEditViewController> edit = l.openTrade(0, 0);
        QVERIFY(edit);
        edit->amountTextFiled()->setText("8");
        // The deletion happens in the server's book after the form has opened, so the form still
        // holds a trade that looks alive.
        book.remove(9001);
        if (bySave) {
            // Marking a sync as owed is enough to make the save sync before it posts. Without it
            // this row would have nothing that tells the form about the deletion.
            TYSyncOwed::owe();
        } else {
            TYSyncOwed::syncNow();
            QTRY_COMPARE(TradeFormRig::hudText(edit->view()), TYTransactionEditViewController::kTradeGoneText);
            // Lets this message go first, so that the check in the loop sees a message raised by
            // the press and not this one.
            l.st.advance(1.5);
        }
        // Pressed twice because the first refusal enables the button again: a form that forgot the
        // trade was gone would post it on the second press. Each round runs for 1.5 seconds, so
        // the next message is a new one.
        for (int press = 0; press < 2; ++press) {
            edit->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
            QTRY_COMPARE(TradeFormRig::hudText(edit->view()), TYTransactionEditViewController::kTradeGoneText);
            l.st.advance(0.5);
            if (press == 0)
                l.st.shot("translog_edit_of_a_deleted_trade");
            l.st.advance(1);
            QVERIFY(edit->saveButton()->isEnabled());
        }
        QVERIFY(l.server.waitForMarker());
        QVERIFY(l.server.requestsFor("MobileUserUpdateTrans").isEmpty());
        QCOMPARE(l.nav->topViewController(), edit.data());
        // The server still has the trade as deleted, so neither press brought it back.
        QCOMPARE(book.trades().first().value("isDeleted").toInt(), 1);
    }

    // While a change the server made is owed to the book (its sync lost,
    // or its answer), the log syncs on showing and lists the book the
    // server holds.
    void theLogSyncsOnShowingWhileAChangeIsOwed()
    {
        QVERIFY(storeOneBuy(10));
        // Has to come before the Log is built, as the log looks for an owed sync when it appears.
        TYSyncOwed::owe();
        std::unique_ptr<ServerTradeBook> book;
        Log l([&book](FakeServer& server) {
            // The server's book holds an edit of the trade, at 12.
            book = std::make_unique<ServerTradeBook>(serverWithOneBuy(server, 10, 12));
        });
        // The local book says 10 and the server's 12, so "12.00" can only have come through the
        // sync.
        QTRY_COMPARE(l.row(l.table(), 0, 0).section('|', 1, 1), QString("12.00"));
        QCOMPARE(l.server.requestsFor("DataSync").size(), 1);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
        // Nothing owed, nothing asked.
        l.nav->pushViewController(new ViewController(), false);
        l.st.settle();
        l.nav->popViewController(false);
        l.st.settle();
        QVERIFY(l.server.waitForMarker());
        QCOMPARE(l.server.requestsFor("DataSync").size(), 1);
    }

    // The side menu keeps its screens: a change whose answer comes while
    // the menu shows another screen (the home) is refused there, and the
    // user hears it on the screen on show, the change named. Back in the
    // trade log, a refused edit's form shows the edit with 保存 enabled.
    void aRefusalWhileTheMenuShowsAnotherScreenIsSaidThere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("edit") << "edit";
        QTest::newRow("deletion") << "delete";
        QTest::newRow("rebuild") << "regen";
    }
    void aRefusalWhileTheMenuShowsAnotherScreenIsSaidThere()
    {
        QFETCH(QString, change);
        QVERIFY(storeOneBuy(10));
        // Sets the server and the token up by hand, in the same order as Log does, because
        // SideMenuApp brings a window and navigation of its own.
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        TYConfiguration::setToken(TradeFormRig::kToken);
        ServerTradeBook book = serverWithOneBuy(server, 10);
        book.scriptChanges({{false, held(FakeReply::failure("INVALID_PARAMETER"))}});
        SideMenuApp menu;
        auto* log = menu.openRow<TYTransLogViewController>(2);
        QVERIFY(log);
        // Kept so that the test can show that the menu has moved to another controller and later
        // returns to this very one.
        NavigationController* logNav = menu.nav();
        QPointer<TYTransactionEditViewController> edit;
        if (change == "edit") {
            QVERIFY(menu.st.tap(log->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0))));
            menu.st.advance(0.5);
            edit = qobject_cast<TYTransactionEditViewController*>(logNav->topViewController());
            QVERIFY(edit);
            edit->buyPriceTextFiled()->setText("12");
            edit->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        } else if (change == "delete") {
            log->commitEditingStyle(log->tableView(), TableViewDataSource::EditingStyleDelete,
                                    IndexPath::indexPathForRow(0, 0));
        } else {
            log->processRegen();
        }
        QTRY_COMPARE(server.heldCount(), 1);
        // Row 0 replaces the log while its request is held. Unlike the test that deletes the
        // screen, the log and its form live on here but are out of sight, so a message put over
        // them would go unread.
        menu.selectRow(0);
        QVERIFY(menu.nav() != logNav);
        QVERIFY(!logNav->view()->isShownOnScreen());
        server.releaseHeld();
        const QString text = change == "edit"     ? "中信证券 买入 10股，价格12 的修改未保存"
                             : change == "delete" ? "中信证券 买入 10股，价格10 未删除"
                                                  : "持仓记录未修复";
        // An overlay over a view the user sees, with the reason and the change.
        const auto shownHud = [&menu]() -> ProgressHUD* {
            for (ProgressHUD* hud : menu.st.window()->findChildren<ProgressHUD*>())
                if (!hud->isHidden() && hud->superview() && hud->superview()->isShownOnScreen()
                    && hud->labelText() == QStringLiteral("请求参数有误，请检查后重试"))
                    return hud;
            return nullptr;
        };
        QTRY_VERIFY(shownHud());
        QCOMPARE(shownHud()->detailsLabelText(), text);
        menu.st.advance(0.5);
        menu.st.shot("translog_refused_" + change + "_while_the_menu_shows_the_home");
        menu.st.advance(1);
        QVERIFY(!shownHud());
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select price from t_transaction where tr_id = 9001").toDouble(),
                 10.0);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
        // Only the edit leaves a form behind to return to.
        if (change != "edit")
            return;
        menu.selectRow(2);
        QCOMPARE(menu.nav(), logNav);
        QCOMPARE(logNav->topViewController(), edit.data());
        // The text is "12" as typed, not "12.00": the form was neither reloaded from the book nor
        // built again. The user can press 保存 at once, and no second overlay waits for them.
        QCOMPARE(edit->buyPriceTextFiled()->text(), QString("12"));
        QVERIFY(edit->saveButton()->isEnabled());
        QCOMPARE(TradeFormRig::hudCount(edit->view()), 0);
    }

    void swipeDeleteSynchronisesAndReloads()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        l.server.scriptOp("MobileUserDeleteTrans", FakeReply::success("deleted"));
        // The deletion is answered at once and the sync held, which lets the checks below look at
        // the list between the two.
        l.server.scriptOp("DataSync", held(TradeFormRig::successWith(deletedPayload(kBook[3]))));
        const int s = int(l.headers(l.table()).indexOf("万科Ａ (000002)"));
        const IndexPath ip = IndexPath::indexPathForRow(0, s);
        QVERIFY(l.table()->showDeleteConfirmationForRowAtIndexPath(ip));
        QCOMPARE(l.screen->titleForDeleteConfirmationButtonForRowAtIndexPath(l.table(), ip), QString("删除"));
        // Once the row has slid aside for its button.
        l.st.advance(1);
        l.st.shot("translog_swiped");
        l.screen->commitEditingStyle(l.table(), TableViewDataSource::EditingStyleDelete, ip);
        QCOMPARE(Analytics::records().last().name, QString("userDeletesTransaction"));
        QCOMPARE(ProgressHUD::HUDForView(l.screen->view())->mode(), int(ProgressHUD::Indeterminate));
        l.waitFor("DataSync", 1);
        const RecordedRequest del = l.server.requestsFor("MobileUserDeleteTrans").first();
        QCOMPARE(del.p2, TradeFormRig::kToken);
        // The whole trade is sent and not just its id; the values checked are those of kBook[3].
        const QJsonObject sent = TradeFormRig::p1(del);
        QCOMPARE(sent.value("trans_id").toInt(), 4);
        QCOMPARE(sent.value("symbol").toString(), QString("sz000002"));
        QCOMPARE(sent.value("amount").toInt(), 200);
        // The row stays until the synchronisation is applied.
        QCOMPARE(l.table()->numberOfSections(), 3);
        QVERIFY(ProgressHUD::HUDForView(l.screen->view()));
        l.server.releaseHeld();
        // The reply marks trade 4 as deleted. It was alone under its symbol, so the list goes from
        // 3 sections to 2, and the spinner must go as well.
        QTRY_COMPARE(l.table()->numberOfSections(), 2);
        QVERIFY(!l.headers(l.table()).contains("万科Ａ (000002)"));
        l.st.advance(1);
        QVERIFY(ProgressHUD::allHUDsForView(l.screen->view()).isEmpty());
    }

    // A finger's swipe across a trade slides the row aside for its 删除
    // button: the date, the row's right column, moves left by the button's
    // width and shows whole beside it.
    void swipedRowShowsItsDateBesideTheButton()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        const IndexPath ip = IndexPath::indexPathForRow(0, 0);
        auto* cell = qobject_cast<TYTLogCell*>(l.table()->cellForRowAtIndexPath(ip));
        QVERIFY(cell);
        // Measured before the swipe, so that the later position can be compared with it: the date
        // has to move by exactly the button's width.
        const QRectF date = onScreen(cell->dateLabel());
        const QPointF at = l.table()->convertToWindow(l.table()->rectForRowAtIndexPath(ip).center());
        // A drag of 160 points to the left, from 80 right of the row's centre to 80 left of it,
        // sent through the window like a real finger.
        l.st.drag(at + QPointF(80, 0), at - QPointF(80, 0));
        l.st.advance(1);
        QCOMPARE(l.table()->indexPathShowingDeleteConfirmation(), ip);
        Button* del = cell->deleteConfirmationButton();
        QVERIFY(del);
        const QRectF button = onScreen(del);
        QCOMPARE(onScreen(cell->dateLabel()), date.translated(-button.width(), 0));
        QVERIFY(onScreen(cell->dateLabel()).right() <= button.left());
        QString why;
        QVERIFY2(ScreenChecks::showsWholeText(cell->dateLabel(), &why), qPrintable(why));
        l.st.shot("translog_row_swiped");
    }

    void deleteOffline()
    {
        QVERIFY(BookRows::store(kBook));
        // Set before the deletion is asked for. The tap is still recorded by Analytics, but the
        // request is not sent.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Log l;
        l.screen->commitEditingStyle(l.table(), TableViewDataSource::EditingStyleDelete, IndexPath::indexPathForRow(0, 0));
        QCOMPARE(Analytics::records().last().name, QString("userDeletesTransaction"));
        QCOMPARE(l.hud(), QString("网络连接已断开"));
        // The message is still up at 1.9 seconds and gone by 2.4, so its stay is checked from both
        // sides.
        l.st.advance(1.9);
        QCOMPARE(l.hud(), QString("网络连接已断开"));
        l.st.advance(0.5);
        QVERIFY(ProgressHUD::allHUDsForView(l.screen->view()).isEmpty());
        QVERIFY(l.server.waitForMarker());
        QCOMPARE(l.server.requestCount(), 0);
    }

    void deleteAcceptedWhileTheNetworkWentDown()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        // The answer is held so that the network can go down after the deletion was sent and
        // before it is answered. The sync that would follow is then not asked for, and all 3
        // sections stay listed.
        l.server.scriptOp("MobileUserDeleteTrans", held(FakeReply::success("deleted")));
        l.screen->commitEditingStyle(l.table(), TableViewDataSource::EditingStyleDelete, IndexPath::indexPathForRow(0, 0));
        QTRY_COMPARE(l.server.heldCount(), 1);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        l.server.releaseHeld();
        QTRY_COMPARE(l.hud(), QString("网络连接已断开"));
        QVERIFY(l.server.waitForMarker());
        QVERIFY(l.server.requestsFor("DataSync").isEmpty());
        QCOMPARE(l.table()->numberOfSections(), 3);
        // The network-lost overlay takes the spinner with it.
        l.st.advance(2.5);
        QVERIFY(ProgressHUD::allHUDsForView(l.screen->view()).isEmpty());
    }

    void failedDeleteShowsTheReturnCode()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        // The server refuses, so no sync follows and the list is unchanged. There must be just one
        // overlay, in text mode: the message takes the place of the spinner and does not lie on
        // top of it.
        l.server.scriptOp("MobileUserDeleteTrans", FakeReply::failure("REQUEST_TIMEOUT_ERROR"));
        l.screen->commitEditingStyle(l.table(), TableViewDataSource::EditingStyleDelete, IndexPath::indexPathForRow(0, 0));
        l.waitFor("MobileUserDeleteTrans", 1);
        QTRY_VERIFY(!l.hud().isEmpty());
        QCOMPARE(ProgressHUD::allHUDsForView(l.screen->view()).size(), 1);
        QCOMPARE(ProgressHUD::HUDForView(l.screen->view())->mode(), int(ProgressHUD::Text));
        l.st.advance(1.5);
        QVERIFY(ProgressHUD::allHUDsForView(l.screen->view()).isEmpty());
        QVERIFY(l.server.requestsFor("DataSync").isEmpty());
        QCOMPARE(l.table()->numberOfSections(), 3);
    }

    void rebuild_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("syncFails");
        QTest::newRow("cancelled") << false << false;
        QTest::newRow("confirmed") << true << false;
        QTest::newRow("sync fails") << true << true;
    }
    void rebuild()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, syncFails);
        QVERIFY(BookRows::store(kBook));
        Log l;
        l.server.scriptOp("MobileUserReGenPositions", FakeReply::success());
        // A failing sync answers at once, as there is nothing to see in between. A good one is
        // held, so the test can check that the button stays disabled until the sync is written.
        l.server.scriptOp("DataSync", syncFails ? FakeReply::failure("DATA_SYNC_FAILED")
                                                : held(TradeFormRig::successWith(deletedPayload(kBook[3]))));
        QVERIFY(l.st.tap(l.screen->rightBarButton()->customView()));
        QCOMPARE(Analytics::records().last().name, QString("userTapsRegenPos"));
        AlertView* alert = l.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("修复持仓记录"));
        QCOMPARE(alert->message(), TYTransLogViewController::kRegenMessage);
        QCOMPARE(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), QString("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QString("确认"));
        l.st.shot("translog_regen_alert");
        // Index 1 is 确认, checked above. The alert is closed without animation, so its answer is
        // handled before the next checks.
        alert->dismissWithClickedButtonIndex(confirm ? 1 : 0, false);
        l.st.settle();
        if (!confirm) {
            QVERIFY(l.server.waitForMarker());
            // Both operations are scripted even for this row, so only the count of 0 shows that
            // cancelling sent nothing.
            QCOMPARE(l.server.requestCount(), 0);
            QVERIFY(l.screen->rightBarButton()->isEnabled());
            return;
        }
        QCOMPARE(Analytics::records().last().name, QString("userRegenPos"));
        QVERIFY(!l.screen->rightBarButton()->isEnabled());
        l.waitFor("DataSync", 1);
        const RecordedRequest regen = l.server.requestsFor("MobileUserReGenPositions").first();
        // Compared as text, so the key, the number and the absence of spaces all count.
        QCOMPARE(regen.p1, QString("{\"por_id\":1}"));
        QCOMPARE(regen.p2, TradeFormRig::kToken);
        if (syncFails) {
            // A failed sync must give the button back, or the user could not try again; the list
            // stays as it was.
            QTRY_VERIFY(l.screen->rightBarButton()->isEnabled());
            QCOMPARE(l.table()->numberOfSections(), 3);
            return;
        }
        QVERIFY(!l.screen->rightBarButton()->isEnabled());
        QCOMPARE(l.table()->numberOfSections(), 3);
        l.server.releaseHeld();
        QTRY_VERIFY(l.screen->rightBarButton()->isEnabled());
        // The sync brings the deletion of kBook[3], which shows that the list was read again after
        // the rebuild.
        QCOMPARE(l.table()->numberOfSections(), 2);
    }

    void regenOffline()
    {
        // The button is checked as well as the request count: being offline must not leave it
        // disabled with no answer on its way to enable it again.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Log l;
        l.screen->processRegen();
        QCOMPARE(l.hud(), QString("网络连接已断开"));
        QVERIFY(l.screen->rightBarButton()->isEnabled());
        QVERIFY(l.server.waitForMarker());
        QCOMPARE(l.server.requestCount(), 0);
    }

    void networkLostEnablesTheButton()
    {
        Log l;
        // This reply is not released in the test, so the button can only be enabled by the
        // notification. One overlay must remain, the network message in place of the spinner.
        l.server.scriptOp("MobileUserReGenPositions", held(FakeReply::success()));
        l.screen->processRegen();
        QVERIFY(!l.screen->rightBarButton()->isEnabled());
        NotificationCenter::defaultCenter()->postNotification(AppDelegate::kNetworkConnectivityWasLostNotification);
        QVERIFY(l.screen->rightBarButton()->isEnabled());
        QCOMPARE(l.hud(), QString("网络连接已断开"));
        QCOMPARE(ProgressHUD::allHUDsForView(l.screen->view()).size(), 1);
    }

    void sideMenuGesture_data()
    {
        QTest::addColumn<bool>("menuShown");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("answer");
        // With the menu open the pan takes touches even on a row. With it closed a row keeps its
        // touches, which its own swipe to 删除 needs, and the pan gets those on the empty part of
        // the table.
        QTest::newRow("menu shown, on a row") << true << "row" << true;
        QTest::newRow("on a row") << false << "row" << false;
        QTest::newRow("below the rows") << false << "below" << true;
    }
    void sideMenuGesture()
    {
        QFETCH(bool, menuShown);
        QFETCH(QString, where);
        QFETCH(bool, answer);
        // A single trade leaves the table empty below its row, so a point 60 under the row's lower
        // edge hits no other row.
        QVERIFY(BookRows::store(kBook[3]));
        Log l;
        QCOMPARE(l.sidePan->delegate(), l.screen);
        TessalyWidget::setSideBarVisibleHook([menuShown] { return menuShown; });
        const QRectF row = l.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0));
        const QPointF inTable = where == "row" ? row.center() : QPointF(160, row.bottom() + 60);
        const QPointF inWindow = l.table()->convertToWindow(inTable);
        const Touch touch(l.st.window(), l.table(), inWindow, inWindow, Touch::Began, 1);
        QCOMPARE(l.screen->shouldReceiveTouch(l.sidePan, touch), answer);
        TessalyWidget::setSideBarVisibleHook({});
        l.nav->pushViewController(new ViewController(), false);
        l.st.settle();
        // Once another screen covers the log, it must have let go of the pan; otherwise its rule
        // about rows would still decide over touches on that screen.
        QVERIFY(!l.sidePan->delegate());
    }

    // Scrolled through from top to bottom, the list shows every trade in
    // force once, under its section, in the order the book holds them; the
    // rows that scroll away come back as the rows that scroll in.
    void scrolledThroughShowsEveryTradeOnReusedRows()
    {
        QList<Trade> book;
        for (int i = 1; i <= 36; ++i) {
            // The 36 trades fall on three symbols, 12 each. Trade 1 gets position 2, symbol
            // sh600002, a buy of 100 at 10.25. Prices move in quarters, so two decimals show them
            // exactly.
            const int pos = 1 + i % 3;
            book << Trade{i, pos, QStringLiteral("sh60000%1").arg(pos), QStringLiteral("股%1").arg(pos), i % 2 ? "BUY" : "SELL",
                          100 * i, 10 + i * 0.25, QStringLiteral("2013-03-%1 10:00:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                          i % 9 == 0};
        }
        QVERIFY(BookRows::store(book));
        Log l;
        const QStringList headers = l.headers(l.table());
        QStringList expected;
        for (const QString& header : headers) {
            // Takes the six characters after the bracket: "股2 (600002)" gives "600002", and with
            // the prefix "sh600002". Going by the headers puts the expected lines in the order of
            // the sections on screen.
            const QString symbol = QStringLiteral("sh") + header.mid(header.indexOf('(') + 1, 6);
            for (const Trade& t : std::as_const(book))
                if (t.symbol == symbol && !t.deleted)
                    expected << header + QStringLiteral(": ") + QStringList{t.type == "BUY" ? "买入" : "卖出", QString::asprintf("%.2f", t.price),
                                                                         QString::number(t.amount), t.time.left(10)}.join('|');
        }
        // Every ninth trade is deleted, that is 9, 18, 27 and 36, which leaves 36 - 4 = 32. A
        // wrong count here means that the expectation is off, not the screen.
        QCOMPARE(expected.size(), 32);

        TableView* t = l.table();
        // A QMap keeps its keys sorted, so its values come out by section and row whatever order
        // they were seen in. A row visible at several stops is stored under the same key and
        // counts once.
        QMap<IndexPath, QString> seen;
        int reused = 0;
        const double end = t->contentSize().height() - t->frame().height();
        // Moves down 100 points at a time, a little over two rows of 44, so that rows at one stop
        // are still in view at the next. std::min makes the last stop land on the end of the list,
        // where the loop leaves after reading it.
        for (double y = 0;; y = std::min(end, y + 100)) {
            t->setContentOffset(QPointF(0, y));
            l.st.settle();
            for (const IndexPath& ip : t->indexPathsForVisibleRows()) {
                auto* cell = qobject_cast<TYTLogCell*>(t->cellForRowAtIndexPath(ip));
                QVERIFY(cell);
                // Each cell carries a note of the row it last showed. A cell noted as "0-0" and
                // found later at another row has been used again and is counted; a cell without a
                // note is new.
                const QVariant was = cell->property("shownRow");
                if (was.isValid() && was.toString() != QStringLiteral("%1-%2").arg(ip.section).arg(ip.row))
                    ++reused;
                cell->setProperty("shownRow", QStringLiteral("%1-%2").arg(ip.section).arg(ip.row));
                seen.insert(ip, headers.value(ip.section) + QStringLiteral(": ")
                                    + QStringList{cell->typeLabel()->text(), cell->priceLabel()->text(),
                                                  cell->amountLabel()->text(), cell->dateLabel()->text()}.join('|'));
            }
            if (y >= end)
                break;
        }
        QCOMPARE(seen.values(), expected);
        // Without this check the test would also pass if the table built a new cell for each row,
        // and then it would say nothing about stale text on reused ones.
        QVERIFY(reused > 0);
    }

    void looks()
    {
        QVERIFY(BookRows::store(kBook));
        Log l;
        QString why;
        // On failure the check writes its reason into why, which QVERIFY2 prints with the failed
        // line.
        QVERIFY2(PageChecks::labelsFit(l.screen->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(l.table(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(l.nav->navigationBar(), &why), qPrintable(why));
        l.st.shot("translog_list");
        l.search("600");
        // The results are a table of their own, so their labels are checked again after the search
        // has filled it.
        QVERIFY2(PageChecks::labelsFit(l.results(), &why), qPrintable(why));
        l.st.shot("translog_search");
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file; without it the class's meta-object code would be missing at link time.
TESSALY_TEST_MAIN(TestTransLog)
#include "tst_translog.moc"
