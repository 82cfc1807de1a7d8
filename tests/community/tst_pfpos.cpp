/*
 * Tests the holdings page of a portfolio: its three summary figures, its table of open orders and
 * positions, and the reload by pulling the table down. Each test builds a Holdings, which starts a
 * fake server, puts the page in a host and shows it on a test screen. Data reaches the page in two
 * ways: straight through updateDisplay() with a parsed portfolio, or as a scripted server reply
 * that a pull fetches and the host hands back to the page. For the second way the reply must be
 * scripted and the page marked as subscribed before the pull. Several tests count the server's
 * requests to prove that a path asks nothing.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "PageChecks.h"
#include "PortfolioPageHost.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "TYConfiguration.h"
#include "TYOrderCell.h"
#include "TYPFPosViewController.h"
#include "TYPortfolioService.h"
#include "TYPositionCell.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {
const QString kToken = QStringLiteral("tok-pos-81aa");

// The profit given here is one term of the figure in the cell, not the figure itself. The cells
// are expected to show (price - cost) * amount + profit, so 10.5, 10, 200 and -150 read as 0.5 *
// 200 - 150 = -50.00. The name takes the symbol's last three characters, which lets a test tell
// the rows apart: "sh600030" becomes "股票030".
QJsonObject holding(const QString& symbol, double price, double cost, int amount, double profit)
{
    return QJsonObject{{"name", "股票" + symbol.right(3)}, {"symbol", symbol}, {"price", price},
                       {"buy_cost", cost},           {"amount", amount},  {"profit", profit}};
}

// Price and amount are fixed; tests that need others overwrite the keys in the returned object.
// The price has three decimals so that rounding to two is visible: 8.456 must read 8.46.
QJsonObject order(const QString& type, const QString& created)
{
    return QJsonObject{{"name", "万科A"}, {"symbol", "sz000002"}, {"price", 8.456}, {"amount", 300},
                       {"type", type},    {"createdTime", created}};
}

// A full portfolio as the server would send it, with two positions and two orders. The changes
// replace whole top-level values and are not merged into them: passing "holdings" drops both
// default positions.
QJsonObject portfolioJson(const QJsonObject& changes = {})
{
    QJsonObject o{{"por_id", 7},
                  {"totalassets", 1234.4},
                  {"balance", 567.8},
                  {"totalOwed", 0},
                  {"holdings", QJsonArray{holding("sh600030", 10.5, 10, 200, -150), holding("sz000863", 3.2, 3.0, 1000, 12.5)}},
                  {"orders", QJsonArray{order("SELL", "2014-03-05 09:30:00"), order("BUY", "2014-03-06 14:59:59")}}};
    // Inserting under a key that exists replaces its value. A key can't be taken away through the
    // changes, which is why the test without orders removes it from the result itself.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Runs the object through the service's own parser, so the tests cover the reading of the JSON
// along with its display. first() needs a list that isn't empty, so this is for objects the parser
// accepts; replies that don't read are tested through the server instead.
TYPortfolioEntity portfolio(const QJsonObject& o)
{
    return TYPortfolioService::parsePortfolioListString(QJsonArray{o}).first();
}

// The text form of a portfolio, as a scripted reply wants it.
QString plain(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The set-up the tests share: server, screen, page and host. The helpers read the table and the
// progress HUD through the page, so they need the page to have been built.
struct Holdings
{
    FakeServer server;
    ScreenTest st;
    TYPFPosViewController* page = nullptr;
    PortfolioPageHost* host = nullptr;

    Holdings()
    {
        QVERIFY(server.start());
        // The server takes its role before the page is made and shown, so a request made while the
        // page appears would already be counted by it.
        server.useAsMakerServer();
        page = new TYPFPosViewController();
        // The same id as "por_id" in portfolioJson(); a reload sends it in its request.
        page->setPfId(7);
        host = new PortfolioPageHost(page);
        page->setBaseController(host);
        // Closes the loop of a reload: the portfolio that reaches the host goes back into the
        // page, together with its subscription. Without this a reload would be recorded in the
        // host's displayed list while the labels and rows kept their old contents.
        host->onUpdateDisplay = [this](const TYPortfolioEntity& p) {
            page->updateDisplay(p);
            page->setSubscribed(p.subscribed());
        };
        host->showIn(st);
    }
    TableView* table() const { return page->tableView(); }
    // Positions are section 1 and orders are section 0. The cast gives null for a row without a
    // cell or for a cell of another class, so tests check the pointer before they read labels.
    TYPositionCell* positionCell(int row) const
    {
        return qobject_cast<TYPositionCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 1)));
    }
    TYOrderCell* orderCell(int row) const
    {
        return qobject_cast<TYOrderCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
    // Gives an empty text when no HUD is up, so a missing message fails as a plain text mismatch
    // instead of a null access.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(page->view());
        return hud ? hud->labelText() : QString();
    }
    // Counts the HUDs still attached to the page's view; the tests use 0 as the sign that a
    // message has gone away.
    int hudCount() const { return ProgressHUD::allHUDsForView(page->view()).size(); }
    // Pulls the table down by hand, the gesture that starts a reload.
    void pull()
    {
        // The drag works in window coordinates, so the point in the table is converted first. The
        // finger then moves 300 points straight down, which the tests rely on being far enough to
        // trigger the refresh header.
        const QPointF from = table()->convertToWindow(QPointF(160, 150));
        st.drag(from, from + QPointF(0, 300), 10);
    }
};

} // namespace

class TestPFPos : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and also before each data row, so a row starts
    // with the token in place. The token is set after the fresh home, so that nothing the reset
    // does can drop it; the reload test expects it as the request's second parameter.
    void init()
    {
        TestEnv::freshHome();
        TYConfiguration::setToken(kToken);
    }

    // The state between showing the page and the first updateDisplay(): placeholder figures, two
    // sections without rows, and both section headers already there.
    void emptyBeforeTheFirstPortfolio()
    {
        Holdings s;
        QCOMPARE(s.page->totalAssetsLabel()->text(), QString("0000"));
        QCOMPARE(s.page->activeAssetsLabel()->text(), QString("0000"));
        QCOMPARE(s.page->totalMortgageLabel()->text(), QString("0000"));
        QCOMPARE(s.table()->numberOfSections(), 2);
        QCOMPARE(s.table()->numberOfRowsInSection(0), 0);
        QCOMPARE(s.table()->numberOfRowsInSection(1), 0);
        QCOMPARE(s.table()->headerViewForSection(0), s.page->orderHeaderView());
        QCOMPARE(s.table()->headerViewForSection(1), s.page->posHeaderView());
        QCOMPARE(s.table()->rectForHeaderInSection(0).height(), 21.0);
        // Collects the header's labels in the order they are found, so the comparison fixes the
        // number and the sequence of the column titles as well as their wording.
        QStringList titles;
        for (Label* l : s.page->orderHeaderView()->findChildren<Label*>())
            titles << l->text();
        QCOMPARE(titles, QStringList({"在途挂单", "价格", "数量", "类型", "日期／时间"}));
        titles.clear();
        for (Label* l : s.page->posHeaderView()->findChildren<Label*>())
            titles << l->text();
        QCOMPARE(titles, QStringList({"当前持仓", "最新价格", "盈亏", "市值"}));
        // Showing the page must not load anything by itself; a portfolio comes from the host or
        // from a pull.
        QCOMPARE(s.server.requestCount(), 0);
    }

    // Walks through one ordinary portfolio from the summary down to the cells, with one position
    // at a loss, one at a gain, one sell and one buy.
    void summaryAndRows()
    {
        Holdings s;
        s.page->updateDisplay(portfolio(portfolioJson()));
        s.st.settle();
        // The summary shows whole units, rounded to the nearest: 1234.4 reads 1234 and 567.8 reads
        // 568.
        QCOMPARE(s.page->totalAssetsLabel()->text(), QString("1234"));
        QCOMPARE(s.page->activeAssetsLabel()->text(), QString("568"));
        QCOMPARE(s.page->totalMortgageLabel()->text(), QString("0"));
        QCOMPARE(s.page->totalMortgageLabel()->textColor(), QColor(75, 170, 37));
        QCOMPARE(s.table()->numberOfRowsInSection(0), 2);
        QCOMPARE(s.table()->numberOfRowsInSection(1), 2);

        TYPositionCell* loss = s.positionCell(0);
        QVERIFY(loss);
        QCOMPARE(loss->reuseIdentifier(), QString("position cell"));
        QCOMPARE(loss->stockNameLabel()->text(), QString("股票030"));
        // The two-letter market prefix is dropped: "sh600030" shows as 600030.
        QCOMPARE(loss->stockSymbolLabel()->text(), QString("600030"));
        // The label names don't match the columns they fill. stockAmountLabel holds the latest
        // price, stockPriceLabel the profit or loss, and stockMarkectValueLabel price times
        // amount, here 10.5 * 200 = 2100.00. Go by these expectations when you change the cell.
        QCOMPARE(loss->stockAmountLabel()->text(), QString("10.50"));
        QCOMPARE(loss->stockPriceLabel()->text(), QString("-50.00"));
        QCOMPARE(loss->stockMarkectValueLabel()->text(), QString("2100.00"));
        QCOMPARE(loss->cashLabel()->text(), QString());
        // The arrow follows the sign of the profit shown: -50.00 points down, and 212.50 in the
        // next row points up.
        QCOMPARE(loss->imgArrow()->image().name(), QString("icon_down.png"));
        QVERIFY(!loss->imgArrow()->image().isNull());
        QCOMPARE(loss->selectionStyle(), TableViewCell::SelectionStyleGray);
        QCOMPARE(loss->accessoryType(), TableViewCell::AccessoryNone);
        TYPositionCell* gain = s.positionCell(1);
        // (3.2 - 3.0) * 1000 + 12.5 = 212.5. The price difference isn't exact in binary, so this
        // also relies on the rounding to two decimals.
        QCOMPARE(gain->stockPriceLabel()->text(), QString("212.50"));
        QCOMPARE(gain->imgArrow()->image().name(), QString("icon_up.png"));

        TYOrderCell* sell = s.orderCell(0);
        QVERIFY(sell);
        QCOMPARE(sell->reuseIdentifier(), QString("order cell"));
        QCOMPARE(sell->stockNameLabel()->text(), QString("万科A"));
        QCOMPARE(sell->stockSymbolLabel()->text(), QString("000002"));
        QCOMPARE(sell->stockPriceLabel()->text(), QString("8.46"));
        QCOMPARE(sell->stockAmountLabel()->text(), QString("300"));
        QCOMPARE(sell->orderTypeLabel()->text(), QString("卖出"));
        // One "createdTime" feeds two labels: the part before the space is the date and the part
        // after it the time.
        QCOMPARE(sell->dateLabel()->text(), QString("2014-03-05"));
        QCOMPARE(sell->timeLabel()->text(), QString("09:30:00"));
        QCOMPARE(s.orderCell(1)->orderTypeLabel()->text(), QString("买入"));

        QString why;
        QVERIFY2(PageChecks::labelsFit(s.st.window()->rootViewController()->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.page->view(), &why), qPrintable(why));
        // Every row has its 2-point divider along the bottom.
        auto* line = loss->findChild<ImageView*>("rowSeparator");
        QVERIFY(line && !line->image().isNull());
        // The divider starts at 42 and is 2 high, so it ends at 44, the bottom of the row.
        QCOMPARE(line->frame(), QRectF(0, 42, 320, 2));
        s.st.shot("pf_holdings");
        // Shown alike to non-subscribers; nothing is asked.
        QCOMPARE(s.server.requestCount(), 0);
    }

    // One position per data row: the profit text, the arrow's image name and the market value. An
    // empty arrow name means that no image may be set at all.
    void holdingArrowAndFigures_data()
    {
        QTest::addColumn<QJsonObject>("holding");
        QTest::addColumn<QString>("pal");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QString>("value");
        QTest::newRow("loss") << holding("sh600030", 10.5, 10, 200, -150) << "-50.00" << "icon_down.png" << "2100.00";
        // (10.5 - 10) * 200 - 100 is exactly 0, and zero counts as a gain: the arrow points up.
        QTest::newRow("exactly even") << holding("sh600030", 10.5, 10, 200, -100) << "0.00" << "icon_up.png" << "2100.00";
        QTest::newRow("fund") << holding("of161005", 1.25, 1.125, 1000, 0) << "125.00" << "icon_up.png" << "1250.00";
        // With an amount of 0 the price difference drops out, so the 30 given as profit is the
        // whole result, although the price lies below the cost.
        QTest::newRow("no amount") << holding("sz000001", 9.9, 12, 0, 30) << "30.00" << "icon_up.png" << "0.00";
        // Hostile figures: a dash and no arrow, never "-inf" or 300 digits; a
        // loss that rounds away is no loss.
        QTest::newRow("rounds to zero") << holding("sh600030", 10.5, 10, 200, -100.001) << "0.00" << "icon_up.png"
                                        << "2100.00";
        // (10.5 - 1e308) * 10 overflows a double to minus infinity, so the profit is a dash. The
        // market value doesn't use the cost and stays readable: 10.5 * 10 = 105.00. Each figure is
        // judged by itself.
        QTest::newRow("-inf profit") << holding("sh600030", 10.5, 1e308, 10, 0) << "--" << "" << "105.00";
        // Here the price is in both products, and 1e308 * 200 overflows, so profit and market
        // value are both dashes.
        QTest::newRow("1e308 price") << holding("sh600030", 1e308, 10, 200, 0) << "--" << "" << "--";
        // 2^63 is an ordinary finite double but one past the largest signed 64-bit integer. It
        // must give a dash too, so a check for infinity alone would not pass this row.
        QTest::newRow("2^63 profit") << holding("sh600030", 10, 10, 200, 9223372036854775808.0) << "--" << ""
                                     << "2000.00";
    }
    void holdingArrowAndFigures()
    {
        QFETCH(QJsonObject, holding);
        QFETCH(QString, pal);
        QFETCH(QString, arrow);
        QFETCH(QString, value);
        Holdings s;
        s.page->updateDisplay(portfolio(portfolioJson({{"holdings", QJsonArray{holding}}})));
        TYPositionCell* cell = s.positionCell(0);
        QVERIFY(cell);
        QCOMPARE(cell->stockPriceLabel()->text(), pal);
        QCOMPARE(cell->imgArrow()->image().name(), arrow);
        // An arrow is expected exactly when the row names one, so a dash next to an arrow fails.
        QCOMPARE(cell->imgArrow()->image().isNull(), arrow.isEmpty());
        QCOMPARE(cell->stockMarkectValueLabel()->text(), value);
        // This label shows the price. The limit catches a price of 1e308 written out in full,
        // which would be over 300 digits.
        QVERIFY(cell->stockAmountLabel()->text().size() <= 12);
    }

    // Twelve digits in the cells' figures: shrunk, without decimals or a
    // dash, never cut like a name ("1234…" reads as another number).
    void twelveDigitFiguresAreNeverCut()
    {
        Holdings s;
        s.page->setSubscribed(true);
        // Starts from the usual buy order and overwrites its price and amount with twelve-digit
        // ones.
        QJsonObject bigOrder = order("BUY", "2014-03-06 14:59:59");
        bigOrder["price"] = 123456789012.34;
        bigOrder["amount"] = 123456789012.0;
        // The figures are chosen so that the computed ones are long too. The profit is
        // (123456789012.34 - 10) * 2 - 123456789012 = 123456788992.68, and the market value is
        // 246913578024.68.
        const QJsonObject reply = portfolioJson({{"holdings", QJsonArray{holding("sh600030", 123456789012.34, 10, 2, -123456789012.0)}},
                                                 {"orders", QJsonArray{bigOrder}}});
        s.server.scriptOp("MobileGetPortfolio", FakeReply::success(plain(reply)));
        s.pull();
        // The reply arrives through the event loop, so the test has to wait: first for the end of
        // the reload, then for the host to have received the portfolio.
        QTRY_VERIFY(!s.page->reloading());
        QTRY_COMPARE(s.host->displayed.size(), 1);
        s.st.settle();
        TYOrderCell* orderCell = s.orderCell(0);
        TYPositionCell* positionCell = s.positionCell(0);
        QVERIFY(orderCell && positionCell);
        QCOMPARE(orderCell->stockPriceLabel()->text(), QString("123456789012.34"));
        QCOMPARE(orderCell->stockAmountLabel()->text(), QString("123456789012"));
        QCOMPARE(positionCell->stockAmountLabel()->text(), QString("123456789012.34"));
        // text() is the full figure and displayedText() what the label really draws. The loop
        // compares the two for each of the five figure labels.
        for (Label* figure : {orderCell->stockPriceLabel(), orderCell->stockAmountLabel(), positionCell->stockAmountLabel(),
                              positionCell->stockPriceLabel(), positionCell->stockMarkectValueLabel()}) {
            const QString shown = figure->displayedText();
            // U+2026 is the ellipsis that a label puts where it cuts its text.
            QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
            QVERIFY2(ScreenChecks::readsAsFigure(figure->text(), shown), qPrintable(figure->text() + " shown as " + shown));
            // Measures with the font the label draws with, since it may have shrunk. The half
            // point allows for rounding in the text metrics.
            QVERIFY2(QFontMetricsF(figure->displayedFont()).horizontalAdvance(shown) <= figure->bounds().width() + 0.5,
                     qPrintable(shown));
        }
        s.st.shot("pf_holdings_twelve_digits");
    }

    // The replies are raw JSON text, so the large numbers pass through the reply's parsing just as
    // the server wrote them.
    void hostileSummaryShowsDashes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("figures"); // total assets, cash, owed
        QTest::newRow("1e308") << R"({"por_id":7,"totalassets":1e308,"balance":-1e308,"totalOwed":0})"
                               << QStringList{"--", "--", "0"};
        // 2^63 becomes a dash, while the other figures of the same reply stay: 12.4 rounds to 12,
        // and -0.4 rounds to 0 and must not read "-0".
        QTest::newRow("2^63") << R"({"por_id":7,"totalassets":9223372036854775808,"balance":12.4,"totalOwed":-0.4})"
                              << QStringList{"--", "12", "0"};
    }
    void hostileSummaryShowsDashes()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, figures);
        Holdings s;
        // Without this the pull would show the message for non-subscribers and send no request.
        s.page->setSubscribed(true);
        s.server.scriptOp("MobileGetPortfolio", FakeReply::success(reply));
        s.pull();
        QTRY_VERIFY(!s.page->reloading());
        QTRY_COMPARE(s.host->displayed.size(), 1);
        s.st.settle();
        // Compares all three labels at once, in the order of the figures column, so a failure in
        // one isn't hidden behind another.
        QCOMPARE(QStringList({s.page->totalAssetsLabel()->text(), s.page->activeAssetsLabel()->text(),
                              s.page->totalMortgageLabel()->text()}),
                 figures);
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.page->view(), &why), qPrintable(why));
        // The row name becomes part of the picture's name; '^' is replaced, so "2^63" gives
        // "2_63".
        s.st.shot(QStringLiteral("pf_holdings_hostile_%1").arg(QTest::currentDataTag()).replace('^', '_'));
    }

    // The texts are cut by length, not parsed as dates: 19 characters give date and time, 16 give
    // the date alone, and 10 give neither, although those 10 are a whole date.
    void orderTypeAndTime_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("sell") << "SELL" << "2014-03-05 09:30:00" << "卖出" << "2014-03-05" << "09:30:00";
        QTest::newRow("buy") << "BUY" << "2014-03-05 09:30:00" << "买入" << "2014-03-05" << "09:30:00";
        // The comparison with "SELL" is exact. Lower case "sell" doesn't match and falls to the
        // buy side.
        QTest::newRow("other side") << "sell" << "2014-03-05 09:30:00" << "买入" << "2014-03-05" << "09:30:00";
        QTest::newRow("10 characters") << "SELL" << "2014-03-05" << "卖出" << "" << "";
        QTest::newRow("16 characters") << "SELL" << "2014-03-05 09:30" << "卖出" << "2014-03-05" << "";
        QTest::newRow("no time") << "BUY" << "" << "买入" << "" << "";
    }
    void orderTypeAndTime()
    {
        QFETCH(QString, type);
        QFETCH(QString, created);
        QFETCH(QString, side);
        QFETCH(QString, date);
        QFETCH(QString, time);
        Holdings s;
        // A full order first, so the row's cell is reused with the texts it had.
        s.page->updateDisplay(portfolio(portfolioJson({{"orders", QJsonArray{order("SELL", "2013-01-01 10:00:00")}}})));
        // A QPointer becomes null when its cell is deleted, so a new cell that happened to get the
        // old address could not pass as the reused one.
        QPointer<TYOrderCell> first = s.orderCell(0);
        QVERIFY(first);
        s.page->updateDisplay(portfolio(portfolioJson({{"orders", QJsonArray{order(type, created)}}})));
        TYOrderCell* cell = s.orderCell(0);
        // Proves that the cell was reused. Without that, the empty texts expected for short times
        // would say nothing about whether the old "2013-01-01" and "10:00:00" are cleared.
        QCOMPARE(cell, first.data());
        QCOMPARE(cell->orderTypeLabel()->text(), side);
        QCOMPARE(cell->dateLabel()->text(), date);
        QCOMPARE(cell->timeLabel()->text(), time);
    }

    // A portfolio without the "orders" key is valid: the order section has no rows but keeps its
    // header.
    void noOrdersLeavesAnEmptySection()
    {
        Holdings s;
        QJsonObject o = portfolioJson();
        o.remove("orders");
        s.page->updateDisplay(portfolio(o));
        QCOMPARE(s.table()->numberOfRowsInSection(0), 0);
        QCOMPARE(s.table()->numberOfRowsInSection(1), 2);
        QCOMPARE(s.table()->headerViewForSection(0), s.page->orderHeaderView());
        QVERIFY(s.page->orderHeaderView()->isShownOnScreen());
        // With no rows between them, the second header starts where the first ends; an order row
        // left over would push them apart.
        QVERIFY(s.table()->rectForHeaderInSection(1).top() - s.table()->rectForHeaderInSection(0).bottom() < 1);
    }

    // A pull on a portfolio the user hasn't subscribed to ends in a message instead of a request,
    // yet the header must still go through loading and back to normal.
    void nonSubscriberPullAsksNothing()
    {
        Holdings s;
        s.page->updateDisplay(portfolio(portfolioJson()));
        s.pull();
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        QCOMPARE(s.hudText(), QString("您还未订阅该组合"));
        s.st.advance(0.6);
        // The clock is moved by hand. The header is back after 0.6 seconds, and the message has
        // gone 0.5 seconds later.
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        // The update time is set even though nothing was fetched.
        QVERIFY(s.page->lastUpdateTime().isValid());
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
        s.st.settle();
        QCOMPARE(s.server.requestCount(), 0);
    }

    // The whole way of a reload: pull, request, reply, host, and back to the page by the host's
    // callback.
    void subscriberPullReloads()
    {
        Holdings s;
        s.page->updateDisplay(portfolio(portfolioJson()));
        s.page->setSubscribed(true);
        // The new total differs from the 1234 shown before, so the labels prove that the reply was
        // used. The reply says "subscribed" itself, because the callback sets the page's
        // subscription from it.
        s.server.scriptOp("MobileGetPortfolio", FakeReply::success(plain(portfolioJson({{"totalassets", 99999.6}, {"subscribed", 1}}))));
        s.pull();
        QVERIFY(s.page->reloading());
        QTRY_COMPARE(s.host->displayed.size(), 1);
        // value(0) gives an empty record if no such request came, so the comparisons below fail
        // instead of the list access.
        const RecordedRequest r = s.server.requestsFor("MobileGetPortfolio").value(0);
        // The id is set as the number 7 but goes out as a JSON string.
        QCOMPARE(r.p1, QString(R"({"por_id":"7"})"));
        QCOMPARE(r.p2, kToken);
        QCOMPARE(s.hudCount(), 0);
        QCOMPARE(s.page->portfolio().totalassets(), 99999.6);
        // 99999.6 rounds up into a sixth digit.
        QCOMPARE(s.page->totalAssetsLabel()->text(), QString("100000"));
        QVERIFY(!s.page->reloading());
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Normal);
    }

    // Four ways for a reload to fail. In each the user gets a message and the portfolio already on
    // the page stays.
    void failedOrOfflineReloadKeepsTheRows_data()
    {
        QTest::addColumn<bool>("offline");
        // "ok:" is a marker of this test and not part of the reply; the test strips its three
        // characters before scripting the rest.
        QTest::addColumn<QString>("reply"); // a failure key, or a success text that holds no portfolio
        QTest::addColumn<QString>("message");
        QTest::newRow("offline") << true << "" << "网络连接已断开";
        QTest::newRow("transport") << false << "REQUEST_TIMEOUT_ERROR" << "网络请求超时，请稍后再试";
        // A reply that does not read failed: the user is told so.
        QTest::newRow("not a portfolio") << false << "ok:[]" << "请求失败，请稍后再试";
        // 1e999 is beyond what a double can hold, and the whole reply counts as failed. That
        // differs from 1e308, which is read and shown as a dash.
        QTest::newRow("1e999") << false << R"(ok:{"por_id":7,"totalassets":1e999})" << "请求失败，请稍后再试";
    }
    void failedOrOfflineReloadKeepsTheRows()
    {
        QFETCH(bool, offline);
        QFETCH(QString, reply);
        QFETCH(QString, message);
        Holdings s;
        s.page->updateDisplay(portfolio(portfolioJson()));
        s.page->setSubscribed(true);
        // Offline is set through the stored network status and no reply is scripted, since no
        // request may go out.
        if (offline)
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        else if (reply.startsWith("ok:"))
            s.server.scriptOp("MobileGetPortfolio", FakeReply::success(reply.mid(3)));
        else
            s.server.scriptOp("MobileGetPortfolio", FakeReply::failure(reply));
        s.pull();
        // Offline there is no reply to wait for, so the end of the reload is checked after the
        // clock has moved.
        if (!offline)
            QTRY_VERIFY(!s.page->reloading());
        QCOMPARE(s.hudText(), message);
        s.st.advance(0.6);
        QVERIFY(!s.page->reloading());
        s.st.advance(0.6);
        QCOMPARE(s.hudCount(), 0);
        // The host was never told of a portfolio, so its callback could not touch the page; the
        // old total and rows below must still be there.
        QVERIFY(s.host->displayed.isEmpty());
        QCOMPARE(s.page->totalAssetsLabel()->text(), QString("1234"));
        QCOMPARE(s.table()->numberOfRowsInSection(1), 2);
        QCOMPARE(s.server.requestCount(), offline ? 0 : 1);
    }
};

TESSALY_TEST_MAIN(TestPFPos)
#include "tst_pfpos.moc"
