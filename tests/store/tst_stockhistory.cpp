/*
 * Checks how the history service builds chart addresses and turns replies into bars and fund
 * points, including which prices are refused, how dates are read and how results are sorted. One
 * test fetches its reply from a local FakeServer to cover the request as well; the other parsing
 * tests hand JSON text straight to the service. The server is started once in initTestCase and has
 * to be up before the address tests, which expect its base address in their results.
 */
#include "TestEnv.h"

#include "FakeServer.h"
#include "HttpRequestOperation.h"
#include "TYStockHistoryService.h"

class TestStockHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void kLineUrl_data();
    void kLineUrl();
    void stockBarsFromServer();
    void stockReplyShapes_data();
    void stockReplyShapes();
    void fundNetValues();
    void pricesBeyondTheFigureRule_data();
    void pricesBeyondTheFigureRule();
    void sortByProperty();
    void barDates_data();
    void barDates();

private:
    FakeServer* m_server = nullptr;
};

void TestStockHistory::initTestCase()
{
    // The test object is the server's parent and deletes it, so m_server needs no clean-up of its
    // own. useAsMakerServer() comes after start(), once the server is running and has an address
    // to give.
    m_server = new FakeServer(this);
    QVERIFY(m_server->start());
    m_server->useAsMakerServer();
}

void TestStockHistory::kLineUrl_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("isStock");
    QTest::addColumn<QString>("query");
    // The part the addresses share. Its num=269 has to match the count that kLineUrl passes to the
    // service.
    const QString tail = QStringLiteral("&num=269&date=&type=dwjz&bAnda=b&fast=true");
    const QStringList periods = {QStringLiteral("5M"), QStringLiteral("10M"), QStringLiteral("15M"), QStringLiteral("60M"),
                                 QStringLiteral("DAY"), QStringLiteral("WEEK"), QStringLiteral("MONTH"), QStringLiteral("y")};
    // The type is the index into periods: 0 asks for 5M, 4 for DAY and 7 for y. Reordering the
    // list would change what the rows expect.
    for (uint type = 0; type < uint(periods.size()); ++type)
        QTest::addRow("stock type %u", type) << QStringLiteral("sh600030") << type << true
                                             << QStringLiteral("op=StocksHistoryData&fullcode=sh600030&period=") + periods[type] + tail;
    // A type past the end of the list falls back to DAY and is not refused.
    QTest::newRow("stock type 9") << QStringLiteral("sh600030") << 9u << true
                                  << QStringLiteral("op=StocksHistoryData&fullcode=sh600030&period=DAY") + tail;
    // For a fund the "of" prefix is dropped, of000001 becoming 000001, and the period is n whether
    // the type is 4 or 0.
    QTest::newRow("fund type 4") << QStringLiteral("of000001") << 4u << false
                                 << QStringLiteral("op=FundsHistoryData&fullcode=000001&period=n") + tail;
    QTest::newRow("fund type 0") << QStringLiteral("of000001") << 0u << false
                                 << QStringLiteral("op=FundsHistoryData&fullcode=000001&period=n") + tail;
    // The characters &, = and # inside the symbol become %26, %3D and %23, so they stay part of
    // fullcode and neither start a second op nor cut the address off.
    QTest::newRow("symbol cannot add keys") << QStringLiteral("sh6&op=X#") << 4u << true
                                            << QStringLiteral("op=StocksHistoryData&fullcode=sh6%26op%3DX%23&period=DAY") + tail;
}

void TestStockHistory::kLineUrl()
{
    QFETCH(QString, symbol);
    QFETCH(uint, type);
    QFETCH(bool, isStock);
    QFETCH(QString, query);
    const QUrl url = TYStockHistoryService::kLineUrlForSymbol(symbol, type, isStock, 269);
    // Compared fully encoded, since a decoded form could hide a missing escape.
    QCOMPARE(url.toString(QUrl::FullyEncoded), m_server->baseUrl() + QStringLiteral("/tessaly/kchart.jsp?") + query);
}

void TestStockHistory::stockBarsFromServer()
{
    // The reply mixes numbers and texts for the same keys: the first date is a number, the second
    // a text, and so is the second close. Both forms have to read alike.
    const QString reply = QStringLiteral(
        "{\"kList\":[{\"date\":20140103,\"time\":\"15:00\",\"fdm\":\"sh600030\",\"cjje\":1.5e8,\"cjsl\":7000000,"
        "\"jrkp\":11.1,\"zgcj\":11.8,\"zdcj\":10.9,\"zjcj\":11.5,\"zrsp\":11.0,\"m5\":11.2,\"m10\":11.3,\"m20\":11.4,"
        "\"vm5\":6000000,\"vm10\":6500000},"
        "{\"date\":\"20140102\",\"fdm\":\"sh600030\",\"zjcj\":\"11.0\"}],"
        "\"stockDayData\":{\"date\":20140106,\"fdm\":\"sh600030\",\"zjcj\":11.9,\"name\":\"中信证券\"}}");
    m_server->serveGet(QStringLiteral("/tessaly/kchart.jsp"), FakeReply::raw(FakeServer::gbk(reply), "text/html; charset=GBK"));
    QString text;
    auto* op = new HttpRequestOperation(TYStockHistoryService::kLineUrlForSymbol(QStringLiteral("sh600030"), 4, true, 269));
    // No failure callback is given, so a failed request leaves text empty and ends in the time-out
    // of the wait below. The callback writes to a local by reference, which the wait keeps in
    // scope.
    op->setCompletionBlock([&](HttpRequestOperation*, const QString& t) { text = t; }, {});
    op->start();
    QTRY_VERIFY(!text.isEmpty());
    QCOMPARE(m_server->requests().last().query,
             QStringLiteral("op=StocksHistoryData&fullcode=sh600030&period=DAY&num=269&date=&type=dwjz&bAnda=b&fast=true"));

    const QList<TYSecurity> bars = TYStockHistoryService::parseHistoryDataWithJSONString(text);
    // Two entries of kList and the one in stockDayData. The list keeps the reply's order, here the
    // newer date first; parsing does not sort.
    QCOMPARE(bars.size(), 3);
    const TYSecurity& a = bars.at(0);
    QCOMPARE(a.dateString(), QStringLiteral("20140103"));
    QCOMPARE(a.timeString(), QStringLiteral("15:00"));
    QCOMPARE(a.symbol(), QStringLiteral("sh600030"));
    // The keys map as follows: cjje to dealsVolume, cjsl to dealsNumber, jrkp to open, zgcj to
    // high, zdcj to low, zjcj to close and zrsp to lastPrice. The values differ from one another,
    // so a swapped pair would fail.
    QCOMPARE(a.dealsVolume(), 1.5e8);
    QCOMPARE(a.dealsNumber(), 7000000.0);
    QCOMPARE(a.openPrice(), 11.1);
    QCOMPARE(a.highPrice(), 11.8);
    QCOMPARE(a.lowPrice(), 10.9);
    QCOMPARE(a.closePrice(), 11.5);
    QCOMPARE(a.lastPrice(), 11.0);
    QCOMPARE(a.m5(), 11.2);
    QCOMPARE(a.m10(), 11.3);
    QCOMPARE(a.m20(), 11.4);
    QCOMPARE(a.vm5(), 6000000.0);
    QCOMPARE(a.vm10(), 6500000.0);
    // Missing keys read 0 and absent text.
    const TYSecurity& b = bars.at(1);
    QCOMPARE(b.dateString(), QStringLiteral("20140102"));
    QCOMPARE(b.closePrice(), 11.0);
    QVERIFY(b.timeString().isNull());
    QCOMPARE(b.m20(), 0.0);
    // Today's bar comes last.
    QCOMPARE(bars.at(2).dateString(), QStringLiteral("20140106"));
    QCOMPARE(bars.at(2).closePrice(), 11.9);
    // Reads today's bar alone from the same text, so it must agree with the last bar of the full
    // list.
    QCOMPARE(TYStockHistoryService::shIndexToday(text)->closePrice(), 11.9);
}

void TestStockHistory::stockReplyShapes_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("only today") << QStringLiteral("{\"stockDayData\":{\"date\":\"20140106\"}}") << QStringList{QStringLiteral("20140106")};
    QTest::newRow("empty object") << QStringLiteral("{}") << QStringList{};
    // Text that is not JSON gives an empty list; the parser has no other way here to report it.
    QTest::newRow("not JSON") << QStringLiteral("<html>") << QStringList{};
    // Entries that are no objects are skipped while the object beside them is kept. Its numeric
    // date 1 is read as the text "1", without a check that it looks like a date.
    QTest::newRow("list of numbers") << QStringLiteral("{\"kList\":[1,2,{\"date\":1}]}") << QStringList{QStringLiteral("1")};
    QTest::newRow("kList not a list") << QStringLiteral("{\"kList\":{\"date\":1}}") << QStringList{};
    // A part of the wrong kind counts as absent: an array in stockDayData adds no bar, just as an
    // object in kList does above.
    QTest::newRow("today not an object") << QStringLiteral("{\"kList\":[],\"stockDayData\":[1]}") << QStringList{};
}

void TestStockHistory::stockReplyShapes()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, dates);
    QStringList got;
    for (const TYSecurity& bar : TYStockHistoryService::parseHistoryDataWithJSONString(reply))
        got << bar.dateString();
    QCOMPARE(got, dates);
}

void TestStockHistory::fundNetValues()
{
    // A point is one comma-separated text. The date loses its dashes and the close is taken from
    // the third field, 3.1000 in the first point, not from the 1.0230 before it.
    const QString reply = QStringLiteral("{\"jzdata\":[\"2014-01-02,1.0230,3.1000\",\"2014-01-03,1.0300,3.2000\",\"garbage\",7]}");
    const QList<TYSecurity> points = TYStockHistoryService::parseFundHistoryDataWithJSONString(reply, QStringLiteral("of000001"));
    // "garbage" still makes a point, with no date and a close of 0, while the bare number 7 makes
    // none: four entries, three points.
    QCOMPARE(points.size(), 3);
    QCOMPARE(points.at(0).dateString(), QStringLiteral("20140102"));
    QCOMPARE(points.at(0).closePrice(), 3.1);
    QCOMPARE(points.at(0).symbol(), QStringLiteral("of000001"));
    QCOMPARE(points.at(1).dateString(), QStringLiteral("20140103"));
    QCOMPARE(points.at(1).closePrice(), 3.2);
    QVERIFY(points.at(2).dateString().isNull());
    QCOMPARE(points.at(2).closePrice(), 0.0);
    QVERIFY(TYStockHistoryService::parseFundHistoryDataWithJSONString(QStringLiteral("{}"), QStringLiteral("x")).isEmpty());
    QVERIFY(TYStockHistoryService::parseFundHistoryDataWithJSONString(QStringLiteral("]"), QStringLiteral("x")).isEmpty());
}

// A bar or net value with a price no figure can show, one that reads as no
// number, or one below zero, is left out, so that no chart is asked to draw
// it; the bars beside it stay.
void TestStockHistory::pricesBeyondTheFigureRule_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // as it stands in the JSON
    QTest::addColumn<bool>("kept");
    QTest::newRow("open 1e308") << "jrkp" << "1e308" << false;
    QTest::newRow("high as text 1e300") << "zgcj" << "\"1e300\"" << false;
    QTest::newRow("low -1e308") << "zdcj" << "-1e308" << false;
    // The bound itself is refused: 1e12 is out and 999999999999.99 is in, so the rule is a strict
    // "less than".
    QTest::newRow("close at the bound") << "zjcj" << "1e12" << false;
    QTest::newRow("close -1e12") << "zjcj" << "-1e12" << false;
    QTest::newRow("close just under the bound") << "zjcj" << "999999999999.99" << true;
    // No trade is made below zero, however little.
    QTest::newRow("close a tenth of a cent below zero") << "zjcj" << "-0.001" << false;
    QTest::newRow("close -5") << "zjcj" << "-5" << false;
    QTest::newRow("open -5") << "jrkp" << "-5" << false;
    QTest::newRow("high as text -5") << "zgcj" << "\"-5\"" << false;
    QTest::newRow("low -5") << "zdcj" << "-5" << false;
    // Zero is allowed, which sets the lower end of the range at 0 inclusive.
    QTest::newRow("close 0") << "zjcj" << "0" << true;
    // A price sent as a text that reads as no number is none, never 0.00.
    QTest::newRow("open as text NaN") << "jrkp" << "\"NaN\"" << false;
    QTest::newRow("high as text inf") << "zgcj" << "\"inf\"" << false;
    QTest::newRow("low as text -inf") << "zdcj" << "\"-inf\"" << false;
    QTest::newRow("close as text nan") << "zjcj" << "\"nan\"" << false;
    QTest::newRow("close as text Infinity") << "zjcj" << "\"Infinity\"" << false;
    QTest::newRow("close as text past the largest double") << "zjcj" << "\"1e999\"" << false;
    // Not drawn: the volume keeps what the reply said.
    QTest::newRow("volume 1e308") << "cjje" << "1e308" << true;
    QTest::newRow("volume as text NaN") << "cjje" << "\"NaN\"" << true;
}

void TestStockHistory::pricesBeyondTheFigureRule()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, kept);
    // A bar names the tested key twice when it is one of the four prices, first with a plain value
    // and then at the end. The rows depend on the later value being the one that is read.
    const QString bar = QStringLiteral("\"date\":\"%1\",\"jrkp\":11.1,\"zgcj\":11.8,\"zdcj\":10.9,\"zjcj\":11.5,\"%2\":%3");
    // The tested value stands in the first bar and in today's, with an untouched bar between them
    // that has to survive either way.
    const QString reply = QStringLiteral("{\"kList\":[{%1},{%2}],\"stockDayData\":{%3}}")
                              .arg(bar.arg("20140102", key, value), bar.arg("20140103", "m5", "1"),
                                   bar.arg("20140106", key, value));
    QStringList dates;
    for (const TYSecurity& b : TYStockHistoryService::parseHistoryDataWithJSONString(reply))
        dates << b.dateString();
    QCOMPARE(dates, kept ? QStringList({"20140102", "20140103", "20140106"}) : QStringList({"20140103"}));
    // A refused bar for today leaves the single-bar reader with no value at all, instead of a bar
    // of zeros.
    QCOMPARE(TYStockHistoryService::shIndexToday(reply).has_value(), kept);

    // A fund's net value is its last field.
    if (key != QLatin1String("zjcj"))
        return;
    // Fund values sit inside a JSON text, where the quotes of a value such as "nan" would end that
    // text early, so they are taken off first.
    const QString plain = QString(value).remove(QLatin1Char('"'));
    const QString fund = QStringLiteral("{\"jzdata\":[\"2014-01-02,1.0,%1\",\"2014-01-03,1.0,1.25\"]}").arg(plain);
    dates.clear();
    for (const TYSecurity& p : TYStockHistoryService::parseFundHistoryDataWithJSONString(fund, QStringLiteral("of000001")))
        dates << p.dateString();
    QCOMPARE(dates, kept ? QStringList({"20140102", "20140103"}) : QStringList({"20140103"}));
}

void TestStockHistory::sortByProperty()
{
    QList<TYSecurity> bars;
    // The date 20131231 appears twice, with closes 1.0 and 4.0 in that order, to show what happens
    // to equal keys.
    for (const auto& [date, close] : {std::pair{"20140106", 3.0}, {"20131231", 1.0}, {"20140102", 2.0}, {"20131231", 4.0}}) {
        TYSecurity s;
        s.setDateString(QLatin1String(date));
        s.setClosePrice(close);
        bars << s;
    }
    auto closes = [](const QList<TYSecurity>& list) {
        QList<double> out;
        for (const TYSecurity& s : list)
            out << s.closePrice();
        return out;
    };
    // Equal dates keep their input order, 1.0 before 4.0, so the sort has to be a stable one.
    QCOMPARE(closes(TYStockHistoryService::sortResultByPropertyName(bars, QStringLiteral("dateString"))),
             (QList<double>{1.0, 4.0, 2.0, 3.0}));
    QCOMPARE(closes(TYStockHistoryService::sortResultByPropertyName(bars, QStringLiteral("closePrice"))),
             (QList<double>{1.0, 2.0, 3.0, 4.0}));
    QCOMPARE(closes(bars), (QList<double>{3.0, 1.0, 2.0, 4.0})); // the input is left as it was
    // A property name the type does not have leaves the order as it was.
    QCOMPARE(closes(TYStockHistoryService::sortResultByPropertyName(bars, QStringLiteral("noSuchKey"))), closes(bars));
}

void TestStockHistory::barDates_data()
{
    // The date exactly as it stands in the JSON, so a text carries its own quotes.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected"); // null: no date
    QTest::newRow("number") << "20140103" << "20140103";
    QTest::newRow("text") << "\"20140103\"" << "20140103";
    // The fraction is cut off and not rounded, which would have given the 4th.
    QTest::newRow("fraction") << "20140103.9" << "20140103";
    // No integer holds these: the bar is kept without a date.
    QTest::newRow("1e300") << "1e300" << QString();
    QTest::newRow("-1e300") << "-1e300" << QString();
    // One more than the largest signed 64-bit integer, so a conversion without a range check would
    // overflow.
    QTest::newRow("2^63") << "9223372036854775808" << QString();
    QTest::newRow("null") << "null" << QString();
}

void TestStockHistory::barDates()
{
    QFETCH(QString, date);
    QFETCH(QString, expected);
    const QString reply = QStringLiteral("{\"kList\":[{\"date\":%1,\"zjcj\":11.5}]}").arg(date);
    const QList<TYSecurity> bars = TYStockHistoryService::parseHistoryDataWithJSONString(reply);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.at(0).dateString(), expected);
    // QString compares a null text equal to an empty one, so the line above cannot tell "no date"
    // from "empty date"; this one can.
    QCOMPARE(bars.at(0).dateString().isNull(), expected.isNull());
    QCOMPARE(bars.at(0).closePrice(), 11.5);
}

TESSALY_TEST_MAIN(TestStockHistory)
#include "tst_stockhistory.moc"
