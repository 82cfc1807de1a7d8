/*
 * Drives the watchlist screen with simulated touches against a loopback server and a test
 * database, then checks the drawn rows, the requests sent and the rows stored. A test usually
 * stores its rows first, builds a Watchlist fixture, sets the feed's replies and lets the screen
 * appear, which starts the first quote request. The fixture's handler reads its reply fields when
 * a request arrives, so they must be set before the request they are to answer. Held replies put
 * requests and user actions in a chosen order, and advancing the test's clock brings timed changes
 * about. Tests that expect no further request first drain the server.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "AppDelegate.h"
#include "Application.h"
#include "RevealController.h"
#include "ScreenChecks.h"
#include "SideMenuApp.h"
#include "SideMenuController.h"
#include "TYConfiguration.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "FakeServer.h"
#include "LogCapture.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PanGestureRecognizer.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScreenTest.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "SegmentedControl.h"
#include "SqliteCommitCounter.h"
#include "SqliteFile.h"
#include "TYOptionalStockCell.h"
#include "TYSearchResultCell.h"
#include "TYStockDetailViewController.h"
#include "TYWatchlistService.h"
#include "TYWatchlistViewController.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "Touch.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QFontMetricsF>

namespace {
// A single-quote feed piece; field i is "i.5" unless given.
QString tencentPiece(const QString& name, int fieldCount, const QMap<int, QString>& fields = {})
{
    // Positions without a given value still get a distinct number, so a parser that reads the
    // wrong field shows a recognisable wrong figure. For 5 fields with field 3 given as 21.50 the
    // list is 0.5, 1.5, 2.5, 21.50, 4.5. A given index at or beyond fieldCount is left out.
    QStringList out;
    for (int i = 0; i < fieldCount; ++i)
        out << fields.value(i, QString::number(i) + QStringLiteral(".5"));
    // The fields are joined with tildes and wrapped as a script assignment, for example
    // v_sh600030="0.5~1.5~..."; with a line break after it. Pieces can therefore simply be
    // concatenated to answer for several codes.
    return QStringLiteral("v_%1=\"%2\";\n").arg(name, out.join(QLatin1Char('~')));
}

// Builds the 46-field piece of a stock, with the price in field 3, the change rate in field 32 and
// the turnover rate in field 38. Field 31 stays at 0.1 even when the rate is negative, so a
// falling arrow in these tests cannot come from the sign of that field.
QString stockQuote(const QString& symbol, const QString& price, const QString& rate, const QString& turnover)
{
    return tencentPiece(symbol, 46, {{3, price}, {31, QStringLiteral("0.1")}, {32, rate}, {38, turnover}});
}

// The suggestion feed's reply: "name|symbol" per entry.
QString suggestionReply(const QStringList& entries)
{
    // Each entry must contain a bar followed by a symbol with a two-letter market prefix.
    // "中信证券|sh600030" splits into the name and sh600030, mid(2) gives 600030, and the item reads
    // 中信证券,11,600030,sh600030,中信证券,,中信证券,99.
    QStringList items;
    for (const QString& e : entries) {
        const QStringList parts = e.split(QLatin1Char('|'));
        const QString code = parts[1].mid(2);
        // The second column is 11 for funds as well, so a test that adds a fund relies on the
        // selected search scope for the type and not on this reply.
        items << QStringLiteral("%1,11,%2,%3,%1,,%1,99").arg(parts[0], code, parts[1]);
    }
    return QStringLiteral("var suggestdata_1=\"%1\";").arg(items.join(QLatin1Char(';')));
}

// Puts a row in the watchlist through the service, in two steps: adding the code, then writing
// figures if there are some. The figures' defaults describe a code that has had no quote yet.
void storeRow(const QString& symbol, const QString& name, int type, double price = 0, double rate = 0,
              double turnover = 0, bool up = true)
{
    TYSecurity s;
    s.setSymbol(symbol);
    s.setName(name);
    s.setSecurityTypeId(type);
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(s));
    // With all defaults the update is skipped, which leaves the row exactly as adding it does. A
    // falling row needs up set to false by the caller, since the flag is stored beside the rate
    // and is not derived from it here.
    if (price != 0 || rate != 0 || turnover != 0 || !up) {
        s.setMarkectPrice(price);
        s.setFloatRate(rate);
        s.setTurnoverRate(turnover);
        s.setPriceFlag(up);
        QVERIFY(TYWatchlistService::updateSecurity(s));
    }
}

// Where a view shows in the window.
QRectF onScreen(const View* v)
{
    return v->convertRectToView(v->bounds(), nullptr);
}

// The watchlist in its navigation container with the side menu's pan on the
// container's view, on the loopback quote and suggestion feeds.
struct Watchlist
{
    // One server plays both the quote feed and the suggestion feed. The fields further down are
    // its replies, and they may be changed between requests.
    FakeServer server;
    ScreenTest st;
    // Guarded pointers: they turn null if the screen or its container is destroyed, instead of
    // dangling.
    QPointer<TYWatchlistViewController> screen;
    QPointer<NavigationController> nav;
    PanGestureRecognizer* pan = nullptr;
    // Read through the side bar hook at the moment the screen asks, so a test can open the menu by
    // setting this after the screen is shown.
    bool menuOpen = false;
    // Body for any quote request, whichever codes it names. The reply is built when the request
    // arrives, so a held reply keeps the text of that moment even if this changes before it is
    // released.
    QString quotes;
    int quoteStatus = 200;
    // Decides for requests still to come. Clearing it does not let go of replies already held;
    // releaseHeld does that.
    bool holdQuotes = false;
    QHash<QString, QString> suggestions; // by search key
    bool holdSuggestions = false;

    // Passing false leaves the screen unshown, so that quotes, status or holding can be set before
    // the opening sends its request. With the default the opening meets an empty quote body, and
    // rows keep the figures stored for them.
    explicit Watchlist(bool show = true)
    {
        QVERIFY(server.start());
        server.useAsHost("TESSALY_QUOTE_SINGLE_HOST");
        server.useAsHost("TESSALY_SUGGEST_HOST");
        // Both feeds reach the same server, so the path tells them apart: /q= for quotes and
        // /suggest/ for suggestions. Other paths get no reply from this handler.
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path.startsWith(QStringLiteral("/q="))) {
                // The text is encoded as GBK to agree with the charset named in the content type;
                // the Chinese names in the replies depend on the two matching.
                FakeReply reply = FakeReply::raw(FakeServer::gbk(quotes), "text/html; charset=GBK");
                // A status other than 200 still carries the quotes body, so a failing case shows
                // that the status alone keeps those figures off the screen.
                reply.status = quoteStatus;
                reply.hold = holdQuotes;
                return reply;
            }
            if (r.path.startsWith(QStringLiteral("/suggest/"))) {
                // A key without an entry is answered with an empty suggestion text rather than an
                // error. Typing 60 also asks for 6, and that first request may go without an entry
                // of its own.
                FakeReply reply = FakeReply::raw(FakeServer::gbk(suggestions.value(keyOf(r), QStringLiteral("var s=\"\";"))),
                                                 "application/x-javascript; charset=GBK");
                reply.hold = holdSuggestions;
                return reply;
            }
            return std::nullopt;
        });
        // The hook is static and its lambda captures this fixture, so it has to be cleared before
        // the fixture goes away; the destructor does so.
        TessalyWidget::setSideBarVisibleHook([this] { return menuOpen; });
        screen = new TYWatchlistViewController(QStringLiteral("TYWatchlistViewController"));
        nav = new NavigationController(screen);
        // Plays the part of the side menu's pan. The screen becomes its delegate while it is shown
        // and gives it back when another screen covers it, which the pan filter and detail tests
        // check.
        pan = new PanGestureRecognizer();
        nav->view()->addGestureRecognizer(pan);
        if (show)
            this->show();
    }
    ~Watchlist() { TessalyWidget::setSideBarVisibleHook({}); }

    void show()
    {
        // Showing the container makes the screen appear, and with rows in the list that sends the
        // quote request. Whatever reply the test wants for it must be in place by now.
        st.show(nav);
        st.settle();
    }
    static QString keyOf(const RecordedRequest& r)
    {
        // Decoding comes first so that the key compares equal to the text as typed. In
        // /suggest/type=11,12,13,14,15&key=60&name=... the "&key=" marker is at 28 and "&name=" at
        // 35, so the key starts at 33 and is 35 - 28 - 5 = 2 characters long.
        const QString path = QUrl::fromPercentEncoding(r.path.toUtf8());
        const qsizetype at = path.indexOf(QStringLiteral("&key="));
        return path.mid(at + 5, path.indexOf(QStringLiteral("&name="), at) - at - 5);
    }
    QList<RecordedRequest> requests(const QString& prefix) const
    {
        // Works on the server's record of requests, which includes those whose replies are still
        // held, in the order it lists them. Clearing the record starts the counts afresh.
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(prefix))
                out << r;
        return out;
    }
    QList<RecordedRequest> quoteRequests() const { return requests(QStringLiteral("/q=")); }
    QStringList suggestionQueries() const
    {
        QStringList out;
        for (const RecordedRequest& r : requests(QStringLiteral("/suggest/"))) {
            const QString path = QUrl::fromPercentEncoding(r.path.toUtf8());
            // The 9 characters of /suggest/ are cut from the front and everything from "&name=" on
            // is dropped, which leaves for example type=11,12,13,14,15&key=60.
            out << path.mid(9, path.indexOf(QStringLiteral("&name=")) - 9);
        }
        return out;
    }
    // Lets loopback replies in flight arrive: a marker request answered after them.
    void drain()
    {
        // A check that something was not requested or did not change has no event to wait for; it
        // means something only after this marker has come back and the screen has settled.
        QVERIFY(server.waitForMarker());
        st.settle();
    }
    TableView* table() const { return screen->tableView(); }
    // The search results have a table of their own, apart from the watchlist behind it, so rows
    // and cells of the two must not be mixed up.
    TableView* results() const { return screen->searchDisplayController()->searchResultsTableView(); }
    // An empty watchlist also counts 1, because its placeholder takes a row. A test that expects
    // one real row therefore has to look at the cell as well.
    int rows() const { return table()->numberOfRowsInSection(0); }
    TableViewCell* cell(int row) const { return table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)); }
    // One row as the user reads it: name|code|price|arrow|change|turnover.
    QString rendered(int row) const
    {
        // The placeholder of an empty list is not a stock cell, so it reads as "none", as does a
        // row that has no cell.
        auto* c = qobject_cast<TYOptionalStockCell*>(cell(row));
        if (!c)
            return QStringLiteral("none");
        // A row without an arrow contributes an empty name, which shows as two bars in a row: a
        // code with no quote reads 名称|601318|--||--|--.
        return QStringList{c->labelName()->text(), c->labelsymbol()->text(), c->labelMarketPrice()->text(),
                           c->imgArrow()->image().name(), c->labelFloatRate()->text(), c->labelTurnoverRate()->text()}
            .join(QLatin1Char('|'));
    }
    QPointF rowCentre(int row) const
    {
        return table()->convertToWindow(table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)).center());
    }
    TYSearchResultCell* resultCell(int row) const
    {
        return qobject_cast<TYSearchResultCell*>(results()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
    Button* accessory(int row) const
    {
        TYSearchResultCell* c = resultCell(row);
        // Null when the row has no search cell or its accessory is not a button.
        return c ? qobject_cast<Button*>(c->accessoryView()) : nullptr;
    }
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen->view());
        // A message that is already on its way out counts as gone, so the timing checks see the
        // moment hiding starts and not the end of a fade.
        return hud && !hud->isHiding() ? hud->labelText() : QString();
    }
    bool touchReachesMenu(const QPointF& windowPoint) const
    {
        // Asks the pan's delegate directly instead of dragging, so the answer is the filter's own.
        // A pan without a delegate takes the touch, which is why a missing one counts as reaching
        // the menu.
        const Touch touch(st.window(), nullptr, windowPoint, windowPoint, Touch::Began, 1);
        auto* d = dynamic_cast<GestureRecognizerDelegate*>(pan->delegate());
        return !d || d->shouldReceiveTouch(pan, touch);
    }
    void pull()
    {
        // Starts 60 points below the top of the table and drags 150 points down, which the tests
        // rely on to trigger a refresh.
        const QPointF from = table()->convertToWindow(QPointF(160, 60));
        st.drag(from, from + QPointF(0, 150), 12);
    }
    // A tap that does not move the clock on.
    void press(View* view)
    {
        // The centre is rounded to whole pixels, because the mouse events take integer points.
        // Settling afterwards lets the screen handle the tap before the next check.
        const QPoint p = view->convertToWindow(view->bounds().center()).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    void startSearch()
    {
        // The search must be closed beforehand, since the button is tapped and the mode is then
        // expected to be on.
        QVERIFY(st.tap(screen->searchNavButton()));
        QVERIFY(screen->isSearchMode());
    }
    // Types text and waits for the results list to show what the feed sent.
    void search(const QString& text, int expectedRows)
    {
        // Typing adds to what the bar already holds, and each character sends a request. The wait
        // looks at the number of results, so expectedRows should differ from the number present
        // before, or it is met before the new reply arrives.
        st.type(text);
        QTRY_COMPARE(screen->searchResult().size(), qsizetype(expectedRows));
        st.settle();
    }
    int activeRows(const QString& symbol) const
    {
        // Reads the database file directly and not through the service, so a wrong answer from the
        // service cannot hide a wrong row. Only rows with status 1 are counted; a removed code
        // keeps its row under another status.
        return SqliteFile::scalar(TestDatabase::path(),
                                  QStringLiteral("select count(*) from ty_watchlist where status = 1 and symbol_code = '%1'")
                                      .arg(symbol))
            .toInt();
    }
};

// Opens the list of 中信证券 with its quote request held, and adds 浦发银行
// from the search while that request is out.
void addWhileTheOpeningQuotesAreOut(Watchlist& w)
{
    // The caller must have stored 中信证券 and built the fixture without showing it, or the opening
    // request would go out before it can be held. On return holdQuotes is still true, so later
    // quote requests are held too until the test changes it.
    w.quotes = stockQuote(QStringLiteral("sh600030"), QStringLiteral("21.50"), QStringLiteral("1.5"), QStringLiteral("0.8"));
    w.holdQuotes = true;
    w.show();
    // Waiting until the server holds the request guarantees that the code is added while that
    // request is out, and not before it was sent.
    QTRY_COMPARE(w.server.heldCount(), 1);
    w.startSearch();
    w.suggestions.insert(QStringLiteral("6"), suggestionReply({"浦发银行|sh600000"}));
    w.search(QStringLiteral("6"), 1);
    // Pressed without moving the clock, so nothing timed can happen between the add and the
    // caller's checks.
    w.press(w.accessory(0));
}
} // namespace

// QtTest calls init and cleanup around every test function and around each data row of one, so no
// case sees the rows, the network state or the analytics of the case before it.
class TestWatchlistScreen : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A new database drops the rows of the previous test, the network is switched back on
        // after the offline tests, and the cleared analytics let a test read its own first record.
        TestDatabase::installFresh();
        TestEnv::setOnline(true);
        Analytics::clearRecords();
    }

    void cleanup()
    {
        // An alert is a child of the window, so one left open by a failed test would turn up in
        // the next. The found alerts are in a list of their own, so deleting them does not upset
        // the loop; without a key window the list is empty.
        for (AlertView* alert : Window::keyWindow() ? Window::keyWindow()->findChildren<AlertView*>() : QList<AlertView*>())
            delete alert;
    }

    // With nothing stored the list shows one tall row holding a dashed add button. That row can be
    // neither deleted nor opened, the feed is never asked, and the button leads to the search.
    void emptyWatchlist()
    {
        Watchlist w;
        QCOMPARE(w.screen->title(), QStringLiteral("自选股"));
        QCOMPARE(w.rows(), 1);
        QCOMPARE(w.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height(), 153.0);
        Button* add = w.screen->watchlistEmptyAddButton();
        QVERIFY(add);
        QVERIFY(add->isDescendantOfView(w.cell(0)->contentView()));
        const Image image = add->imageForState(Control::Normal);
        QCOMPARE(image.name(), QStringLiteral("dashedplus_watchlist.png"));
        // The name says which image was asked for, and this says that it could be loaded; a
        // missing picture reads as null.
        QVERIFY(!image.isNull());
        QVERIFY(!add->imageForState(Control::Highlighted).isNull());
        QVERIFY(image.size().height() <= 153);
        // Centred in a row 320 wide and 153 high. An image of 100 by 53 would sit at x (320 - 100)
        // / 2 = 110 and y (153 - 53) / 2 = 50.
        QCOMPARE(add->frame(), QRectF(QPointF((320 - image.size().width()) / 2, (153 - image.size().height()) / 2), image.size()));
        QCOMPARE(w.cell(0)->selectionStyle(), TableViewCell::SelectionStyleNone);
        ScreenChecks::verifyLabelsFit(w.nav->view());
        // As it stays once the loading header of the appearance has closed.
        w.st.advance(0.6);
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        w.st.shot(QStringLiteral("watchlist_empty"));

        // Neither swiped nor opened.
        QVERIFY(!w.table()->showDeleteConfirmationForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        // The column header takes 24 points, so this point lies 140 points into the 153-point row,
        // near its lower left corner and away from the row's centre.
        w.st.tap(w.table()->convertToWindow(QPointF(20, 24 + 140)));
        QCOMPARE(w.nav->viewControllers().size(), 1);

        // Nothing to ask the feed for, neither on loading nor on appearing.
        w.drain();
        QCOMPARE(w.server.requestCount(), 0);
        // The load is recorded even though no request follows, with a count of 0. It is the first
        // record because init cleared the list.
        QCOMPARE(Analytics::records().first().name, QStringLiteral("watchlistLoadPrice"));
        QCOMPARE(Analytics::records().first().attributes.value(QStringLiteral("watchlist count")), QVariant(0));
        // A pull holds the loading header for 0.2 s and asks the feed nothing.
        w.server.clearRequests();
        w.pull();
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        w.st.advance(0.15);
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        // 0.15 s and 0.06 s make 0.21 s, just past the 0.2 s for which the header stays open.
        w.st.advance(0.06);
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QVERIFY(!w.screen->isLoading());
        w.drain();
        QCOMPARE(w.server.requestCount(), 0);

        // The dashed button opens the search.
        QVERIFY(w.st.tap(add));
        QVERIFY(w.screen->isSearchMode());
        QVERIFY(w.screen->searchBar()->isFirstResponder());
    }

    // Stocks are written with two decimals and funds with four: 12.3456 becomes 12.35 and 1.02346
    // becomes 1.0235. The code loses its two-letter prefix, so of000001 reads 000001.
    void rows_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("turnover");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stock") << "sh600030" << 1 << 12.3456 << 1.234 << 0.5 << true
                               << "名称|600030|12.35|icon_up.png|1.23%|0.50%";
        QTest::newRow("fund") << "of000001" << 2 << 1.02346 << -0.5 << 0.0 << false
                              << "名称|000001|1.0235|icon_down.png|-0.50%|0.00%";
        QTest::newRow("falling stock") << "sz000002" << 1 << 9.5 << -2.5 << 12.0 << false
                                       << "名称|000002|9.50|icon_down.png|-2.50%|12.00%";
        // Added, and no quote yet: a dash, not a price of 0.00 rising by 0.00%.
        QTest::newRow("added a moment ago") << "sh601318" << 1 << 0.0 << 0.0 << 0.0 << true
                                            << "名称|601318|--||--|--";
    }
    void rows()
    {
        QFETCH(QString, symbol);
        QFETCH(int, type);
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(double, turnover);
        QFETCH(bool, up);
        QFETCH(QString, expected);
        storeRow(symbol, QStringLiteral("名称"), type, price, rate, turnover, up);
        // No quotes are set, so the opening refresh brings no figures and the row shows what was
        // stored.
        Watchlist w;
        QTRY_VERIFY(!w.screen->isLoading());
        w.drain();
        QCOMPARE(w.rows(), 1);
        QCOMPARE(w.rendered(0), expected);
        // The arrow named is drawn (a missing image reads as null); a row
        // without a quote has none.
        auto* c = qobject_cast<TYOptionalStockCell*>(w.cell(0));
        // The expected text names a .png exactly when an arrow should be there, so one comparison
        // covers both the rows with an arrow and the row without.
        QCOMPARE(c->imgArrow()->image().isNull(), !expected.contains(QLatin1String(".png")));
    }

    void rowLayout()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 12.3, 1.2, 0.5);
        storeRow(QStringLiteral("of000001"), QStringLiteral("华夏成长混合"), 2, 1.0234, -0.3, 0, false);
        Watchlist w;
        QTRY_VERIFY(!w.screen->isLoading());
        auto* c = qobject_cast<TYOptionalStockCell*>(w.cell(0));
        QVERIFY(c);
        QCOMPARE(c->reuseIdentifier(), QStringLiteral("stock position cell"));
        QCOMPARE(c->selectionStyle(), TableViewCell::SelectionStyleGray);
        // The arrow lies inside the frame of the change label: x 164 to 174 within 162 to 242.
        // Moving or widening one of them affects the other.
        const QList<QPair<View*, QRectF>> frames = {
            {c->labelName(), QRectF(10, 2, 70, 20)},       {c->labelsymbol(), QRectF(10, 22, 70, 20)},
            {c->labelMarketPrice(), QRectF(80, 12, 80, 20)}, {c->imgArrow(), QRectF(164, 14, 10, 20)},
            {c->labelFloatRate(), QRectF(162, 12, 80, 20)},  {c->labelTurnoverRate(), QRectF(240, 12, 80, 20)},
        };
        for (const auto& f : frames)
            QCOMPARE(f.first->frame(), f.second);
        QCOMPARE(c->labelMarketPrice()->font().pointSizeF(), Label::systemFont(16).pointSizeF());
        QVERIFY(c->labelName()->adjustsFontSizeToFitWidth());
        QCOMPARE(c->labelName()->shadowColor(), QColor(52, 51, 52));
        // One divider per row however often the row is filled.
        w.screen->loadDataSource();
        w.screen->loadDataSource();
        int dividers = 0;
        for (ImageView* v : c->findChildren<ImageView*>())
            if (v->image().name() == QLatin1String("line.png")) {
                ++dividers;
                // The divider covers y 42 to 44, below the two lines of text, which end at 42.
                QCOMPARE(v->frame(), QRectF(0, 42, 320, 2));
            }
        // The list has been loaded again twice by now; a fill that added a divider without looking
        // for the existing one would leave more than one here.
        QCOMPARE(dividers, 1);
        // The column header above the rows.
        QCOMPARE(w.table()->rectForHeaderInSection(0).height(), 24.0);
        ImageView* header = w.screen->sectionHeaderView();
        QCOMPARE(header->image().name(), QStringLiteral("bg_titlebar.png"));
        QVERIFY(!header->image().isNull());
        QStringList titles;
        for (View* v : header->subviews())
            if (auto* l = qobject_cast<Label*>(v))
                titles << QStringLiteral("%1@%2").arg(l->text()).arg(l->frame().x());
        // Four columns of 80 points fill the width of 320. The order is that of the header's
        // subviews, so adding the labels in another order breaks this even if they look the same.
        QCOMPARE(titles, (QStringList{"股票名称@0", "最新价格@80", "涨跌@160", "换手率@240"}));
        ScreenChecks::verifyLabelsFit(w.nav->view());
        w.drain();
        w.st.advance(0.6);
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QCOMPARE(w.table()->contentInset().top, 0.0);
        w.st.shot(QStringLiteral("watchlist_rows"));
    }

    void quotesOnAppearance()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1);
        storeRow(QStringLiteral("of000001"), QStringLiteral("华夏成长"), 2);
        Watchlist w(false);
        // The fund answers under another name than it is stored by: of000001 is asked for as
        // s_jj000001. Its piece has 7 fields, with the price in field 3 and the change rate in
        // field 5, and it brings no turnover, hence 0.00%.
        w.quotes = stockQuote(QStringLiteral("sh600030"), QStringLiteral("21.50"), QStringLiteral("-1.5"), QStringLiteral("0.8"))
            + tencentPiece(QStringLiteral("s_jj000001"), 7, {{3, QStringLiteral("1.1234")}, {5, QStringLiteral("0.5")}});
        w.show();
        QTRY_COMPARE(w.quoteRequests().size(), 1);
        // A comma stands before every code, the first one included, and the codes follow the order
        // of the rows.
        QCOMPARE(w.quoteRequests()[0].path, QStringLiteral("/q=,sh600030,s_jj000001"));
        QTRY_COMPARE(w.rendered(0), QStringLiteral("中信证券|600030|21.50|icon_down.png|-1.50%|0.80%"));
        QCOMPARE(w.rendered(1), QStringLiteral("华夏成长|000001|1.1234|icon_up.png|0.50%|0.00%"));
        // Written to the stored rows.
        QCOMPARE(TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1)->markectPrice(), 21.5);
        QTRY_VERIFY(!w.screen->isLoading());
        QTRY_COMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);

        // Each later appearance asks once more.
        w.nav->pushViewController(new ViewController(), false);
        w.st.advance(1);
        w.nav->popViewController(false);
        w.st.advance(1);
        QTRY_COMPARE(w.quoteRequests().size(), 2);
        QTRY_VERIFY(!w.screen->isLoading());
        QCOMPARE(w.quoteRequests()[1].path, QStringLiteral("/q=,sh600030,s_jj000001"));
        int loads = 0;
        for (const Analytics::Record& r : Analytics::records())
            if (r.name == QLatin1String("watchlistLoadPrice")) {
                ++loads;
                QCOMPARE(r.attributes.value(QStringLiteral("watchlist count")), QVariant(2));
            }
        // One load is recorded for the opening and one for the return. The opening counts once
        // although it both loads the view and shows it.
        QCOMPARE(loads, 2);
    }

    // The first opening loads the view and shows it in one moment; each
    // would refresh the quotes. The feed is asked once, and its answer ends
    // the loading state of both.
    void firstOpeningAsksOnce_data()
    {
        // Both outcomes matter, because a failure must end the loading state and close the header
        // just as an answer does.
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("failing") << false;
    }
    void firstOpeningAsksOnce()
    {
        QFETCH(bool, answered);
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 12.3, 1.2, 0.5);
        Watchlist w(false);
        w.quotes = stockQuote(QStringLiteral("sh600030"), QStringLiteral("21.50"), QStringLiteral("1.5"), QStringLiteral("0.8"));
        // The quotes are the same in both cases and the status alone differs, so the failing case
        // shows that a body sent with status 500 is not used.
        w.quoteStatus = answered ? 200 : 500;
        w.suggestions[QStringLiteral("zx")] = suggestionReply({QStringLiteral("中信证券|sh600030")});
        w.show();
        QTRY_VERIFY(!w.screen->isLoading());
        QTRY_COMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        // A search is the marker: its request comes after any the opening sent.
        w.startSearch();
        w.search(QStringLiteral("zx"), 1);
        QVERIFY(w.suggestionQueries().contains(QStringLiteral("type=11,12,13,14,15&key=zx")));
        // Counted after the search request is known to have arrived, so a second quote request
        // from the opening would be in the record by now.
        QCOMPARE(w.quoteRequests().size(), 1);
        QCOMPARE(w.rendered(0), answered ? QStringLiteral("中信证券|600030|21.50|icon_up.png|1.50%|0.80%")
                                         : QStringLiteral("中信证券|600030|12.30|icon_up.png|1.20%|0.50%"));
    }

    // Every figure of a row is written by the figure rule, whatever the feed
    // sends; the arrow points the way the written change does.
    void rowsWriteFiguresByTheRule_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("turnover");
        QTest::addColumn<QString>("expected");
        // A figure too large to write becomes a dash, and a change that is a dash has no arrow.
        QTest::newRow("1e308") << "1e308" << "1e308" << "1e308" << "中信证券|600030|--||--|--";
        // The figures are judged one by one: the price is still written while the change and the
        // turnover beside it become dashes.
        QTest::newRow("-1e308") << "21.50" << "-1e308" << "-1e308" << "中信证券|600030|21.50||--|--";
        // A price below zero is no quote: the row keeps what it showed.
        QTest::newRow("price -1e308") << "-1e308" << "1.5" << "0.8" << "中信证券|600030|12.30|icon_up.png|1.20%|0.50%";
        // 1e39 and the two larger values are ordinary numbers in double precision but exceed the
        // single precision maximum of about 3.4e38. They are written as dashes too.
        QTest::newRow("beyond single precision") << "1e300" << "-1e300" << "1e39" << "中信证券|600030|--||--|--";
        // -0.001 rounds to zero at two decimals and is written 0.00% without a minus, so the arrow
        // points up. With -0.01 the written change is negative and the arrow points down.
        QTest::newRow("a tenth of a cent below zero") << "21.50" << "-0.001" << "-0.001"
                                                      << "中信证券|600030|21.50|icon_up.png|0.00%|0.00%";
        QTest::newRow("a cent below zero") << "21.50" << "-0.01" << "0.8"
                                           << "中信证券|600030|21.50|icon_down.png|-0.01%|0.80%";
    }
    void rowsWriteFiguresByTheRule()
    {
        QFETCH(QString, price);
        QFETCH(QString, rate);
        QFETCH(QString, turnover);
        QFETCH(QString, expected);
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 12.3, 1.2, 0.5);
        Watchlist w(false);
        w.quotes = stockQuote(QStringLiteral("sh600030"), price, rate, turnover);
        w.show();
        QTRY_VERIFY(!w.screen->isLoading());
        // Loading has ended before this, but the comparison still waits, since the row's text is
        // what counts.
        QTRY_COMPARE(w.rendered(0), expected);
        auto* c = qobject_cast<TYOptionalStockCell*>(w.cell(0));
        for (Label* figure : {c->labelMarketPrice(), c->labelFloatRate(), c->labelTurnoverRate()}) {
            QVERIFY(figure->showsFigure());
            // The label may hold the right text and still draw it cut short, so the text as
            // displayed is checked for an ellipsis.
            QVERIFY2(!figure->displayedText().contains(QStringLiteral("…")), qPrintable(figure->text()));
        }
        if (QByteArray(QTest::currentDataTag()) == "1e308") {
            w.st.advance(0.6); // the loading header closes
            w.st.shot(QStringLiteral("watchlist_hostile"));
        }
    }

    void pageViews()
    {
        Watchlist w;
        QCOMPARE(Analytics::records().last().kind, QStringLiteral("beginPage"));
        QCOMPARE(Analytics::records().last().name, QStringLiteral("自选股界面"));
        w.nav->pushViewController(new ViewController(), false);
        w.st.advance(1);
        bool ended = false;
        // All records are searched, because covering the screen may leave other records after the
        // one looked for.
        for (const Analytics::Record& r : Analytics::records())
            ended |= r.kind == QLatin1String("endPage") && r.name == QStringLiteral("自选股界面");
        QVERIFY(ended);
    }

    void failedQuoteKeepsFigures()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 12.3, 1.2, 0.5);
        Watchlist w(false);
        w.quoteStatus = 500;
        w.show();
        QTRY_COMPARE(w.quoteRequests().size(), 1);
        QTRY_VERIFY(!w.screen->isLoading());
        QTRY_COMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        w.drain();
        QCOMPARE(w.rendered(0), QStringLiteral("中信证券|600030|12.30|icon_up.png|1.20%|0.50%"));
        // A failed refresh says nothing to the user: the stored figures stay, and no message
        // appears.
        QVERIFY(w.hudText().isEmpty());
    }

    void offlineRefresh()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 12.3, 1.2, 0.5);
        Watchlist w;
        w.drain();
        w.server.clearRequests();
        // Switched off after the opening has finished, so the pull is the first refresh to meet
        // the missing network.
        TestEnv::setOnline(false);
        w.pull();
        QCOMPARE(w.hudText(), QStringLiteral("网络连接已断开"));
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        w.st.advance(0.9);
        QCOMPARE(w.hudText(), QStringLiteral("网络连接已断开"));
        // Still there at 0.9 s and gone at 1.05 s: the message stays for about a second, and the
        // loading header closes with it although nothing was requested.
        w.st.advance(0.15);
        QVERIFY(w.hudText().isEmpty());
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        w.drain();
        QCOMPARE(w.server.requestCount(), 0);
        QCOMPARE(w.rendered(0), QStringLiteral("中信证券|600030|12.30|icon_up.png|1.20%|0.50%"));
    }

    void searchRequests()
    {
        Watchlist w;
        SearchBar* bar = w.screen->searchBar();
        QCOMPARE(bar->placeholder(), QStringLiteral("600 / 601 / 000"));
        QCOMPARE(bar->scopeButtonTitles(), (QStringList{"股票", "基金"}));
        QCOMPARE(bar->alpha(), 0.0);
        QVERIFY(!bar->backgroundImage().isNull());
        // Kept from before the search, since opening it moves the list down by the height of the
        // bar.
        const double listTop = w.table()->frame().top();
        w.startSearch();
        QCOMPARE(bar->alpha(), 1.0);
        QCOMPARE(w.table()->frame().top(), listTop + bar->frame().height());
        QCOMPARE(bar->cancelButton()->titleForState(Control::Normal), QStringLiteral("取消"));
        QCOMPARE(bar->cancelButton()->backgroundImageForState(Control::Normal).name(), QStringLiteral("bg_icon_add_list.png"));
        QVERIFY(!bar->cancelButton()->backgroundImageForState(Control::Highlighted).isNull());
        w.drain();
        w.server.clearRequests();
        w.suggestions.insert(QStringLiteral("60"), suggestionReply({"中信证券|sh600030", "浦发银行|sh600000"}));
        w.search(QStringLiteral("60"), 2);
        // One request for each character typed, naming the text as it stood after that character.
        QCOMPARE(w.suggestionQueries(), (QStringList{"type=11,12,13,14,15&key=6", "type=11,12,13,14,15&key=60"}));
        QCOMPARE(w.results()->numberOfRowsInSection(0), 2);
        // The fund scope: its placeholder, funds as the type to add, the text searched again.
        SegmentedControl* scopes = bar->scopeBar();
        w.st.tap(scopes->convertToWindow(scopes->rectForSegment(1).center()));
        QCOMPARE(bar->placeholder(), QStringLiteral("请输入基金代码/名称"));
        QCOMPARE(w.screen->securityType(), 2);
        QTRY_COMPARE(w.suggestionQueries().size(), 3);
        // Changing the scope repeats the search for 60 with the fund types, without further
        // typing.
        QCOMPARE(w.suggestionQueries().last(), QStringLiteral("type=21,22,23,24,25,26&key=60"));
        w.st.tap(scopes->convertToWindow(scopes->rectForSegment(0).center()));
        QCOMPARE(bar->placeholder(), QStringLiteral("600 / 601 / 000"));
        QCOMPARE(w.screen->securityType(), 1);
        QTRY_COMPARE(w.suggestionQueries().last(), QStringLiteral("type=11,12,13,14,15&key=60"));
    }

    void olderReplyArrivingLastIsDropped()
    {
        Watchlist w;
        w.startSearch();
        // The older search has three results and the newer one has one, so a late reply that was
        // wrongly taken would show in the number of rows.
        w.suggestions.insert(QStringLiteral("6"), suggestionReply({"浦发银行|sh600000", "中信证券|sh600030", "万科A|sz000002"}));
        w.suggestions.insert(QStringLiteral("60"), suggestionReply({"中信证券|sh600030"}));
        w.holdSuggestions = true;
        w.st.type(QStringLiteral("60"));
        QTRY_COMPARE(w.server.heldCount(), 2);
        // Held replies are numbered in order of arrival: 0 is for 6 and 1 is for 60. Releasing the
        // newer one first leaves the older one at index 0 for the next release.
        w.server.releaseHeldAt(1);
        QTRY_COMPARE(w.screen->searchResult().size(), qsizetype(1));
        w.server.releaseHeldAt(0);
        // The result is expected to stay as it is, so the test waits for the old reply to have
        // arrived before it looks.
        w.drain();
        QCOMPARE(w.screen->searchResult().size(), qsizetype(1));
        QCOMPARE(w.screen->searchResult().first().value("symbol").toString(), QStringLiteral("sh600030"));
        QCOMPARE(w.results()->numberOfRowsInSection(0), 1);
    }

    void offlineSearch()
    {
        Watchlist w;
        w.startSearch();
        w.suggestions.insert(QStringLiteral("6"), suggestionReply({"中信证券|sh600030"}));
        w.search(QStringLiteral("6"), 1);
        w.server.clearRequests();
        TestEnv::setOnline(false);
        // The bar now reads 60, but the request for it is not sent. The results for 6 stay in
        // place, the keyboard goes and the message appears.
        w.st.type(QStringLiteral("0"));
        QVERIFY(!w.screen->searchBar()->isFirstResponder());
        QCOMPARE(w.hudText(), QStringLiteral("网络连接已断开"));
        QCOMPARE(w.screen->searchResult().size(), qsizetype(1));
        QCOMPARE(w.results()->numberOfRowsInSection(0), 1);
        w.st.advance(0.95);
        QCOMPARE(w.hudText(), QStringLiteral("网络连接已断开"));
        // 0.95 s and 0.1 s make 1.05 s, so the message lasts about a second here too, and the
        // search stays open after it.
        w.st.advance(0.1);
        QVERIFY(w.hudText().isEmpty());
        QVERIFY(w.screen->isSearchMode());
        w.drain();
        QCOMPARE(w.server.requestCount(), 0);
    }

    void resultRowsAndAdding()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5, 1.0, 0.5);
        Watchlist w;
        w.startSearch();
        w.suggestions.insert(QStringLiteral("6"), suggestionReply({"中信证券|sh600030", "浦发银行|sh600000"}));
        w.search(QStringLiteral("6"), 2);
        TYSearchResultCell* added = w.resultCell(0);
        QCOMPARE(added->reuseIdentifier(), QStringLiteral("search cell"));
        QCOMPARE(added->stockSymbolLabel()->text(), QStringLiteral("600030"));
        QCOMPARE(added->stockNameLabel()->text(), QStringLiteral("中信证券"));
        QCOMPARE(added->selectionStyle(), TableViewCell::SelectionStyleNone);
        Button* mark = w.accessory(0);
        QCOMPARE(mark->titleForState(Control::Normal), QStringLiteral("已添加"));
        QCOMPARE(mark->frame().size(), QSizeF(77, Images::named("bg_icon_add_list.png").size().height()));
        QVERIFY(!mark->backgroundImageForState(Control::Normal).isNull());
        Button* add = w.accessory(1);
        QCOMPARE(add->titleForState(Control::Normal), QString());
        QCOMPARE(add->imageForState(Control::Normal).name(), QStringLiteral("icon_add_list.png"));
        QVERIFY(!add->imageForState(Control::Normal).isNull());
        // The tag is the index of the result the button belongs to; staleAddButtonDoesNothing
        // shows what happens once that index no longer exists.
        QCOMPARE(add->tag(), 1);
        QCOMPARE(w.results()->rectForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)).height(), 44.0);
        ScreenChecks::verifyLabelsFit(w.nav->view());
        w.st.shot(QStringLiteral("watchlist_search"));

        // "已添加" does nothing, nor does the row itself.
        w.press(mark);
        w.press(added);
        QVERIFY(w.screen->isSearchMode());
        QCOMPARE(w.activeRows(QStringLiteral("sh600000")), 0);

        // Adding ends the search, which lists the new row and asks for its quote.
        w.drain();
        // Removes the opening's request from the record, so that the next one counted is the one
        // caused by adding.
        w.server.clearRequests();
        w.press(add);
        QCOMPARE(w.activeRows(QStringLiteral("sh600000")), 1);
        const TYSecurity stored = *TYWatchlistService::securityWithSymbol(QStringLiteral("sh600000"), 1);
        QCOMPARE(stored.name(), QStringLiteral("浦发银行"));
        QCOMPARE(stored.securityTypeId(), 1);
        QCOMPARE(stored.markectPrice(), 0.0);
        QVERIFY(!w.screen->isSearchMode());
        QCOMPARE(w.screen->searchBar()->alpha(), 0.0);
        QCOMPARE(w.table()->frame().top(), 0.0);
        QCOMPARE(w.rows(), 2);
        QCOMPARE(w.rendered(1), QStringLiteral("浦发银行|600000|--||--|--"));
        QTRY_COMPARE(w.quoteRequests().size(), 1);
        // No request is out at this point, so adding a code refreshes the whole list and the
        // request names both rows. While one is out, the added code is asked for alone, as
        // codeAddedWhileQuotesAreOut checks.
        QCOMPARE(w.quoteRequests()[0].path, QStringLiteral("/q=,sh600030,sh600000"));
    }

    // A code added while the quote request of the opening is out reads "--"
    // until its quote comes: asked for once that request has returned, and
    // alone, since the codes that request named have their answer.
    void codeAddedWhileQuotesAreOut()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 12.3, 1.2, 0.5);
        Watchlist w(false);
        addWhileTheOpeningQuotesAreOut(w);
        // A failed check inside the helper returns from the helper only. Without this the test
        // would carry on with a screen that is not in the expected state.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!w.screen->isSearchMode());
        QCOMPARE(w.rows(), 2);
        QCOMPARE(w.rendered(1), QStringLiteral("浦发银行|600000|--||--|--"));
        QCOMPARE(w.quoteRequests().size(), 1);
        w.st.advance(0.5); // the keyboard goes
        QCOMPARE(w.rendered(1), QStringLiteral("浦发银行|600000|--||--|--"));
        w.st.shot(QStringLiteral("watchlist_added_waiting"));

        // The answer out names the first code only; the feed knows both now.
        w.quotes += stockQuote(QStringLiteral("sh600000"), QStringLiteral("10.20"), QStringLiteral("-0.5"), QStringLiteral("0.3"));
        // Cleared before the release, because the answer to the first request triggers the second
        // one, which is meant to go through at once.
        w.holdQuotes = false;
        w.server.releaseHeld();
        // The released reply was built before sh600000 joined the quotes, so this price can only
        // come from the follow-up request.
        QTRY_COMPARE(w.rendered(1), QStringLiteral("浦发银行|600000|10.20|icon_down.png|-0.50%|0.30%"));
        QCOMPARE(w.rendered(0), QStringLiteral("中信证券|600030|21.50|icon_up.png|1.50%|0.80%"));
        w.drain();
        QCOMPARE(w.quoteRequests().size(), 2);
        QCOMPARE(w.quoteRequests()[0].path, QStringLiteral("/q=,sh600030"));
        QCOMPARE(w.quoteRequests()[1].path, QStringLiteral("/q=,sh600000"));
        QVERIFY(!w.screen->isLoading());
        w.st.advance(0.6); // the loading header closes
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        w.st.shot(QStringLiteral("watchlist_added_priced"));
    }

    // A pull made while the request for a code added meanwhile is out asks
    // for every row once that request is in: that request names the added
    // code only, and the other rows would keep their old quotes. The pull's
    // loading lasts until its own answer; the next pull asks once more.
    void pullWhileAddedCodeIsAskedFor()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 12.3, 1.2, 0.5);
        Watchlist w(false);
        addWhileTheOpeningQuotesAreOut(w);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w.rows(), 2);
        w.st.advance(0.5); // the keyboard goes

        // The first answer comes in; the request for the added code is held.
        w.quotes += stockQuote(QStringLiteral("sh600000"), QStringLiteral("10.20"), QStringLiteral("-0.5"), QStringLiteral("0.3"));
        // Holding is still on, so the first answer comes in and the request it triggers for the
        // added code is held in turn.
        w.server.releaseHeld();
        QTRY_COMPARE(w.quoteRequests().size(), 2);
        QTRY_COMPARE(w.server.heldCount(), 1);
        QCOMPARE(w.quoteRequests()[1].path, QStringLiteral("/q=,sh600000"));
        QTRY_COMPARE(w.rendered(0), QStringLiteral("中信证券|600030|21.50|icon_up.png|1.50%|0.80%"));
        // The request for the added code does not count as loading: the opening's refresh has
        // ended although that request is still out.
        QTRY_VERIFY(!w.screen->isLoading());
        w.st.advance(0.6); // the loading header closes

        // The feed moves on; a pull while the added code's request is out
        // waits for it.
        w.quotes = stockQuote(QStringLiteral("sh600030"), QStringLiteral("22.80"), QStringLiteral("2.5"), QStringLiteral("0.9"))
            + stockQuote(QStringLiteral("sh600000"), QStringLiteral("10.40"), QStringLiteral("1.5"), QStringLiteral("0.4"));
        // The pull starts loading at once, but its request has to wait. Two requests on record and
        // one held after draining show that nothing more has been sent.
        w.pull();
        QVERIFY(w.screen->isLoading());
        w.drain();
        QCOMPARE(w.quoteRequests().size(), 2);
        QCOMPARE(w.server.heldCount(), 1);

        // Its answer in (the feed's reply as it was when asked), every row
        // is asked for, and the pull still loads.
        w.server.releaseHeld();
        QTRY_COMPARE(w.quoteRequests().size(), 3);
        QCOMPARE(w.quoteRequests()[2].path, QStringLiteral("/q=,sh600030,sh600000"));
        // The held reply still has the price 10.20 from when it was built and not the newer 10.40,
        // and it names only the added code, so the first row does not move from 21.50.
        QTRY_COMPARE(w.rendered(1), QStringLiteral("浦发银行|600000|10.20|icon_down.png|-0.50%|0.30%"));
        QCOMPARE(w.rendered(0), QStringLiteral("中信证券|600030|21.50|icon_up.png|1.50%|0.80%"));
        // The third request is held as well, so loading must still be on; the answer for the added
        // code alone may not end the pull.
        QVERIFY(w.screen->isLoading());
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        w.st.shot(QStringLiteral("watchlist_pull_after_added"));

        // Turned off first, so that a request sent after this answer would get through and show up
        // in the count below.
        w.holdQuotes = false;
        w.server.releaseHeld();
        QTRY_COMPARE(w.rendered(0), QStringLiteral("中信证券|600030|22.80|icon_up.png|2.50%|0.90%"));
        QCOMPARE(w.rendered(1), QStringLiteral("浦发银行|600000|10.40|icon_up.png|1.50%|0.40%"));
        QTRY_VERIFY(!w.screen->isLoading());
        w.drain();
        QCOMPARE(w.quoteRequests().size(), 3);
        w.st.advance(0.6);
        QCOMPARE(w.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);

        // The next pull, with nothing out, asks once for every row.
        w.quotes = stockQuote(QStringLiteral("sh600030"), QStringLiteral("23.30"), QStringLiteral("3.6"), QStringLiteral("1.2"))
            + stockQuote(QStringLiteral("sh600000"), QStringLiteral("10.70"), QStringLiteral("2.6"), QStringLiteral("0.7"));
        w.pull();
        QTRY_COMPARE(w.rendered(0), QStringLiteral("中信证券|600030|23.30|icon_up.png|3.60%|1.20%"));
        QTRY_VERIFY(!w.screen->isLoading());
        w.drain();
        QCOMPARE(w.quoteRequests().size(), 4);
        QCOMPARE(w.quoteRequests()[3].path, QStringLiteral("/q=,sh600030,sh600000"));
    }

    // A refresh of 500 codes writes their quotes in one transaction on one
    // connection, and the list is read back on that connection.
    void refreshOf500CodesCommitsOnce()
    {
        QStringList rows;
        // Written in a single statement straight to the file, with codes sh600001 to sh600500,
        // status 1 and price 1. For i = 1 the row starts with 'sh600001','股票1',1,1,1.
        for (int i = 1; i <= 500; ++i)
            rows << QStringLiteral("('sh%1','股票%2',1,1,1,'2014-01-01 00:00:00','2014-01-01 00:00:00',1)").arg(600000 + i).arg(i);
        QVERIFY(SqliteFile::exec(TestDatabase::path(),
                                 QStringLiteral("insert into ty_watchlist(symbol_code,name,price,status,watch_type,"
                                                "modified_date,created_date,markect_id) values ")
                                     + rows.join(QLatin1Char(','))));
        const auto quotes = [](const char* price) {
            QString reply;
            for (int i = 1; i <= 500; ++i)
                reply += stockQuote(QStringLiteral("sh%1").arg(600000 + i), QString::fromLatin1(price),
                                    QStringLiteral("1.5"), QStringLiteral("0.8"));
            return reply;
        };
        Watchlist w(false);
        // The opening brings all rows to 21.50, so the later change to 22.50 shows that the pull
        // itself wrote them.
        w.quotes = quotes("21.50");
        w.show();
        QTRY_COMPARE(w.rendered(0), QStringLiteral("股票1|600001|21.50|icon_up.png|1.50%|0.80%"));
        QTRY_VERIFY(!w.screen->isLoading());
        w.drain();
        QCOMPARE(w.rows(), 500);

        w.quotes = quotes("22.50");
        // Created after the opening has been drained, so that only the pull's commits are counted.
        SqliteCommitCounter counter;
        w.pull();
        QTRY_COMPARE(w.rendered(0), QStringLiteral("股票1|600001|22.50|icon_up.png|1.50%|0.80%"));
        QTRY_VERIFY(!w.screen->isLoading());
        w.drain();
        QCOMPARE(w.quoteRequests().size(), 2);
        // Writing row by row outside a transaction would make 500 commits here.
        QCOMPARE(counter.commits(), 1);
        QCOMPARE(counter.connections(), 1);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(),
                                    QStringLiteral("select count(*) from ty_watchlist where price = 22.5")).toInt(), 500);
    }

    void addingAFund_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("stored");
        // The stored symbol takes the prefix "of" whatever market prefix the feed gives, so
        // sz160106 is kept as of160106.
        QTest::newRow("feed symbol with of") << "of000001" << "of000001";
        QTest::newRow("feed symbol with a market prefix") << "sz160106" << "of160106";
    }
    void addingAFund()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, stored);
        Watchlist w;
        w.startSearch();
        // Funds are added as such because this scope is selected. It is chosen again after the
        // search is reopened below.
        SegmentedControl* scopes = w.screen->searchBar()->scopeBar();
        w.st.tap(scopes->convertToWindow(scopes->rectForSegment(1).center()));
        w.suggestions.insert(QStringLiteral("1"), suggestionReply({QStringLiteral("基金|") + suggested}));
        w.search(QStringLiteral("1"), 1);
        w.press(w.accessory(0));
        const std::optional<TYSecurity> row = TYWatchlistService::securityWithSymbol(stored, 1);
        QVERIFY(row);
        QCOMPARE(row->securityTypeId(), 2);
        QCOMPARE(w.rows(), 1);
        // Searched again, the feed's symbol decides whether it reads as added.
        w.startSearch();
        w.st.tap(scopes->convertToWindow(scopes->rectForSegment(1).center()));
        w.search(QStringLiteral("1"), 1);
        // The feed's symbol is compared with the stored one as it stands. of000001 matches and
        // reads 已添加, while sz160106 does not match of160106 and keeps the add button.
        QCOMPARE(w.accessory(0)->titleForState(Control::Normal),
                 suggested == stored ? QStringLiteral("已添加") : QString());
        if (suggested != stored) {
            // Adding it again only makes the same row active again.
            w.press(w.accessory(0));
            QCOMPARE(w.activeRows(stored), 1);
            // All rows are counted here, whatever their status, so a duplicate left inactive would
            // be noticed too.
            QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from ty_watchlist").toInt(), 1);
        }
    }

    void addingARemovedCodeReactivatesIt()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5, 1.0, 0.5);
        const qint32 id = TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1)->securityId();
        // Removing a code keeps its row with another status, and adding the code again has to find
        // that row by its symbol.
        QVERIFY(TYWatchlistService::removeSecurityFromWatchlist(id));
        Watchlist w;
        // This single row is the placeholder, which the add button on the next line confirms.
        QCOMPARE(w.rows(), 1);
        QVERIFY(w.screen->watchlistEmptyAddButton());
        w.startSearch();
        w.suggestions.insert(QStringLiteral("6"), suggestionReply({"中信证券|sh600030"}));
        w.search(QStringLiteral("6"), 1);
        QCOMPARE(w.accessory(0)->titleForState(Control::Normal), QString());
        w.press(w.accessory(0));
        const std::optional<TYSecurity> row = TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1);
        QVERIFY(row);
        QCOMPARE(row->securityId(), id);
        // The row comes back with its last figures instead of dashes, since reactivating it does
        // not reset them.
        QCOMPARE(row->markectPrice(), 21.5);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from ty_watchlist").toInt(), 1);
        QCOMPARE(w.rendered(0), QStringLiteral("中信证券|600030|21.50|icon_up.png|1.00%|0.50%"));
    }

    void failingAddShowsAlert()
    {
        Watchlist w;
        w.startSearch();
        w.suggestions.insert(QStringLiteral("6"), suggestionReply({"中信证券|sh600030"}));
        w.search(QStringLiteral("6"), 1);
        // The table goes away under the screen.
        QVERIFY(SqliteFile::exec(TestDatabase::path(), QStringLiteral("drop table ty_watchlist")));
        w.press(w.accessory(0));
        // Looked for in the whole window, because the alert is not part of the screen's own view.
        const QList<AlertView*> alerts = w.st.window()->findChildren<AlertView*>();
        QCOMPARE(alerts.size(), 1);
        AlertView* alert = alerts.first();
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->title(), QStringLiteral("：（"));
        QCOMPARE(alert->message(), QStringLiteral("添加自选股的时候出错了！"));
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("我知道了"));
        // After a failed add the search stays open and the result keeps its add button, so the
        // user can try again.
        QVERIFY(w.screen->isSearchMode());
        QCOMPARE(w.accessory(0)->titleForState(Control::Normal), QString());
        w.st.shot(QStringLiteral("watchlist_add_failed"));
        QVERIFY(w.st.tap(alert->buttonAtIndex(0)));
        QVERIFY(w.screen->isSearchMode());
    }

    void staleAddButtonDoesNothing()
    {
        Watchlist w;
        w.startSearch();
        w.suggestions.insert(QStringLiteral("6"), suggestionReply({"中信证券|sh600030", "浦发银行|sh600000"}));
        w.search(QStringLiteral("6"), 2);
        // The results shrink under the button before it is tapped.
        w.screen->setSearchResult({});
        // A loose button with tag 1 is passed straight to the handler while the result list is
        // empty, so index 1 is out of range. The handler has to check the tag against the current
        // results before it reads one.
        Button stale;
        stale.setTag(1);
        w.screen->addButtonTapped(&stale);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from ty_watchlist").toInt(), 0);
        QVERIFY(w.screen->isSearchMode());
    }

    void swipeDeletes()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5, 1.0, 0.5);
        storeRow(QStringLiteral("sz000002"), QStringLiteral("万科A"), 1, 9.5, -1.0, 0.5, false);
        Watchlist w;
        QTRY_VERIFY(!w.screen->isLoading());
        w.st.settle();
        const QPointF at = w.rowCentre(0);
        // A horizontal drag of 160 points to the left across the middle of the row; it opens the
        // delete button and does not delete yet.
        w.st.drag(at + QPointF(80, 0), at - QPointF(80, 0));
        QCOMPARE(w.table()->indexPathShowingDeleteConfirmation(), IndexPath::indexPathForRow(0, 0));
        Button* del = w.cell(0)->deleteConfirmationButton();
        QVERIFY(del);
        QCOMPARE(del->titleForState(Control::Normal), QStringLiteral("删除"));
        QVERIFY(w.st.tap(del));
        QCOMPARE(Analytics::records().last().name, QStringLiteral("deleteStockWatchlist"));
        // The deleted code is now found under status 2 and no longer under 1, so the row is marked
        // and not erased.
        QVERIFY(TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 2));
        QVERIFY(!TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1));
        QCOMPARE(w.rows(), 1);
        QCOMPARE(w.rendered(0), QStringLiteral("万科A|000002|9.50|icon_down.png|-1.00%|0.50%"));
    }

    // A finger's swipe across a row slides it aside for its 删除 button: the
    // turnover rate, the row's right column, moves left by the button's
    // width and shows whole beside it.
    void swipedRowShowsItsTurnoverBesideTheButton()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5, 1.0, 12.34);
        storeRow(QStringLiteral("sz000002"), QStringLiteral("万科A"), 1, 9.5, -1.0, 0.5, false);
        Watchlist w;
        QTRY_VERIFY(!w.screen->isLoading());
        // The opening refresh over, its header back out of view.
        w.drain();
        w.st.advance(0.6);
        QCOMPARE(w.table()->contentInset().top, 0.0);
        auto* cell = qobject_cast<TYOptionalStockCell*>(w.cell(0));
        QVERIFY(cell);
        // Measured after the refresh header has closed. While it is open the rows sit lower, and
        // the vertical shift would spoil the comparison after the swipe.
        const QRectF turnover = onScreen(cell->labelTurnoverRate());
        const QPointF at = w.rowCentre(0);
        w.st.drag(at + QPointF(80, 0), at - QPointF(80, 0));
        w.st.advance(1);
        QCOMPARE(w.table()->indexPathShowingDeleteConfirmation(), IndexPath::indexPathForRow(0, 0));
        Button* del = cell->deleteConfirmationButton();
        QVERIFY(del);
        const QRectF button = onScreen(del);
        // With a button 60 wide, a column at x 240 to 320 would move to 180 to 260. It may touch
        // the button's left edge but not run under it.
        QCOMPARE(onScreen(cell->labelTurnoverRate()), turnover.translated(-button.width(), 0));
        QVERIFY(onScreen(cell->labelTurnoverRate()).right() <= button.left());
        QString why;
        QVERIFY2(ScreenChecks::showsWholeText(cell->labelTurnoverRate(), &why), qPrintable(why));
        w.st.shot(QStringLiteral("watchlist_row_swiped"));
    }

    void rowTapOpensDetail_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("stock") << "sh600030" << "中信证券" << 1;
        QTest::newRow("fund") << "of000001" << "华夏成长" << 2;
    }
    void rowTapOpensDetail()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        QFETCH(int, type);
        // Another stock comes first, so that the tap on row 1 shows that the detail screen is
        // given the tapped row and not just the first one.
        storeRow(QStringLiteral("sz000002"), QStringLiteral("万科A"), 1, 9.5, -1.0, 0.5, false);
        storeRow(symbol, name, type, 1.5, 0.5, 0.1);
        Watchlist w;
        // The detail screen's own feeds stay on loopback too.
        w.server.useAsMakerServer();
        QTRY_VERIFY(!w.screen->isLoading());
        w.drain();
        w.st.tap(w.rowCentre(1));
        w.st.advance(1);
        QCOMPARE(w.nav->viewControllers().size(), 2);
        auto* detail = qobject_cast<TYStockDetailViewController*>(w.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->stockSymbol(), symbol);
        QCOMPARE(detail->stockName(), name);
        QCOMPARE(detail->securityType(), type);
        QCOMPARE(detail->stockStatus(), 2);
        // Given back while the detail screen is shown, taken again on return.
        QVERIFY(w.pan->delegate() != w.screen.data());
        w.nav->popViewController(false);
        w.st.advance(1);
        QCOMPARE(w.pan->delegate(), w.screen.data());
    }

    // Row 4 of the side menu, as the app builds it.
    void inTheSideMenu()
    {
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5, 1.0, 0.5);
        // This test goes through the app's own side menu and not the Watchlist fixture, so it
        // needs its own server.
        FakeServer server;
        QVERIFY(server.start());
        LogCapture log;
        for (const char* host : {"TESSALY_QUOTE_SINGLE_HOST", "TESSALY_QUOTE_LIST_HOST", "TESSALY_SUGGEST_HOST",
                                 "TESSALY_MARKET_LIST_HOST"})
            server.useAsHost(host);
        server.useAsMakerServer();
        TYConfiguration::setToken(QStringLiteral("t"));
        SideMenuApp menu;
        auto* screen = menu.openRow<TYWatchlistViewController>(4);
        QVERIFY(screen);
        QVERIFY(screen->revealBlock());
        // The price load of the list (one, though the view loads and shows
        // in one moment) is answered before the swipe: an answer reloads
        // the list, and a reload closes a row's delete button. The feed here
        // answers 404, which the screens log.
        auto feedRequests = [&](const QString& pathPrefix) {
            // Requests that carry an op are left out, since they do not belong to the market feeds
            // counted here.
            int n = 0;
            for (const RecordedRequest& r : server.requests())
                n += r.op.isEmpty() && r.path.startsWith(pathPrefix) ? 1 : 0;
            return n;
        };
        // Three things must hold together: one quote request was sent, the screen has stopped
        // loading, and there are as many logged errors as feed requests, which means each of them
        // has been answered.
        QTRY_VERIFY(feedRequests(QStringLiteral("/q=")) == 1 && !screen->isLoading()
                    && log.count(QStringLiteral("error msg:")) == feedRequests(QStringLiteral("/")));
        QCOMPARE(screen->arrayStocks().size(), 1);
        menu.verifySwipeAndMenuButton(screen);
    }

    void sideMenuPanFilter_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("reaches");
        // An open menu takes the touch even on a row, so that a swipe can act on the menu. With
        // the menu closed, a row keeps its touch for the swipe that deletes.
        QTest::newRow("menu open, on a row") << "menu open" << true;
        QTest::newRow("during a search") << "searching" << false;
        QTest::newRow("on a row") << "row" << false;
        QTest::newRow("below the rows") << "below" << true;
    }
    void sideMenuPanFilter()
    {
        QFETCH(QString, situation);
        QFETCH(bool, reaches);
        storeRow(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5, 1.0, 0.5);
        Watchlist w;
        QTRY_VERIFY(!w.screen->isLoading());
        w.drain();
        QCOMPARE(w.pan->delegate(), w.screen.data());
        // With one stored stock, row 0 is also the last row, and its lower edge is where the free
        // area begins.
        const QRectF last = w.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0));
        QPointF at = w.rowCentre(0);
        // The point lies 40 points below the last row. The other situations use the centre of the
        // row, so "menu open" and "row" differ only in the state of the menu.
        if (situation == QLatin1String("below"))
            at = w.table()->convertToWindow(QPointF(160, last.bottom() + 40));
        else if (situation == QLatin1String("menu open"))
            w.menuOpen = true;
        else if (situation == QLatin1String("searching"))
            w.startSearch();
        QCOMPARE(w.touchReachesMenu(at), reaches);
        // Given back while another screen is shown.
        w.nav->pushViewController(new ViewController(), false);
        w.st.advance(1);
        QVERIFY(!w.pan->delegate());
    }
};

// The test class is declared in this source file with Q_OBJECT, so the moc output has to be
// included after it for its slots to be found and run.
TESSALY_TEST_MAIN(TestWatchlistScreen)
#include "tst_watchlist_screen.moc"
