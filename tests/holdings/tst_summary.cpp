/*
 * Drives the home screen of the app, its history page and its landscape chart end to end against a
 * loopback quote server and a fresh test database. A test stores holdings, sets defaults and
 * builds a Home, whose server answers index and quote requests from fields the test can change at
 * any time. It then waits for the replies, moves the clock or sends touches, and reads labels,
 * frames, chart ranges and recorded requests back from the live views. Stored rows and defaults
 * must be in place before the screen is shown, because showing it loads the book and starts the
 * first refresh.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "AppDelegate.h"
#include "Application.h"
#include "RevealController.h"
#include "ScreenChecks.h"
#include "SideMenuController.h"
#include "TYConfiguration.h"
#include "BarButtonItem.h"
#include "BookRows.h"
#include "Button.h"
#include "Clock.h"
#include "Device.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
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
#include "SqliteFile.h"
#include "SummaryViewController.h"
#include "TYIndexChartViewController.h"
#include "TYPosDetailViewController.h"
#include "TYPositionCell.h"
#include "TYStockCashEditViewController.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"
#include "charts/ChartAxis.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "ChartTestSupport.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>

namespace {
// One row of t_position. The lists below fill it by position, so the field order is part of its
// use and new fields belong at the end. With the defaults price equals buyCost, so a holding that
// names only id, symbol and name has a profit or loss of zero.
struct Holding
{
    int id;
    QString symbol;
    QString name;
    QString type = QStringLiteral("STOCK");
    double buyCost = 10;
    int amount = 100;
    double profit = 0;
    double price = 10;
    double cut = 9;
    double earn = 12;
    QString status = QStringLiteral("LIVE");
};

// Writes the holdings straight into the test database, all in portfolio 1 and not deleted. Call it
// before the home is shown. By default a failed check leaves only this helper: the calling test is
// marked failed but runs on.
void store(const QList<Holding>& holdings)
{
    // The bound values follow the column list, not the field order of Holding: type and status
    // come before price. The assets column is derived here, for example 12.30 * 300 = 3690.
    for (const Holding& h : holdings)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, buy_cost, amount, profit, security_type, "
                           "status, is_deleted, price, assets, cut_point, earn_point) values (?, 1, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
            {h.id, h.symbol, h.name, h.buyCost, h.amount, h.profit, h.type, h.status, h.price, h.price * h.amount, h.cut, h.earn}));
}

// Wraps comma-separated fields as the feed's script line for the index. The closing semicolon
// matters: a test below shows that a piece without one gives no figure.
QString indexReply(const QString& fields)
{
    return QStringLiteral("var hq_str_sh000001=\"%1\";\n").arg(fields);
}

// The home screen in its navigation controller, on the loopback feed. The
// navigation view carries a pan like the side menu's.
// A view's frame in window points.
QRectF windowRect(const View* v)
{
    // Converts the view's own origin, because the position in frame() counts from the superview
    // and not from the window. The size is taken over as it is.
    return QRectF(v->convertToWindow(QPointF(0, 0)), v->frame().size());
}

// Bundles server, window and home screen for one test. The usual order is to store holdings, build
// Home, call waitForReplies(), then check. Pass false to the constructor when the first replies
// must differ from the defaults, set the fields, and call show() afterwards.
struct Home
{
    // Declared first and so destroyed last, after the window and the screen that send it requests.
    FakeServer server;
    ScreenTest st;
    SummaryViewController* home = nullptr;
    NavigationController* nav = nullptr;
    PanGestureRecognizer* sidePan = nullptr;
    // In the order the tests rely on: name, opening value, previous close, current value, then two
    // more. Here 2025.10 is below the previous close of 2030.50, so the header shows a falling
    // index.
    QString index = indexReply(QStringLiteral("上证指数,2031.00,2030.50,2025.10,2040.00,2020.00"));
    // Empty by default: the quote request is answered but carries no price, so the rows keep the
    // prices stored in the database.
    QString quotes;
    int indexStatus = 200;
    int quoteStatus = 200;
    // Keeps quote replies back until server.releaseHeld(), so that a test can look at the screen
    // while a refresh is under way. Index replies are not affected.
    bool holdQuotes = false;

    // The server is up and named as the quote host before the screen exists, so the first request
    // already goes to the loopback feed.
    explicit Home(bool show = true)
    {
        QVERIFY(server.start());
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        // The handler captures this and reads the fields at each request, so a change to index,
        // quotes or a status applies from the next request on. It also means a Home must stay
        // where it was built and not be copied.
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            // Paths outside the quote feed get no scripted reply from here.
            if (!r.path.startsWith(QStringLiteral("/list=")))
                return std::nullopt;
            // Index and quotes share the /list= path; only this exact symbol marks the index
            // request. Whatever else follows the prefix is answered with quotes.
            const bool isIndex = r.path == QStringLiteral("/list=sh000001");
            // The body is encoded as GBK to match the charset in its header; the names in it are
            // Chinese, so another encoding would garble them.
            FakeReply reply = FakeReply::raw(FakeServer::gbk(isIndex ? index : quotes), "application/x-javascript; charset=GBK");
            if (isIndex) {
                reply.status = indexStatus;
            } else {
                reply.status = quoteStatus;
                reply.hold = holdQuotes;
            }
            return reply;
        });
        home = new SummaryViewController();
        nav = new NavigationController(home);
        // Stands in for the side menu's pan. It must be on the navigation view before the screen
        // is shown, since the pages take over its delegate as they appear.
        sidePan = new PanGestureRecognizer();
        nav->view()->addGestureRecognizer(sidePan);
        if (show)
            this->show();
    }
    // The device is shared by the whole run, so a test that turned it, or failed half way through
    // turning it, would otherwise leave the next one in landscape.
    ~Home() { Device::currentDevice()->setOrientation(1); }
    void show()
    {
        st.show(nav);
        st.settle();
    }
    // Tells quote requests from index requests by the comma after the equals sign: the home puts
    // one before each symbol, as in /list=,sh600030,f_000001,sz000002, while the index path has
    // none.
    QList<RecordedRequest> quoteRequests() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(QStringLiteral("/list=,")))
                out << r;
        return out;
    }
    int indexRequests() const
    {
        // Adds the comparison result, 0 or 1, for each recorded request.
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.path == QStringLiteral("/list=sh000001");
        return n;
    }
    // Lets the loopback replies arrive: a marker request answered after them.
    void waitForReplies(int quoteCount, int indexCount)
    {
        // Both counts are totals since the server started, not since the last call, and must be
        // met exactly. After one refresh on showing, a second one therefore waits for 2. The
        // marker comes after the counts and the final settle lets the screen work through what
        // arrived.
        QTRY_COMPARE(quoteRequests().size(), quoteCount);
        QTRY_COMPARE(indexRequests(), indexCount);
        QVERIFY(server.waitForMarker());
        st.settle();
    }
    TableViewCell* cell(int row)
    {
        const IndexPath ip = IndexPath::indexPathForRow(row, 0);
        TableViewCell* c = home->tableView()->cellForRowAtIndexPath(ip);
        // The table gives no cell for a row that is out of view, so the row is scrolled in and
        // asked for again. The result can still be null, for instance for a row that does not
        // exist, and the scroll offset stays changed.
        if (!c) {
            home->tableView()->scrollToRowAtIndexPath(ip, TableView::ScrollPositionBottom, false);
            st.settle();
            c = home->tableView()->cellForRowAtIndexPath(ip);
        }
        return c;
    }
    // One row as the user reads it: name|symbol|price|arrow|P&L|value|cash.
    QString rendered(int row)
    {
        auto* c = qobject_cast<TYPositionCell*>(cell(row));
        if (!c)
            return QStringLiteral("none");
        // The add cell is also a TYPositionCell, so the reuse identifier has to tell it apart
        // before the labels are read.
        if (c->reuseIdentifier() == QStringLiteral("add position cell"))
            return QStringLiteral("add");
        const QString arrow = c->imgArrow()->image().name();
        // The label names do not match their content: stockAmountLabel holds the price and
        // stockPriceLabel the profit or loss. The cash row leaves the first five parts empty and
        // reads |||||8523.00|余额.
        return QStringList{c->stockNameLabel()->text(), c->stockSymbolLabel()->text(), c->stockAmountLabel()->text(),
                           arrow, c->stockPriceLabel()->text(), c->stockMarkectValueLabel()->text(),
                           c->cashLabel()->text()}.join(QLatin1Char('|'));
    }
    QStringList renderedRows()
    {
        QStringList rows;
        const int n = home->tableView()->numberOfRowsInSection(0);
        for (int i = 0; i < n; ++i)
            rows << rendered(i);
        // Reading the lower rows may have scrolled the table, so it goes back to the top for
        // checks and pictures that follow.
        home->tableView()->setContentOffset(QPointF(0, 0), false);
        st.settle();
        return rows;
    }
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(home->view());
        // Without a notice on screen this is a null string, so comparing it with an expected text
        // fails cleanly instead of following a null pointer.
        return hud ? hud->labelText() : QString();
    }
    // Sends press and release itself and then only settles, without moving the clock on, so that a
    // test can look at an animation part way through. pages() needs this for the half-second
    // scroll.
    void tapWithoutWaiting(const QPointF& windowPoint)
    {
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, windowPoint.toPoint());
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, windowPoint.toPoint());
        st.settle();
    }
    void render()
    {
        // The chart must be laid out before its series, ranges or pixels are read; tests call this
        // after the replies are in.
        home->lineChart()->layoutIfNeeded();
        st.settle();
    }
};

// Worked results at the stored prices: the first holding gives (12.30 - 11.00) * 300 + 20 = 410,
// the fund (1.0230 - 1.00) * 1000 = 23, the third (10.50 - 10.00) * 200 - 150 = -50. The fourth is
// sold and must not appear. Many expected texts below depend on these numbers.
const QList<Holding> kThree = {
    {1, "sh600030", "中信证券", "STOCK", 11.0, 300, 20.0, 12.30, 11.07, 14.76},
    {2, "of000001", "华夏成长", "FUND", 1.0, 1000, 0.0, 1.0230, 0, 0},
    {3, "sz000002", "万科Ａ", "STOCK", 10.00, 200, -150, 10.50, 9.45, 12.60},
    {4, "sh601000", "唐山港", "STOCK", 3.0, 100, 0, 3.0, 2.7, 3.6, "SOLD"},
};

// Searches all page records kept since the last clearRecords(), so clear them first when an
// earlier visit to the page must not count.
bool began(const QString& page)
{
    const QList<Analytics::Record> records = Analytics::records();
    return std::any_of(records.begin(), records.end(),
                       [&](const Analytics::Record& r) { return r.kind == "beginPage" && r.name == page; });
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row, with init() before each of these runs. State a test
// leaves in shared objects that init() does not reset reaches the next one.
class TestSummary : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Puts the shared state back to a known start: empty book, network up, 8523 in cash, no
        // analytics records and no side-menu hook. The network flag is text, with 1 for online and
        // 0 for offline, as the offline tests set it.
        TestDatabase::installFresh();
        // A user whose id is known: the home asks the server for none.
        TYConfiguration::setUserId(3);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        Analytics::clearRecords();
        TessalyWidget::setSideBarVisibleHook({});
    }

    // The page control's dots lie over no row: not with the first rows, not
    // after the table is scrolled to its end, not on the closed page.
    void dotsLieOverNoRow()
    {
        // Twelve rows of 44 points under a header of 241 make 769 points, about twice the table's
        // height of 380, so there is something to scroll. The symbols run from sh600030 to
        // sh600041.
        for (int i = 0; i < 12; ++i) {
            BookRows::Position p;
            p.id = i + 1;
            p.symbol = QStringLiteral("sh6000%1").arg(30 + i);
            p.name = QStringLiteral("股票%1").arg(i);
            QVERIFY(BookRows::store(p));
        }
        Home h;
        h.st.advance(1);
        TableView* table = h.home->tableView();
        QVERIFY(table->numberOfRowsInSection(0) >= 12);
        PageControl* dots = h.home->pageControl();
        const QRectF area = windowRect(dots);
        // Checks the labels that are really visible. Each label's rectangle is cut to the table's
        // frame first, since a label scrolled partly out still reports its full size and would
        // seem to touch the dots.
        auto check = [&](const QString& where) {
            int seen = 0;
            // The search goes through the whole view tree, so hidden labels and those with no text
            // are passed over.
            for (Label* label : table->findChildren<Label*>()) {
                if (!label->isShownOnScreen() || label->text().isEmpty())
                    continue;
                const QRectF at = windowRect(label);
                // The table's frame is in its superview's coordinates, so it is the superview that
                // converts the corner to window points.
                const QRectF visible = at.intersected(QRectF(table->superview()->convertToWindow(table->frame().topLeft()),
                                                             table->frame().size()));
                if (visible.isEmpty())
                    continue;
                ++seen;
                QVERIFY2(!visible.intersects(area), qPrintable(where + ": " + label->text()));
            }
            // Guards against an empty pass: if no label were found, nothing would overlap and the
            // test would prove nothing.
            QVERIFY2(seen >= 5, qPrintable(where));
        };
        check("top");
        // The largest offset that still fills the table: content height less visible height. This
        // puts the last row right at the table's lower edge, next to the dots.
        table->setContentOffset(QPointF(0, table->contentSize().height() - table->frame().height()));
        h.st.settle();
        check("end");
        h.st.shot("home_dots_end");
        // The history page sits one page width to the right of the home, so the dots' area is
        // moved by 320 to where it will lie once that page is open.
        QVERIFY(!windowRect(h.home->historyViewController()->view()).intersects(area.translated(320, 0)));
    }

    void navigationAndTitles()
    {
        Home h;
        QCOMPARE(h.home->title(), QString("Kestova"));
        QCOMPARE(h.home->titleArray(), (QStringList{"Kestova", "历史持仓"}));
        auto* search = qobject_cast<Button*>(h.home->navigationItem()->rightBarButtonItem()->customView());
        QVERIFY(search);
        QVERIFY(!search->imageForState(Control::Normal).isNull());
        QCOMPARE(search->frame().size(), Images::named("icon_search_nav.png").size());
        QVERIFY(h.home->navigationItem()->leftBarButtonItem());
        // The interface: pager and table fill the area under the bars.
        QCOMPARE(h.home->scrollView()->frame(), QRectF(0, 0, 320, 416));
        // The rows end above the dots' band.
        QCOMPARE(h.home->tableView()->frame(), QRectF(0, 0, 320, 416 - 36));
        // Two pages of 320 side by side, with no vertical scrolling in the pager.
        QCOMPARE(h.home->scrollView()->contentSize(), QSizeF(640, 416));
        QCOMPARE(h.home->historyViewController()->view()->frame(), QRectF(320, 0, 320, 416 - 36));
        QCOMPARE(h.home->historyViewController()->parentViewController(), h.home);
        QCOMPARE(h.home->pageControl()->numberOfPages(), 2);
        // Converts the lower edge of the control, which has to end exactly at the bottom of the
        // 480-point window.
        QCOMPARE(h.home->pageControl()->convertToWindow(QPointF(0, h.home->pageControl()->frame().height())).y(), 480.0);
        QCOMPARE(h.home->searchBar()->alpha(), 0.0);
        QCOMPARE(h.home->searchBar()->placeholder(), QString("600 / 601 / 000"));
        QCOMPARE(h.home->searchBar()->scopeButtonTitles(), (QStringList{"股票", "基金"}));
        QVERIFY(h.home->isViewLoaded());
        QVERIFY(h.home->vcIsActive());
        QVERIFY(began("首页"));
        // The slider is built and wired to the home, but its container is not in any view at this
        // point.
        QVERIFY(!h.home->sliderContainer()->superview());
        QCOMPARE(h.home->slider()->superview(), h.home->sliderContainer());
        // The container starts as far from the right edge as the slider is wide, so the slider
        // fits on the screen while the rest of the 320-point container reaches past it.
        QCOMPARE(h.home->sliderContainer()->frame(), QRectF(320 - h.home->slider()->frame().width(), 0, 320, h.home->slider()->frame().height()));
        QCOMPARE(h.home->slider()->delegate(), h.home);
    }

    void rows_data()
    {
        QTest::addColumn<QList<int>>("stored"); // indexes into kThree
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("chartNames");
        // The only stored holding is sold, so the book counts as empty: the add cell takes the
        // place of holdings, the cash row follows, and the total is the cash alone.
        QTest::newRow("no live holding") << QList<int>{3} << QStringList{"add", "|||||8523.00|余额"} << "8523.00" << QStringList{};
        QTest::newRow("three, one fund")
            << QList<int>{0, 1, 2, 3}
            << QStringList{"中信证券|600030|12.30|icon_up.png|410.00|3690.00|", "华夏成长|000001|1.0230|icon_up.png|23.00|1023.00|",
                           "万科Ａ|000002|10.50|icon_down.png|-50.00|2100.00|", "|||||8523.00|余额"}
            << "15336.00" << QStringList{"中信证券", "万科Ａ"};
    }
    void rows()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        QFETCH(QStringList, chartNames);
        QList<Holding> holdings;
        for (int i : stored)
            holdings << kThree[i];
        store(holdings);
        Home h;
        // An empty book asks for no quotes. An empty chart stands for an empty book in these two
        // rows only; a book of funds alone would have no chart names and still send a request.
        h.waitForReplies(chartNames.isEmpty() ? 0 : 1, 1);
        QCOMPARE(h.renderedRows(), rows);
        QCOMPARE(h.home->tillNowProfitLabel()->text(), total);
        QStringList names;
        for (const TYPositionEntity& p : h.home->chartDataSource())
            names << p.name();
        QCOMPARE(names, chartNames);
        const bool empty = chartNames.isEmpty();
        // The add cell is taller than a holding's row: 153 points against 44.
        QCOMPARE(h.home->tableView()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height(), empty ? 153.0 : 44.0);
        QCOMPARE(h.home->tableView()->rectForHeaderInSection(0).height(), 241.0);
        // No row offers swipe-to-delete.
        for (int r = 0; r < rows.size(); ++r)
            QVERIFY(!h.home->tableView()->showDeleteConfirmationForRowAtIndexPath(IndexPath::indexPathForRow(r, 0)));
    }

    void profitAndLossSign_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("profit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("arrow");
        // At 200 shares bought for 10.00 the open gain is 0.50 * 200 = 100, and the stored profit
        // is added to it: -150 gives -50.00, -100 gives 0.00 and 0 gives 100.00. Zero counts as
        // up.
        QTest::newRow("loss") << 10.50 << -150.0 << "-50.00" << "icon_down.png";
        QTest::newRow("zero") << 10.50 << -100.0 << "0.00" << "icon_up.png";
        QTest::newRow("gain") << 10.50 << 0.0 << "100.00" << "icon_up.png";
    }
    void profitAndLossSign()
    {
        QFETCH(double, price);
        QFETCH(double, profit);
        QFETCH(QString, shown);
        QFETCH(QString, arrow);
        store({{7, "sh600007", "中国国贸", "STOCK", 10.00, 200, profit, price, 9, 12}});
        Home h;
        h.waitForReplies(1, 1);
        auto* c = qobject_cast<TYPositionCell*>(h.cell(0));
        QCOMPARE(c->stockPriceLabel()->text(), shown);
        QCOMPARE(c->imgArrow()->image().name(), arrow);
        // A name can be set for a picture that failed to load, so the image itself is checked as
        // well.
        QVERIFY(!c->imgArrow()->image().isNull());
        QCOMPARE(c->stockMarkectValueLabel()->text(), QString("2100.00"));
    }

    void rowTaps()
    {
        store({kThree[0]});
        // A holding's detail closes at once without trades to show.
        QVERIFY(SqliteFile::run(TestDatabase::path(),
                                QStringLiteral("insert into t_transaction (tr_id, portfolio_id, symbol, name, amount, price, type, "
                                               "tr_time, pos_id, is_deleted) values (1, 1, 'sh600030', '中信证券', 300, 11, 'BUY', "
                                               "'2013-03-01 10:00:00', 1, 0)"),
                                {}));
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        // Keeps the coach overlay away, which would otherwise take the taps meant for the rows.
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Home h;
        h.waitForReplies(1, 1);
        QVERIFY(h.st.tap(h.cell(0)));
        // A second on the test clock lets the push finish before the top screen is read; the same
        // holds after each tap below.
        h.st.advance(1);
        auto* detail = qobject_cast<TYPosDetailViewController*>(h.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->position().pos_id(), 1);
        QCOMPARE(detail->position().symbol(), QString("sh600030"));
        QVERIFY(detail->isCurrentPosition());
        QVERIFY(!h.home->vcIsActive());
        QVERIFY(h.st.tap(detail->navigationItem()->leftBarButtonItem()->customView()));
        h.st.advance(1);
        QCOMPARE(h.nav->topViewController(), h.home);

        // With one holding stored, row 1 is the cash row. It opens the cash editor, which gets the
        // amount as the stored text and the home as its father.
        QVERIFY(h.st.tap(h.cell(1)));
        h.st.advance(1);
        auto* cash = qobject_cast<TYStockCashEditViewController*>(h.nav->topViewController());
        QVERIFY(cash);
        QCOMPARE(cash->currentAmount(), QString("8523"));
        QCOMPARE(cash->father(), h.home);
    }

    void addButtonOpensTheSearch()
    {
        Home h;
        h.waitForReplies(0, 1);
        Button* add = h.home->positionEmptyAddButton();
        QVERIFY(add);
        const Image plus = Images::named("dashedplus.png");
        QVERIFY(!plus.isNull());
        QVERIFY(!add->imageForState(Control::Highlighted).isNull());
        // Centred in the add cell, which is 320 wide and 153 high, at the picture's own size.
        QCOMPARE(add->frame(), QRectF(QPointF((320 - plus.size().width()) / 2, (153 - plus.size().height()) / 2), plus.size()));
        QVERIFY(add->frame().bottom() <= 153);
        // The coach overlay covers the add cell on a fresh install.
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        // The flag alone only affects a later appearance; the overlay is already up here and must
        // be taken off by hand before the button can be tapped.
        h.home->mask()->removeFromSuperview();
        QVERIFY(h.st.tap(add));
        QVERIFY(h.home->searchBar()->isFirstResponder());
        QVERIFY(h.home->isSearchMode());
    }

    void pages()
    {
        Home h;
        h.waitForReplies(0, 1);
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        h.home->mask()->removeFromSuperview();
        // A half swipe settles back.
        h.st.drag(QPointF(300, 400), QPointF(200, 400), 40);
        h.st.advance(1);
        QCOMPARE(h.home->scrollView()->contentOffset().x(), 0.0);
        QCOMPARE(h.home->pageControl()->currentPage(), 0);
        QCOMPARE(h.home->title(), QString("Kestova"));

        h.st.drag(QPointF(300, 400), QPointF(40, 400));
        h.st.advance(1);
        QCOMPARE(h.home->scrollView()->contentOffset().x(), 320.0);
        QCOMPARE(h.home->pageControl()->currentPage(), 1);
        QCOMPARE(h.home->title(), QString("历史持仓"));
        QCOMPARE(h.home->navigationItem()->title(), QString("历史持仓"));
        // The search button belongs to the first page only; it goes with the page turn and is back
        // after the return.
        QVERIFY(!h.home->navigationItem()->rightBarButtonItem());
        h.st.shot("home_page2");

        h.st.drag(QPointF(40, 400), QPointF(300, 400));
        h.st.advance(1);
        QCOMPARE(h.home->scrollView()->contentOffset().x(), 0.0);
        QCOMPARE(h.home->pageControl()->currentPage(), 0);
        QCOMPARE(h.home->title(), QString("Kestova"));
        QVERIFY(h.home->navigationItem()->rightBarButtonItem());

        // The page control moves the pager over half a second.
        PageControl* dots = h.home->pageControl();
        // Taps three points inside the right end of the control, which asks for the next page.
        h.tapWithoutWaiting(dots->convertToWindow(QPointF(dots->frame().width() - 3, dots->frame().height() / 2)));
        // Dots, title and bar button change at once, while the pager is still on its way.
        QCOMPARE(dots->currentPage(), 1);
        QCOMPARE(h.home->title(), QString("历史持仓"));
        QVERIFY(!h.home->navigationItem()->rightBarButtonItem());
        h.st.advance(0.25);
        const double midway = h.home->scrollView()->contentOffset().x();
        // A quarter of a second into a half-second scroll the pager must be strictly between the
        // pages; a jump or a scroll that has not begun both fail here. The further 0.3 seconds
        // take it past the end.
        QVERIFY2(midway > 0 && midway < 320, qPrintable(QString::number(midway)));
        h.st.advance(0.3);
        QCOMPARE(h.home->scrollView()->contentOffset().x(), 320.0);
    }

    void coachOverlay()
    {
        Home h;
        h.waitForReplies(0, 1);
        View* mask = h.home->mask();
        QVERIFY(mask);
        QCOMPARE(mask->superview(), h.home->view());
        // Reaches from 220 down to 416, the bottom edge of the home's view.
        QCOMPARE(mask->frame(), QRectF(0, 220, 320, 196));
        QCOMPARE(mask->alpha(), 0.7);
        auto* label = mask->findChild<Label*>();
        QCOMPARE(label->text(), QString("点击添加您的持仓"));
        ScreenChecks::verifyLabelsFit(h.nav->view());
        h.st.shot("home_empty_coach");

        // One tap has three effects: the flag is stored, the overlay leaves its superview, and the
        // search opens.
        QVERIFY(h.st.tap(mask));
        QVERIFY(UserDefaults::boolValue("hideMask"));
        QVERIFY(!mask->superview());
        QVERIFY(h.home->searchBar()->isFirstResponder());
        // Gone for good: a later appearance does not bring it back.
        h.nav->pushViewController(new TYPosDetailViewController(), false);
        h.st.settle();
        h.nav->popViewController(false);
        h.st.settle();
        // After the return the home may have dropped the overlay or may still hold it detached;
        // both count as gone.
        QVERIFY(!h.home->mask() || !h.home->mask()->superview());
    }

    void noCoachOnceTheDemoIsGone()
    {
        // Set before the home is built, since whether to make the overlay is decided while the
        // screen comes up.
        UserDefaults::setBool(TessalyWidget::kFakeRemovedKey, true);
        Home h;
        QVERIFY(!h.home->mask());
    }

    void sideMenuGestureRule_data()
    {
        QTest::addColumn<bool>("menuShown");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<bool>("answer");
        // The answer is yes unless a search is open while the menu is closed. An open menu wins
        // over the search, so that it can still be closed by a drag.
        QTest::newRow("menu shown") << true << false << true;
        QTest::newRow("menu shown while searching") << true << true << true;
        QTest::newRow("searching") << false << true << false;
        QTest::newRow("otherwise") << false << false << true;
    }
    void sideMenuGestureRule()
    {
        QFETCH(bool, menuShown);
        QFETCH(bool, searching);
        QFETCH(bool, answer);
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Home h;
        // The closed page, shown after its parent, holds the recogniser last.
        QCOMPARE(h.sidePan->delegate(), h.home->historyViewController());
        // The lambda copies menuShown because the hook is kept in shared state and called later.
        // It is taken out again at the end of the test.
        TessalyWidget::setSideBarVisibleHook([menuShown] { return menuShown; });
        if (searching)
            h.home->searchBarButtonTapped();
        QCOMPARE(h.home->isSearchMode(), searching);
        // Asks the home directly, although the history page is the delegate at this moment, so the
        // rule is tested apart from who holds the recogniser.
        QCOMPARE(h.home->shouldReceiveTouch(h.sidePan, Touch()), answer);
        // Another screen on top takes the recogniser back.
        h.nav->pushViewController(new ViewController(), false);
        h.st.settle();
        QVERIFY(!h.sidePan->delegate());
        TessalyWidget::setSideBarVisibleHook({});
    }

    void offlineRefresh()
    {
        store({kThree[0]});
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Home h;
        // No wait is needed: with the network flag at 0 the notice is up as soon as the screen has
        // settled.
        QCOMPARE(h.hudText(), QString("网络连接已断开"));
        // The notice stays for two seconds: still there at 1.9, gone at 2.1.
        h.st.advance(1.9);
        QCOMPARE(h.hudText(), QString("网络连接已断开"));
        h.st.advance(0.2);
        QVERIFY(ProgressHUD::allHUDsForView(h.home->view()).isEmpty());
        QVERIFY(h.server.waitForMarker());
        // The marker shows that nothing is still on its way. The count of zero also relies on the
        // marker itself not being counted.
        QCOMPARE(h.server.requestCount(), 0);
        // No quote, but the holding's last known price: 3690 + 8523.
        QCOMPARE(h.home->tillNowProfitLabel()->text(), QString("12213.00"));
    }

    void refreshWithHoldings()
    {
        store({kThree[0], kThree[1], kThree[2]});
        Home h(false);
        // Set between building and showing, as the first quote request goes out with show().
        h.holdQuotes = true;
        // The two kinds carry the price in different places: a stock in the fourth field, here
        // 13.50, and a fund in the second, here 1.1000. There is deliberately no piece for
        // sz000002, which must keep its stored price of 10.50.
        h.quotes = QStringLiteral("var hq_str_sh600030=\"中信证券,13.00,12.90,13.50,13.80\";\n"
                                  "var hq_str_f_000001=\"华夏成长,1.1000,3.1000,1.0900,2014-01-02\";\n");
        h.show();
        QTRY_COMPARE(h.server.heldCount(), 1);
        QCOMPARE(h.quoteRequests().size(), 1);
        // The fund is stored as of000001 but requested as f_000001, and its reply comes back under
        // that name too.
        QCOMPARE(h.quoteRequests()[0].path, QString("/list=,sh600030,f_000001,sz000002"));
        // While loading, the list is held 60 points lower to make room for the refresh header. The
        // held reply keeps this state in place long enough to check it.
        QCOMPARE(h.home->tableView()->contentInset().top, 60.0);
        QCOMPARE(h.home->tableView()->contentOffset().y(), -60.0);
        QCOMPARE(h.home->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        h.server.releaseHeld();
        QTRY_COMPARE(h.home->tableView()->contentInset().top, 0.0);
        QCOMPARE(h.home->tableView()->contentOffset().y(), 0.0);
        QCOMPARE(h.home->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QVERIFY(h.home->lastUpdateTime().isValid());
        // At the new price the gain is (13.50 - 11.00) * 300 + 20 = 770 and the value 13.50 * 300
        // = 4050.
        QCOMPARE(h.rendered(0), QString("中信证券|600030|13.50|icon_up.png|770.00|4050.00|"));
        QCOMPARE(h.rendered(1), QString("华夏成长|000001|1.1000|icon_up.png|100.00|1100.00|"));
        // 4050 + 1100 + 2100 + 8523
        QCOMPARE(h.home->tillNowProfitLabel()->text(), QString("15773.00"));
        h.render();
        // Calling value(0) on a list without entries gives a null pointer, which the next line
        // catches. Two points are expected because the fund is not charted.
        const ChartSeries* columns = h.home->lineChart()->series().value(0);
        QVERIFY(columns);
        QCOMPARE(columns->dataPoints().size(), 2);
        QCOMPARE(columns->dataPoints()[0].yValue().toDouble(), 13.5);
        QCOMPARE(h.indexRequests(), 1);
        QCOMPARE(h.home->shIndexLabel()->text(), QString("2025.10"));
    }

    void failedQuotesChangeNoPrice()
    {
        store({kThree[0]});
        Home h(false);
        // The body holds a valid new price on purpose: the status alone must keep 13.50 from being
        // used.
        h.quoteStatus = 500;
        h.quotes = QStringLiteral("var hq_str_sh600030=\"中信证券,13.00,12.90,13.50,13.80\";\n");
        // The capture has to exist before the screen is shown, or the error line could be written
        // before anything listens.
        LogCapture log;
        h.show();
        h.waitForReplies(1, 1);
        QTRY_COMPARE(h.home->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QCOMPARE(h.home->tableView()->contentInset().top, 0.0);
        QCOMPARE(h.home->tableView()->contentOffset().y(), 0.0);
        QCOMPARE(h.rendered(0), QString("中信证券|600030|12.30|icon_up.png|410.00|3690.00|"));
        // The total stands on the last known price, not on nothing.
        QCOMPARE(h.home->tillNowProfitLabel()->text(), QString("12213.00"));
        // A failed refresh must not pass for an update, so the time stays unset.
        QVERIFY(!h.home->lastUpdateTime().isValid());
        QVERIFY(log.contains("error msg: "));
        h.st.shot("home_quotes_failing");
    }

    void pullToRefresh()
    {
        store({kThree[0]});
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Home h;
        h.waitForReplies(1, 1);
        // The refresh on showing leaves its own records; clearing them makes sure that the event
        // found below comes from the pull.
        Analytics::clearRecords();
        h.holdQuotes = true;
        h.st.drag(QPointF(160, 330), QPointF(160, 478), 12);
        QVERIFY(h.home->reloading());
        // The pull's quote reply is now held, so the refresh stays open for the checks and for the
        // second pull.
        QTRY_COMPARE(h.server.heldCount(), 1);
        QCOMPARE(h.home->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        QTRY_COMPARE(h.indexRequests(), 2);
        const auto events = Analytics::records();
        QVERIFY(std::any_of(events.begin(), events.end(), [](const Analytics::Record& r) {
            return r.kind == "event" && r.name == "loadStockPrice" && r.attributes.value("positioning count").toInt() == 1;
        }));
        // A second pull while the first is out does nothing.
        h.st.drag(QPointF(160, 330), QPointF(160, 478), 12);
        QVERIFY(h.server.waitForMarker());
        // Two in total: one from showing the screen, one from the first pull. The marker before it
        // would have let a third request show up.
        QCOMPARE(h.quoteRequests().size(), 2);
        QCOMPARE(h.indexRequests(), 2);
        h.server.releaseHeld();
        QTRY_VERIFY(!h.home->reloading());
        QTRY_COMPARE(h.home->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        h.st.advance(1);
        QCOMPARE(h.home->tableView()->contentOffset().y(), 0.0);
    }

    void offlinePullEndsAtOnce()
    {
        store({kThree[0]});
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Home h;
        h.waitForReplies(1, 1);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        // Calls the header's callback directly, without a drag, so the clock stands where the test
        // left it.
        h.home->refreshHeaderDidTriggerRefresh(h.home->refreshHeaderView());
        QVERIFY(h.home->reloading());
        QCOMPARE(h.hudText(), QString("网络连接已断开"));
        // Reloading is still set when the callback returns and is cleared shortly afterwards on
        // the clock, so eleven milliseconds are enough to see it end. No request was sent, hence
        // the count of one from showing.
        h.st.advance(0.011);
        QVERIFY(!h.home->reloading());
        QCOMPARE(h.quoteRequests().size(), 1);
    }

    void emptyBookRefreshesOnlyTheIndex()
    {
        Home h;
        h.waitForReplies(0, 1);
        QVERIFY(h.server.waitForMarker());
        // The index is the one request: with no holdings there are no symbols to ask a price for.
        QCOMPARE(h.server.requestCount(), 1);
        QCOMPARE(h.home->tillNowProfitLabel()->text(), QString("8523.00"));
        // A pull on an empty book ends by itself.
        h.home->refreshHeaderDidTriggerRefresh(h.home->refreshHeaderView());
        QVERIFY(h.home->reloading());
        h.st.advance(0.011);
        QVERIFY(!h.home->reloading());
    }

    void indexReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("arrow");
        QTest::newRow("falling") << indexReply("上证指数,2031.00,2030.50,2025.10,2040.00") << "2025.10" << "icon_down.png";
        QTest::newRow("rising") << indexReply("上证指数,2031.00,2030.50,2040.00,2040.00") << "2040.00" << "icon_up.png";
        // An opening value or a current value of zero makes the header fall back on the previous
        // close. That equals the close it is compared with, and no change counts as up.
        QTest::newRow("not opened") << indexReply("上证指数,0.00,2030.50,2025.10,0.00") << "2030.50" << "icon_up.png";
        QTest::newRow("no current") << indexReply("上证指数,2031.00,2030.50,0.00,0.00") << "2030.50" << "icon_up.png";
        // These replies give no figure, so the label stays empty. The arrow still names
        // icon_up.png because that is its starting picture; indexWithoutAFigure() checks that it
        // is hidden.
        QTest::newRow("three fields") << indexReply("上证指数,2031.00,2030.50") << "" << "icon_up.png";
        QTest::newRow("no semicolon") << "var hq_str_sh000001=\"上证指数,2031.00,2030.50,2025.10\"" << "" << "icon_up.png";
        QTest::newRow("garbage") << "<html>无</html>;" << "" << "icon_up.png";
        // Each piece that ends in a semicolon is applied in turn, so the later 2035.00 replaces
        // 2025.10 and turns the arrow upward.
        QTest::newRow("two pieces, last wins")
            << indexReply("上证指数,2031.00,2030.50,2025.10") + indexReply("上证指数,2031.00,2030.50,2035.00") << "2035.00"
            << "icon_up.png";
    }
    void indexReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        QFETCH(QString, arrow);
        Home h(false);
        h.index = reply;
        h.show();
        h.waitForReplies(0, 1);
        QTRY_COMPARE(h.home->shIndexLabel()->text(), shown);
        QCOMPARE(h.home->shIndexIndicator()->image().name(), arrow);
        QVERIFY(!h.home->shIndexIndicator()->image().isNull());
    }

    // Until the index quote gives a figure, the header shows none and points
    // nowhere: no rise (or fall) that nobody quoted. A piece that gives no
    // figure later keeps the last one.
    void indexWithoutAFigure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        // The body is a good one, so only the status can keep the figure out.
        QTest::newRow("request fails") << 503 << indexReply("上证指数,2031.00,2030.50,2025.10,2040.00");
        QTest::newRow("garbage") << 200 << "<html>无</html>;";
        QTest::newRow("three fields") << 200 << indexReply("上证指数,2031.00,2030.50");
        // Negative values are refused, unlike zero, which falls back on the previous close. The
        // tiny -0.001 is there because it would round to zero when shown with two decimals.
        QTest::newRow("index -5") << 200 << indexReply("上证指数,2031.00,2030.50,-5,2040.00");
        QTest::newRow("index -0.001") << 200 << indexReply("上证指数,2031.00,2030.50,-0.001,2040.00");
        QTest::newRow("previous close -5") << 200 << indexReply("上证指数,2031.00,-5,2025.10,2040.00");
        // With an opening value of zero the previous close would be shown, and here that is
        // negative too, so nothing is left to show.
        QTest::newRow("not opened, previous close -5") << 200 << indexReply("上证指数,0.00,-5.00,2025.10,0.00");
    }
    void indexWithoutAFigure()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        Home h(false);
        h.index = reply;
        h.indexStatus = status;
        h.show();
        h.waitForReplies(0, 1);
        QCOMPARE(h.home->shIndexLabel()->text(), QString());
        QVERIFY(h.home->shIndexIndicator()->isHidden());
        h.render();
        // The row's name becomes part of a file name: each run of other characters turns into one
        // underscore, so "index -0.001" gives index_0_001.
        h.st.shot(QStringLiteral("home_index_without_figure_")
                  + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_")));

        // A figure, when one comes, with its arrow; then no figure again:
        // the last one stays.
        const QList<QPair<QString, int>> pulls{
            {indexReply(QStringLiteral("上证指数,2031.00,2030.50,2025.10,2040.00")), 200}, {reply, status}};
        // The first pull brings a good figure, the second repeats the reply without one. Both
        // expect 2025.10: the first because it arrived, the second because it was kept.
        for (const auto& [index, indexStatus] : pulls) {
            h.index = index;
            h.indexStatus = indexStatus;
            // Request counts are running totals, so each round waits for one more than it found.
            const int before = h.indexRequests();
            h.home->refreshHeaderDidTriggerRefresh(h.home->refreshHeaderView());
            h.waitForReplies(0, before + 1);
            // Lets the reload flag fall before the next round, because a pull during a reload is
            // ignored.
            h.st.advance(0.011);
            QCOMPARE(h.home->shIndexLabel()->text(), QString("2025.10"));
            QVERIFY(!h.home->shIndexIndicator()->isHidden());
            QCOMPARE(h.home->shIndexIndicator()->image().name(), QString("icon_down.png"));
        }
    }

    void chartRange_data()
    {
        QTest::addColumn<QList<int>>("stored"); // into the rows below
        QTest::addColumn<double>("maxPoint");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("points");
        QTest::newRow("no stock") << QList<int>{} << 10.0 << 10.0 << 0;
        QTest::newRow("fund only") << QList<int>{1} << 10.0 << 10.0 << 0;
        // The limit is the highest of price, stop-loss and target plus 5, so 14.76 + 5 = 19.76,
        // and the axis ends at the whole number below, 19. The value goes through a float on its
        // way, so the expected one does too; a plain 14.76 would differ by more than the
        // comparison allows.
        QTest::newRow("one stock") << QList<int>{0} << double(14.76f) + 5.0 << 19.0 << 1;
        // The stop-loss of 20 is the highest of the three values here, which gives 25. With no
        // stock at all the limit is 10.
        QTest::newRow("stop-loss above the price") << QList<int>{2} << 25.0 << 25.0 << 1;
    }
    void chartRange()
    {
        QFETCH(QList<int>, stored);
        QFETCH(double, maxPoint);
        QFETCH(double, top);
        QFETCH(int, points);
        const QList<Holding> rows = {
            {1, "sh600030", "中信证券", "STOCK", 11.0, 100, 0, 12.30, 11.07, 14.76},
            {2, "of000001", "华夏成长", "FUND", 1.0, 1000, 0, 1.0230, 0, 0},
            {3, "sh600031", "三一重工", "STOCK", 9.0, 100, 0, 10.0, 20.0, 12.0},
        };
        QList<Holding> chosen;
        for (int i : stored)
            chosen << rows[i];
        store(chosen);
        Home h;
        // A fund is not charted but is still quoted, so the fund-only row expects a request
        // although it has no points.
        h.waitForReplies(points + (stored == QList<int>{1} ? 1 : 0), 1);
        h.render();
        ChartView* chart = h.home->lineChart();
        QCOMPARE(chart->frame(), QRectF(0, 30, 320, 160));
        QCOMPARE(chart->series().size(), 3);
        for (ChartSeries* s : chart->series())
            QCOMPARE(s->dataPoints().size(), points);
        QCOMPARE(chart->yAxis()->defaultRange(), ChartRange(0, top));
        // Fixed, whatever the number of holdings.
        QCOMPARE(chart->xAxis()->defaultRange(), ChartRange(-0.5, 5));
        QCOMPARE(h.home->calculateMaxPoint(), maxPoint);
        QVERIFY(!chart->series()[0]->showInLegend());
        // Neither axis zooms: a pinch (the wheel on the desktop) leaves both ranges.
        const ChartRange x = chart->xAxis()->range();
        const ChartRange y = chart->yAxis()->range();
        chart->zoomAtPixel(QPointF(160, 80), 2.0);
        QCOMPARE(chart->xAxis()->range(), x);
        QCOMPARE(chart->yAxis()->range(), y);
    }

    void landscape_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<bool>("presents");
        QTest::addColumn<int>("stocks");
        QTest::newRow("holdings") << QList<int>{0, 1, 2} << false << true << 2;
        // Any live holding is enough to open the chart, even if it is a fund and the chart then
        // has no stock to draw.
        QTest::newRow("funds only") << QList<int>{1} << false << true << 0;
        QTest::newRow("no holding") << QList<int>{} << false << false << 0;
        // The home is covered by another screen and therefore not active, so it must not answer
        // the turn.
        QTest::newRow("screen pushed over") << QList<int>{0} << true << false << 0;
    }
    void landscape()
    {
        QFETCH(QList<int>, stored);
        QFETCH(bool, pushed);
        QFETCH(bool, presents);
        QFETCH(int, stocks);
        QList<Holding> chosen;
        for (int i : stored)
            chosen << kThree[i];
        store(chosen);
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Home h;
        if (pushed) {
            h.nav->pushViewController(new ViewController(), false);
            h.st.settle();
        }
        // Makes the later page check see only what the turn itself recorded.
        Analytics::clearRecords();
        Device::currentDevice()->setOrientation(3);
        h.st.advance(1);
        // Takes the chart from whichever of the two controllers presents it. The cast gives null
        // when neither does, which is the expected result for two of the rows.
        auto* chart = qobject_cast<TYIndexChartViewController*>(h.home->presentedViewController()
                                                                   ? h.home->presentedViewController()
                                                                   : h.nav->presentedViewController());
        QCOMPARE(chart != nullptr, presents);
        if (!presents) {
            QCOMPARE(h.st.window()->interfaceOrientation(), 1);
            return;
        }
        QCOMPARE(chart->modalTransitionStyle(), 1);
        QVERIFY(InterfaceOrientation::isLandscape(h.st.window()->interfaceOrientation()));
        QCOMPARE(chart->positionArray().size(), stocks);
        QCOMPARE(chart->view()->frame().size(), QSizeF(480, 320));
        QVERIFY(!h.home->vcIsActive());
        QVERIFY(began("首页大图界面"));
        // Turning to any of these leaves the same chart object up; turning back to 1, further
        // down, closes it and makes the home active again.
        for (int keeps : {2, 5, 4}) {
            Device::currentDevice()->setOrientation(keeps);
            h.st.advance(1);
            QCOMPARE(h.nav->presentedViewController(), chart);
        }
        QPointer<TYIndexChartViewController> guard(chart);
        Device::currentDevice()->setOrientation(1);
        h.st.advance(1);
        QVERIFY(!h.nav->presentedViewController());
        QCOMPARE(h.st.window()->interfaceOrientation(), 1);
        QVERIFY(h.home->vcIsActive());
    }

    void landscapeChart_data()
    {
        QTest::addColumn<QList<double>>("triples"); // price, stop-loss, target per holding
        QTest::addColumn<double>("top");
        QTest::newRow("none") << QList<double>{} << 10.0;
        // For the second holding the price of 31.5 is above its target of 30, so the price sets
        // the limit: 31.5 + 5 = 36.5, cut to 36.
        QTest::newRow("8.2 and 31.5") << QList<double>{8.2, 7.38, 8.0, 31.5, 28.35, 30.0} << 36.0;
        QTest::newRow("12.3 alone") << QList<double>{12.3, 11.07, 14.76} << 19.0;
    }
    void landscapeChart()
    {
        QFETCH(QList<double>, triples);
        QFETCH(double, top);
        ScreenTest st;
        auto* screen = new TYIndexChartViewController();
        QList<TYPositionEntity> positions;
        // Steps through whole groups of three; the bound stops before a group that is not
        // complete, and an empty list gives no positions.
        for (int i = 0; i + 2 < triples.size(); i += 3) {
            TYPositionEntity e;
            e.setName(QStringLiteral("股%1").arg(i));
            e.setPrice(triples[i]);
            e.setCutpoint(triples[i + 1]);
            e.setEarnpoint(triples[i + 2]);
            positions << e;
        }
        // Handed over before the screen is shown, as the chart is built from this array.
        screen->setPositionArray(positions);
        // The value 24 is 8 + 16, the bits for orientations 3 and 4, which are the two accepted by
        // the lines below.
        QCOMPARE(screen->supportedInterfaceOrientations(), 24);
        QVERIFY(screen->shouldAutorotateToInterfaceOrientation(3));
        QVERIFY(screen->shouldAutorotateToInterfaceOrientation(4));
        QVERIFY(!screen->shouldAutorotateToInterfaceOrientation(1));
        st.show(screen);
        screen->lineChart()->layoutIfNeeded();
        QCOMPARE(screen->lineChart()->yAxis()->defaultRange(), ChartRange(0, top));
        QCOMPARE(screen->lineChart()->xAxis()->defaultRange(), ChartRange(-0.5, 5));
        QCOMPARE(screen->lineChart()->series().size(), 3);
        for (ChartSeries* series : screen->lineChart()->series())
            QCOMPARE(series->dataPoints().size(), positions.size());
    }

    void networkLostNotice()
    {
        store({kThree[0]});
        Home h(false);
        // With the reply held back, the refresh can end only through the notification, not because
        // prices arrived.
        h.holdQuotes = true;
        h.show();
        QTRY_COMPARE(h.server.heldCount(), 1);
        QCOMPARE(h.home->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        NotificationCenter::defaultCenter()->postNotification(AppDelegate::kNetworkConnectivityWasLostNotification);
        QCOMPARE(h.home->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QCOMPARE(h.hudText(), QString("网络连接已断开"));
        h.st.advance(2.1);
        QVERIFY(ProgressHUD::allHUDsForView(h.home->view()).isEmpty());
        // Lets the waiting reply out before the server and the screen are taken down.
        h.server.releaseHeld();
    }

    // Row 0 of the side menu, as the app builds it.
    void inTheSideMenu()
    {
        TYConfiguration::setToken(QStringLiteral("t"));
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        server.serveGet(QStringLiteral("/list="), FakeReply::raw(FakeServer::gbk(indexReply("上证指数,2031.00,2030.50,2025.10")),
                                                                  "application/x-javascript; charset=GBK"));
        ScreenTest st;
        // Starts the real application delegate instead of the Home helper, so the menu, the
        // navigation and the home are wired together as in use. Token and defaults therefore have
        // to be set beforehand.
        auto app = std::make_unique<AppDelegate>();
        app->didFinishLaunchingWithOptions(Application::sharedApplication(), {});
        // From here on, touches and settling go to the app's own window.
        st.useWindow(app->window());
        st.settle();
        auto* nav = qobject_cast<NavigationController*>(app->revealController()->contentViewController());
        auto* home = qobject_cast<SummaryViewController*>(nav->topViewController());
        QVERIFY(home);
        QVERIFY(home->vcIsActive());
        // The closed page, shown after the home, holds the side-menu pan.
        QCOMPARE(nav->view()->gestureRecognizers().value(0)->delegate(), home->historyViewController());
        QTRY_COMPARE(home->shIndexLabel()->text(), QString("2025.10"));
        // Paging left does not open the menu.
        st.drag(QPointF(300, 400), QPointF(40, 400));
        st.advance(1);
        QCOMPARE(home->pageControl()->currentPage(), 1);
        // The same drag could be read as a pan for the side menu, so both results are checked: the
        // page turned and the menu stayed shut.
        QVERIFY(!app->revealController()->isMenuShowing());
        // The bar button opens the menu; a drag across the content closes it.
        QVERIFY(st.tap(home->navigationItem()->leftBarButtonItem()->customView()));
        st.advance(0.3);
        QVERIFY(app->revealController()->isMenuShowing());
        QVERIFY(home->shouldReceiveTouch(nav->view()->gestureRecognizers().value(0), Touch()));
        // Takes the app down while the window helper and the server are still there.
        app.reset();
    }

    void looks()
    {
        // The columns are drawn grown, not in the middle of their entry.
        Clock::setInstantAnimations(true);
        // The guard resets the shared clock on each way out, including the early return of a
        // failed check.
        auto restore = qScopeGuard([] { Clock::setInstantAnimations(false); });
        store({kThree[0], kThree[1], kThree[2]});
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Home h;
        h.waitForReplies(1, 1);
        h.render();
        QCOMPARE(h.home->headerView()->frame().height(), 241.0);
        // Needs the finished layout, so it comes after the replies and the chart's layout pass.
        ScreenChecks::verifyLabelsFit(h.nav->view());
        // Every image a shown view names is there; only the cash row's arrow is empty.
        for (ImageView* image : h.home->view()->findChildren<ImageView*>()) {
            if (!image->isShownOnScreen() || !image->image().isNull())
                continue;
            auto* cell = qobject_cast<TYPositionCell*>(image->superview());
            // Allows a shown but empty image in one place: the arrow of the row whose cash label
            // reads 余额. The message names position and class, because many views are searched.
            QVERIFY2(cell && cell->imgArrow() == image && cell->cashLabel()->text() == "余额",
                     qPrintable(QString("empty image at %1,%2 in %3").arg(image->frame().x()).arg(image->frame().y())
                                    .arg(image->superview()->metaObject()->className())));
        }
        const QImage shot = h.st.grab();
        h.st.shot("home_holdings");
        ChartView* chart = h.home->lineChart();
        ChartSeries* columns = chart->series()[0];
        const QPointF top = chart->pixelForPoint(columns, 0);
        const double zeroY = chart->plotArea().bottom();
        // Samples half way between the column's top and the zero line, well away from its edges,
        // where the background would mix in. The point is mapped to the window because the grabbed
        // picture is in window coordinates.
        const QPoint columnMid = chart->drawingSurface()->mapTo(h.st.window(), QPointF(top.x(), (top.y() + zeroY) / 2).toPoint());
        const QColor column = shot.pixelColor(columnMid);
        // The column is filled with a gradient, so its colour has to lie between the two end
        // colours and not match one value.
        QVERIFY2(ChartTestSupport::colourBetween(column, QColor(0, 106, 205), QColor(83, 141, 219)), qPrintable(column.name()));
        // Series 1 carries the stop-loss; its mark over the first stock has to be clearly green,
        // within limits that leave room for smoothing.
        const QPoint cut = chart->drawingSurface()->mapTo(h.st.window(), chart->pixelForPoint(chart->series()[1], 0).toPoint());
        const QColor green = shot.pixelColor(cut);
        QVERIFY2(green.green() > 150 && green.red() < 60 && green.blue() < 80, qPrintable(green.name()));
    }

    void landscapeLooks()
    {
        Clock::setInstantAnimations(true);
        auto restore = qScopeGuard([] { Clock::setInstantAnimations(false); });
        QList<Holding> seven;
        const char* names[] = {"中信证券", "万科Ａ", "三一重工", "中国石油", "贵州茅台", "格力电器", "招商银行"};
        const double prices[] = {12.30, 10.50, 8.20, 9.15, 31.50, 27.80, 11.60};
        // Symbols run from sh600010 to sh600016. Cost equals price, and stop-loss and target lie
        // ten percent below and twenty percent above it.
        for (int i = 0; i < 7; ++i)
            seven << Holding{10 + i, QStringLiteral("sh6000%1").arg(10 + i), QString::fromUtf8(names[i]), "STOCK", prices[i], 100, 0,
                             prices[i], prices[i] * 0.9, prices[i] * 1.2};
        store(seven);
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Home h;
        h.waitForReplies(1, 1);
        Device::currentDevice()->setOrientation(4);
        h.st.advance(1);
        auto* chart = qobject_cast<TYIndexChartViewController*>(h.nav->presentedViewController());
        QVERIFY(chart);
        chart->lineChart()->layoutIfNeeded();
        h.st.settle();
        // The highest target is 37.8, and with 5 added it makes 42.8, cut to 42.
        QCOMPARE(chart->lineChart()->yAxis()->defaultRange(), ChartRange(0, 42)); // 31.5 * 1.2 + 5
        h.st.shot("home_landscape_chart");
    }
};

// The test class is declared in a source file with Q_OBJECT, so its generated moc code has to be
// included after it, as the last line does; without it the build fails to link.
TESSALY_TEST_MAIN(TestSummary)
#include "tst_summary.moc"
