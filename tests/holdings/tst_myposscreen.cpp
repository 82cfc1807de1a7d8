/*
 * Runs the current-holdings screen against a seeded database and a loopback server, and checks its
 * rows, requests, overlays and navigation. A test first writes its rows and user defaults, then
 * builds a MyPos, whose constructor starts the server, shows the screen and lets half a second
 * pass. That order matters because the screen already loads while MyPos is being constructed.
 * Afterwards the tests move time on through ScreenTest, and read the result from the rendered
 * cells, the overlays, the navigation stack and the server's request log.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "AppDelegate.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "FakeServer.h"
#include "HttpRequestOperation.h"
#include "Device.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "PageControl.h"
#include "PanGestureRecognizer.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "SqliteFile.h"
#include "TYHistoryPosViewController.h"
#include "TYHttpService.h"
#include "TYMyPosViewController.h"
#include "TYPosDetailViewController.h"
#include "TYPositionAddViewController.h"
#include "TYPositionCell.h"
#include "TYSearchResultCell.h"
#include "TYSlider.h"
#include "TYStockCashEditViewController.h"
#include "TableView.h"
#include "Touch.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QMouseEvent>
#include <QUrlQuery>

namespace {
// Inserts one holding in portfolio 1 with a fixed amount of 1000 and a cost of 1.0, so assets are
// price times 1000: 12.30 gives 12300. The bound values follow the order of the question marks,
// not the full column list, since the constants sit between them. A failing QVERIFY here returns
// only from this helper and marks the test failed; the caller keeps running.
void store(int id, const QString& symbol, const QString& name, const QString& type, double price, const QString& status = "LIVE")
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        "insert into t_position (pos_id, portfolio_id, symbol, name, buy_cost, amount, profit, security_type, status, "
        "is_deleted, price, assets, cut_point, earn_point) values (?, 1, ?, ?, 1.0, 1000, 0, ?, ?, 0, ?, ?, 0, 0)",
        {id, symbol, name, type, status, price, price * 1000}));
}

// The reduced screen in its navigation controller, the quote and suggestion
// feeds on loopback. Nothing opens it in the app, so the test does.
struct MyPos
{
    // Declared before the screen harness so that it is destroyed after it; the screen's teardown
    // still has a server to talk to.
    FakeServer server;
    ScreenTest st;
    TYMyPosViewController* screen = nullptr;
    NavigationController* nav = nullptr;
    PanGestureRecognizer* sidePan = nullptr;
    // Body of each reply outside /suggest/. The handler reads it when a request arrives, not when
    // the handler is set.
    QString quotes;

    // If the server does not start, QVERIFY returns from the constructor early and screen and nav
    // stay null.
    explicit MyPos(const QString& quoteReply = QString())
        : quotes(quoteReply)
    {
        QVERIFY(server.start());
        // The hosts are redirected before the screen is created, since its first quote request
        // goes out on appearance.
        for (const char* host : {"TESSALY_SUGGEST_HOST", "TESSALY_QUOTE_LIST_HOST"})
            server.useAsHost(host);
        // The lambda holds this, so a MyPos must stay where it was built. An index request would
        // get a normal reply too, which is why the tests count requests by path instead of relying
        // on an error.
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            // The typed text is ignored: each search yields the same single match. The body is
            // encoded as GBK to agree with the charset in its content type.
            if (r.path.startsWith(QStringLiteral("/suggest/")))
                return FakeReply::raw(FakeServer::gbk(QStringLiteral(
                                          "var suggestdata_1=\"600030,11,600030,sh600030,中信证券;\";")),
                                      "text/plain; charset=GBK");
            return FakeReply::raw(FakeServer::gbk(quotes), "application/x-javascript; charset=GBK");
        });
        screen = new TYMyPosViewController();
        nav = new NavigationController(screen);
        // Plays the side menu's pan, so that a test can ask the screen whether this recognizer may
        // receive a touch.
        sidePan = new PanGestureRecognizer();
        nav->view()->addGestureRecognizer(sidePan);
        st.show(nav);
        st.advance(0.5);
    }
    // Counts over the whole life of the server, so a second refresh shows as 2, not as another 1.
    // The bool from startsWith adds 0 or 1.
    int quoteRequests() const
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.path.startsWith(QStringLiteral("/list=,"));
        return n;
    }
    // Looks for the index symbol anywhere in the path, so it is caught both alone and inside a
    // longer quote list.
    int indexRequests() const
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.path.contains(QStringLiteral("sh000001"));
        return n;
    }
    // Waits until no request operation is left below the screen, then settles the layout. Wait for
    // the request to reach the server first: before one has started the list is empty too, and
    // this would return at once.
    void settleReplies()
    {
        QTRY_VERIFY(screen->findChildren<HttpRequestOperation*>().isEmpty());
        st.settle();
    }
    TableView* table() const { return screen->currentPosTableView(); }
    TYPositionCell* cell(int row) const
    {
        return qobject_cast<TYPositionCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
    // Joins name, symbol, price, market value and cash caption with bars. The third part comes
    // from stockAmountLabel, which shows the price on this screen. A cash row fills only the last
    // two parts, as in "|||8523.00|余额"; the add row and a missing cell give the words "add" and
    // "none".
    QString rendered(int row) const
    {
        TYPositionCell* c = cell(row);
        if (!c)
            return QStringLiteral("none");
        if (c->reuseIdentifier() == QStringLiteral("add position cell"))
            return QStringLiteral("add");
        return QStringList{c->stockNameLabel()->text(), c->stockSymbolLabel()->text(), c->stockAmountLabel()->text(),
                           c->stockMarkectValueLabel()->text(), c->cashLabel()->text()}.join(QLatin1Char('|'));
    }
    int hudCount() const { return int(ProgressHUD::allHUDsForView(screen->view()).size()); }
    // Gives an empty string when no overlay is up, so a comparison fails instead of dereferencing
    // null.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen->view());
        return hud ? hud->labelText() : QString();
    }
};

bool began(const QString& page)
{
    const QList<Analytics::Record> records = Analytics::records();
    return std::any_of(records.begin(), records.end(),
                       [&](const Analytics::Record& r) { return r.kind == "beginPage" && r.name == page; });
}
} // namespace

class TestMyPosScreen : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. Database, defaults and analytics records
    // outlive a single test, so they are reset here; a test that wants another network status
    // overrides it before building MyPos.
    void init()
    {
        TestDatabase::installFresh();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        Analytics::clearRecords();
    }

    // The only stored row is SOLD and must not appear among the current holdings, which leaves the
    // add row and the cash row.
    void noLiveHolding()
    {
        store(4, "sh601000", "唐山港", "STOCK", 3.0, "SOLD");
        MyPos m;
        m.st.advance(1);
        QCOMPARE(m.screen->title(), QString("当前持仓"));
        QCOMPARE(m.screen->titleArray(), (QStringList{"当前持仓", "历史持仓"}));
        QVERIFY(began("我的持仓界面"));
        QCOMPARE(m.table()->numberOfRowsInSection(0), 2);
        QCOMPARE(m.rendered(0), QString("add"));
        QCOMPARE(m.rendered(1), QString("|||8523.00|余额"));
        QVERIFY(m.screen->positionEmptyAddButton()->isShownOnScreen());
        // No quotes to ask for, and never the index.
        QCOMPARE(m.server.requestCount(), 0);
        // The header is the column bar alone.
        View* header = m.screen->headerView();
        QCOMPARE(header->frame(), QRectF(0, 0, 320, 21));
        QCOMPARE(m.table()->rectForHeaderInSection(0).height(), 21.0);
        // findChildren follows child order, so the comparison checks the order of the columns as
        // well as their text.
        QStringList titles;
        for (Label* l : header->findChildren<Label*>())
            titles << l->text();
        QCOMPARE(titles, (QStringList{"股票名称", "最新价格", "盈亏", "市值"}));
        QVERIFY(!m.screen->lineChart());
        QVERIFY(!m.screen->tillNowProfitLabel());
        QVERIFY(!m.screen->shIndexLabel());
        QVERIFY(!m.screen->mask());
        // The same pager and closed page as the home's; the rows end above
        // the band of the page dots.
        const double rowsHeight = 416 - PageControl::sizeForNumberOfPages(2).height();
        QCOMPARE(m.table()->frame(), QRectF(0, 0, 320, rowsHeight));
        QCOMPARE(m.screen->historyViewController()->view()->frame(), QRectF(320, 0, 320, rowsHeight));
        QCOMPARE(m.screen->historyViewController()->parentViewController(), m.screen);
        QCOMPARE(m.screen->pageControl()->numberOfPages(), 2);
        QCOMPARE(m.screen->refreshHeaderView()->superview(), m.table());
        m.st.shot("mypos_empty");
    }

    // The quote replaces the stored price: 12.55 is the fourth field of the reply, and 12.55 times
    // 1000 gives the market value 12550.00, where the stored 12.30 would give 12300.00. The fund
    // is stored as of000001 but answered under f_000001.
    void holdingsAndTheirRefresh()
    {
        store(1, "sh600030", "中信证券", "STOCK", 12.30);
        store(2, "of000001", "华夏成长", "FUND", 1.0234);
        MyPos m(QStringLiteral("var hq_str_sh600030=\"中信证券,12.40,12.30,12.55,12.60,12.20\";\n"
                               "var hq_str_f_000001=\"华夏成长,1.0567,3.2,1.0234,2014-06-10\";\n"));
        // The refresh on appearance: the loading state, one list-quote request.
        QTRY_COMPARE(m.quoteRequests(), 1);
        m.settleReplies();
        m.st.advance(0.5);
        QCOMPARE(m.indexRequests(), 0);
        QCOMPARE(m.rendered(0), QString("中信证券|600030|12.55|12550.00|"));
        // A fund's price with two decimals here.
        QCOMPARE(m.rendered(1).section('|', 0, 1), QString("华夏成长|000001"));
        const QString fundPrice = m.rendered(1).section('|', 2, 2);
        QVERIFY2(QRegularExpression("^\\d+\\.\\d\\d$").match(fundPrice).hasMatch(), qPrintable(fundPrice));
        QCOMPARE(m.rendered(2), QString("|||8523.00|余额"));
        // The inset is back at zero and an update time is set, so the loading state has ended.
        QCOMPARE(m.table()->contentInset().top, 0.0);
        QVERIFY(m.screen->lastUpdateTime().isValid());
        m.st.shot("mypos_holdings");

        // Pull to refresh: quotes again, still no index.
        m.st.drag(QPointF(160, 150), QPointF(160, 300), 20);
        QTRY_COMPARE(m.quoteRequests(), 2);
        m.settleReplies();
        m.st.advance(0.5);
        QCOMPARE(m.indexRequests(), 0);
        QVERIFY(!m.screen->reloading());
    }

    // With network status 0 the stored price stays on show. Only the displayed price is rounded:
    // 1.0234 reads 1.02, while the market value is still 1023.40 and not 1020.00.
    void fundPriceTwoDecimals()
    {
        store(2, "of000001", "华夏成长", "FUND", 1.0234);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        MyPos m;
        QCOMPARE(m.rendered(0), QString("华夏成长|000001|1.02|1023.40|"));
    }

    void networkLostOverlayForOneSecond()
    {
        MyPos m;
        m.st.advance(1);
        NotificationCenter::defaultCenter()->postNotification(AppDelegate::kNetworkConnectivityWasLostNotification);
        m.st.settle();
        QCOMPARE(m.hudText(), QString("网络连接已断开"));
        QCOMPARE(m.screen->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        // The two steps bracket the one-second lifetime: still up after 0.9 seconds, gone after
        // 1.1.
        m.st.advance(0.9);
        QCOMPARE(m.hudCount(), 1);
        m.st.advance(0.2);
        QCOMPARE(m.hudCount(), 0);
    }

    // An overlay put up by someone else must survive when the one from showHud times out, so the
    // remaining list has to hold exactly the older one.
    void onlyTheNewestOverlayGoes()
    {
        MyPos m;
        m.st.advance(1);
        ProgressHUD* older = ProgressHUD::showHUDAddedTo(m.screen->view(), false);
        m.screen->showHud();
        m.st.advance(1.1);
        QCOMPARE(ProgressHUD::allHUDsForView(m.screen->view()), QList<ProgressHUD*>{older});
    }

    void failedReplyShowsItsText()
    {
        MyPos m;
        m.st.advance(1);
        // Calls the service callback directly, with no request behind it. The error code is turned
        // into its message; the later successful call must add no overlay, which can be told only
        // once the first has gone.
        m.screen->serviceDidReceiveResponseForService(nullptr, "REQUEST_TIMEOUT_ERROR", "DataSync", false);
        QCOMPARE(m.hudText(), QString("网络请求超时，请稍后再试"));
        m.st.advance(1.1);
        QCOMPARE(m.hudCount(), 0);
        m.screen->serviceDidReceiveResponseForService(nullptr, "", "DataSync", true);
        QCOMPARE(m.hudCount(), 0);
    }

    void rowTaps()
    {
        store(1, "sh600030", "中信证券", "STOCK", 12.30);
        // A holding's detail closes at once without trades to show.
        QVERIFY(SqliteFile::run(TestDatabase::path(),
                                QStringLiteral("insert into t_transaction (tr_id, portfolio_id, symbol, name, amount, price, type, "
                                               "tr_time, pos_id, is_deleted) values (1, 1, 'sh600030', '中信证券', 300, 11, 'BUY', "
                                               "'2013-03-01 10:00:00', 1, 0)"),
                                {}));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        MyPos m;
        m.st.advance(1.5);
        QVERIFY(m.st.tap(m.cell(0)));
        m.st.advance(1);
        auto* detail = qobject_cast<TYPosDetailViewController*>(m.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->position().symbol(), QString("sh600030"));
        QVERIFY(detail->isCurrentPosition());
        m.nav->popViewController(false);
        m.st.advance(1.5);
        // With one holding and no add row, row 1 is the cash row. The editor receives the stored
        // "8523", not the formatted "8523.00" of the cell.
        QVERIFY(m.st.tap(m.cell(1)));
        m.st.advance(1);
        auto* cash = qobject_cast<TYStockCashEditViewController*>(m.nav->topViewController());
        QVERIFY(cash);
        QCOMPARE(cash->currentAmount(), QString("8523"));
        QCOMPARE(cash->father(), m.screen);
    }

    void searchAndSlider()
    {
        MyPos m;
        m.st.advance(1);
        QVERIFY(m.st.tap(m.screen->navigationItem()->rightBarButtonItem()->customView()));
        QVERIFY(m.screen->isSearchMode());
        // While searching the side-menu pan gets no touch.
        QVERIFY(!m.screen->shouldReceiveTouch(m.sidePan, Touch()));
        m.st.type("6");
        QTRY_COMPARE(m.screen->searchResult().size(), 1);
        m.st.settle();
        TableView* results = m.screen->searchDisplayController()->searchResultsTableView();
        auto* row = qobject_cast<TYSearchResultCell*>(results->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(row);
        QVERIFY(m.st.tap(row->accessoryView()));
        QCOMPARE(m.screen->sliderContainer()->superview(), m.screen->view());
        m.st.shot("mypos_slider");
        // Delivers the slider's choice directly instead of dragging it; 200 must arrive as the
        // quantity of the add screen, and search mode must end.
        m.screen->sliderDidSelectValue(200, nullptr, m.screen->searchResult().first());
        m.st.advance(0.5);
        auto* add = qobject_cast<TYPositionAddViewController*>(m.nav->topViewController());
        QVERIFY(add);
        QCOMPARE(add->quantity(), 200);
        QCOMPARE(add->father(), m.screen);
        QVERIFY(!m.screen->isSearchMode());
    }

    // A missing user id and a stored ty_invest row give first-load work something to act on, so
    // the zero requests at the end mean more than an empty table would.
    void noLandscapeChartNorFirstLoadTasks()
    {
        UserDefaults::remove(QStringLiteral("TY_KEY_USER_ID"));
        FakeServer maker;
        QVERIFY(maker.start());
        maker.useAsMakerServer();
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            "insert into ty_invest (id, invest_symbol, name, quantity, markect_price, markect_value, invest_type, status, "
            "created_date, modified_date, buy_price, fake) values (9, 'sh601318', 'n', 100, 40, 4000, 1, 1, "
            "'2012-05-06 10:11:12', '2012-05-06 10:11:12', 38, 0)", {}));
        store(1, "sh600030", "中信证券", "STOCK", 12.30);
        MyPos m;
        m.st.advance(1);
        Device::currentDevice()->setOrientation(3);
        m.st.advance(1);
        // The device object is shared and init does not reset it, so the orientation is put back
        // here.
        Device::currentDevice()->setOrientation(1);
        m.st.settle();
        QCOMPARE(m.nav->topViewController(), m.screen);
        QVERIFY(!m.screen->presentedViewController());
        // Zero is also what too early a look would show, so the count is taken after this wait and
        // a settle.
        QVERIFY(maker.waitForMarker());
        m.st.settle();
        QCOMPARE(maker.requestCount(), 0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
TESSALY_TEST_MAIN(TestMyPosScreen)
#include "tst_myposscreen.moc"
