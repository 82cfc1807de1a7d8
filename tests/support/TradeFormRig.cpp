/*
 * Drives an entry form through simulated taps and typing and reads back what it posted to a fake
 * server. The constructor must come first: it starts the server, shows the opener and builds the
 * navigation controller that push() puts the form on. After that fill(), tapRow() and press() act
 * on the form through the shared screen driver st, while waitFor() and onlyPost() look at the
 * server's record of requests. The static functions ending in Rows supply columns and rows to
 * data-driven tests, and storeHolding() puts a holding into the test database for them to work
 * against.
 */
#include "TradeFormRig.h"

#include "Clock.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "SqliteFile.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TestEnv.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QJsonDocument>
#include <QtTest/QtTest>

const QString TradeFormRig::kToken = QStringLiteral("tok-form-5150");

// The server runs and is in use as the maker's server before a screen exists, so requests sent on
// appearing reach it. If it fails to start, QVERIFY leaves the constructor there, and opener and
// nav stay null.
TradeFormRig::TradeFormRig(ViewController* openerScreen, const std::function<void(FakeServer&)>& beforeShown)
{
    QVERIFY(server.start());
    server.useAsMakerServer();
    // Token and network state are set before the hook and the opener, so code run by either finds
    // them in place.
    TYConfiguration::setToken(kToken);
    TestEnv::setOnline(true);
    if (beforeShown)
        beforeShown(server);
    opener = openerScreen ? openerScreen : new ViewController();
    nav = new NavigationController(opener);
    st.show(nav);
    st.advance(0.5);
}

void TradeFormRig::push(ViewController* form)
{
    nav->pushViewController(form, true);
    st.advance(0.5);
    st.settle();
}

void TradeFormRig::fill(TableView* table, View* control, const QString& text)
{
    QVERIFY(control);
    // A control counts as out of reach when its lower edge lies below y 480 in the window: one 30
    // high with its top at 460 ends near 490 and is scrolled. The row holding it is not known
    // here, so the rows of section 0 are brought to the middle one by one until it fits, settling
    // after each scroll before its position is read again.
    if (!control->isShownOnScreen() || control->convertToWindow(control->bounds().bottomLeft()).y() > 480) {
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            const IndexPath ip = IndexPath::indexPathForRow(row, 0);
            table->scrollToRowAtIndexPath(ip, TableView::ScrollPositionMiddle, false);
            st.settle();
            if (control->isShownOnScreen() && control->convertToWindow(control->bounds().bottomLeft()).y() <= 480)
                break;
        }
    }
    // When the tap fails, QVERIFY2 returns before the text is typed, so it cannot land in another
    // field. It returns from fill() alone; the calling test goes on.
    QVERIFY2(st.tap(control), "the control is not on screen");
    st.type(text);
}

// The row's rectangle is read after scrolling and settling, since the tap point is converted to
// window coordinates from where the table then stands. An empty rectangle means there is nothing
// to tap, and no tap is sent.
bool TradeFormRig::tapRow(TableView* table, int row)
{
    const IndexPath ip = IndexPath::indexPathForRow(row, 0);
    table->scrollToRowAtIndexPath(ip, TableView::ScrollPositionNone, false);
    st.settle();
    const QRectF r = table->rectForRowAtIndexPath(ip);
    if (r.isEmpty())
        return false;
    // The left end of the row: its title, away from the control at the right.
    st.tap(table->convertToWindow(QPointF(r.left() + 30, r.center().y())));
    return true;
}

// Sends the mouse events straight to the window instead of going through st.tap(). A null or
// hidden view fails the check before its position is used.
void TradeFormRig::press(View* view)
{
    QVERIFY(view && view->isShownOnScreen());
    const QPoint p = view->convertToWindow(view->bounds().center()).toPoint();
    QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
    st.settle();
}

// count is compared with the size of the whole list for op, not with what was added since the last
// call, and must match exactly. If it does not in time, the macro returns before the marker is
// awaited.
void TradeFormRig::waitFor(const QString& op, int count)
{
    QTRY_COMPARE(server.requestsFor(op).size(), count);
    // The reply travels back on loopback (a marker request answered after
    // it); clock time stands still meanwhile.
    QVERIFY(server.waitForMarker());
    st.settle();
}

QString TradeFormRig::hudText(View* view)
{
    ProgressHUD* hud = ProgressHUD::HUDForView(view);
    return hud ? hud->labelText() : QString();
}

int TradeFormRig::hudCount(View* view)
{
    return int(ProgressHUD::allHUDsForView(view).size());
}

// The object becomes UTF-8 JSON and is then percent-encoded. Encoding leaves ASCII, so the Latin-1
// conversion loses nothing even for Chinese names.
FakeReply TradeFormRig::successWith(const QJsonObject& payload)
{
    return FakeReply::success(QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson()))));
}

// Text that is not a JSON object gives an empty object, so a test comparing members fails there
// without a separate parse check.
QJsonObject TradeFormRig::p1(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.p1.toUtf8()).object();
}

QJsonObject TradeFormRig::onlyPost(const FakeServer& server, const QString& op)
{
    if (!QTest::qWaitFor([&] { return !server.requestsFor(op).isEmpty(); }, TESSALY_TEST_WAIT_MS))
        return {};
    // One copy of the list serves both the count and the read, so a request arriving in between
    // cannot make them disagree.
    const QList<RecordedRequest> posts = server.requestsFor(op);
    return posts.size() == 1 ? p1(posts.first()) : QJsonObject();
}

// For 100 shares the value is 10 × 100 = 1,000 and the charges add 5 + 1 + 0 = 6. The target of 12
// lies above the price and the stop-loss of 9 below it; keep that order when changing a figure.
QHash<QString, QString> TradeFormRig::figuresWithinBound()
{
    return {{"price", "10"}, {"commission", "5"}, {"changefee", "1"}, {"tax", "0"}, {"earnpoint", "12"}, {"cutpoint", "9"}};
}

void TradeFormRig::beyondBoundRows(const QHash<QString, QString>& titles)
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("corrected");
    const auto beyond = [](const QString& name) { return name + QStringLiteral("超出可记录的范围"); };
    // Serves the rows in which the refused field is also the one named. A member without a title
    // fails the check and adds no row, because QVERIFY2 returns from the lambda only.
    const auto row = [&](const char* tag, const QString& quantity, const QString& member, const QString& typed,
                         const QString& corrected) {
        QVERIFY2(titles.contains(member), qPrintable(member));
        QTest::newRow(tag) << quantity << member << typed << beyond(titles.value(member)) << member << corrected;
    };
    row("price of thirteen digits", "100", "price", "1000000000000", "10.5");
    // The bound itself is already refused: 1,000,000,000,000 is out, while 999,999,999,000 in
    // holdingBeyondBoundRows() is accepted.
    row("commission at the bound", "100", "commission", "1000000000000.00", "6.5");
    row("transfer fee of fourteen digits", "100", "changefee", "99999999999999", "2");
    row("stamp tax with decimals", "100", "tax", "123456789012345.6", "3.5");
    row("target", "100", "earnpoint", "1000000000000", "13");
    row("stop-loss below the bound", "100", "cutpoint", "-1000000000000", "8.5");
    // Past every double: read as 0, it would be posted so.
    row("commission of 310 digits", "100", "commission", QString(310, QLatin1Char('9')), "6.5");
    // Read as 0, the price would be refused as missing.
    row("price of 310 digits", "100", "price", QStringLiteral("1") + QString(309, QLatin1Char('0')), "10.5");
    // Past the 32 bits a quantity is posted in, it would be refused as none.
    row("quantity past 32 bits", "3000000000", "amount", "3000000000", "100");
    // Too small to tell from 0, a figure is 0: posted so, not refused.
    QTest::newRow("commission too small to tell from 0")
        << "100" << "commission" << QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")
        << QString() << "commission" << "0";
    // Each figure within the bound, the trade's value past it.
    QTest::newRow("value of the trade") << "2000" << "price" << "600000000000" << beyond(QStringLiteral("交易金额"))
                                        << "price" << "10.5";
    // One share at 10 plus charges of 999,999,999,990 + 1 + 0 makes 1,000,000,000,001. The
    // commission alone is within the bound, so the message is about the trade's value and names
    // the price, though the correction goes into the commission.
    QTest::newRow("charges carry the value past the bound")
        << "1" << "commission" << "999999999990" << beyond(QStringLiteral("交易金额")) << "price" << "6.5";
}

// Different sums over old holding and new buy are tried: cost, share count and market value. In
// the last row 1,000,000,001 shares at 1,001 are worth 1,001,000,001,001, although only about
// 1,000,001,001 was paid for them.
void TradeFormRig::holdingBeyondBoundRows()
{
    QTest::addColumn<qint64>("shares");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("named");
    const auto beyond = [](const QString& name) { return name + QStringLiteral("超出可记录的范围"); };
    // 900,000,000,000 paid, and as much again.
    QTest::newRow("a second buy that doubles the cost") << qint64(100000000) << 9000.0 << "100000000" << "9000"
                                                        << beyond(QStringLiteral("持仓成本")) << "price";
    // 999,999,999,000 in all.
    QTest::newRow("a second buy that keeps the cost within")
        << qint64(100000000) << 9000.0 << "11111111" << "9000" << QString() << "price";
    // 999,999,999,950 + 100 = 1,000,000,000,050 shares, which cost about a thousand million, so
    // the count alone goes past the bound.
    QTest::newRow("shares past twelve digits") << qint64(999999999950) << 0.001 << "100" << "0.01"
                                               << beyond(QStringLiteral("持仓数量")) << "amount";
    // A thousand million shares at the buy's price of 1,001.
    QTest::newRow("the holding's value at the buy's price")
        << qint64(1000000000) << 1.0 << "1" << "1001" << beyond(QStringLiteral("持仓市值")) << "price";
}

// In each row the quantity sold is at most the shares held, so the profit decides and not a lack
// of shares. There is no column for a named field here.
void TradeFormRig::saleProfitBeyondBoundRows()
{
    QTest::addColumn<qint64>("shares");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("profit");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    const QString beyond = QStringLiteral("持仓盈亏超出可记录的范围");
    // 200,000 bought at 0.01, half sold at 9,000,000: 899,999,999,000
    // realised. The other half at that price would make it 1,799,999,998,000.
    QTest::newRow("a second sale at a mistyped price")
        << qint64(100000) << 0.01 << 899999999000.0 << "100000" << "9000000" << beyond;
    // 900,099,998,900 in all.
    QTest::newRow("a second sale that keeps the profit within")
        << qint64(100000) << 0.01 << 899999999000.0 << "10000" << "10000" << QString();
    // 199,999,000 on a cost of 0.01 left: its rate, not its profit, is past the bound.
    QTest::newRow("a large profit on a tiny cost") << qint64(100001) << 0.01 << 0.0 << "100000" << "2000" << QString();
    // -899,999,000,000: all that was paid, lost.
    QTest::newRow("a sale of everything at a loss")
        << qint64(100000000) << 9000.0 << 0.0 << "100000000" << "0.01" << QString();
}

// shares must not be 0, because the cost a share is found by dividing by it. A holding of 100
// shares for 1,000 is stored with 10 as both buy_cost and price.
bool TradeFormRig::storeHolding(qint64 posId, const QString& symbol, const QString& name, qint64 shares, double cost,
                                double profit)
{
    const double paid = cost / double(shares);
    // The values follow the order of the question marks. shares fills amount and total_amount, so
    // nothing counts as sold, and cost fills total_cost and assets; rate stays 0 even when a
    // profit is given.
    return SqliteFile::run(
        TestDatabase::path(),
        QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, buy_cost, total_cost, amount, profit, "
                       "rate, security_type, status, start_time, total_amount, is_deleted, price, assets) "
                       "values (?, 1, ?, ?, ?, ?, ?, ?, 0, 'STOCK', 'LIVE', '2013-03-01', ?, 0, ?, ?)"),
        {posId, symbol, name, paid, cost, shares, profit, shares, paid, cost});
}
