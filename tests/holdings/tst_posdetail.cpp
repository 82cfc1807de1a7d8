/*
 * Drives a holding's detail screen, with its summary, trade log and market pages, against a
 * loopback server and a fresh database, and checks what the user would see. A test stores its
 * trades, opens the page through Rig::open, then works it with taps, drags and saved forms. Labels
 * on screen, the local tables and the server's ServerTradeBook must agree at the end. Screen time
 * is faked, so slides and overlays move with st.advance, while replies come through the event loop
 * and are awaited with QTRY macros or letRepliesIn. A trade has to be stored before the page
 * opens, since a holding without trades closes its page.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "BookRows.h"
#include "Button.h"
#include "Clock.h"
#include "Device.h"
#include "FakeServer.h"
#include "Images.h"
#include "Label.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PageChecks.h"
#include "PageControl.h"
#include "PanGestureRecognizer.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "ServerTradeBook.h"
#include "SegmentedControl.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "SqliteFile.h"
#include "TYCashFlowCell.h"
#include "TYConfiguration.h"
#include "TYPosDetailViewController.h"
#include "TYPosSumryViewController.h"
#include "TYPositionLogViewController.h"
#include "TYPositionService.h"
#include "TYStockDetailViewController.h"
#include "TYStockSellViewController.h"
#include "TYSyncOwed.h"
#include "TYTransLogViewController.h"
#include "TYTLogCell.h"
#include "TYTransactionEditViewController.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "TradeFormRig.h"
#include "Touch.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonObject>

using BookRows::Position;
using BookRows::Trade;

namespace {
// Set as the current time before each test. The hour counts, because days held are rounded: from
// 2013-06-22 00:00 to this moment is about 10.6 days, which shows as 11.
const QDateTime kNow(QDate(2013, 7, 2), QTime(15, 0));
// Gains are red and losses green, the convention of mainland Chinese markets.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// Builds one line of the quote feed for a stock. The key keeps the market prefix and the code
// field drops it: sh600030 gives v_sh600030 with "600030" in field 2, which is what symbol.mid(2)
// cuts out.
QString stockQuote(const QString& symbol, const QString& price)
{
    // Fields other than name, code and price stay "0", so a figure read from a wrong position
    // comes out as 0 and cannot pass for the price.
    QStringList f(46, QStringLiteral("0"));
    f[1] = QStringLiteral("某股份");
    f[2] = symbol.mid(2);
    f[3] = price;
    return QStringLiteral("v_%1=\"%2\";\n").arg(symbol, f.join(QLatin1Char('~')));
}

// The fund form of the feed: a shorter record of 23 fields under the key v_s_jj plus the bare
// code. Callers pass "000001", not the holding's symbol "of000001".
QString fundQuote(const QString& code, const QString& price)
{
    QStringList f(23, QStringLiteral("0"));
    f[1] = QStringLiteral("某基金");
    f[2] = code;
    f[3] = price;
    return QStringLiteral("v_s_jj%1=\"%2\";\n").arg(code, f.join(QLatin1Char('~')));
}

// Makes 30 daily bars, newest first, from 2013-07-01 back to 2013-06-02. The base price cycles
// over seven days from 10.0 to 11.8, so the chart has some movement yet is the same on every run.
QString dayBars()
{
    QJsonArray items;
    for (int i = 0; i < 30; ++i) {
        const double base = 10 + (i % 7) * 0.3;
        // Each bar is consistent in itself: the last value is base + 0.5 on odd i and base - 0.2
        // on even i, which lies between the low (base - 0.4) and the high (base + 0.8).
        items.append(QJsonObject{{"date", QDate(2013, 7, 1).addDays(-i).toString("yyyyMMdd")},
                                 {"jrkp", base},
                                 {"zgcj", base + 0.8},
                                 {"zdcj", base - 0.4},
                                 {"zjcj", base + (i % 2 ? 0.5 : -0.2)}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"kList", items}}).toJson(QJsonDocument::Compact));
}

// The detail pushed over a plain screen, on the loopback quote feed and
// maker's server; the navigation view carries a pan like the side menu's.
struct Rig
{
    // Declared ahead of st, and so destroyed after it: members go in reverse order, and the
    // screens lose their server only once the screen test itself is gone.
    FakeServer server;
    ScreenTest st;
    NavigationController* nav = nullptr;
    ViewController* root = new ViewController();
    PanGestureRecognizer* sidePan = new PanGestureRecognizer();
    TYPosDetailViewController* detail = nullptr;
    // Read by the handler when a request arrives, not when the Rig is built. A test may change it
    // at any time before the request it should answer, but the market page asks as soon as the
    // page opens.
    QString quote;
    // HTTP status of quote replies only; the body is still sent, so a 500 carries a readable quote
    // that the page has to ignore.
    int quoteStatus = 200;
    // When set, quote replies wait in the server until releaseHeld. The flag is copied into each
    // reply as it is made, so clearing it later does not free replies already held.
    bool holdQuote = false;
    bool holdKLine = false;

    // Wires server, token and handler before showing the navigation, so that whatever a controller
    // requests on appearing already has an answer. A QVERIFY that fails here leaves only the
    // constructor; the test function goes on with a half-built Rig, and the failure is still
    // recorded.
    Rig()
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_SINGLE_HOST");
        TYConfiguration::setToken(TradeFormRig::kToken);
        quote = stockQuote("sh600030", "12.34");
        // The handler captures this and reads the fields above for each request, so the Rig has to
        // stay where it was built; the tests keep it as a local variable and never copy it.
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path.startsWith(QStringLiteral("/q="))) {
                FakeReply reply = FakeReply::raw(FakeServer::gbk(quote), "text/html; charset=GBK");
                reply.status = quoteStatus;
                reply.hold = holdQuote;
                return reply;
            }
            if (r.path == QStringLiteral("/tessaly/kchart.jsp")) {
                FakeReply reply = FakeReply::raw(dayBars().toUtf8(), "application/json;charset=UTF-8");
                reply.hold = holdKLine;
                return reply;
            }
            // Quotes and charts are the only paths answered here. Trade posts and syncs are
            // scripted apart from this, by scriptOp or a ServerTradeBook.
            return std::nullopt;
        });
        nav = new NavigationController(root);
        // Stands for the side menu's recognizer. It sits on the navigation's view and therefore
        // outlives any page pushed on it, which is why sideMenuPanIsRefusedWhileShown looks at its
        // delegate after the pop.
        nav->view()->addGestureRecognizer(sidePan);
        st.show(nav);
        st.settle();
    }
    // Orientation belongs to the shared device and not to the Rig, so it is put back here;
    // otherwise the test that turns to landscape would leave the next one starting in it.
    ~Rig() { Device::currentDevice()->setOrientation(1); }

    // Stores p, reads it back from the database and pushes the page for it. Store at least one
    // undeleted trade of the holding first: without one the page pops itself again. The live flag
    // is separate from p.status, so a closed holding needs both "SOLD" and false.
    void open(const Position& p, bool live)
    {
        QVERIFY(BookRows::store(p));
        detail = new TYPosDetailViewController(QStringLiteral("TYPosDetailViewController"));
        // The record as the opener's list read it.
        const std::optional<TYPositionEntity> entity = TYPositionService::positionWithPosId(p.id);
        QVERIFY(entity);
        // Position and live flag are both set before the push, because the page builds its
        // children, their flags and the 买卖 button from them.
        detail->setPosition(*entity);
        if (live)
            detail->setIsCurrentPosition(true);
        nav->pushViewController(detail, true);
        // Half a second of fake time carries the push to its end; until then a tap could land on a
        // moving page.
        st.advance(0.5);
        st.settle();
    }
    // The page of a live holding of 10 shares bought in one trade of id
    // tradeId, once its first replies are in.
    void openTenShares(int tradeId)
    {
        // The trade goes in ahead of the position and page, as open needs. Ten shares at 10 match
        // the default Position, whose cost is 100, so page, trade log and database start out in
        // agreement.
        QVERIFY(BookRows::store(Trade{tradeId, 1, "sh600030", "中信证券", "BUY", 10, 10, "2013-07-01 14:30:00"}));
        open(Position{}, true);
        letRepliesIn();
    }
    TYPosSumryViewController* summary() const { return detail->posSummaryVC(); }
    TYPositionLogViewController* log() const { return detail->positionLogVC(); }
    // Null when detailVC is of another type, so a comparison against it fails plainly in place of
    // reading a wrong object.
    TYStockDetailViewController* market() const { return dynamic_cast<TYStockDetailViewController*>(detail->detailVC()); }
    // Turns pages with real drags of 260 points, leftwards to go on and rightwards to go back,
    // reading the page again after each. Only one of the two loops runs in a call, and none if the
    // page is already current. The loops count on each drag turning a page.
    void swipeTo(int page)
    {
        while (detail->pageControl()->currentPage() < page) {
            st.drag(QPointF(300, 300), QPointF(40, 300));
            // Lets the paging animation come to rest, so that the next drag starts from a settled
            // page and the page control has its final value.
            st.advance(1);
        }
        while (detail->pageControl()->currentPage() > page) {
            st.drag(QPointF(40, 300), QPointF(300, 300));
            st.advance(1);
        }
    }
    // Filters the recorded requests by the start of their path. The query is part of it, so "/q="
    // catches both stock and fund quotes, while the full path tells them apart.
    QList<RecordedRequest> requests(const QString& prefix) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(prefix))
                out << r;
        return out;
    }
    // Taps 买卖 and lets the form slide in; null when no form came.
    TYStockSellViewController* openTradeForm()
    {
        // A closed holding has no right bar button, so this returns null for it without tapping.
        // Tests use that null as the sign that no trade is offered.
        BarButtonItem* trade = detail->navigationItem()->rightBarButtonItem();
        if (!trade || !st.tap(trade->customView()))
            return nullptr;
        st.advance(0.5);
        // The cast also gives null when the tap opened something else or nothing at all, so
        // callers check the result before going on.
        return qobject_cast<TYStockSellViewController*>(nav->topViewController());
    }
    // Types a trade into the form, without charges, and saves it.
    static void save(TYStockSellViewController* form, const QString& quantity, const QString& price, bool sell)
    {
        // A buy leaves the segment alone, which relies on a form that has just opened standing at
        // buy.
        if (sell) {
            form->typeSegment()->setSelectedSegmentIndex(1);
            // The event is sent by hand so that the form's handler runs as it would after a touch;
            // the index alone is just a value on the control.
            form->typeSegment()->sendActionsForControlEvents(Control::ValueChanged);
        }
        form->amountTextFiled()->setText(quantity);
        form->buyPriceTextFiled()->setText(price);
        form->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
    }
    // Lets loopback replies arrive (a marker request answered after them) and
    // their overlays fade.
    void letRepliesIn()
    {
        // The marker shows that earlier replies have been delivered, but a reply held by the
        // server is not waited for. That lets tests call this with one held and check that the
        // page has not moved.
        QVERIFY(server.waitForMarker());
        st.settle();
        // One second of fake time lets overlays finish fading, so later checks for a HUD do not
        // find an old one.
        st.advance(1);
    }
};

// Joins the five figures that depend on the price in the order rate|profit|value|amount|latest, so
// one comparison covers them and a failure prints the whole set. The default holding reads
// 20.00%|20.00|120.00|10|12.00.
QString figures(TYPosSumryViewController* s)
{
    return QStringList{s->palLabel()->text(), s->profitLabel()->text(), s->markectValueLabel()->text(),
                       s->amountLabel()->text(), s->markectPriceLabel()->text()}
        .join(QLatin1Char('|'));
}

// The summary hides a figure by making it transparent, not by removing it, so alpha is what tells.
// The caption is a label of its own and has to be checked as well.
bool hidden(Label* label)
{
    return label->alpha() == 0.0;
}

// The held quantity as the trade form shows it.
QString heldShown(TYStockSellViewController* form)
{
    // Row 1 of section 0 carries the quantity, in the cell's dateLabel. A missing cell yields "(no
    // row)", so the comparison fails with a readable text and nothing is dereferenced.
    auto* cell = qobject_cast<TYCashFlowCell*>(
        form->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
    return cell ? cell->dateLabel()->text() : QStringLiteral("(no row)");
}
} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// _data. The names given to QFETCH have to match the columns added there. A failed check ends the
// current row only.
class TestPosDetail : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Database, settings, clock, analytics records and
    // the side bar hook outlive a Rig, so they are reset here, whatever the previous row left in
    // them.
    void init()
    {
        TestDatabase::installFresh();
        // "1" means connected and "0" offline. Tests that go offline do not restore it; this line
        // does so for the next one.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        Clock::setNow(kNow);
        Analytics::clearRecords();
        TessalyWidget::setSideBarVisibleHook({});
    }
    // Runs even after a failed check, so the fixed clock does not leak out of a test that stopped
    // halfway.
    void cleanup() { Clock::resetNow(); }

    // ---- the container -------------------------------------------------------------------

    void liveAndClosed_data()
    {
        // One body serves both cases. The flag decides which checks apply: 买卖 button, trade form
        // and edit form for a live holding, and their absence for a closed one.
        QTest::addColumn<bool>("live");
        QTest::newRow("live") << true;
        QTest::newRow("closed") << false;
    }
    void liveAndClosed()
    {
        QFETCH(bool, live);
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, live);
        QCOMPARE(r.nav->topViewController(), r.detail);
        QCOMPARE(r.detail->titleArray(), (QStringList{"持仓详情", "交易日志", "行情"}));
        QCOMPARE(r.detail->title(), QString("持仓详情"));
        // The pages: children in the order log, summary, market; placed summary, log, market.
        QCOMPARE(r.detail->childViewControllers(),
                 (QList<ViewController*>{r.log(), r.summary(), r.market()}));
        // Three pages of 320 points side by side make the content 960 wide. Order on screen
        // differs from order among the children: the summary is the second child and yet stands at
        // x = 0.
        QCOMPARE(r.summary()->view()->frame(), QRectF(0, 0, 320, 416));
        QCOMPARE(r.log()->view()->frame(), QRectF(320, 0, 320, 416));
        QCOMPARE(r.market()->view()->frame(), QRectF(640, 0, 320, 416));
        QCOMPARE(r.detail->scrollView()->contentSize(), QSizeF(960, 416));
        QCOMPARE(r.detail->pageControl()->numberOfPages(), 3);
        // The frame is measured for two dots although the control has three pages; the two numbers
        // are set apart from each other.
        QCOMPARE(r.detail->pageControl()->frame().size(), PageControl::sizeForNumberOfPages(2));
        QCOMPARE(r.log()->posId(), 1);
        QCOMPARE(r.log()->isCurrentPos(), live);
        QCOMPARE(r.summary()->isCurrentPosition(), live);

        BarButtonItem* trade = r.detail->navigationItem()->rightBarButtonItem();
        // The button exists exactly when the holding is live. The block below is skipped for a
        // closed one, where trade is null and must not be dereferenced.
        QCOMPARE(trade != nullptr, live);
        if (live) {
            auto* button = qobject_cast<Button*>(trade->customView());
            QCOMPARE(button->titleForState(Control::Normal), QString("买卖"));
            QCOMPARE(button->frame().size(), Images::named("bg_btn_nav.png").size());
            QVERIFY(r.st.tap(button));
            r.st.advance(0.5);
            auto* sell = qobject_cast<TYStockSellViewController*>(r.nav->topViewController());
            QVERIFY(sell);
            QCOMPARE(sell->posId(), 1);
            // Back to the page without animation, so that the swipe to the trade log starts on a
            // page at rest.
            r.nav->popViewController(false);
            r.st.settle();
        }
        // A trade row opens the edit form only on a live holding.
        r.swipeTo(1);
        TableViewCell* row = r.log()->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0));
        QVERIFY(row);
        QVERIFY(r.st.tap(row));
        r.st.advance(0.5);
        auto* edit = qobject_cast<TYTransactionEditViewController*>(r.nav->topViewController());
        // On a closed holding the cast gives null, and the tap must also leave no row selected in
        // the table.
        QCOMPARE(edit != nullptr, live);
        if (edit)
            QCOMPARE(edit->transaction()->trans_id(), 1);
        else
            QVERIFY(!r.log()->tableView()->indexPathForSelectedRow().isValid());
    }

    void titleViewAndBigChartFollowThePage()
    {
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        auto* titleView = r.detail->navigationItem()->titleView();
        QVERIFY(titleView);
        // The title view has a fixed size with two lines in it: the holding's name, which stays,
        // and a subtitle that changes with the page.
        QCOMPARE(titleView->frame().size(), QSizeF(100, 44));
        QCOMPARE(r.detail->titleLabel()->text(), QString("中信证券"));
        QCOMPARE(r.detail->titleLabel()->textColor(), QColor(239, 239, 239));
        QCOMPARE(r.detail->subTitleLabel()->font(), Label::systemFont(10));
        QVERIFY(!r.market()->shouldShowBigChart());
        struct Step
        {
            int page;
            QString sub;
            bool big;
        };
        // Goes forward to the last page and back to the first, so each change is checked in both
        // directions. The subtitle is the code without its prefix (sh600030 gives 600030) on the
        // summary and market pages and 交易日志 on the log; the big chart is allowed on page 2 alone.
        const QList<Step> steps = {{1, "交易日志", false}, {2, "600030", true}, {1, "交易日志", false}, {0, "600030", false}};
        for (const Step& s : steps) {
            r.swipeTo(s.page);
            QCOMPARE(r.detail->pageControl()->currentPage(), s.page);
            QCOMPARE(r.detail->scrollView()->contentOffset().x(), 320.0 * s.page);
            QCOMPARE(r.detail->subTitleLabel()->text(), s.sub);
            QCOMPARE(r.detail->titleLabel()->text(), QString("中信证券"));
            QCOMPARE(r.market()->shouldShowBigChart(), s.big);
            QCOMPARE(r.detail->navigationItem()->title(), r.detail->titleArray()[s.page]);
        }
        // The dots move the pager over half a second, with the same bookkeeping.
        PageControl* dots = r.detail->pageControl();
        // The control is set and its event sent, as a tap on the dots would do.
        dots->setCurrentPage(2);
        dots->sendActionsForControlEvents(Control::ValueChanged);
        // Subtitle and chart flag change as soon as the event is handled, before the pager has
        // moved.
        QVERIFY(r.market()->shouldShowBigChart());
        QCOMPARE(r.detail->subTitleLabel()->text(), QString("600030"));
        r.st.advance(0.25);
        // At 0.25 s the pager must still be under way, short of 640. After another 0.3 s, 0.55 s
        // in all, the half second is over and it rests exactly at 2 × 320.
        QVERIFY(r.detail->scrollView()->contentOffset().x() < 640);
        r.st.advance(0.3);
        QCOMPARE(r.detail->scrollView()->contentOffset().x(), 640.0);

        // Landscape opens the market page's chart only while it is current.
        Device::currentDevice()->setOrientation(3);
        r.st.advance(1);
        // Either controller may be the one that presents the chart, so both are accepted.
        // Orientation is put back by the Rig's destructor.
        QVERIFY(r.nav->presentedViewController() || r.market()->presentedViewController());
    }

    void marketPageInputs_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("watchStatus"); // -1: not in the watchlist
        QTest::addColumn<int>("stockStatus");
        QTest::addColumn<int>("securityType");
        // What the market page is told depends on the watchlist: a row with status 1 gives stock
        // status 2, while a row with status 2, or no row at all, gives 3. The security type is 1
        // for a stock and 2 for a fund.
        QTest::newRow("watched stock") << "STOCK" << 1 << 2 << 1;
        QTest::newRow("retired watch row") << "STOCK" << 2 << 3 << 1;
        QTest::newRow("fund not watched") << "FUND" << -1 << 3 << 2;
    }
    void marketPageInputs()
    {
        QFETCH(QString, type);
        QFETCH(int, watchStatus);
        QFETCH(int, stockStatus);
        QFETCH(int, securityType);
        Position p;
        p.type = type;
        if (type == "FUND") {
            p.symbol = "of000001";
            p.name = "华夏成长";
        }
        // The watchlist row is written before the page opens, because the status is worked out
        // from it when the page is set up. With -1 nothing is inserted.
        if (watchStatus >= 0)
            QVERIFY(SqliteFile::run(TestDatabase::path(),
                                    "insert into ty_watchlist (symbol_code, name, status) values (?, ?, ?)",
                                    {p.symbol, p.name, watchStatus}));
        Rig r;
        // Has to come before open: the market page asks for its quote on loading, and a stock's
        // record would not fit a fund.
        if (type == "FUND")
            r.quote = fundQuote("000001", "1.2345");
        // The trade carries p's symbol, so that the fund case has a trade of the fund and not of
        // the default stock.
        QVERIFY(BookRows::store(Trade{1, 1, p.symbol, p.name}));
        r.open(p, true);
        TYStockDetailViewController* m = r.market();
        QCOMPARE(m->stockStatus(), stockStatus);
        QCOMPARE(m->securityType(), securityType);
        QCOMPARE(m->stockSymbol(), p.symbol);
        QCOMPARE(m->stockName(), p.name);
        QCOMPARE(m->father(), r.detail);
        QCOMPARE(m->position().pos_id(), 1);
        QCOMPARE(m->nibName(), QString("TYStockDetailViewController"));
    }

    void spinnerUntilTheMarketPageReports()
    {
        Rig r;
        // Holding the chart reply keeps the market page from reporting, which is the only thing
        // that should keep the spinner up. Set before open, since the request goes out with the
        // page.
        r.holdKLine = true;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        ProgressHUD* hud = ProgressHUD::HUDForView(r.detail->view());
        QVERIFY(hud);
        QCOMPARE(hud->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(hud->dimBackground());
        // Waits until the chart request has really reached the server; without this the check
        // below could pass simply because nothing had been asked yet.
        QTRY_COMPARE(r.server.heldCount(), 1);
        r.letRepliesIn();
        // Other replies are in and a second of fake time has passed, and the spinner is still
        // there: neither a quote nor time takes it away.
        QVERIFY(ProgressHUD::HUDForView(r.detail->view()));
        r.server.releaseHeld();
        // Waits for the sign that the reply has arrived, either no spinner or loaded day bars. The
        // fade itself needs fake time, which letRepliesIn then supplies before the strict check.
        QTRY_VERIFY(ProgressHUD::allHUDsForView(r.detail->view()).isEmpty() || r.market()->dayArray().has_value());
        r.letRepliesIn();
        QVERIFY(ProgressHUD::allHUDsForView(r.detail->view()).isEmpty());
    }

    void offlineThereIsNoSpinner()
    {
        // Set before the Rig exists, so the page already finds itself offline on its first load.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        QVERIFY(!ProgressHUD::HUDForView(r.detail->view()));
        QVERIFY(r.server.waitForMarker());
        // The marker request makes sure that a stray request would have arrived by now, and is
        // itself not in the count, as the 0 shows.
        QCOMPARE(r.server.requestCount(), 0);
        // The back button leaves at once.
        QVERIFY(r.st.tap(r.detail->navigationItem()->leftBarButtonItem()->customView()));
        r.st.advance(0.5);
        QCOMPARE(r.nav->topViewController(), r.root);
    }

    // A sale saved from the page shows on its return. Its answer may come
    // only after 返回 from the form: the page is on screen then, and the
    // sync the answer brings shows there at once.
    void aSaleShowsOnThePage_data()
    {
        QTest::addColumn<bool>("leftFirst"); // 返回 from the form while the post is out
        QTest::newRow("answered on the form") << false;
        QTest::newRow("answered after 返回") << true;
    }
    void aSaleShowsOnThePage()
    {
        QFETCH(bool, leftFirst);
        Position p;
        p.amount = 1000;
        p.totalCost = 10000;
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(p, true);
        r.letRepliesIn();
        QCOMPARE(r.summary()->amountLabel()->text(), QString("1000"));
        // Profit is (price - unit cost) × amount plus the profit already realised: (12 - 10) ×
        // 1000 + 0 = 2000.
        QCOMPARE(r.summary()->profitLabel()->text(), QString("2000.00"));
        // Remembered and not written as a constant, so that the check at the end measures the one
        // row the sale adds.
        const int logged = r.log()->positionLogArray().size();

        // The server's book after selling 300 at 12.50: 700 left, 750 realised.
        const QJsonObject position{{"pos_id", 1},           {"portfolio_id", 1},  {"symbol", p.symbol},
                                   {"name", p.name},        {"buy_cost", 10.0},   {"total_cost", 7000.0},
                                   {"amount", 700},         {"profit", 750.0},    {"price", 12.0},
                                   {"status", "LIVE"},      {"security_type", "STOCK"}, {"isDeleted", 0},
                                   {"createdTime", "1393725600000"}, {"modifiedTime", "1393812000000"}};
        const QJsonObject sale{{"trans_id", 9001},   {"posId", 1},          {"portfolio_id", 1},
                               {"symbol", p.symbol}, {"name", p.name},      {"type", "SELL"},
                               {"amount", 300},      {"price", 12.5},       {"security_type", "STOCK"},
                               {"tr_time", "2014-03-03 10:15:00"},          {"isDeleted", 0},
                               {"createdTime", "1393812000000"},            {"modifiedTime", "1393812000000"}};
        FakeReply accepted = FakeReply::success();
        // In the second case the answer to the post is kept back, so the form is left while its
        // trade is still unanswered.
        accepted.hold = leftFirst;
        r.server.scriptOp("MobileUserAddTrans", accepted);
        r.server.scriptOp("DataSync", TradeFormRig::successWith(QJsonObject{{"position", QJsonArray{position}},
                                                                            {"transaction", QJsonArray{sale}}}));
        TYStockSellViewController* sell = r.openTradeForm();
        QVERIFY(sell);
        Rig::save(sell, "300", "12.5", true);
        if (leftFirst) {
            QTRY_COMPARE(r.server.heldCount(), 1);
            // Calls the form's back handler directly, without a tap on the button.
            sell->handleBackButtonTapped();
            QTRY_COMPARE(r.nav->topViewController(), r.detail);
            r.st.advance(1);
            // The sale must not show before the server has accepted it: the page still has 1000
            // while the answer is held.
            QCOMPARE(r.summary()->amountLabel()->text(), QString("1000"));
            r.server.releaseHeld();
            // Releasing the answer sets off the sync, and its result has to reach the page with no
            // further action. The wait ends when the label turns to 700.
            QTRY_COMPARE(r.summary()->amountLabel()->text(), QString("700"));
        } else {
            QTRY_COMPARE(r.nav->topViewController(), r.detail);
            r.st.advance(1);
        }
        QCOMPARE(r.server.requestsFor("MobileUserAddTrans").size(), 1);
        // One post and one sync in both cases: coming back to the page must not send either of
        // them a second time.
        QCOMPARE(r.server.requestsFor("DataSync").size(), 1);
        QCOMPARE(r.summary()->amountLabel()->text(), QString("700"));
        // (12 - 10) × 700 = 1400 still open, plus 750 realised, makes 2150.
        QCOMPARE(r.summary()->profitLabel()->text(), QString("2150.00"));
        QCOMPARE(r.detail->position().amount(), 700);
        QCOMPARE(r.log()->positionLogArray().size(), logged + 1);
    }

    // A trade saved from the page shows there with nothing more from the
    // user, wherever its answer or its sync's reply lands: after 返回 (the
    // form gone, and the page's own sync on showing again lost on the
    // way), or during the slide back to the page (the form still there).
    void aTradeShowsOnThePageWhereverItsReplyLands_data()
    {
        QTest::addColumn<QString>("lands");
        // In the first two rows the post is answered and its sync held; in the third the post's
        // own answer is held, so no sync has been sent yet when the slide begins.
        QTest::newRow("the sync's reply after 返回") << "sync after";
        QTest::newRow("the sync's reply during the slide") << "sync during";
        QTest::newRow("the answer during the slide") << "answer during";
    }
    void aTradeShowsOnThePageWhereverItsReplyLands()
    {
        QFETCH(QString, lands);
        Position p;
        p.symbol = QStringLiteral("sh600036");
        p.name = QStringLiteral("招商银行");
        p.amount = 500;
        p.totalAmount = 500;
        p.totalCost = 5000;
        Rig r;
        QVERIFY(BookRows::store(Trade{1, 1, p.symbol, p.name, "BUY", 500, 10, "2013-07-01 14:30:00"}));
        r.open(p, true);
        r.letRepliesIn();
        QCOMPARE(r.summary()->amountLabel()->text(), QString("500"));
        const int logged = r.log()->positionLogArray().size();
        // The book starts at 500 shares with no trades listed, so trades() later counts just what
        // the test posts.
        ServerTradeBook book(r.server, {1, p.symbol, p.name, p.type, 500});
        const bool answerLate = lands == "answer during";
        FakeReply accepted = FakeReply::success();
        accepted.hold = answerLate;
        // The flag of the pair tells whether the server's book takes the trade, apart from the
        // reply sent. Here it is true and one trade is counted at the end;
        // aRefusalAfterReturnIsSaid uses false and finds none.
        book.scriptPosts({{true, accepted}});
        // The form's sync is held; so is the page's, sent as it shows
        // again while the trade is owed, so that it brings nothing.
        using Sync = ServerTradeBook::Sync;
        // Replies are handed out in the order the syncs arrive: the form's first, then the page's.
        // When the answer itself is held, a single answered sync is enough.
        book.scriptSyncs(answerLate ? QList<Sync>{Sync::Answered} : QList<Sync>{Sync::Held, Sync::Held, Sync::Answered});

        // A QPointer turns null once the form is destroyed, which is how the test tells "after 返回"
        // from "during the slide".
        QPointer<TYStockSellViewController> form = r.openTradeForm();
        QVERIFY(form);
        Rig::save(form, "100", "40", false);
        QTRY_COMPARE(r.server.heldCount(), 1);
        form->handleBackButtonTapped();
        // The page is on top as soon as the pop begins, although the form is still alive and
        // sliding out.
        QCOMPARE(r.nav->topViewController(), r.detail);
        if (lands == "sync after") {
            r.st.advance(0.5);
            QTRY_VERIFY(form.isNull());
            // The second held request is the page's own sync, sent because the trade is still
            // owed. With both held, nothing can have brought the trade yet and the page stays at
            // 500.
            QTRY_COMPARE(r.server.heldCount(), 2);
            QVERIFY(r.server.waitForMarker());
            QCOMPARE(r.summary()->amountLabel()->text(), QString("500"));
        } else {
            // No clock time passes: the slide back has only begun.
            QVERIFY(form);
        }
        // Frees only the oldest held reply, the form's. The page's sync stays held, so the 600
        // that follows (500 + 100) can only have come through the form's request.
        r.server.releaseHeldAt(0);
        QTRY_COMPARE(r.summary()->amountLabel()->text(), QString("600"));
        QCOMPARE(r.log()->positionLogArray().size(), logged + 1);
        r.st.advance(1);
        QVERIFY(form.isNull());
        QCOMPARE(r.nav->topViewController(), r.detail);
        // Now the page's late sync may land too. It must change nothing: one trade in the book,
        // one post, and no sync left owing.
        r.server.releaseHeld();
        QVERIFY(r.server.waitForMarker());
        QCOMPARE(book.trades().size(), 1);
        QCOMPARE(r.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
        // The row's text becomes part of the picture's name, as in
        // posdetail_trade_after_sync_after. replace changes lands in place, which does no harm
        // because it is not read again.
        r.st.shot(QStringLiteral("posdetail_trade_after_") + lands.replace(' ', '_'));

        // The next form holds the holding with the trade.
        TYStockSellViewController* next = r.openTradeForm();
        QVERIFY(next);
        QCOMPARE(next->position().amount(), 600);
    }

    // A sale of all the holding is accepted and its sync's reply lost: the
    // page shows the sale as it shows again (its own sync), the holding
    // closed, with no 买卖; when that sync is lost too, the form's save
    // syncs first and refuses a second sale of the same shares. Nothing
    // more is posted.
    void aSaleWhoseSyncWasLostIsNotOfferedAgain_data()
    {
        QTest::addColumn<bool>("pageSyncLost");
        QTest::newRow("the page's sync brings it") << false;
        QTest::newRow("the page's sync lost too") << true;
    }
    void aSaleWhoseSyncWasLostIsNotOfferedAgain()
    {
        QFETCH(bool, pageSyncLost);
        Rig r;
        r.openTenShares(1);
        QCOMPARE(r.summary()->amountLabel()->text(), QString("10"));
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 10});
        using Sync = ServerTradeBook::Sync;
        // First the form's sync, which is lost in both cases, then the page's on showing again,
        // then the one that the second form's save makes before posting.
        book.scriptSyncs({Sync::Lost, pageSyncLost ? Sync::Lost : Sync::Answered, Sync::Answered});
        TYStockSellViewController* form = r.openTradeForm();
        QVERIFY(form);
        Rig::save(form, "10", "12", true);
        // The post was accepted, so the timeout text speaks of the sync alone; the sale already
        // stands in the server's book.
        QTRY_COMPARE(TradeFormRig::hudText(form->view()), QString("网络请求超时，请稍后再试"));
        // Lets that overlay fade before leaving, so that a timeout text found on the page later is
        // the page's own.
        r.st.advance(1.5);
        form->handleBackButtonTapped();
        r.st.advance(0.5);
        QCOMPARE(r.nav->topViewController(), r.detail);
        // Returning to the page sends the second sync by itself, because the first is still owed.
        QTRY_COMPARE(r.server.requestsFor("DataSync").size(), 2);
        if (pageSyncLost) {
            QTRY_COMPARE(TradeFormRig::hudText(r.detail->view()), QString("网络请求超时，请稍后再试"));
            QCOMPARE(r.summary()->amountLabel()->text(), QString("10"));
        } else {
            QTRY_COMPARE(r.summary()->amountLabel()->text(), QString("0"));
        }
        r.st.advance(1.5);

        // Asked for in both cases: null when the page has learned of the sale, a form when it
        // still believes in 10 shares.
        form = r.openTradeForm();
        if (!pageSyncLost) {
            // The page shows the holding closed, and offers no trade of it.
            QVERIFY(!form);
            QVERIFY(!r.detail->navigationItem()->rightBarButtonItem());
            QVERIFY(r.server.waitForMarker());
            QCOMPARE(r.server.requestsFor("MobileUserAddTrans").size(), 1);
            QCOMPARE(book.amount(), 0);
            return;
        }
        QVERIFY(form);
        Rig::save(form, "10", "12", true);
        QTRY_COMPARE(TradeFormRig::hudText(r.nav->navigationBar()), TYStockSellViewController::kClosedHoldingText);
        QVERIFY(r.server.waitForMarker());
        // The save's sync has brought the sale, so the form's holding now reads 0 and the second
        // sale is refused before it is posted.
        QCOMPARE(form->position().amount(), 0);
        QCOMPARE(r.nav->topViewController(), form);
        QCOMPARE(r.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(book.trades().size(), 1);
        // Three syncs in all: the form's, the page's and the one ahead of the second save. The
        // last was answered, so nothing is owed any longer.
        QCOMPARE(r.server.requestsFor("DataSync").size(), 3);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
    }

    // A sale of all the holding, saved from the page's form: the server
    // closes the holding ("SOLD") and its sync lands on the form, or only
    // after 返回 (the form's sync and the page's own held). From then on the
    // page is a closed holding's: no 买卖 (a buy from it would be booked
    // under a new holding this page never shows), trades that open nothing,
    // the figures as stored at the sale; showing again changes none of it.
    void aSaleOfAllClosesThePage_data()
    {
        QTest::addColumn<bool>("syncAfterReturn");
        QTest::newRow("synced on the form") << false;
        QTest::newRow("synced after 返回") << true;
    }
    void aSaleOfAllClosesThePage()
    {
        QFETCH(bool, syncAfterReturn);
        Rig r;
        r.openTenShares(1);
        // Watches the live summary so that its destruction can be proved later, when a new one has
        // taken its place.
        QPointer<TYPosSumryViewController> liveSummary = r.summary();
        QVERIFY(liveSummary->refreshHeaderView());
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 10});
        using Sync = ServerTradeBook::Sync;
        book.scriptSyncs(syncAfterReturn ? QList<Sync>{Sync::Held, Sync::Held, Sync::Answered}
                                         : QList<Sync>{Sync::Answered});
        QPointer<TYStockSellViewController> form = r.openTradeForm();
        QVERIFY(form);
        Rig::save(form, "10", "12", true);
        if (syncAfterReturn) {
            QTRY_COMPARE(r.server.heldCount(), 1);
            form->handleBackButtonTapped();
            r.st.advance(0.5);
            QTRY_VERIFY(form.isNull());
            QTRY_COMPARE(r.server.heldCount(), 2);
            // Nothing in the book says the holding is closed yet.
            QVERIFY(r.detail->navigationItem()->rightBarButtonItem());
            // Only the form's sync is let through. The button goes while the page's sync is still
            // held, so that change comes from the form's reply; the rest is freed afterwards.
            r.server.releaseHeldAt(0);
            QTRY_VERIFY(!r.detail->navigationItem()->rightBarButtonItem());
            r.server.releaseHeld();
        } else {
            QTRY_COMPARE(r.nav->topViewController(), r.detail);
            r.st.advance(0.5);
            QTRY_VERIFY(form.isNull());
        }
        r.letRepliesIn();
        // Read from the table itself, to show that the sync wrote the closed status and the page
        // did not merely drop its button.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select status from t_position where pos_id = 1").toString(),
                 QString("SOLD"));
        QCOMPARE(r.nav->topViewController(), r.detail);
        QVERIFY(!r.detail->navigationItem()->rightBarButtonItem());
        QVERIFY(!r.detail->isCurrentPosition());
        QVERIFY(!r.log()->isCurrentPos());
        // The buy and the sale of all ten shares.
        QCOMPARE(r.log()->positionLogArray().size(), 2);

        // The summary is built again as a closed holding's, in the old one's place.
        TYPosSumryViewController* s = r.summary();
        QVERIFY(s);
        // The old summary has to be destroyed, not just hidden. Waiting with QTRY allows for a
        // deletion that happens on a later pass of the event loop.
        QTRY_VERIFY(liveSummary.isNull());
        QVERIFY(!s->isCurrentPosition());
        QCOMPARE(s->view()->superview(), r.detail->scrollView());
        QCOMPARE(s->view()->frame(), QRectF(0, 0, 320, 416));
        QVERIFY(r.detail->childViewControllers().contains(s));
        QVERIFY(!s->refreshHeaderView());
        QVERIFY(hidden(s->markectValueLabel()) && hidden(s->captionFor(s->markectValueLabel())));
        QVERIFY(!hidden(s->endDateLabel()) && !hidden(s->captionFor(s->endDateLabel())));
        // The Rig's quote, and not the 12 stored with the holding: a closed summary asks for the
        // latest price on its own, since it has no header to pull.
        QTRY_COMPARE(s->markectPriceLabel()->text(), QString("12.34"));
        r.letRepliesIn();
        QString why;
        QVERIFY2(PageChecks::labelsFit(s->view(), &why), qPrintable(why));
        r.st.shot(QStringLiteral("posdetail_closed_by_a_sale_") + (syncAfterReturn ? "after_return" : "on_the_form"));

        // Showing again keeps it closed.
        r.nav->pushViewController(new ViewController(), false);
        r.st.settle();
        r.nav->popViewController(false);
        r.st.settle();
        QVERIFY(!r.detail->navigationItem()->rightBarButtonItem());
        // The same object as before: the summary is rebuilt when the holding changes between live
        // and closed, not on each showing.
        QCOMPARE(r.summary(), s);

        // A trade row opens nothing.
        r.swipeTo(1);
        TableViewCell* row = r.log()->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0));
        QVERIFY(row);
        QVERIFY(r.st.tap(row));
        r.st.advance(0.5);
        QCOMPARE(r.nav->topViewController(), r.detail);
        QVERIFY(r.server.waitForMarker());
        QCOMPARE(r.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(book.amount(), 0);
    }

    // A sale of all 10 is accepted, its form's sync late or lost; after
    // 返回 the page's catch-up is out when the next form opens, and both
    // replies land while that form is up: nothing is owed any more, and
    // the form's copy of the holding (10) is stale. The form shows what the
    // book holds, and a sale of the same 10 is refused at the save.
    void aFormJudgesTheHoldingAsTheBookHoldsItAtTheSave_data()
    {
        QTest::addColumn<bool>("formSyncLost");
        QTest::newRow("the form's sync late") << false;
        QTest::newRow("the form's sync lost") << true;
    }
    void aFormJudgesTheHoldingAsTheBookHoldsItAtTheSave()
    {
        QFETCH(bool, formSyncLost);
        Rig r;
        r.openTenShares(1);
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 10});
        using Sync = ServerTradeBook::Sync;
        // The form's sync is held or lost, the page's is held in both cases, and the sync made by
        // the second form's save is answered.
        book.scriptSyncs({formSyncLost ? Sync::Lost : Sync::Held, Sync::Held, Sync::Answered});
        QPointer<TYStockSellViewController> form = r.openTradeForm();
        QVERIFY(form);
        Rig::save(form, "10", "12", true);
        if (formSyncLost) {
            QTRY_COMPARE(TradeFormRig::hudText(form->view()), QString("网络请求超时，请稍后再试"));
            r.st.advance(1.5);
        } else {
            QTRY_COMPARE(r.server.heldCount(), 1);
        }
        form->handleBackButtonTapped();
        r.st.advance(0.5);
        QTRY_VERIFY(form.isNull());
        QTRY_COMPARE(r.server.requestsFor("DataSync").size(), 2);
        // A lost sync does not count as held, so there is one held reply in that case and two in
        // the other.
        QTRY_COMPARE(r.server.heldCount(), formSyncLost ? 1 : 2);

        TYStockSellViewController* next = r.openTradeForm();
        QVERIFY(next);
        // Opened before any reply came in, so it starts with the old count of 10. This is the copy
        // that goes stale below.
        QCOMPARE(heldShown(next), QString("10"));
        r.server.releaseHeld();
        QVERIFY(r.server.waitForMarker());
        // Once the replies are in nothing is owed, so an outstanding sync can no longer be what
        // makes the save cautious; the form has to look at the holding itself.
        QTRY_COMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
        QTRY_COMPARE(heldShown(next), QString("0"));
        r.st.shot(QStringLiteral("posdetail_form_follows_the_book"));
        Rig::save(next, "10", "12", true);
        QTRY_COMPARE(TradeFormRig::hudText(r.nav->navigationBar()), TYStockSellViewController::kClosedHoldingText);
        QVERIFY(r.server.waitForMarker());
        QCOMPARE(r.nav->topViewController(), next);
        QCOMPARE(r.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(book.amount(), 0);
    }

    // A trade of the holding is edited from the page's trade log, 10 shares
    // to 5, and the edit's answer lands after 返回: the book syncs with no
    // action, the page shows 5 and a sale of 10 is refused.
    void anEditAnsweredAfterReturnReachesThePage()
    {
        Rig r;
        r.openTenShares(9001);
        // The book starts at 0 and books the buy itself, so that it has a trade to edit. Tests
        // that only sell start it at 10 with no trades instead.
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 0});
        book.book("BUY", 10, 10, "2013-07-01 14:30:00");
        FakeReply accepted = FakeReply::success();
        accepted.hold = true;
        // Edits and deletions have a script of their own, apart from new trades. The book takes
        // the change at once while its answer is held.
        book.scriptChanges({{true, accepted}});
        r.swipeTo(1);
        TableViewCell* row = r.log()->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0));
        QVERIFY(row);
        QVERIFY(r.st.tap(row));
        r.st.advance(0.5);
        QPointer<TYTransactionEditViewController> edit =
            qobject_cast<TYTransactionEditViewController*>(r.nav->topViewController());
        QVERIFY(edit);
        edit->amountTextFiled()->setText("5");
        edit->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        QTRY_COMPARE(r.server.heldCount(), 1);
        edit->handleBackButtonTapped();
        r.st.advance(0.5);
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(r.nav->topViewController(), r.detail);
        // With the answer still out the page keeps the old count, although the server's book
        // already has the edit.
        QCOMPARE(r.summary()->amountLabel()->text(), QString("10"));
        r.server.releaseHeld();
        QTRY_COMPARE(r.summary()->amountLabel()->text(), QString("5"));
        QCOMPARE(r.server.requestsFor("DataSync").size(), 1);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
        r.swipeTo(0);

        TYStockSellViewController* form = r.openTradeForm();
        QVERIFY(form);
        QCOMPARE(heldShown(form), QString("5"));
        Rig::save(form, "10", "12", true);
        // Ten are asked for and five are held. The holding is still live, so the text is about the
        // quantity and not about a closed holding.
        QTRY_COMPARE(TradeFormRig::hudText(r.nav->navigationBar()), QString("交易数量输入有误"));
        QVERIFY(r.server.waitForMarker());
        // The edit went out as a change, and the sale was refused on the form, so no new trade was
        // ever posted.
        QVERIFY(r.server.requestsFor("MobileUserAddTrans").isEmpty());
        QCOMPARE(book.amount(), 5);
    }

    // A change of the holding's trade whose fate is not known when a sale
    // is saved: an edit from the page's trade log (10 shares to 5) answered
    // only after the sale's 保存, or whose answer was lost with the server
    // having made it, and a deletion from the trade log answered after the
    // sale's 保存. The sale is judged against the book as a sync after the
    // answer left it: refused, nothing posted, the server's holding never
    // below 0 and the page at the server's count.
    void aChangeOutOrLostHoldsTheSale_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<qint64>("left");
        QTest::newRow("edit answered after the sale's save") << "edit" << false << "交易数量输入有误" << qint64(5);
        QTest::newRow("edit's answer lost") << "edit" << true << "交易数量输入有误" << qint64(5);
        QTest::newRow("deletion answered after the sale's save")
            << "delete" << false << TYStockSellViewController::kClosedHoldingText << qint64(0);
    }
    void aChangeOutOrLostHoldsTheSale()
    {
        QFETCH(QString, change);
        QFETCH(bool, lost);
        QFETCH(QString, refusal);
        QFETCH(qint64, left);
        Rig r;
        r.openTenShares(9001);
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 0});
        book.book("BUY", 10, 10, "2013-07-01 14:30:00");
        // A dropped answer still leaves the change in the book, because the flag below is true:
        // the server has made it and the app cannot know. It is not held, so the form hears of the
        // loss at once.
        FakeReply answer = lost ? FakeReply::dropped() : FakeReply::success();
        answer.hold = !lost;
        book.scriptChanges({{true, answer}});
        // Filled only in the deletion case. It is declared after r and so destroyed before it,
        // which takes the second log screen away while the server still exists.
        std::unique_ptr<NavigationController> logNav;
        if (change == "edit") {
            r.swipeTo(1);
            QVERIFY(r.st.tap(r.log()->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0))));
            r.st.advance(0.5);
            QPointer<TYTransactionEditViewController> edit =
                qobject_cast<TYTransactionEditViewController*>(r.nav->topViewController());
            QVERIFY(edit);
            edit->amountTextFiled()->setText("5");
            edit->saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
            if (lost) {
                // The save button comes back when the form has given up on the answer; this is the
                // sign that the loss has been noticed. The following 1.5 s let its message fade.
                QTRY_VERIFY(edit->saveButton()->isEnabled());
                r.st.advance(1.5);
            } else {
                QTRY_COMPARE(r.server.heldCount(), 1);
            }
            edit->handleBackButtonTapped();
            r.st.advance(0.5);
            QTRY_VERIFY(edit.isNull());
            r.swipeTo(0);
        } else {
            // The side menu's trade log, in a navigation of its own.
            auto* logScreen = new TYTransLogViewController();
            logNav = std::make_unique<NavigationController>(logScreen);
            // Asking for the view loads it, so the table has its rows before the deletion is
            // committed on one of them.
            QVERIFY(logScreen->view());
            logScreen->commitEditingStyle(logScreen->tableView(), TableViewDataSource::EditingStyleDelete,
                                          IndexPath::indexPathForRow(0, 0));
            QTRY_COMPARE(r.server.heldCount(), 1);
        }
        QCOMPARE(r.nav->topViewController(), r.detail);
        // A held answer means no sync yet and the old count on the page. The lost case is left
        // out, since a sync may already have been tried there.
        if (!lost) {
            QVERIFY(r.server.waitForMarker());
            QVERIFY(r.server.requestsFor("DataSync").isEmpty());
            QCOMPARE(r.summary()->amountLabel()->text(), QString("10"));
        }
        TYStockSellViewController* form = r.openTradeForm();
        QVERIFY(form);
        Rig::save(form, "10", "12", true);
        if (!lost) {
            // The sale waits for the change's answer before its sync.
            QVERIFY(r.server.waitForMarker());
            QVERIFY(r.server.requestsFor("DataSync").isEmpty());
            // The button stays disabled while the sale waits, so the same sale cannot be saved
            // twice.
            QVERIFY(!form->saveButton()->isEnabled());
            r.server.releaseHeld();
        }
        QTRY_COMPARE(TradeFormRig::hudText(r.nav->navigationBar()), refusal);
        QCOMPARE(r.nav->topViewController(), form);
        // After the edit the form shows 5, after the deletion 0; the sale of 10 is judged by that
        // number and not by the 10 the form opened with.
        QCOMPARE(heldShown(form), QString::number(left));
        QVERIFY(r.server.waitForMarker());
        QVERIFY(r.server.requestsFor("MobileUserAddTrans").isEmpty());
        QCOMPARE(book.amount(), left);
        // Dereferencing needs the holding to be in the database still. It is there even at 0
        // shares after its only trade was deleted.
        QCOMPARE(TYPositionService::positionWithPosId(1)->amount(), left);
        QTRY_COMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(), 0);
    }

    // A sale of all 10 closes the page; another device then deletes the
    // sale, and a sync brings the holding back, live with its 10 shares:
    // written while the page shows, or before it shows again. The page is
    // a live holding's again: 买卖, trades that open their edit form, a live
    // summary.
    void aPageClosedByASaleIsLiveAgainWithItsHolding_data()
    {
        QTest::addColumn<bool>("whileShown");
        QTest::newRow("synced while the page shows") << true;
        QTest::newRow("synced before it shows again") << false;
    }
    void aPageClosedByASaleIsLiveAgainWithItsHolding()
    {
        QFETCH(bool, whileShown);
        Rig r;
        r.openTenShares(1);
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 10});
        QPointer<TYStockSellViewController> form = r.openTradeForm();
        QVERIFY(form);
        Rig::save(form, "10", "12", true);
        QTRY_COMPARE(r.nav->topViewController(), r.detail);
        QTRY_VERIFY(!r.detail->navigationItem()->rightBarButtonItem());
        r.letRepliesIn();
        QVERIFY(!r.summary()->isCurrentPosition());

        // Takes the sale out of the server's book directly, as another device would. The app hears
        // nothing of it until a sync; the book then stands at 10 again.
        book.remove(book.trades().last().value("trans_id").toInteger());
        if (!whileShown) {
            r.nav->pushViewController(new ViewController(), false);
            r.st.settle();
        }
        // Starts a sync without any action on the page, so the page has to notice the changed
        // holding itself.
        TYSyncOwed::syncNow();
        QVERIFY(r.server.waitForMarker());
        QTRY_COMPARE(SqliteFile::scalar(TestDatabase::path(), "select status from t_position where pos_id = 1").toString(),
                     QString("LIVE"));
        if (!whileShown) {
            // Off screen the page is left as it was, still without 买卖, even though the table
            // already says LIVE. It catches up when it shows again.
            QVERIFY(!r.detail->navigationItem()->rightBarButtonItem());
            r.nav->popViewController(false);
            r.st.settle();
        }
        QTRY_VERIFY(r.detail->navigationItem()->rightBarButtonItem());
        QVERIFY(r.detail->isCurrentPosition());
        QVERIFY(r.log()->isCurrentPos());
        TYPosSumryViewController* s = r.summary();
        QVERIFY(s->isCurrentPosition());
        // The rebuilt summary must take the first page's place, not be appended after the others.
        QCOMPARE(s->view()->frame(), QRectF(0, 0, 320, 416));
        QCOMPARE(s->amountLabel()->text(), QString("10"));
        QVERIFY(s->refreshHeaderView());
        r.letRepliesIn();
        QString why;
        QVERIFY2(PageChecks::labelsFit(s->view(), &why), qPrintable(why));
        r.st.shot(QStringLiteral("posdetail_live_again_") + (whileShown ? "while_shown" : "on_showing"));
        TYStockSellViewController* again = r.openTradeForm();
        QVERIFY(again);
        QCOMPARE(heldShown(again), QString("10"));
    }

    // A sale of all 10 is accepted and its syncs are slow: 返回 and 买卖
    // open a second form while the page still holds the holding live. The
    // sync closes the holding while that form is up, or it is the buy's
    // own save that brings it: the buy is not posted into the closed
    // holding, and the form says where a new one is bought.
    void aFormWhoseHoldingClosedPostsNothing_data()
    {
        QTest::addColumn<bool>("savedFirst");
        QTest::newRow("closed while the form is up") << false;
        QTest::newRow("closed by the save's own sync") << true;
    }
    void aFormWhoseHoldingClosedPostsNothing()
    {
        QFETCH(bool, savedFirst);
        Rig r;
        r.openTenShares(1);
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 10});
        book.scriptSyncs({ServerTradeBook::Sync::Held});
        QPointer<TYStockSellViewController> first = r.openTradeForm();
        QVERIFY(first);
        Rig::save(first, "10", "12", true);
        QTRY_COMPARE(r.server.heldCount(), 1);
        first->handleBackButtonTapped();
        r.st.advance(0.5);
        QTRY_VERIFY(first.isNull());
        // The closing has not reached the page, so 买卖 is still offered and a second form can open
        // on a holding that is already sold.
        QVERIFY(r.detail->navigationItem()->rightBarButtonItem());
        TYStockSellViewController* second = r.openTradeForm();
        QVERIFY(second);
        QCOMPARE(heldShown(second), QString("10"));
        if (savedFirst) {
            Rig::save(second, "100", "12", false);
            // The form's sync, the page's on return, and the one the buy makes before posting.
            // Waiting for the third shows that the buy has not been posted ahead of it.
            QTRY_COMPARE(r.server.requestsFor("DataSync").size(), 3);
        }
        r.server.releaseHeld();
        if (!savedFirst) {
            // The open form follows the closing by itself, before anything is saved on it.
            QTRY_COMPARE(heldShown(second), QString("0"));
            QVERIFY(r.server.waitForMarker());
            Rig::save(second, "100", "12", false);
        }
        QTRY_COMPARE(TradeFormRig::hudText(r.nav->navigationBar()), TYStockSellViewController::kClosedHoldingText);
        r.st.shot(QStringLiteral("posdetail_form_of_a_closed_holding"));
        QVERIFY(r.server.waitForMarker());
        QCOMPARE(r.nav->topViewController(), second);
        // Only the sale was posted. The buy of 100 stopped at the form, so the book has one trade
        // and 0 shares.
        QCOMPARE(r.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(book.trades().size(), 1);
        QCOMPARE(book.amount(), 0);
    }

    // The answer refusing a trade comes after 返回, or during the slide
    // back: its text shows over the page, as the form would have shown it,
    // and nothing more is sent.
    void aRefusalAfterReturnIsSaid_data()
    {
        QTest::addColumn<bool>("duringTheSlide");
        QTest::newRow("after 返回") << false;
        QTest::newRow("during the slide") << true;
    }
    void aRefusalAfterReturnIsSaid()
    {
        QFETCH(bool, duringTheSlide);
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        r.letRepliesIn();
        ServerTradeBook book(r.server, {1, "sh600030", "中信证券", "STOCK", 10});
        FakeReply refused = FakeReply::failure("INVALID_PARAMETER");
        refused.hold = true;
        // The book does not take this trade, in keeping with the refusal, so its list must still
        // be empty at the end.
        book.scriptPosts({{false, refused}});
        QPointer<TYStockSellViewController> form = r.openTradeForm();
        QVERIFY(form);
        Rig::save(form, "100", "12", false);
        QTRY_COMPARE(r.server.heldCount(), 1);
        form->handleBackButtonTapped();
        if (!duringTheSlide) {
            r.st.advance(0.5);
            QTRY_VERIFY(form.isNull());
        }
        r.server.releaseHeld();
        // Looked for in the navigation's view and not the form's, since the form may be gone by
        // the time the answer comes.
        QTRY_COMPARE(TradeFormRig::hudText(r.nav->view()), QString("请求参数有误，请检查后重试"));
        r.st.advance(0.5);
        r.st.shot(duringTheSlide ? "posdetail_refusal_during_the_slide" : "posdetail_refusal_after_return");
        QCOMPARE(r.nav->topViewController(), r.detail);
        r.st.advance(1);
        // After 1.5 s in all the message has left by itself.
        QCOMPARE(TradeFormRig::hudCount(r.nav->view()), 0);
        QVERIFY(r.server.waitForMarker());
        QVERIFY(r.server.requestsFor("DataSync").isEmpty());
        QVERIFY(book.trades().isEmpty());
        // A refusal is an answer: the post must not be kept as one whose outcome is unknown.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_unanswered_post").toInt(), 0);
    }

    // A buy made meanwhile (here or on another device) moves cost, target
    // and stop in the book; the page shows the book's figures each time.
    void theStoredTermsShowOnEveryShowing()
    {
        Position p;
        p.buyCost = 19.82;
        p.earn = 23.76;
        p.cut = 17.82;
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(p, true);
        r.letRepliesIn();
        TYPosSumryViewController* s = r.summary();
        QCOMPARE(s->costLabel()->text(), QString("19.82"));
        // Writes to the table behind the page's back, as a sync would, so that the new figures can
        // only come from reading the book again.
        QVERIFY(SqliteFile::run(TestDatabase::path(),
                                QStringLiteral("update t_position set buy_cost = ?, earn_point = ?, cut_point = ?, amount = ?, "
                                               "start_time = ? where pos_id = 1"),
                                {20.5359, 25.8, 19.35, 20, QStringLiteral("2013-02-01")}));
        r.nav->pushViewController(new ViewController(), false);
        r.st.settle();
        r.nav->popViewController(false);
        r.st.settle();
        // 20.5359 is shown to two decimals. s is still the same summary, since the holding stayed
        // live.
        QCOMPARE(s->costLabel()->text(), QString("20.54"));
        QCOMPARE(s->earnPointLabel()->text(), QString("25.80"));
        QCOMPARE(s->cutPointLabel()->text(), QString("19.35"));
        QCOMPARE(s->startDateLabel()->text(), QString("2013-02-01"));
        QCOMPARE(s->amountLabel()->text(), QString("20"));
    }

    void aHoldingWithoutTradesCloses()
    {
        Rig r;
        // The last value marks the trade as deleted. A row exists, but it does not count as a
        // trade of the holding, so the page goes back to the root.
        QVERIFY(BookRows::store(Trade{1, 1, "sh600030", "中信证券", "BUY", 100, 10, "2013-07-01 14:30:00", true}));
        r.open(Position{}, true);
        r.st.advance(1);
        QCOMPARE(r.nav->topViewController(), r.root);
    }

    void sideMenuPanIsRefusedWhileShown()
    {
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        // While the page is shown, its trade log decides for the side menu's pan, and refuses the
        // touch when the side bar hook says true.
        QCOMPARE(r.sidePan->delegate(), r.log());
        TessalyWidget::setSideBarVisibleHook([] { return true; });
        QVERIFY(!r.log()->shouldReceiveTouch(r.sidePan, Touch()));
        TessalyWidget::setSideBarVisibleHook({});
        r.nav->popViewController(false);
        r.st.settle();
        // The pan outlives the page, so its delegate has to be cleared on leaving; a plain pointer
        // would otherwise lead to a destroyed log.
        QVERIFY(!r.sidePan->delegate());
    }

    // ---- the summary page ----------------------------------------------------------------

    void liveFigures_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("totalCost");
        QTest::addColumn<QString>("shown"); // rate|profit|value|amount|latest
        QTest::addColumn<QColor>("colour");
        // Value is price × amount; profit is (price - 10) × amount plus stored profit; rate is
        // profit over total cost. At 12 that gives 120, 20 and 20 / 100 = 20.00%.
        QTest::newRow("gain") << 12.0 << 0.0 << 100.0 << "20.00%|20.00|120.00|10|12.00" << kRed;
        QTest::newRow("loss") << 9.0 << 0.0 << 100.0 << "-10.00%|-10.00|90.00|10|9.00" << kGreen;
        // Even is neither gain nor loss: the panel's own grey.
        QTest::newRow("even is grey") << 10.0 << 0.0 << 100.0 << "0.00%|0.00|100.00|10|10.00" << QColor(125, 124, 124);
        // A price of 0 is taken as it stands: (0 - 10) × 10 + 5 = -95, and -95 / 100 is -95.00%.
        QTest::newRow("not yet quoted") << 0.0 << 5.0 << 100.0 << "-95.00%|-95.00|0.00|10|0.00" << kGreen;
        // Without a total cost the rate is 0.00% and no division takes place. Profit still comes
        // from the unit cost, hence 20.00, and the rate label takes its red from the profit, not
        // from its own zero.
        QTest::newRow("no cost") << 12.0 << 0.0 << 0.0 << "0.00%|20.00|120.00|10|12.00" << kRed;
    }
    void liveFigures()
    {
        QFETCH(double, price);
        QFETCH(double, profit);
        QFETCH(double, totalCost);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        Position p;
        p.price = price;
        p.profit = profit;
        p.totalCost = totalCost;
        p.earn = 14.5;
        p.cut = 9.25;
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(p, true);
        TYPosSumryViewController* s = r.summary();
        QCOMPARE(figures(s), shown);
        QCOMPARE(s->palLabel()->textColor(), colour);
        QCOMPARE(s->profitLabel()->textColor(), colour);
        QCOMPARE(s->costLabel()->text(), QString("10.00"));
        QCOMPARE(s->earnPointLabel()->text(), QString("14.50"));
        QCOMPARE(s->cutPointLabel()->text(), QString("9.25"));
        QCOMPARE(s->startDateLabel()->text(), QString("2013-03-01"));
        // End date and position share are hidden on a live holding along with their captions;
        // closedHolding checks the reverse for the end date and the market value.
        QVERIFY(hidden(s->endDateLabel()) && hidden(s->captionFor(s->endDateLabel())));
        QVERIFY(hidden(s->positionLabel()) && hidden(s->captionFor(s->positionLabel())));
        QVERIFY(!hidden(s->markectValueLabel()) && !hidden(s->captionFor(s->markectValueLabel())));
        QVERIFY(s->refreshHeaderView());
        // A live holding asks for no quote until pulled.
        r.letRepliesIn();
        QCOMPARE(r.requests("/q=").size(), 1); // the market page's own
    }

    void theRecordVanishes()
    {
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        QCOMPARE(figures(r.summary()), QString("20.00%|20.00|120.00|10|12.00"));
        // A synchronisation removed the holding while a form was on top.
        r.nav->pushViewController(new ViewController(), false);
        r.st.settle();
        QVERIFY(SqliteFile::exec(TestDatabase::path(), "update t_position set is_deleted = 1 where pos_id = 1"));
        r.nav->popViewController(false);
        r.st.settle();
        // On showing again the page finds no record, drops the holding, and the summary falls back
        // to zeros in place of keeping its last figures.
        QVERIFY(!r.detail->hasPosition());
        QVERIFY(!r.summary()->position().has_value());
        QCOMPARE(figures(r.summary()), QString("0.00%|0.00|0.00|0|0.00"));
    }

    void pullForAQuote_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stock") << "STOCK" << stockQuote("sh600030", "13.00") << 200 << "/q=sh600030"
                               << "30.00%|30.00|130.00|10|13.00";
        // A quote of 0.00 means no trading, not a price of zero, so the old price of 12 stays. The
        // pull still counts as done and sets the update time.
        QTest::newRow("suspended keeps the price") << "STOCK" << stockQuote("sh600030", "0.00") << 200 << "/q=sh600030"
                                                   << "20.00%|20.00|120.00|10|12.00";
        QTest::newRow("fund") << "FUND" << fundQuote("000001", "11.00") << 200 << "/q=s_jj000001"
                              << "10.00%|10.00|110.00|10|11.00";
        // The body holds a good quote of 13.00, but status 500 means it must not be used, and no
        // update time is set.
        QTest::newRow("failed") << "STOCK" << stockQuote("sh600030", "13.00") << 500 << "/q=sh600030"
                                << "20.00%|20.00|120.00|10|12.00";
    }
    void pullForAQuote()
    {
        QFETCH(QString, type);
        QFETCH(QString, reply);
        QFETCH(int, status);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        Position p;
        p.type = type;
        if (type == "FUND")
            p.symbol = "of000001";
        Rig r;
        QVERIFY(BookRows::store(Trade{1, 1, p.symbol}));
        r.open(p, true);
        r.letRepliesIn();
        // Drops the market page's own quote request, so that the count of one below belongs to the
        // pull.
        r.server.clearRequests();
        r.quote = reply;
        r.quoteStatus = status;
        TYPosSumryViewController* s = r.summary();
        QVERIFY(!s->lastUpdateTime().isValid());
        s->refreshHeaderView()->startRefresh(s->scrollView());
        QVERIFY(s->reloading());
        QTRY_COMPARE(r.requests("/q=").size(), 1);
        QCOMPARE(r.requests("/q=").first().path, path);
        QTRY_VERIFY(!s->reloading());
        r.letRepliesIn();
        QCOMPARE(figures(s), shown);
        QCOMPARE(s->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QCOMPARE(s->lastUpdateTime().isValid(), status == 200);
        // Nothing is written back to the book.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select price from t_position where pos_id = 1").toDouble(), 12.0);
    }

    void offlinePull()
    {
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        // Requests from opening the page have to be finished before the switch to offline, or they
        // would spoil the count of 0 at the end.
        r.letRepliesIn();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        r.server.clearRequests();
        TYPosSumryViewController* s = r.summary();
        s->refreshHeaderView()->startRefresh(s->scrollView());
        QCOMPARE(ProgressHUD::HUDForView(s->view())->labelText(), QString("网络连接已断开"));
        // The header must spring back almost at once, while the message stays: it is still there
        // at 1.95 s and gone by 2.45 s.
        r.st.advance(0.05);
        QVERIFY(!s->reloading());
        QCOMPARE(s->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        r.st.advance(1.9);
        QVERIFY(ProgressHUD::HUDForView(s->view()));
        r.st.advance(0.5);
        QVERIFY(ProgressHUD::allHUDsForView(s->view()).isEmpty());
        QVERIFY(r.server.waitForMarker());
        QCOMPARE(r.server.requestCount(), 0);
    }

    void closedHolding_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("profit");
        QTest::addColumn<QColor>("rateColour");
        QTest::addColumn<QColor>("profitColour");
        QTest::newRow("both gains") << 12.5 << 300.0 << kRed << kRed;
        // Each label is coloured by its own sign here, unlike on a live holding, where both follow
        // the profit.
        QTest::newRow("signs differ") << -3.25 << 40.0 << kGreen << kRed;
        QTest::newRow("loss") << -8.0 << -80.0 << kGreen << kGreen;
    }
    void closedHolding()
    {
        QFETCH(double, rate);
        QFETCH(double, profit);
        QFETCH(QColor, rateColour);
        QFETCH(QColor, profitColour);
        Position p;
        p.status = "SOLD";
        // With nothing left, the summary shows totalAmount, 1200, in the amount's place.
        p.amount = 0;
        p.totalAmount = 1200;
        p.rate = rate;
        p.profit = profit;
        p.end = "2013-03-11";
        Rig r;
        r.quote = stockQuote("sh600030", "13.57");
        // Holds both quotes, so the page can be checked first with stored figures only and a
        // latest price of 0.00.
        r.holdQuote = true;
        QVERIFY(BookRows::store(Trade{}));
        r.open(p, false);
        TYPosSumryViewController* s = r.summary();
        QCOMPARE(s->palLabel()->text(), QString::asprintf("%.2f%%", rate));
        QCOMPARE(s->profitLabel()->text(), QString::asprintf("%.2f", profit));
        QCOMPARE(s->palLabel()->textColor(), rateColour);
        QCOMPARE(s->profitLabel()->textColor(), profitColour);
        QCOMPARE(s->amountLabel()->text(), QString("1200"));
        QVERIFY(hidden(s->markectValueLabel()) && hidden(s->captionFor(s->markectValueLabel())));
        QVERIFY(!hidden(s->endDateLabel()) && !hidden(s->captionFor(s->endDateLabel())));
        QCOMPARE(s->endDateLabel()->text(), QString("2013-03-11"));
        // Counted from 2013-03-01 to the stored end, 2013-03-11, and not to today.
        QCOMPARE(s->holdDaysLabel()->text(), QString("10 天"));
        QVERIFY(!s->refreshHeaderView());
        QVERIFY(!s->security().has_value());
        QCOMPARE(s->markectPriceLabel()->text(), QString("0.00"));
        QTRY_COMPARE(r.server.heldCount(), 2);
        r.server.releaseHeld();
        QTRY_VERIFY(s->security().has_value());
        r.letRepliesIn();
        QCOMPARE(s->markectPriceLabel()->text(), QString("13.57"));
        // The stored figures stay.
        QCOMPARE(s->palLabel()->text(), QString::asprintf("%.2f%%", rate));
        // One quote for the page, one for the market page.
        QCOMPARE(r.requests("/q=").size(), 2);
    }

    void daysHeld_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("shown");
        // The time from midnight of the start date is rounded to whole days and never falls below
        // 1: 9:00 today is 0.375 days, rounds to 0 and shows as 1.
        QTest::newRow("today, morning") << "2013-07-02" << QTime(9, 0) << "1 天";
        QTest::newRow("today, evening") << "2013-07-02" << QTime(23, 0) << "1 天";
        // The same start date gives 10.375 days in the morning and 10.625 in the afternoon, which
        // round to 10 and 11.
        QTest::newRow("ten days, morning") << "2013-06-22" << QTime(9, 0) << "10 天";
        QTest::newRow("ten days, afternoon") << "2013-06-22" << QTime(15, 0) << "11 天";
        // A date with slashes cannot be read, and the count falls back to 1.
        QTest::newRow("unreadable start") << "2013/06/22" << QTime(15, 0) << "1 天";
    }
    void daysHeld()
    {
        QFETCH(QString, start);
        QFETCH(QTime, now);
        QFETCH(QString, shown);
        // Replaces the time set by init, and has to come before open, because the days are worked
        // out when the page appears.
        Clock::setNow(QDateTime(QDate(2013, 7, 2), now));
        Position p;
        p.start = start;
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(p, true);
        QCOMPARE(r.summary()->holdDaysLabel()->text(), shown);
    }

    void share()
    {
        Rig r;
        QVERIFY(BookRows::store(Trade{}));
        r.open(Position{}, true);
        r.letRepliesIn();
        QVERIFY(r.st.tap(r.summary()->shareButton()));
        QCOMPARE(Analytics::records().last().name, QString("shareFromSummaryView"));
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, QString("#Kestova晒收益啦！@Kestova"));
        QCOMPARE(menu->content().title, QString("Kestova"));
        QVERIFY(!menu->content().image.isNull());
        // Plays the share service's answer, so the success message can be checked without anything
        // leaving the machine.
        menu->complete(ShareClient::Shared, "微信好友", {}, {});
        QCOMPARE(ProgressHUD::HUDForView(r.summary()->view())->labelText(), QString("分享成功"));
        r.st.advance(2.5);
        QVERIFY(ProgressHUD::allHUDsForView(r.summary()->view()).isEmpty());
    }

    // ---- the trade-log page --------------------------------------------------------------

    void tradeRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("shown"); // type|price|amount|date
        QTest::newRow("buy") << "BUY" << "2013-07-01 14:30:00" << 9.5 << 1000 << "买入|9.50|1000|2013-07-01";
        // 10.125 is an exact half: "%.2f" writes the even neighbour.
        QTest::newRow("sell") << "SELL" << "2013-06-28 09:31:05" << 10.125 << 200 << "卖出|10.12|200|2013-06-28";
        // The type is compared exactly and by case: only "BUY" reads 买入, so lower-case "buy" shows
        // as 卖出.
        QTest::newRow("anything else sells") << "buy" << "2013-06-28 09:31:05" << 10.0 << 1 << "卖出|10.00|1|2013-06-28";
        // A date without a time does not match the stored format, and the cell shows no date at
        // all.
        QTest::newRow("unreadable time") << "BUY" << "2013-06-28" << 10.0 << 1 << "买入|10.00|1|";
    }
    void tradeRows()
    {
        QFETCH(QString, type);
        QFETCH(QString, time);
        QFETCH(double, price);
        QFETCH(int, amount);
        QFETCH(QString, shown);
        Rig r;
        QVERIFY(BookRows::store(Trade{1, 1, "sh600030", "中信证券", type, amount, price, time}));
        // A trade of another holding. The log must leave it out, so that one row is counted and
        // not two.
        QVERIFY(BookRows::store(Trade{2, 2, "sh600036", "招商银行"}));
        r.open(Position{}, true);
        TYPositionLogViewController* log = r.log();
        QCOMPARE(log->positionLogArray().size(), 1);
        QCOMPARE(log->tableView()->numberOfRowsInSection(0), 1);
        QCOMPARE(log->tableView()->rectForHeaderInSection(0).height(), 21.0);
        auto* cell = qobject_cast<TYTLogCell*>(log->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(cell);
        QCOMPARE(QStringList({cell->typeLabel()->text(), cell->priceLabel()->text(), cell->amountLabel()->text(),
                              cell->dateLabel()->text()})
                     .join('|'),
                 shown);
        QCOMPARE(log->tableView()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height(), 44.0);
        // Rows on this page cannot be deleted by a swipe; trades are deleted from the side menu's
        // log.
        QVERIFY(!log->tableView()->showDeleteConfirmationForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QCOMPARE(log->headerView()->findChildren<Label*>().size(), 4);
    }

    // ---- how it looks ----------------------------------------------------------------------

    void looks()
    {
        // The figures fit each other: 1000 + 800 - 300 = 1500 shares, and 1500 × 10.87 = 16305.
        Position p;
        p.price = 12.34;
        p.amount = 1500;
        p.buyCost = 10.87;
        p.totalCost = 16305;
        p.profit = 320;
        p.earn = 14.5;
        p.cut = 9.8;
        Rig r;
        QVERIFY(BookRows::store({Trade{1, 1, "sh600030", "中信证券", "BUY", 1000, 10.5, "2013-03-01 10:02:00"},
                                 Trade{2, 1, "sh600030", "中信证券", "BUY", 800, 11.2, "2013-04-12 13:45:10"},
                                 Trade{3, 1, "sh600030", "中信证券", "SELL", 300, 12.85, "2013-06-20 14:55:00"}}));
        r.open(p, true);
        r.letRepliesIn();
        QString why;
        for (int page = 0; page < 3; ++page) {
            // The market page fills in from its replies, so each page is given time for them
            // before it is measured and pictured.
            r.swipeTo(page);
            r.letRepliesIn();
            View* pageView = page == 0 ? r.summary()->view() : page == 1 ? r.log()->view() : r.market()->view();
            QVERIFY2(PageChecks::labelsFit(pageView, &why), qPrintable(why));
            QVERIFY2(PageChecks::imagesLoaded(pageView, &why), qPrintable(why));
            r.st.shot(QStringLiteral("posdetail_live_page%1").arg(page));
        }
        QVERIFY2(PageChecks::labelsFit(r.detail->navigationItem()->titleView(), &why), qPrintable(why));
    }

    // After a buy of 100,000,000 shares at 9,000 the price fell to 2,776.34:
    // twelve-digit figures in the header, shrunk to fit with their decimals
    // and clear of the window's right edge (a loss once read
    // "-622365992237", cut there).
    void twelveDigitFiguresShowWhole()
    {
        Position p;
        p.price = 2776.34;
        p.buyCost = 9000;
        p.amount = 100000000;
        p.totalAmount = 100000000;
        p.totalCost = 9e11;
        Rig r;
        QVERIFY(BookRows::store(Trade{1, 1, "sh600030", "中信证券", "BUY", 100000000, 9000, "2013-03-01 10:02:00"}));
        r.open(p, true);
        r.letRepliesIn();
        TYPosSumryViewController* s = r.summary();
        // (2776.34 - 9000) × 100,000,000 is -622,366,000,000, and the value is 2776.34 ×
        // 100,000,000. Both need all their digits, with no exponent and no loss in rounding.
        QCOMPARE(s->profitLabel()->text(), QString("-622366000000.00"));
        QCOMPARE(s->markectValueLabel()->text(), QString("277634000000.00"));
        r.st.shot("posdetail_twelve_digits");
        QString why;
        for (Label* figure : {s->profitLabel(), s->markectValueLabel(), s->amountLabel(), s->palLabel()}) {
            QVERIFY2(ScreenChecks::showsWholeText(figure, &why), qPrintable(why));
            // The text drawn must equal the text set: a figure may be shrunk, but not cut short
            // with an ellipsis.
            QCOMPARE(figure->displayedText(), figure->text());
        }
    }

    void closedFundLooks()
    {
        Position p;
        p.symbol = "of000001";
        p.name = "华夏成长";
        p.type = "FUND";
        p.status = "SOLD";
        p.amount = 0;
        p.totalAmount = 5000;
        p.buyCost = 1.02;
        // Matches the other figures: 5000 units at 1.02 cost 5100, and -232.5 / 5100 is -4.56%.
        p.rate = -4.56;
        p.profit = -232.5;
        p.end = "2013-06-30";
        Rig r;
        r.quote = fundQuote("000001", "0.9876");
        QVERIFY(BookRows::store(Trade{1, 1, p.symbol, p.name}));
        r.open(p, false);
        QTRY_VERIFY(r.summary()->security().has_value());
        r.letRepliesIn();
        QString why;
        QVERIFY2(PageChecks::labelsFit(r.summary()->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(r.summary()->view(), &why), qPrintable(why));
        QVERIFY(!r.detail->navigationItem()->rightBarButtonItem());
        r.st.shot("posdetail_closed_fund");
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output is included at the end, after the
// class it refers to.
TESSALY_TEST_MAIN(TestPosDetail)
#include "tst_posdetail.moc"
