/*
 * Runs the three-page return pager (summary, rates, statistics) against a loopback server and a
 * real database file. When the pager appears it sends a rate refresh, and on its answer a
 * synchronisation whose reply is written to the book before the pages redraw in order. Pager wires
 * this up and records the redraws; FakeServer scripts or holds the replies, so they have to be
 * scripted before the screen is shown. Tests about layout and gestures store the network status
 * "0" instead, which keeps the pager from sending, and fill the book through PalBook.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "Endpoints.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "Clock.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PageChecks.h"
#include "PageControl.h"
#include "PalBook.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "TYCashFlowService.h"
#include "TYConfiguration.h"
#include "TYPFAnalyzeService.h"
#include "TYPalDetailViewController.h"
#include "TYPalBarChartTooltip.h"
#include "TYLegendStrip.h"
#include "TYPalRateViewController.h"
#include "TYPalRootViewController.h"
#include "TYPalViewController.h"
#include "TYSyncService.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"
#include "charts/ChartAxis.h"
#include "charts/Crosshair.h"
#include "charts/CrosshairTooltip.h"
#include "charts/DonutRing.h"
#include "charts/ChartDataPoint.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {
// Stored as the user's token before the pager is made; the requests have to carry it back as their
// second parameter.
const QString kToken = QStringLiteral("tok-pal-5f2c");

// A "DataSync" payload as the server sends it: percent-escaped JSON.
QString syncPayload(const QJsonObject& reply)
{
    // Percent-encoding leaves plain ASCII, so fromLatin1 loses nothing, even for Chinese names in
    // the JSON.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact))));
}

// The ordinary reply: two weeks, eight months, one year and one set of statistics for portfolio 1.
// Tests count on these numbers, such as two weekly columns and eight monthly ones.
QJsonObject bookReply()
{
    QJsonArray months;
    // Runs from 2013-06 for i = 0 to 2014-01 for i = 7, with the rate rising from 1 to 8 and the
    // profit from 10 to 80.
    for (int i = 0; i < 8; ++i)
        months.append(QJsonObject{{"portfolioId", 1}, {"yearmonth", QDate(2013, 6, 1).addMonths(i).toString("yyyy-MM")},
                                  {"rate", 1.0 + i}, {"profit", 10.0 + 10 * i}, {"totalCost", 1000}});
    return QJsonObject{
        {"portfolioweeklyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-03-03"}, {"rate", 1.5},
                                                       {"profit", 15}, {"totalCost", 1000}},
                                           QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-03-10"}, {"rate", -2.0},
                                                       {"profit", -20}, {"totalCost", 1000}}}},
        {"portfoliomonthlyrate", months},
        {"portfolioyearlyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"year", 2014}, {"rate", 6.0}, {"profit", 60},
                                                       {"totalCost", 1000}}}},
        {"portfolioanalysis", QJsonArray{QJsonObject{{"pfid", 1}, {"transFrequency", 2.6}, {"winRate", 55.5},
                                                     {"drawdownRate", 12.3}, {"standDev", 4}, {"sharpeRate", 1.1}}}},
    };
}

// The pager in its navigation controller against the loopback server; the
// pages' redraws are noted in order.
// A view's frame in window points.
QRectF windowRect(const View* v)
{
    // A scroll view's own points move with its content, so for one this is right only while its
    // offset is zero. dotsLieOverNoPageContent therefore measures the rows' table before scrolling
    // it.
    return QRectF(v->convertToWindow(QPointF(0, 0)), v->frame().size());
}

// The part of a view the window shows: its rect cut by every clipping
// view above it.
QRectF shownRect(const View* v)
{
    // Climbs from the direct superview to the top and cuts the rect at each view that clips. A
    // view from 400 to 440 inside a clipping one that ends at 416 comes out as 400 to 416; with no
    // overlap the result is empty.
    QRectF shown = windowRect(v);
    for (const View* up = v->superview(); up; up = up->superview()) {
        // A scroll view's own points move with its content: its frame is
        // placed by the view above it.
        const View* above = up->superview();
        // The topmost view has no view above it to convert through, so its frame is taken as it
        // stands.
        const QPointF at = above ? above->convertToWindow(up->frame().topLeft()) : up->frame().topLeft();
        if (up->clipsToBounds())
            shown = shown.intersected(QRectF(at, up->frame().size()));
    }
    return shown;
}

// The pager under test with its server and window. The server and the window are declared first,
// so both are ready before the controllers and still alive while the destructor waits.
struct Pager
{
    FakeServer server;
    ScreenTest st;
    TYPalRootViewController* pager = nullptr;
    NavigationController* nav = nullptr;
    QStringList redraws;
    // Stays at -1 until a page redraws, so a test that never saw a redraw cannot mistake it for an
    // empty table.
    int weekRowsAtFirstRedraw = -1;

    // With show left out the pager appears at once and sends its first request. Tests that script
    // replies pass false, script, and call show() themselves.
    explicit Pager(bool show = true)
    {
        QVERIFY(server.start());
        // The server's address and the token are in place before the pager is created, so its
        // first request already uses both.
        server.useAsMakerServer();
        TYConfiguration::setToken(kToken);
        pager = new TYPalRootViewController();
        nav = new NavigationController(pager);
        // Asks for the view before connecting, so the pager has loaded it by the time its pages
        // are reached.
        pager->view();
        // Counts the stored weeks at the first redraw, before noting its name. That is how a test
        // can prove that the reply was written before any page redrew.
        auto note = [this](const QString& name) {
            if (redraws.isEmpty())
                weekRowsAtFirstRedraw = int(TYPFAnalyzeService::allWeekRateEntities().size());
            redraws << name;
        };
        QObject::connect(pager->palVC(), &TYPalViewController::displayUpdated, [note] { note(QStringLiteral("summary")); });
        QObject::connect(pager->palRateVC(), &TYPalRateViewController::displayUpdated, [note] { note(QStringLiteral("rates")); });
        QObject::connect(pager->palDetailVC(), &TYPalDetailViewController::displayUpdated,
                         [note] { note(QStringLiteral("statistics")); });
        // The parameter hides the method of the same name, hence this->.
        if (show)
            this->show();
    }
    // The wait has a time limit and its result is dropped, so a run that hangs delays the end of
    // the test without failing it.
    ~Pager()
    {
        // Return runs started by the summary page finish before the store goes.
        if (pager && pager->palVC())
            (void)QTest::qWaitFor([this] { return !pager || !pager->palVC() || pager->palVC()->totalRunsInFlight() == 0; }, TESSALY_TEST_WAIT_MS);
    }
    // The pages' redraws during the appearance itself are dropped, so the list starts with what a
    // reply causes. Redraws from a reply that arrived meanwhile would go too; the two tests that
    // expect redraws therefore hold a reply back until show() is done.
    void show()
    {
        st.show(nav);
        settle();
        redraws.clear();
    }
    // The second settle takes up the work that the short clock step has set off.
    void settle()
    {
        st.settle();
        st.advance(0.1);
        st.settle();
    }
    // The operations in the order they reached the server, which is what the tests compare to
    // prove that the refresh precedes the synchronisation.
    QStringList ops() const
    {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            out << r.op;
        return out;
    }
    // Null when no message or spinner is up, so the tests also use it to check that one has gone.
    ProgressHUD* hud() const { return ProgressHUD::HUDForView(pager->view()); }
    // The rates refresh answered, then the synchronisation with the reply.
    void scriptBook(const QJsonObject& reply = bookReply())
    {
        server.scriptOp(TYPalRootViewController::kRefreshOperation, FakeReply::success(QString()));
        server.scriptOp(TYPalRootViewController::kSyncOperation, FakeReply::success(syncPayload(reply)));
    }
    // Sets the page and calls the page control's handler by hand. The scroll is still under way
    // after 0.2 seconds and at rest after 0.6, as titleFollowsThePage measures.
    void goToPage(int page)
    {
        pager->pageControl()->setCurrentPage(page);
        pager->pageTurn();
        st.advance(0.6);
        st.settle();
    }
    // The 0.4 seconds let the list finish opening or closing, so frames can be compared
    // afterwards.
    void tapTitle()
    {
        QVERIFY(st.tap(pager->titleView()));
        st.advance(0.4);
    }
    TableViewCell* listCell(int row) const { return pager->tableView()->cellForRowAtIndexPath(IndexPath{0, row}); }
};
} // namespace

// QTest runs init before each slot and again before each row of a data-driven slot, so no test
// sees what another has stored.
class TestPalPager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Two tests switch instant animations on; resetting here covers the case that one of them
        // stopped before switching them off.
        Clock::setInstantAnimations(false);
        TestDatabase::installFresh();
        Analytics::clearRecords();
    }

    void pagesSideBySide()
    {
        // With "0" stored the pager takes itself to be offline and sends no request, so no reply
        // can redraw the pages while the layout is measured.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Pager p;
        QCOMPARE(p.pager->view()->frame(), QRectF(0, 0, 320, 416));
        QCOMPARE(p.pager->scrollView()->frame(), QRectF(0, 0, 320, 416));
        // Three pages of 320 side by side make 960; the page frames below start at 0, 320 and 640.
        QCOMPARE(p.pager->scrollView()->contentSize(), QSizeF(960, 416));
        QVERIFY(p.pager->scrollView()->isPagingEnabled());
        QCOMPARE(p.pager->palVC()->view()->frame(), QRectF(0, 0, 320, 416));
        QCOMPARE(p.pager->palRateVC()->view()->frame(), QRectF(320, 0, 320, 416));
        QCOMPARE(p.pager->palDetailVC()->view()->frame(), QRectF(640, 0, 320, 416));
        QCOMPARE(p.pager->childViewControllers(),
                 (QList<ViewController*>{p.pager->palVC(), p.pager->palRateVC(), p.pager->palDetailVC()}));
        QCOMPARE(p.pager->pageControl()->numberOfPages(), 3);
        // The dots at the bottom of the pager, 33 above the screen's foot
        // less the bar, centred and as wide as two pages need.
        QCOMPARE(p.pager->pageControl()->superview(), p.pager->view());
        // Sized for two pages although the control has three. Using the control's own count here
        // would give another width and another centre.
        const QSizeF dots = PageControl::sizeForNumberOfPages(2);
        QCOMPARE(p.pager->pageControl()->frame(),
                 QRectF((320 - dots.width()) / 2, 480 - dots.height() - 44 - 33, dots.width(), dots.height()));
        QCOMPARE(p.pager->titleLabel()->frame(), QRectF(0, 10, 100, 44 - 20));
        QCOMPARE(p.pager->titleView()->frame().size(), QSizeF(100, 44));
        QCOMPARE(p.pager->navigationItem()->titleView(), p.pager->titleView());
        QCOMPARE(p.pager->titleLabel()->text(), QStringLiteral("收益汇总"));
        // The arrow belongs to the rates page's list, so on the summary it is in place but
        // transparent.
        QCOMPARE(p.pager->arrowView()->alpha(), 0.0);
        QCOMPARE(p.pager->arrowView()->frame().topLeft(), QPointF(90, 18));
        QVERIFY(!p.pager->arrowView()->image().isNull());
        QVERIFY(p.pager->navigationItem()->leftBarButtonItem());
        // The pages got their appearance through the pager.
        QVERIFY(p.pager->palVC()->donutChart());
        QVERIFY(p.pager->palRateVC()->columnChart());
    }

    // Follows one appearance step by step with the refresh held open, then covers and uncovers the
    // pager to see that the whole sequence runs again.
    void everyAppearanceRefreshesThenSynchronises()
    {
        Pager p(false);
        FakeReply held = FakeReply::success(QString());
        // Holding the answer gives time to look at the spinner and the empty mask before anything
        // else can happen.
        held.hold = true;
        p.server.scriptOp(TYPalRootViewController::kRefreshOperation, held);
        p.server.scriptOp(TYPalRootViewController::kSyncOperation, FakeReply::success(syncPayload(bookReply())));
        p.show();
        QTRY_COMPARE(p.server.heldCount(), 1);
        const RecordedRequest refresh = p.server.requests().first();
        QCOMPARE(refresh.op, QStringLiteral("MobileRefreshUserRate"));
        QCOMPARE(refresh.p1, QStringLiteral("{\"por_id\":1}"));
        QCOMPARE(refresh.p2, kToken);
        // A spinner covers the pager while it waits.
        QVERIFY(p.hud());
        QCOMPARE(p.hud()->mode(), int(ProgressHUD::Indeterminate));
        // The book is still empty at this point, so the statistics page is masked; after the
        // synchronisation the same page has to drop the mask by itself.
        QVERIFY(p.pager->palDetailVC()->emptyMask()->isShownOnScreen());
        p.server.releaseHeld();
        // The synchronisation may go out only once the refresh is answered, so DataSync appears
        // here and not before the release.
        QTRY_COMPARE(p.ops(), QStringList({"MobileRefreshUserRate", "DataSync"}));
        QCOMPARE(p.server.requests().last().p2, kToken);
        QTRY_COMPARE(p.redraws, QStringList({"summary", "rates", "statistics"}));
        // The reply was written before the first page redrew.
        QCOMPARE(p.weekRowsAtFirstRedraw, 2);
        p.settle();
        p.st.advance(0.5);
        QVERIFY(!p.hud());
        // The statistics lost their mask without appearing again.
        QVERIFY(!p.pager->palDetailVC()->emptyMask()->isShownOnScreen());
        QCOMPARE(p.pager->palDetailVC()->pfWinRateLabel()->text(), QStringLiteral("55.50%"));
        QCOMPARE(p.pager->palRateVC()->chartDataSource().size(), 2);
        p.st.shot(QStringLiteral("pal_pager"));
        QString why;
        QVERIFY2(PageChecks::labelsFit(p.pager->view(), &why), qPrintable(why));

        // Leaving and coming back refreshes again, however soon.
        p.server.clearScripts();
        // The replies are scripted anew because the first refresh was scripted to be held, and a
        // second held one would stop the sequence.
        p.scriptBook();
        p.nav->pushViewController(new ViewController(), false);
        p.settle();
        p.nav->popViewController(false);
        p.settle();
        QTRY_COMPARE(p.ops().count(QStringLiteral("MobileRefreshUserRate")), 2);
        QTRY_COMPARE(p.ops().count(QStringLiteral("DataSync")), 2);
        // Two appearances, two requests each: nothing was sent twice or in between.
        QCOMPARE(p.ops().size(), 4);
    }

    // A sale made on another device arrives with the page's own
    // synchronisation: its loss is in the server's period profit from then
    // on, and the sold holding's floating loss must not be added again.
    void saleInTheSyncIsCountedOnce()
    {
        // 甲 floats at -200, 乙 at +100.
        PalBook::storeHoldings({PalBook::Holding{.id = 1, .name = "甲", .buyCost = 10, .amount = 100, .price = 8, .totalCost = 1000},
                                PalBook::Holding{.id = 2, .name = "乙", .buyCost = 5, .amount = 100, .price = 6, .totalCost = 500}});
        // A week whose cost of 1500 matches the two holdings, 1000 and 500, with no profit
        // realised yet.
        PalBook::storeWeeks({{"2014-03-10", 0, 0, 1500}});
        Pager p(false);
        // The same 甲 as the server knows it after the sale: nothing left of the 100 shares, and a
        // realised loss of 100 × (8 - 10) = -200.
        const QJsonObject sold{{"pos_id", 1}, {"portfolio_id", 1}, {"symbol", "sh600000"}, {"name", "甲"},
                               {"buy_cost", 10}, {"total_cost", 1000}, {"amount", 0}, {"total_amount", 100},
                               {"profit", -200}, {"rate", -20}, {"status", "SOLD"}, {"security_type", "STOCK"},
                               {"price", 8}, {"isDeleted", 0}, {"createdTime", qint64(1393725600000)},
                               {"modifiedTime", qint64(1394589600000)}};
        // The week now contains the loss: -200 of 1500 is -13.33%. The page must not show this
        // rate as it is, since the floating profit of 乙 still has to be added.
        const QJsonObject reply{
            {"position", QJsonArray{sold}},
            {"portfolioweeklyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-03-10"}, {"rate", -13.33},
                                                           {"profit", -200}, {"totalCost", 1500}}}}};
        p.scriptBook(reply);
        p.show();
        QTRY_COMPARE(p.ops(), QStringList({"MobileRefreshUserRate", "DataSync"}));
        p.settle();
        // -200 realised by the server, +100 floating on 乙: -100 of 1500.
        TYPalViewController* summary = p.pager->palVC();
        // Were the floating loss of 甲 added once more, the line would read -300 and -20%.
        QTRY_COMPARE(summary->weekLabel()->text(), QStringLiteral("-100(-6.67%)"));
        // The sold holding leaves the donut, so one slice remains.
        QCOMPARE(summary->chartDataSource().size(), 1);
        p.st.shot(QStringLiteral("pal_summary_after_sale_sync"));
        p.goToPage(1);
        p.settle();
        const ChartSeries* columns = p.pager->palRateVC()->columnChart()->series().value(0);
        QVERIFY(columns);
        QCOMPARE(columns->dataPoints().size(), 1);
        // The column carries the unrounded rate, -6.6667, which is why it is compared with a small
        // tolerance and not with the label's two decimals.
        QVERIFY(qAbs(columns->dataPoints().last().yValue().toDouble() - (-100.0 / 1500 * 100)) < 1e-4);
    }

    // Hostile figures in the synchronisation reply, as the server may send
    // them, reach the three pages through the pager's own DataSync: every
    // figure is written by the one rule.
    void hostileFiguresFromTheSync_data()
    {
        // A JSON value and not a double, because the server may send a figure as a number or as
        // text and both have to end in the same display.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("statistics"); // frequency, win rate, drawdown, volatility, Sharpe
        QTest::addColumn<QString>("olderWeek");      // the tooltip of a week whose rate is the value
        // The holdings booked.
        QTest::addColumn<int>("holdings");
        // Held by a book written before the sync refused records with a
        // figure past what a figure shows (every such record of the reply).
        QTest::addColumn<bool>("older");
        // Used by the cases with a magnitude past what a figure shows; each of the five statistics
        // then reads as a dash.
        const QStringList dashes{"--", "--", "--", "--", "--"};
        QTest::newRow("1e308") << QJsonValue(1e308) << dashes << QStringLiteral("03-03: --") << 3 << true;
        QTest::newRow("-1e308") << QJsonValue(-1e308) << dashes << QStringLiteral("03-03: --") << 3 << true;
        QTest::newRow("number as text 1e300") << QJsonValue(QStringLiteral("1e300")) << dashes << QStringLiteral("03-03: --")
                                              << 3 << true;
        QTest::newRow("-0.001") << QJsonValue(-0.001) << QStringList{"0 次／周", "0.00%", "0.00", "0.00%", "0.00"}
                                << QStringLiteral("03-03: 0.00%") << 3 << false;
        // A count cannot be negative, so the frequency becomes a dash, while the four other
        // figures may be negative and keep their sign.
        QTest::newRow("negative count -3") << QJsonValue(-3) << QStringList{"--", "-3.00%", "-3.00", "-3.00%", "-3.00"}
                                           << QStringLiteral("03-03: -3.00%") << 3 << false;
        QTest::newRow("negative count as text") << QJsonValue(QStringLiteral("-2")) << QStringList{"--", "-2.00%", "-2.00", "-2.00%", "-2.00"}
                                                << QStringLiteral("03-03: -2.00%") << 3 << false;
        // Twelve digits are still written out. The pattern in the test objects to thirteen in a
        // row, so this case sits right at the edge.
        QTest::newRow("twelve digits") << QJsonValue(123456789012.0) << QStringList{"123456789012 次／周", "123456789012.00%", "123456789012.00", "123456789012.00%", "123456789012.00"}
                                       << QStringLiteral("03-03: 123456789012.00%") << 3 << false;
        // The tooltip reads the rate as stored (single precision read 12345679.00%).
        QTest::newRow("eight digits and decimals") << QJsonValue(12345678.91)
                                                   << QStringList{"12345679 次／周", "12345678.91%", "12345678.91", "12345678.91%", "12345678.91"}
                                                   << QStringLiteral("03-03: 12345678.91%") << 3 << false;
    }
    // Puts one value into many fields of a reply, sends it through the pager's own
    // synchronisation, and then reads the texts of the three pages, the donut, the legend, the
    // tooltip and the axes.
    void hostileFiguresFromTheSync()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, statistics);
        QFETCH(QString, olderWeek);
        QFETCH(int, holdings);
        QFETCH(bool, older);
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("1000"));
        // Builds a live position in which just price, profit and cost vary. The id also goes into
        // symbol and name, so the three positions stay distinct: id 2 becomes sh600002 and 股2.
        auto position = [](int id, const QJsonValue& price, const QJsonValue& profit, const QJsonValue& cost) {
            return QJsonObject{{"pos_id", id}, {"portfolio_id", 1}, {"symbol", QStringLiteral("sh60000%1").arg(id)},
                               {"name", QStringLiteral("股%1").arg(id)}, {"buy_cost", 10}, {"total_cost", cost},
                               {"amount", 100}, {"total_amount", 100}, {"profit", profit}, {"rate", 0},
                               {"status", "LIVE"}, {"security_type", "STOCK"}, {"price", price}, {"isDeleted", 0},
                               {"createdTime", qint64(1393725600000)}, {"modifiedTime", qint64(1394589600000)}};
        };
        // The value goes into one field per position: the profit of the first, the price of the
        // second, the cost of the third. The older week has it as its rate and the newer one as
        // its profit, so a fault can be traced to one figure.
        const QJsonObject reply{
            {"position", QJsonArray{position(1, 12, value, 1000), position(2, value, 0, 1000), position(3, 10, 0, value)}},
            {"portfolioweeklyrate",
             QJsonArray{QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-03-03"}, {"rate", value}, {"profit", 15}, {"totalCost", 1000}},
                        QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-03-10"}, {"rate", 0}, {"profit", value}, {"totalCost", 1000}}}},
            {"portfoliomonthlyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"yearmonth", "2014-03"}, {"rate", value},
                                                            {"profit", value}, {"totalCost", value}}}},
            {"portfolioanalysis", QJsonArray{QJsonObject{{"pfid", 1}, {"transFrequency", value}, {"winRate", value},
                                                         {"drawdownRate", value}, {"standDev", value}, {"sharpeRate", value}}}},
        };
        // These records have to be in the book before the pager is built, so that its first
        // drawing and the later synchronisation both meet them.
        if (older) {
            // As a version before the sync refused them wrote the reply:
            // every record as it comes. The page's own sync refuses them
            // again, and the book keeps them.
            QList<TYPositionEntity> positions = TYSyncService::parsePositionSyncResponse(reply.value("position"));
            QVERIFY(TYSyncService::updatePositionWithSyncResult(positions));
            QVERIFY(TYSyncService::updateWeekRateSyncResult(
                TYSyncService::parseWeekRateSyncResponse(reply.value("portfolioweeklyrate"))));
            QVERIFY(TYSyncService::updateMonthRateSyncResult(
                TYSyncService::parseMonthRateSyncResponse(reply.value("portfoliomonthlyrate"))));
            QVERIFY(TYSyncService::updatePFAnalysisSyncResult(
                TYSyncService::parsePFAnalysisSyncResponse(reply.value("portfolioanalysis"))));
        }
        Pager p(false);
        p.scriptBook(reply);
        p.show();
        QTRY_COMPARE(p.ops(), QStringList({"MobileRefreshUserRate", "DataSync"}));
        // The pages redraw in the reply's own step, the summary first.
        TYPalViewController* summary = p.pager->palVC();
        // Three holdings are expected in each case, whether they came with this synchronisation or
        // were in the book already.
        QTRY_COMPARE(summary->chartDataSource().size(), holdings);
        p.settle();
        // The to-date figure is worked out in runs of its own, so the texts are read once none is
        // pending.
        QTRY_COMPARE(summary->totalRunsInFlight(), 0);
        p.settle();

        // Raw digits, an infinity, "nan" or a signed zero in any text shown.
        static const QRegularExpression bad(QStringLiteral("inf|nan|\\d{13}|-0(\\.0*)?(?![\\d.])"),
                                            QRegularExpression::CaseInsensitiveOption);
        // Collects the texts that were really checked. The test ends by asking for more than 20,
        // so it cannot pass on empty pages.
        QStringList seen;
        // The last part of the pattern catches a zero with a minus sign, such as -0 or -0.00, but
        // lets -0.05 through because another digit follows, and likewise the -03 of a date. A
        // failure in here leaves the lambda alone; the test goes on, marked as failed.
        const auto checkTexts = [&](View* root, const QString& where) {
            for (Label* label : root->findChildren<Label*>()) {
                if (!label->isShownOnScreen() || label->text().isEmpty())
                    continue;
                seen << label->text();
                QVERIFY2(!bad.match(label->text()).hasMatch(), qPrintable(where + QStringLiteral(": ") + label->text()));
            }
        };

        // Read in the order of the statistics column: frequency, win rate, drawdown, volatility,
        // Sharpe.
        QCOMPARE((QStringList{p.pager->palDetailVC()->pfFrequencyLabel()->text(), p.pager->palDetailVC()->pfWinRateLabel()->text(),
                              p.pager->palDetailVC()->pfMaxBackLabel()->text(), p.pager->palDetailVC()->pfProfitWaveLabel()->text(),
                              p.pager->palDetailVC()->pfSharpLabel()->text()}),
                 statistics);

        // The summary: rows, slices and every item of the legend.
        checkTexts(summary->view(), QStringLiteral("summary"));
        TYLegendStrip* strip = summary->legendScrollView();
        QCOMPARE(strip->entries().size(), holdings);
        // The legend is wider than its window, so it is scrolled on by 160 per entry, no further
        // than its end, and the texts in view are checked at each stop.
        for (int i = 0; i < holdings; ++i) {
            strip->setContentOffset(QPointF(std::min(i * 160.0, strip->maximumContentOffset().x()), 0));
            p.settle();
            QVERIFY(strip->itemForEntry(i));
            checkTexts(strip, QStringLiteral("legend"));
        }
        DonutRing* ring = summary->donutChart()->donutRing(summary->donutChart()->series().first());
        QVERIFY(ring);
        // Slice labels are drawn by the ring and are no Label views, so checkTexts does not reach
        // them.
        for (int k = 0; k < ring->count(); ++k)
            QVERIFY2(!bad.match(ring->slice(k).label).hasMatch(), qPrintable(ring->slice(k).label));
        p.st.shot(QStringLiteral("pal_hostile_summary_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));

        // The rates page and its tooltip, on the stored week and the newest.
        p.goToPage(1);
        p.settle();
        ChartView* chart = p.pager->palRateVC()->columnChart();
        ChartSeries* columns = chart->series().value(0);
        QVERIFY(columns);
        auto* tip = qobject_cast<TYPalBarChartTooltip*>(chart->crosshair()->tooltip());
        QVERIFY(tip);
        // The newer week comes first and the older one last, because the tooltip keeps the last
        // week shown and the comparison after the loop is about the older week.
        for (int i : {1, 0}) {
            QVERIFY(chart->showCrosshairAtPixel(chart->pixelForPoint(columns, i)));
            p.settle();
            checkTexts(tip, QStringLiteral("tooltip"));
        }
        QCOMPARE(tip->infoLabel()->text(), olderWeek);
        // The axis keeps to figures it can write.
        int axisTexts = 0;
        // The axis texts are items of the chart's graphics scene and not views, so they are looked
        // up there.
        for (QGraphicsItem* item : chart->qtChart()->scene()->items())
            if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                if (text->isVisible() && !text->toPlainText().isEmpty()) {
                    ++axisTexts;
                    QVERIFY2(!bad.match(text->toPlainText()).hasMatch(), qPrintable(text->toPlainText()));
                }
        // Makes sure the loop found axis texts at all; with none it would pass without checking
        // anything.
        QVERIFY(axisTexts > 2);
        p.st.shot(QStringLiteral("pal_hostile_rates_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));

        p.goToPage(2);
        checkTexts(p.pager->palDetailVC()->view(), QStringLiteral("statistics"));
        p.st.shot(QStringLiteral("pal_hostile_statistics_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(seen.size() > 20);
    }

    // A fresh account whose first synchronisation brings its holdings: the
    // book is real, the shipped demo cash flows enter no figure, and without
    // a flow of the user's the to-date line has neither a profit nor a
    // return. The first flow the user enters counts alone.
    void syncedBookWithoutCashFlows()
    {
        // Fixes today, so that the deposit entered further down for 2013-03-14 lies exactly one
        // year back and its yearly return is a round figure.
        Clock::setNow(QDateTime(QDate(2014, 3, 14), QTime(15, 0)));
        // No cash beside the shares: the book is worth 1000 × 12 = 12000 and nothing else.
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("0"));
        // 1000 shares bought at 10 and now at 12: a floating profit of 2000 on a cost of 10000, or
        // 20%.
        const QJsonObject holding{{"pos_id", 1}, {"portfolio_id", 1}, {"symbol", "sh600000"}, {"name", "浦发银行"},
                                  {"buy_cost", 10}, {"total_cost", 10000}, {"amount", 1000}, {"total_amount", 1000},
                                  {"profit", 0}, {"rate", 0}, {"status", "LIVE"}, {"security_type", "STOCK"},
                                  {"price", 12}, {"isDeleted", 0}, {"createdTime", qint64(1393725600000)},
                                  {"modifiedTime", qint64(1394589600000)}};
        const QJsonObject reply{
            {"position", QJsonArray{holding}},
            {"portfolioweeklyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-03-10"}, {"rate", 0},
                                                           {"profit", 0}, {"totalCost", 10000}}}}};
        // The demo ledger is in place, as on every fresh installation.
        QCOMPARE(TYCashFlowService::allCashflowEntriesWithStatus(1).size(), 3);
        Pager p(false);
        p.scriptBook(reply);
        p.show();
        QTRY_COMPARE(p.ops(), QStringList({"MobileRefreshUserRate", "DataSync"}));
        TYPalViewController* summary = p.pager->palVC();
        QTRY_COMPARE(summary->chartDataSource().size(), 1);
        QTRY_COMPARE(summary->totalRunsInFlight(), 0);
        p.settle();
        // The synchronised week has no profit of its own, so the line is the floating profit
        // alone.
        QCOMPARE(summary->weekLabel()->text(), QStringLiteral("2000(20.00%)"));
        // The three demo flows are still in the ledger here. A dash for both figures shows that
        // they were left out of the calculation.
        QCOMPARE(summary->totalLabel()->text(), QStringLiteral("--(--)"));
        QVERIFY(!summary->totalIndicator()->isAnimating());
        // The synced holdings show in the donut, not under the empty mask.
        QVERIFY(!summary->emptyMask()->isShownOnScreen());
        QCOMPARE(summary->legendScrollView()->entries().size(), 1);
        TableView* rows = summary->tableView();
        // The to-date line is the lowest of the rows and has to be scrolled into view before it
        // can be checked as shown.
        rows->setContentOffset(rows->maximumContentOffset());
        p.st.advance(1);
        p.settle();
        QVERIFY(!p.hud());
        QVERIFY(summary->totalLabel()->isShownOnScreen());
        p.st.shot(QStringLiteral("pal_summary_synced_book_without_cash_flows"));

        // The user enters a deposit a year back, as the cash-flow form saves
        // a first entry: the demo rows go, the entry stays.
        QVERIFY(TYCashFlowService::removeFakeData());
        PalBook::storeCashFlow(1, 10000, QStringLiteral("2013-03-14"));
        // The flow was stored behind the page's back, so the page is told to work out its figures
        // again.
        summary->updateDisplay();
        QTRY_COMPARE(summary->totalRunsInFlight(), 0);
        // 12000 now for 10000 a year ago.
        QTRY_COMPARE(summary->totalLabel()->text(), QStringLiteral("2000(20.00%)"));
        // The clock is shared by the tests, so real time is given back for those that follow.
        Clock::resetNow();
    }

    void offlineSendsNothingMore_data()
    {
        // False puts the device offline before the pager appears, true while the refresh is still
        // waiting for its answer.
        QTest::addColumn<bool>("atReply");
        QTest::newRow("offline at the refresh") << false;
        QTest::newRow("offline when the refresh answers") << true;
    }
    void offlineSendsNothingMore()
    {
        QFETCH(bool, atReply);
        Pager p(false);
        FakeReply held = FakeReply::success(QString());
        held.hold = true;
        // Scripted in both cases; in the first one no request arrives to use it.
        p.server.scriptOp(TYPalRootViewController::kRefreshOperation, held);
        if (!atReply)
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        p.show();
        if (atReply) {
            QTRY_COMPARE(p.server.heldCount(), 1);
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
            p.server.releaseHeld();
            // The spinner counts as a message too, so the wait is for the text mode and not just
            // for any message.
            QTRY_VERIFY(p.hud() && p.hud()->mode() == ProgressHUD::Text);
        }
        ProgressHUD* hud = p.hud();
        QVERIFY(hud);
        QCOMPARE(hud->mode(), int(ProgressHUD::Text));
        QCOMPARE(hud->labelText(), QStringLiteral("网络连接已断开"));
        QVERIFY(hud->dimBackground());
        // The message is still up after 1.7 seconds and gone after 2.2.
        p.st.advance(1.7);
        QVERIFY(p.hud());
        p.st.advance(0.5);
        p.st.settle();
        QVERIFY(!p.hud());
        // Losing the network before the answer leaves the refresh as the single request: its
        // answer must not set off the synchronisation.
        QCOMPARE(p.ops(), atReply ? QStringList{"MobileRefreshUserRate"} : QStringList{});
        QVERIFY(p.redraws.isEmpty());
    }

    void failuresShowTheirTextForOneSecond_data()
    {
        QTest::addColumn<QString>("failingOp");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refresh, known key") << "MobileRefreshUserRate" << "SERVER_ERROR" << false << "服务器出错，请稍后再试";
        // A key without a text of its own is shown as the server sent it.
        QTest::newRow("refresh, unknown key") << "MobileRefreshUserRate" << "RATE_NOT_READY" << false << "RATE_NOT_READY";
        // drop makes the server give no answer at all, so there is no key and the pager supplies
        // the timeout text.
        QTest::newRow("refresh, no answer") << "MobileRefreshUserRate" << QString() << true << "网络请求超时，请稍后再试";
        QTest::newRow("sync, known key") << "DataSync" << "SERVER_ERROR" << false << "服务器出错，请稍后再试";
        QTest::newRow("sync, no answer") << "DataSync" << QString() << true << "网络请求超时，请稍后再试";
    }
    void failuresShowTheirTextForOneSecond()
    {
        QFETCH(QString, failingOp);
        QFETCH(QString, key);
        QFETCH(bool, drop);
        QFETCH(QString, expected);
        Pager p(false);
        FakeReply failure = FakeReply::failure(key);
        failure.drop = drop;
        // If the synchronisation is to fail, the refresh has to succeed first, since the pager
        // would not get as far otherwise.
        if (failingOp != TYPalRootViewController::kRefreshOperation)
            p.server.scriptOp(TYPalRootViewController::kRefreshOperation, FakeReply::success(QString()));
        p.server.scriptOp(failingOp, failure);
        p.show();
        QTRY_VERIFY(p.hud() && p.hud()->mode() == ProgressHUD::Text);
        QCOMPARE(p.hud()->labelText(), expected);
        // The text takes the spinner's place; two messages at once would lie on top of each other.
        QCOMPARE(ProgressHUD::allHUDsForView(p.pager->view()).size(), 1);
        p.st.advance(0.8);
        QVERIFY(p.hud());
        p.st.advance(0.6);
        p.st.settle();
        QVERIFY(!p.hud());
        // A failure leaves the pager willing to refresh at its next appearance.
        QVERIFY(p.pager->shouldRefreshUserRate());
        // For a failed refresh this also shows that no synchronisation followed it.
        QCOMPARE(p.ops().last(), failingOp);
        // Nothing was written, nothing redrawn.
        QVERIFY(p.redraws.isEmpty());
        QCOMPARE(TYPFAnalyzeService::allWeekRateEntities().size(), 0);
    }

    void replyThatCannotBeAppliedIsLogged()
    {
        // The pager is not shown yet, so both replies can be scripted and the log capture started
        // before the first request goes out.
        Pager p(false);
        p.server.scriptOp(TYPalRootViewController::kRefreshOperation, FakeReply::success(QString()));
        FakeReply garbage = FakeReply::success(QStringLiteral("%E4%ZZnot json"));
        // Held so that the redraw list can be cleared right before this reply arrives; the redraws
        // seen afterwards belong to it.
        garbage.hold = true;
        p.server.scriptOp(TYPalRootViewController::kSyncOperation, garbage);
        LogCapture log;
        p.show();
        QTRY_COMPARE(p.server.heldCount(), 1);
        p.redraws.clear();
        p.server.releaseHeld();
        // The pages redraw although nothing could be read from the reply, so they show the book as
        // it was.
        QTRY_COMPARE(p.redraws, QStringList({"summary", "rates", "statistics"}));
        QVERIFY(log.contains(QStringLiteral("could not be applied")));
        p.settle();
        p.st.advance(0.5);
        QVERIFY(!p.hud());
    }

    // No figure, label or button of any page lies under the dots, which
    // have a band of their own; the summary's rows scroll above it; and the
    // dots turn the pages without opening the rates page's list.
    void dotsLieOverNoPageContent()
    {
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        PalBook::storeHoldings({PalBook::Holding{.id = 1, .name = "甲", .buyCost = 10, .amount = 100, .price = 12, .totalCost = 1000},
                                PalBook::Holding{.id = 2, .name = "乙", .buyCost = 5, .amount = 100, .price = 6, .totalCost = 500},
                                PalBook::Holding{.id = 3, .name = "丙", .buyCost = 8, .amount = 100, .price = 7, .totalCost = 800}});
        PalBook::storeWeeks({{"2014-03-03", 1.5, 15, 1000}, {"2014-03-10", -2.0, -20, 1000}});
        PalBook::storeMonths({{"2014-03", 3, 30, 1000}});
        PalBook::storeYears({{"2014", 6, 60, 1000}});
        PalBook::storeStatistics(2.6, 55.5, 12.3, 4, 1.1);
        Pager p;
        // The offline message shown at the appearance is gone after 2.2 seconds, so 2.5 get it out
        // of the way of the checks and taps.
        p.st.advance(2.5);
        p.settle();
        PageControl* dots = p.pager->pageControl();
        QVERIFY(dots->isShownOnScreen());
        const QRectF area = windowRect(dots);
        // Goes through the page's labels with text and its buttons, cuts each to the part in view,
        // and asks that none touches the dots. What is scrolled or clipped out of view comes out
        // empty and is passed over.
        const auto checkPage = [&](int page) {
            View* content = page == 0 ? p.pager->palVC()->view()
                : page == 1           ? static_cast<View*>(p.pager->palRateVC()->view())
                                      : p.pager->palDetailVC()->view();
            int seen = 0;
            for (View* v : content->findChildren<View*>()) {
                auto* label = qobject_cast<Label*>(v);
                const bool figure = label && !label->text().isEmpty();
                if (!(figure || qobject_cast<Button*>(v)) || !v->isShownOnScreen())
                    continue;
                const QRectF at = shownRect(v);
                if (at.isEmpty())
                    continue;
                ++seen;
                QVERIFY2(!at.intersects(area), qPrintable(QString("page %1: %2 %3").arg(page).arg(v->metaObject()->className(),
                                                                                               label ? label->text() : v->objectName())));
            }
            // A page on which nothing was found would pass unseen, so at least one item is
            // required.
            QVERIFY(seen > 0);
        };
        for (int page = 0; page < 3; ++page) {
            checkPage(page);
            p.st.shot(QStringLiteral("pal_pager_dots_%1").arg(page));
            // Three points in from the right edge is right of the lit dot on pages 0 and 1, and a
            // tap there turns one page on.
            const QPointF right = dots->convertToWindow(QPointF(dots->frame().width() - 3, dots->frame().height() / 2));
            if (page < 2) {
                QTest::mousePress(p.st.window(), Qt::LeftButton, Qt::NoModifier, right.toPoint());
                QTest::mouseRelease(p.st.window(), Qt::LeftButton, Qt::NoModifier, right.toPoint());
                p.st.settle();
                p.st.advance(1);
                QCOMPARE(dots->currentPage(), page + 1);
                // The tap on the dots must not get through to the rates page and open its list.
                QVERIFY(!p.pager->tableViewIsShow());
            }
        }

        // Back on the summary, its last row comes into view above the band.
        p.goToPage(0);
        TYPalViewController* summary = p.pager->palVC();
        TableView* rows = summary->tableView();
        // The table ends exactly where the dots' band begins, neither under it nor short of it.
        QCOMPARE(windowRect(rows).bottom(), area.top());
        rows->setContentOffset(rows->maximumContentOffset());
        p.settle();
        const QRectF total = shownRect(summary->totalLabel());
        // The part in view equals the whole frame, so the line is not cut off anywhere.
        QCOMPARE(total, windowRect(summary->totalLabel()));
        QVERIFY(total.bottom() <= area.top());
        // The donut and its legend go up with the rows, never over them.
        QVERIFY(shownRect(summary->legendScrollView()).bottom() <= shownRect(summary->weekLabel()).top());
        checkPage(0);
        p.st.shot("pal_pager_dots_summary_scrolled");
    }

    void titleFollowsThePage()
    {
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Pager p;
        // Outlasts the offline message, which would otherwise cover the pager when the dots are
        // tapped.
        p.st.advance(2.5);
        PageControl* dots = p.pager->pageControl();
        // A tap right of the lit dot turns one page on; the title changes at once.
        const QPointF right = dots->convertToWindow(QPointF(dots->frame().width() - 3, dots->frame().height() / 2));
        QTest::mousePress(p.st.window(), Qt::LeftButton, Qt::NoModifier, right.toPoint());
        QTest::mouseRelease(p.st.window(), Qt::LeftButton, Qt::NoModifier, right.toPoint());
        p.st.settle();
        QCOMPARE(dots->currentPage(), 1);
        QCOMPARE(p.pager->titleLabel()->text(), QStringLiteral("周收益率"));
        QCOMPARE(p.pager->arrowView()->alpha(), 1.0);
        // Looks at the scroll in mid-flight: after 0.2 seconds the offset lies between the pages,
        // and 0.4 later it has arrived at 320. A jump without animation would fail here.
        p.st.advance(0.2);
        const double during = p.pager->scrollView()->contentOffset().x();
        QVERIFY2(during > 0 && during < 320, qPrintable(QString::number(during)));
        p.st.advance(0.4);
        QCOMPARE(p.pager->scrollView()->contentOffset().x(), 320.0);

        // A swipe to the statistics page.
        p.st.drag(QPointF(250, 400), QPointF(30, 400));
        p.st.advance(1.0);
        p.st.settle();
        QCOMPARE(p.pager->scrollView()->contentOffset().x(), 640.0);
        QCOMPARE(dots->currentPage(), 2);
        QCOMPARE(p.pager->titleLabel()->text(), QStringLiteral("收益分析"));
        QCOMPARE(p.pager->arrowView()->alpha(), 0.0);

        // On pages 0 and 2 the title takes no tap.
        for (int page : {2, 0}) {
            // Ends on page 0 on purpose, as the title compared after the loop is the summary's.
            p.goToPage(page);
            p.tapTitle();
            QVERIFY(!p.pager->tableViewIsShow());
            QCOMPARE(p.pager->tableView()->frame().height(), 0.0);
            QCOMPARE(p.pager->maskView()->frame().height(), 0.0);
        }
        QCOMPARE(p.pager->titleLabel()->text(), QStringLiteral("收益汇总"));
    }

    // A swipe the holdings legend takes turns the legend and stays with
    // it: the page stays. A swipe elsewhere turns the page, and each swipe
    // after goes to whatever it starts on.
    void swipeOnTheLegendStaysWithTheLegend()
    {
        // Keeps replies from redrawing the legend between two swipes, which could reset its
        // offset.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        PalBook::storeHoldings({PalBook::Holding{.id = 1, .name = "甲", .buyCost = 10, .amount = 100, .price = 12, .totalCost = 1000},
                                PalBook::Holding{.id = 2, .name = "乙", .buyCost = 5, .amount = 100, .price = 6, .totalCost = 500},
                                PalBook::Holding{.id = 3, .name = "丙", .buyCost = 8, .amount = 100, .price = 7, .totalCost = 800}});
        Pager p;
        p.st.advance(2.5);
        p.settle();
        TYPalViewController* summary = p.pager->palVC();
        TYLegendStrip* legend = summary->legendScrollView();
        ScrollView* pages = p.pager->scrollView();
        PageControl* dots = p.pager->pageControl();
        QVERIFY(legend->isShownOnScreen());
        // Three holdings do not fit in one view, so the hint counts two parts and points to the
        // right.
        QCOMPARE(summary->legendHint()->text(), QStringLiteral("1/2 ›"));
        // Its right and left end, in the window (its own points scroll).
        const QPointF onLegend = legend->convertToWindow(QPointF(290, legend->frame().height() / 2));
        // 260 to the left of 290 is 30, at the legend's other end, where a swipe to the right has
        // room.
        const QPointF onLegendLeft = onLegend - QPointF(260, 0);
        // Confirms that the point lies on the legend; otherwise the swipes below would test
        // something else.
        QCOMPARE(p.st.window()->hitTest(onLegend)->isDescendantOfView(legend), true);
        QCOMPARE(p.st.window()->hitTest(onLegendLeft)->isDescendantOfView(legend), true);
        // Below the legend, on the summary's rows.
        const QPointF elsewhere(290, 400);
        QVERIFY(!p.st.window()->hitTest(elsewhere)->isDescendantOfView(legend));
        // The one-second clock step lets the scroll come to rest on a page before offsets are
        // compared.
        const auto swipe = [&](const QPointF& from, double dx) {
            p.st.drag(from, from + QPointF(dx, 0));
            p.st.advance(1.0);
            p.settle();
        };
        // Compares legend and pages together, so a swipe that moved both, or the wrong one, shows
        // up at once.
        const auto at = [&](double legendX, const QString& hint, double pageX, int page) {
            QCOMPARE(legend->contentOffset().x(), legendX);
            QCOMPARE(summary->legendHint()->text(), hint);
            QCOMPARE(pages->contentOffset().x(), pageX);
            QCOMPARE(dots->currentPage(), page);
        };

        swipe(onLegend, -240);
        at(legend->maximumContentOffset().x(), QStringLiteral("‹ 2/2"), 0, 0);
        // A failed comparison inside the lambda returns from the lambda alone. The test has to
        // stop by itself, or the next swipes would start from a wrong position.
        if (QTest::currentTestFailed())
            return;
        p.st.shot(QStringLiteral("pal_pager_legend_swiped"));
        // The next swipe, elsewhere, turns the page; the legend stays.
        swipe(elsewhere, -240);
        at(legend->maximumContentOffset().x(), QStringLiteral("‹ 2/2"), 320, 1);
        if (QTest::currentTestFailed())
            return;
        // Back, elsewhere; then the legend back on its own.
        swipe(QPointF(30, 400), 240);
        at(legend->maximumContentOffset().x(), QStringLiteral("‹ 2/2"), 0, 0);
        if (QTest::currentTestFailed())
            return;
        // On page 0 with the legend at its end: the legend goes back to its start and the page
        // stays.
        swipe(onLegendLeft, 240);
        at(0, QStringLiteral("1/2 ›"), 0, 0);
        if (QTest::currentTestFailed())
            return;
    }

    // Opens the list under the title and closes it in four ways: by the checked row, by another
    // row, by the dimmed area and by leaving the page. Only the second may change the chart.
    void dropDownChoosesTheDimension()
    {
        Pager p(false);
        p.scriptBook();
        p.show();
        QTRY_VERIFY(p.ops().contains(QStringLiteral("DataSync")));
        QTRY_COMPARE(p.pager->palRateVC()->chartDataSource().size(), 2);
        p.settle();
        p.st.advance(2.5);
        p.goToPage(1);
        TYPalRateViewController* rates = p.pager->palRateVC();
        QCOMPARE(rates->chartDataSource().size(), 2);

        p.tapTitle();
        QVERIFY(p.pager->tableViewIsShow());
        // Three dimensions in rows of 44 make 132.
        QCOMPARE(p.pager->tableView()->frame(), QRectF(0, 0, 320, 132));
        QCOMPARE(p.pager->maskView()->frame().height(), 416.0);
        // The open list turns the arrow by half a turn, measured in radians; closing brings it
        // back to 0.
        QVERIFY(std::abs(p.pager->arrowView()->rotation() - M_PI) < 1e-9);
        QCOMPARE(p.listCell(0)->textLabel()->text(), QStringLiteral("周收益率"));
        QCOMPARE(p.listCell(2)->textLabel()->text(), QStringLiteral("年收益率"));
        QCOMPARE(p.listCell(0)->accessoryType(), TableViewCell::AccessoryCheckmark);
        QCOMPARE(p.listCell(1)->accessoryType(), TableViewCell::AccessoryNone);
        p.st.shot(QStringLiteral("pal_dropdown"));
        QString why;
        QVERIFY2(PageChecks::labelsFit(p.pager->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(p.pager->tableView(), &why), qPrintable(why));

        // The checked row only closes the list.
        const int renders = rates->columnChart()->renderCount();
        QVERIFY(p.st.tap(p.listCell(0)));
        p.st.advance(0.4);
        QVERIFY(!p.pager->tableViewIsShow());
        QCOMPARE(p.pager->tableView()->frame().height(), 0.0);
        QCOMPARE(p.pager->maskView()->frame().height(), 0.0);
        QVERIFY(std::abs(p.pager->arrowView()->rotation()) < 1e-9);
        p.settle();
        // An unchanged render count proves that choosing the current dimension did not draw the
        // chart again.
        QCOMPARE(rates->columnChart()->renderCount(), renders);
        QCOMPARE(rates->selectedDimension(), 0);

        // The month: the title, the checkmark and the chart follow. The chart's
        // pan to the newest month runs on the clock's instant animations here.
        Clock::setInstantAnimations(true);
        p.tapTitle();
        QVERIFY(p.st.tap(p.listCell(1)));
        p.st.advance(0.4);
        p.settle();
        QVERIFY(!p.pager->tableViewIsShow());
        QCOMPARE(p.pager->titleLabel()->text(), QStringLiteral("月收益率"));
        QCOMPARE(p.pager->selectedDimension(), 1);
        QCOMPARE(rates->selectedDimension(), 1);
        rates->columnChart()->layoutIfNeeded();
        p.st.advance(1);
        const QList<ChartDataPoint> points = rates->columnChart()->series().value(0)->dataPoints();
        QCOMPARE(points.size(), 8);
        // The last of the eight months in bookReply: June 2013 plus seven.
        QCOMPARE(points.last().xValue().toString(), QStringLiteral("2014-01"));
        // The visible range ends where the data ends, so the chart stands at its newest month.
        QCOMPARE(rates->columnChart()->xAxis()->range().maximum(), rates->columnChart()->xAxis()->dataRange().maximum());
        // Switched back because the swipes below step the clock through real animations.
        Clock::setInstantAnimations(false);

        // A tap on the dimmed screen closes the list as well.
        p.tapTitle();
        QCOMPARE(p.listCell(1)->accessoryType(), TableViewCell::AccessoryCheckmark);
        QCOMPARE(p.listCell(0)->accessoryType(), TableViewCell::AccessoryNone);
        QVERIFY(p.st.tap(p.pager->maskView()));
        p.st.advance(0.4);
        QVERIFY(!p.pager->tableViewIsShow());

        // Away and back: the chosen dimension's title.
        p.st.drag(QPointF(60, 400), QPointF(290, 400));
        p.st.advance(1.0);
        p.st.settle();
        QCOMPARE(p.pager->pageControl()->currentPage(), 0);
        QCOMPARE(p.pager->titleLabel()->text(), QStringLiteral("收益汇总"));
        p.st.drag(QPointF(250, 400), QPointF(30, 400));
        p.st.advance(1.0);
        p.st.settle();
        QCOMPARE(p.pager->pageControl()->currentPage(), 1);
        // The pager remembers the dimension while another page is in front, so the title returns
        // to the month and not to the first entry.
        QCOMPARE(p.pager->titleLabel()->text(), QStringLiteral("月收益率"));

        // Leaving the rates page with the list open closes it.
        p.tapTitle();
        QVERIFY(p.pager->tableViewIsShow());
        // Turning the page has to close the list, since its title and arrow belong to the rates
        // page alone.
        p.goToPage(2);
        QVERIFY(!p.pager->tableViewIsShow());
        QCOMPARE(p.pager->maskView()->frame().height(), 0.0);
    }

    void ratesShareInThePagerStaysTwentyFromTheLeft()
    {
        // The share client has to be registered before the share button can open a menu.
        ShareClient::registerApp(Endpoints::value(QStringLiteral("shareApiKey")), {"weixin_session", "email"});
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        PalBook::storeWeeks({{"2014-03-03", 3.5, 35, 1000}, {"2014-03-10", -2.0, -20, 1000}});
        // The columns grow on the clock's instant animations, so both pictures hold them whole.
        Clock::setInstantAnimations(true);
        Pager p;
        p.st.advance(2.5);
        p.goToPage(1);
        TYPalRateViewController* rates = p.pager->palRateVC();
        // The page stands one page width into the scroll view.
        QCOMPARE(rates->view()->frame().x(), 320.0);
        QVERIFY(p.st.tap(rates->shareButton()));
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        // Both pictures are converted to one format, so that comparing them compares pixels and
        // not storage formats.
        const QImage shared = menu->content().image.toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn =
            ChartSnapshot::snapshot(rates->columnChart()->drawingSurface()).toImage().convertToFormat(QImage::Format_ARGB32);
        // The chart sits 20 from the left and 84 from the top of a 320 by 480 picture, so at most
        // 300 by 396 of it can be compared.
        const int width = std::min(drawn.width(), 320 - 20);
        const int height = std::min(drawn.height(), 480 - 84);
        // Had the page's offset of 320 in the scroll view entered the picture, the chart would lie
        // elsewhere and the two cuts would differ.
        QCOMPARE(shared.copy(20, 84, width, height), drawn.copy(0, 0, width, height));
        menu->cancel();
        p.st.settle();
        // The registration is shared state, so it is undone before the next test.
        ShareClient::end();
        Clock::setInstantAnimations(false);
    }
};

TESSALY_TEST_MAIN(TestPalPager)
#include "tst_palpager.moc"
