/*
 * Checks the quote service from address to database: the request strings, the parsing of single
 * quotes, suggestions and the market list, the random pick, and the writing of list replies into
 * holdings and the watchlist. Replies are built as text and either parsed directly or served by a
 * local FakeServer that stands in for four feeds. A fresh database and an empty server script
 * precede each test row, and the clock is restored after it, since several tests change it. The
 * expected rows fix exact prices and values, so they also record rounding and precision.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "FakeServer.h"
#include "HttpRequestOperation.h"
#include "SqliteCommitCounter.h"
#include "SqliteFile.h"
#include "TestDatabase.h"
#include "TYDatabase.h"
#include "TYDataBaseManager.h"
#include "TYPositionService.h"
#include "TYStockQuoteService.h"
#include "TYWatchlistService.h"
#include "UserDefaults.h"

#include <QPointer>
#include <QTimeZone>

// Replies the way the feeds write them. Field i of a single-quote piece is
// "i.5" unless overridden, so every mapped field is told apart.
static QString tencentPiece(const QString& name, int fieldCount, const QMap<int, QString>& overrides = {})
{
    // With three fields and the name x the result is v_x="0.5~1.5~2.5"; and a line end. An
    // override whose index is not below fieldCount has no effect, because the loop stops before
    // it.
    QStringList fields;
    for (int i = 0; i < fieldCount; ++i)
        fields << overrides.value(i, QString::number(i) + QStringLiteral(".5"));
    return QStringLiteral("v_%1=\"%2\";\n").arg(name, fields.join(QLatin1Char('~')));
}

// What a list quote changes in a row of t_position. The helper holding() fills both with -1 when
// the row cannot be read.
struct Holding
{
    double price;
    double assets;
};

class TestStockQuote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void urls_data();
    void urls();
    void searchTextTravelsAsOneValue();
    void symbolStrings();
    void singleQuoteFields_data();
    void singleQuoteFields();
    void quoteFetchForFund();
    void negativePriceIsNoQuote_data();
    void negativePriceIsNoQuote();
    void suggestions_data();
    void suggestions();
    void staleSuggestionReplyIsDropped();
    void marketList_data();
    void marketList();
    void marketListFetch();
    void shakePickAvoidsRecentPositions();
    void shakePickEdges();
    void listQuoteRepricesLiveHoldings();
    void pricelessPieceKeepsTheLastPrice();
    void unshowablePriceKeepsTheLastPrice_data();
    void unshowablePriceKeepsTheLastPrice();
    void listQuoteRowsOfOneSymbol();
    void listQuotePieces_data();
    void listQuotePieces();
    void watchlistQuoteUpdatesActiveRows();
    void replyCommitsOnce_data();
    void replyCommitsOnce();
    void watchlistReplyAsReadRowByRow_data();
    void watchlistReplyAsReadRowByRow();

private:
    static void addHolding(int posId, const QString& symbol, const QString& type, const QString& status, int amount,
                           double price, double assets);
    static Holding holding(int posId);
    QString fetch(const QString& url);

    // Owned by the test object through Qt's parent link, and shared by the tests; init() empties
    // its scripts and its request log.
    FakeServer* m_server = nullptr;
};

void TestStockQuote::initTestCase()
{
    m_server = new FakeServer(this);
    QVERIFY(m_server->start());
    // One server answers for four hosts, so the path alone tells the feeds apart: /list=, /q=,
    // /suggest/ and /quotes_service/. This has to be done before urls_data(), which builds
    // addresses from these hosts.
    for (const char* var : {"TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST", "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST"})
        m_server->useAsHost(var);
}

void TestStockQuote::init()
{
    // The installed database: the watchlist table comes with its script.
    TestDatabase::installFresh();
    // Without this a reply scripted by an earlier row could answer the next one, and
    // requests().value(0) would not be the current test's first request.
    m_server->clearScripts();
    m_server->clearRequests();
}

void TestStockQuote::cleanup()
{
    // Done here and not at the end of the tests, because a failed QCOMPARE returns at once and
    // would leave the changed time or speed to the tests after it.
    Clock::resetNow();
    Clock::setSpeed(1.0);
}

void TestStockQuote::addHolding(int posId, const QString& symbol, const QString& type, const QString& status,
                                int amount, double price, double assets)
{
    auto db = TYDataBaseManager::connection();
    // QVERIFY returns from this helper alone: the test is marked as failed, yet its body goes on
    // after the call.
    QVERIFY(db->open());
    // The placeholders follow the column list in order. The row is not deleted and total_cost is
    // left out, so tests that look at either insert their own rows.
    QVERIFY(db->executeUpdate(QStringLiteral("insert into t_position(pos_id,symbol,name,security_type,status,amount,price,assets,is_deleted) "
                                             "values(?,?,?,?,?,?,?,?,0)"),
                              {posId, symbol, QStringLiteral("名称"), type, status, amount, price, assets}));
}

Holding TestStockQuote::holding(int posId)
{
    auto db = TYDataBaseManager::connection();
    // No row in these tests holds a negative price, so -1 stands out as a failed read in the
    // comparison.
    if (!db->open())
        return {-1, -1};
    auto rs = db->executeQuery(QStringLiteral("select price, assets from t_position where pos_id = ?"), {posId});
    if (!rs || !rs->next())
        return {-1, -1};
    return {rs->doubleForColumn(QStringLiteral("price")), rs->doubleForColumn(QStringLiteral("assets"))};
}

QString TestStockQuote::fetch(const QString& url)
{
    QString text;
    // Kept apart from text because a failure also ends the wait, and an empty reply could not be
    // told from none. In both cases the caller gets empty text and fails on its own comparison.
    bool done = false;
    auto* op = new HttpRequestOperation(QUrl(url));
    op->setCompletionBlock([&](HttpRequestOperation*, const QString& t) { text = t; done = true; },
                           [&](HttpRequestOperation*, const QString&) { done = true; });
    op->start();
    if (!QTest::qWaitFor([&] { return done; }, TESSALY_TEST_WAIT_MS))
        qWarning() << "no reply for" << url;
    return text;
}

void TestStockQuote::urls_data()
{
    // Both columns are filled while the clock stands still below. The addresses must be built here
    // and not in urls(), which runs after the clock has been released.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // 2014-01-02 09:30:00.250 in Shanghai is 1388626200.25 s after 1970.
    // The clock stands still: the names carry milliseconds.
    Clock::setManual(true);
    // 09:30 in Shanghai is 01:30 UTC, and the .25 returns in the expected names as .250000, so the
    // name is printed with six decimals.
    Clock::setNow(QDateTime(QDate(2014, 1, 2), QTime(9, 30, 0, 250), QTimeZone("Asia/Shanghai")));
    const QString host = m_server->baseUrl();

    QTest::newRow("list quotes") << TYStockQuoteService::quoteUrlStringWith(QStringLiteral(",sh600030,f_000001"), 0)
                                 << host + QStringLiteral("/list=,sh600030,f_000001");
    // The second argument leaves no trace in the address: 7 here gives the same form as the 0
    // passed in watchlistQuoteUpdatesActiveRows.
    QTest::newRow("single quotes") << TYStockQuoteService::quoteUrlStringWithTencentAPI(QStringLiteral(",sh600030,s_jj000001"), 7)
                                   << host + QStringLiteral("/q=,sh600030,s_jj000001");
    QTest::newRow("suggest stocks") << TYStockQuoteService::suggestionUrlStringWith(QStringLiteral("600030"), 0)
                                    << host + QStringLiteral("/suggest/type=11,12,13,14,15&key=600030&name=suggestdata_1388626200.250000");
    QTest::newRow("suggest funds") << TYStockQuoteService::suggestionUrlStringWith(QStringLiteral("hx"), 1)
                                   << host + QStringLiteral("/suggest/type=21,22,23,24,25,26&key=hx&name=suggestdata_1388626200.250000");
    // Scope 0 asks for types 11 to 15 and scope 1 for 21 to 26. Another value leaves the type
    // empty but still gives a usable address.
    QTest::newRow("suggest other scope") << TYStockQuoteService::suggestionUrlStringWith(QStringLiteral("hx"), 2)
                                         << host + QStringLiteral("/suggest/type=&key=hx&name=suggestdata_1388626200.250000");
    // The characters & = + # ? % and the space are escaped and the Chinese character becomes its
    // UTF-8 bytes, while the comma and the underscore stay as typed.
    QTest::newRow("search text escaped")
        << TYStockQuoteService::suggestionUrlStringWith(QStringLiteral("a&b=c+d#e?f%g h中,x_y"), 0)
        << host + QStringLiteral("/suggest/type=11,12,13,14,15&key=a%26b%3Dc%2Bd%23e%3Ff%25g%20h%E4%B8%AD,x_y"
                                 "&name=suggestdata_1388626200.250000");
    QTest::newRow("market list")
        << TYStockQuoteService::marketListUrlString()
        << host + QStringLiteral("/quotes_service/api/json_v2.php/Market_Center.getHQNodeData"
                                 "?page=1&num=100&sort=changepercent&asc=0&node=hs_a&_s_r_a=init");
    // Safe for the rows above, which already hold finished strings.
    Clock::setManual(false);
    Clock::resetNow();
}

void TestStockQuote::urls()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestStockQuote::searchTextTravelsAsOneValue()
{
    Clock::setNow(QDateTime(QDate(2014, 1, 2), QTime(9, 30, 0, 250), QTimeZone("Asia/Shanghai")));
    // Scripted by the start of the path, as the rest holds the search text and the time. The reply
    // is an empty result, for which the completion must still be called.
    m_server->serveGet(QStringLiteral("/suggest/"), FakeReply::raw(FakeServer::gbk(QStringLiteral("var s=\"\";")), "text/plain; charset=GBK"));
    QObject owner;
    bool called = false;
    TYStockQuoteService::requestSuggestionsForText(QStringLiteral("中信&type=99#"), 0, &owner,
                                                   [&](const QList<QVariantMap>&) { called = true; });
    QTRY_VERIFY(called);
    const RecordedRequest r = m_server->requests().value(0);
    // The clock runs on from its fixed time, so only the whole seconds are certain.
    QVERIFY2(r.path.startsWith(QStringLiteral("/suggest/type=11,12,13,14,15&key=%E4%B8%AD%E4%BF%A1%26type%3D99%23"
                                              "&name=suggestdata_1388626200.")),
             qPrintable(r.path));
    // The address has no "?", so the parameters all belong to the path. A question mark that
    // slipped through unescaped would show up here as a query.
    QVERIFY(r.query.isEmpty());
}

void TestStockQuote::symbolStrings()
{
    TYPositionEntity stock;
    stock.setSymbol(QStringLiteral("sh600030"));
    stock.setSecurity_type(QStringLiteral("STOCK"));
    TYPositionEntity fund;
    fund.setSymbol(QStringLiteral("of000001"));
    fund.setSecurity_type(QStringLiteral("FUND"));
    // A comma goes before each symbol, the first included. Stocks keep their symbol; the fund
    // of000001 becomes f_000001 for the list feed and s_jj000001 for the other one further down.
    QCOMPARE(TYStockQuoteService::stockSymbolStringForInvests({stock, fund}), QStringLiteral(",sh600030,f_000001"));
    // No holdings give an empty text, without a stray comma.
    QCOMPARE(TYStockQuoteService::stockSymbolStringForInvests({}), QString(""));

    TYSecurity s1;
    s1.setSymbol(QStringLiteral("sh600030"));
    s1.setSecurityTypeId(1);
    TYSecurity s2;
    s2.setSymbol(QStringLiteral("of000001"));
    s2.setSecurityTypeId(2);
    QCOMPARE(TYStockQuoteService::stockSymbolStringForSecurities({s1, s2}), QStringLiteral(",sh600030,s_jj000001"));
    QCOMPARE(TYStockQuoteService::stockSymbolStringForSecurities({}), QString(""));
}

void TestStockQuote::singleQuoteFields_data()
{
    // The least field counts are 46 for a stock and 23 for a fund, one more than the highest index
    // read, 45 and 22. One field fewer and nothing is taken from the piece, not even the fields
    // that are there.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("filled");
    QTest::newRow("stock, 46 fields") << 1 << tencentPiece(QStringLiteral("sh600030"), 46) << true;
    QTest::newRow("stock, 88 fields") << 1 << tencentPiece(QStringLiteral("sh600030"), 88) << true;
    QTest::newRow("stock, 45 fields") << 1 << tencentPiece(QStringLiteral("sh600030"), 45) << false;
    QTest::newRow("fund, 23 fields") << 2 << tencentPiece(QStringLiteral("s_jj000001"), 23) << true;
    QTest::newRow("fund, 22 fields") << 2 << tencentPiece(QStringLiteral("s_jj000001"), 22) << false;
    // Dropping the last two characters takes away the semicolon and the line end. A piece that is
    // not closed may have been cut short, so it is not read.
    QTest::newRow("no closing ;") << 1 << tencentPiece(QStringLiteral("sh600030"), 46).chopped(2) << false;
    QTest::newRow("empty") << 1 << QString() << false;
}

void TestStockQuote::singleQuoteFields()
{
    QFETCH(int, type);
    QFETCH(QString, reply);
    QFETCH(bool, filled);
    const TYSecurity s = TYStockQuoteService::parseTencentQuoteContent(reply, type);
    QCOMPARE(s.securityTypeId(), type);
    // The parser fills in the type it was given but leaves symbol and name null, so a caller that
    // needs them has to set them itself.
    QVERIFY(s.symbol().isNull());
    QVERIFY(s.name().isNull());
    if (!filled) {
        // A reply that could not be read looks like a price of 0. The optional third argument,
        // used in negativePriceIsNoQuote, is what tells the two apart.
        QCOMPARE(s.markectPrice(), 0.0);
        QCOMPARE(s.floatRate(), 0.0);
        QCOMPARE(s.priceFlag(), false);
        QVERIFY(s.fundType().isNull());
        return;
    }
    QCOMPARE(s.priceFlag(), true);
    QCOMPARE(s.markectPrice(), 3.5);
    // The type chooses the field map, not the piece's name: field 5 is a fund's change rate but a
    // stock's opening price.
    if (type == 2) {
        QCOMPARE(s.fundValue(), 4.5);
        QCOMPARE(s.floatRate(), 5.5);
        QCOMPARE(s.changeValue(), 6.5);
        QCOMPARE(s.fundBuyStatus(), QStringLiteral("16.5"));
        QCOMPARE(s.fundSellStatus(), QStringLiteral("17.5"));
        QCOMPARE(s.fundType(), QStringLiteral("18.5"));
        QCOMPARE(s.fundStyle(), QStringLiteral("19.5"));
        QCOMPARE(s.investStyle(), QStringLiteral("20.5"));
        QCOMPARE(s.fundQuantity(), 21.5);
        QCOMPARE(s.fundAssetValue(), 22.5);
        // The fund map leaves closePrice alone, as the stock map does fundValue below.
        QCOMPARE(s.closePrice(), 0.0);
    } else {
        // Field 3 fills both the close and the market price. Values ending in .5 are exact in
        // single precision, so rounding cannot disturb these comparisons.
        const QList<QPair<double, double>> pairs = {
            {s.closePrice(), 3.5}, {s.lastPrice(), 4.5}, {s.openPrice(), 5.5}, {s.sell(), 7.5}, {s.buy(), 8.5},
            {s.changeValue(), 31.5}, {s.floatRate(), 32.5}, {s.highPrice(), 33.5}, {s.lowPrice(), 34.5},
            {s.dealsVolume(), 36.5}, {s.dealsNumber(), 37.5}, {s.turnoverRate(), 38.5}, {s.peRate(), 39.5},
            {s.stockValue(), 44.5}, {s.circulationMarketValue(), 45.5}};
        for (const auto& [got, want] : pairs)
            QCOMPARE(got, want);
        QCOMPARE(s.fundValue(), 0.0);
    }
    // A falling quote clears the flag; stock numbers travel in single precision.
    const TYSecurity down = TYStockQuoteService::parseTencentQuoteContent(
        tencentPiece(QStringLiteral("x"), 46, {{type == 2 ? 5 : 32, QStringLiteral("-0.1")}}), type);
    // The flag follows the sign of the change rate, field 5 for a fund and 32 for a stock. As -0.1
    // has no exact binary form, the stock's value differs from the double and shows the step
    // through float.
    QCOMPARE(down.priceFlag(), false);
    QCOMPARE(down.floatRate(), type == 2 ? -0.1 : double(-0.1f));
}

void TestStockQuote::quoteFetchForFund()
{
    // Fields not named here keep their i.5 filler. The Chinese texts in 18 and 20 show that the
    // GBK reply is decoded before it is split.
    QMap<int, QString> fund = {{3, QStringLiteral("1.0230")}, {5, QStringLiteral("0.52")}, {18, QStringLiteral("混合型")},
                               {20, QStringLiteral("稳健成长")}};
    m_server->serveGet(QStringLiteral("/q="), FakeReply::raw(FakeServer::gbk(tencentPiece(QStringLiteral("s_jj000001"), 23, fund)),
                                                              "text/html; charset=GBK"));
    QObject owner;
    std::optional<TYSecurity> got;
    TYStockQuoteService::requestQuoteForSymbol(QStringLiteral("of000001"), 2, &owner, [&](const TYSecurity& s) { got = s; });
    QTRY_VERIFY(got.has_value());
    // A single quote is asked for without the leading comma that the list form has, and with the
    // fund's symbol already translated.
    QCOMPARE(m_server->requests().value(0).path, QStringLiteral("/q=s_jj000001"));
    QCOMPARE(got->securityTypeId(), 2);
    QCOMPARE(got->markectPrice(), 1.023);
    QCOMPARE(got->fundType(), QStringLiteral("混合型"));
    QCOMPARE(got->investStyle(), QStringLiteral("稳健成长"));

    // A failure reaches the failure callback, and the completion stays quiet.
    FakeReply broken = FakeReply::raw("x");
    broken.status = 502;
    // Scripted for the same path as before, so this reply has to take the place of the good one
    // for the second request.
    m_server->serveGet(QStringLiteral("/q="), broken);
    QString error;
    bool completed = false;
    TYStockQuoteService::requestQuoteForSymbol(QStringLiteral("sh600030"), 1, &owner, [&](const TYSecurity&) { completed = true; },
                                               [&](const QString& e) { error = e; });
    // Waits for the error first, since completed would also be false before the request had ended.
    QTRY_VERIFY(!error.isEmpty());
    QVERIFY(!completed);
    QCOMPARE(m_server->requests().value(1).path, QStringLiteral("/q=sh600030"));
}

void TestStockQuote::negativePriceIsNoQuote_data()
{
    QTest::addColumn<int>("type");
    // The index of the field that gets the value; the other fields keep their filler.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("quote"); // whether the piece is read as a quote
    // A refused price makes the parser refuse the whole piece. This holds for the stock's price,
    // last close, open, high and low, and for the fund's price and net value.
    QTest::newRow("stock price -5") << 1 << 3 << "-5" << false;
    QTest::newRow("stock price -0.001") << 1 << 3 << "-0.001" << false;
    QTest::newRow("stock price -1e308") << 1 << 3 << "-1e308" << false;
    QTest::newRow("stock last close -5") << 1 << 4 << "-5" << false;
    QTest::newRow("stock open -5") << 1 << 5 << "-5" << false;
    QTest::newRow("stock high -5") << 1 << 33 << "-5" << false;
    QTest::newRow("stock low -5") << 1 << 34 << "-5" << false;
    QTest::newRow("fund price -5") << 2 << 3 << "-5" << false;
    QTest::newRow("fund net value -5") << 2 << 4 << "-5" << false;
    // A fall is no negative price.
    QTest::newRow("stock change -5") << 1 << 31 << "-5" << true;
    QTest::newRow("stock change percent -5") << 1 << 32 << "-5" << true;
    QTest::newRow("fund change -5") << 2 << 6 << "-5" << true;
    // Zero is still read as a quote, so the rule is "below zero" and not "zero or less".
    QTest::newRow("stock price 0") << 1 << 3 << "0" << true;
}

void TestStockQuote::negativePriceIsNoQuote()
{
    QFETCH(int, type);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(bool, quote);
    const QString piece = tencentPiece(type == 2 ? QStringLiteral("s_jj000001") : QStringLiteral("sh600030"),
                                       type == 2 ? 23 : 46, {{field, value}});
    // Starts as true, so the refused rows show that the parser clears it.
    bool read = true;
    const TYSecurity parsed = TYStockQuoteService::parseTencentQuoteContent(piece, type, &read);
    QCOMPARE(read, quote);
    if (!quote) {
        QCOMPARE(parsed.markectPrice(), 0.0);
        QCOMPARE(parsed.openPrice(), 0.0);
        QCOMPARE(parsed.fundValue(), 0.0);
    }
    // A good piece before a refused one keeps its quote: the refused piece
    // writes nothing over it.
    const TYSecurity kept = TYStockQuoteService::parseTencentQuoteContent(
        tencentPiece(QStringLiteral("sh600030"), type == 2 ? 23 : 46) + piece, type, &read);
    // For a refused row this was false after the call above, so the parser also sets it: one
    // readable piece is enough.
    QVERIFY(read);
    // If the second piece is good and overrides field 3, its price wins; otherwise both pieces say
    // 3.5, or the second one was refused.
    QCOMPARE(kept.markectPrice(), quote && field == 3 ? value.toDouble() : 3.5);

    // The screens' fetch: such a reply is a failure, never a quote of -5.
    m_server->serveGet(QStringLiteral("/q="), FakeReply::raw(FakeServer::gbk(piece), "text/html; charset=GBK"));
    QObject owner;
    std::optional<TYSecurity> got;
    QString error;
    TYStockQuoteService::requestQuoteForSymbol(type == 2 ? QStringLiteral("of000001") : QStringLiteral("sh600030"), type,
                                               &owner, [&](const TYSecurity& s) { got = s; },
                                               [&](const QString& e) { error = e; });
    // Waits for either callback, as which one comes is what the next line checks.
    QTRY_VERIFY(got.has_value() || !error.isEmpty());
    QCOMPARE(got.has_value(), quote);

    // The watchlist's writer: a refused piece leaves the row as it was.
    const QString symbol = type == 2 ? QStringLiteral("of000001") : QStringLiteral("sh600030");
    TYSecurity watched;
    watched.setSymbol(symbol);
    watched.setName(QStringLiteral("名"));
    watched.setSecurityTypeId(type);
    // Differs from the filler 3.5 and from the tested values, so a price of 7 afterwards means
    // that nothing was written.
    watched.setMarkectPrice(7);
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(watched));
    TYStockQuoteService::updatePositionWithTencentQuoteContent(piece);
    // The piece is named s_jj000001 for a fund, yet the row is found under of000001, so the writer
    // translates the name back. The status 1 asks for the active row.
    QCOMPARE(TYWatchlistService::securityWithSymbol(symbol, 1)->markectPrice(),
             !quote ? 7.0 : field == 3 ? value.toDouble() : 3.5);
}

void TestStockQuote::suggestions_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("expected"); // name|symbol
    // An item is split at commas; field 3 is the symbol and field 4 the name. The next row has "a"
    // in field 0 and 名 in field 4, which settles which of the two is shown.
    QTest::newRow("two items") << QStringLiteral("var suggestdata_1=\"中信证券,11,600030,sh600030,中信证券,,中信证券,99;"
                                                 "华夏成长,21,000001,of000001,华夏成长,,华夏成长,99\";")
                               << QStringList{QStringLiteral("中信证券|sh600030"), QStringLiteral("华夏成长|of000001")};
    QTest::newRow("one item and closing ;") << QStringLiteral("var s=a,11,600030,sh600030,名;")
                                            << QStringList{QStringLiteral("名|sh600030")};
    // Without a semicolon there is no finished item, so nothing is offered.
    QTest::newRow("no ;") << QStringLiteral("var s=a,11,600030,sh600030,名") << QStringList{};
    QTest::newRow("empty result") << QStringLiteral("var s=\"\";") << QStringList{};
    // Four fields are too few, as the name would be the fifth. The short item is passed over and
    // the one after it is still read.
    QTest::newRow("short item skipped") << QStringLiteral("var s=a,b,c,d;a,11,1,sz000001,平安;x")
                                        << QStringList{QStringLiteral("平安|sz000001")};
    QTest::newRow("nothing") << QString() << QStringList{};
}

void TestStockQuote::suggestions()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const QVariantMap& m : TYStockQuoteService::stockSuggestionArrayWithContent(reply))
        got << m.value(QStringLiteral("name")).toString() + QLatin1Char('|') + m.value(QStringLiteral("symbol")).toString();
    QCOMPARE(got, expected);
}

void TestStockQuote::staleSuggestionReplyIsDropped()
{
    // The reply to "z" is slow and arrives after the reply to the newer "zx".
    m_server->setHandler([](const RecordedRequest& r) -> std::optional<FakeReply> {
        // The closing & matters: without it the pattern would also match key=zx and hold back both
        // replies.
        const bool old = r.path.contains(QLatin1String("&key=z&"));
        FakeReply reply = FakeReply::raw(FakeServer::gbk(old ? QStringLiteral("var s=a,1,1,sh000001,旧;")
                                                             : QStringLiteral("var s=a,1,1,sh000002,新;")),
                                         "text/plain; charset=GBK");
        reply.hold = old;
        return reply;
    });
    QObject owner;
    QStringList received;
    auto record = [&](const QList<QVariantMap>& list) {
        for (const QVariantMap& m : list)
            received << m.value(QStringLiteral("name")).toString();
    };
    // The QPointer turns null once the operation is deleted, which the test uses as the sign that
    // the old reply has been dealt with.
    QPointer<HttpRequestOperation> first = TYStockQuoteService::requestSuggestionsForText(QStringLiteral("z"), 0, &owner, record);
    TYStockQuoteService::requestSuggestionsForText(QStringLiteral("zx"), 0, &owner, record);
    QTRY_COMPARE(received, QStringList{QStringLiteral("新")});
    // The slow request has to reach the server before the release; released too early, there would
    // be nothing to let go and the reply would stay held.
    QTRY_COMPARE(m_server->heldCount(), 1);
    m_server->releaseHeld();
    QTRY_VERIFY(!first); // the old reply has been handled ...
    // Checked after the operation is gone. Any earlier, the list could look right merely because
    // the old reply had not arrived yet.
    QCOMPARE(received, QStringList{QStringLiteral("新")}); // ... and dropped

    // Another requester's searches do not count against this one.
    QObject other;
    received.clear();
    // The same two searches from two owners. Both replies are delivered, the held one last, so a
    // search is outdated by a newer one of the same owner, not by anyone else's.
    TYStockQuoteService::requestSuggestionsForText(QStringLiteral("z"), 0, &owner, record);
    TYStockQuoteService::requestSuggestionsForText(QStringLiteral("zx"), 0, &other, record);
    QTRY_COMPARE(received, QStringList{QStringLiteral("新")});
    QTRY_COMPARE(m_server->heldCount(), 1);
    m_server->releaseHeld();
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received, (QStringList{QStringLiteral("新"), QStringLiteral("旧")}));
}

void TestStockQuote::marketList_data()
{
    QTest::addColumn<QString>("reply");
    // A number missing from the reply is printed as 0.
    QTest::addColumn<QStringList>("expected"); // symbol|name|trade|open|high|low|changepercent

    // The feed leaves its keys unquoted, so the text is not valid JSON until they are quoted.
    // Numbers come as texts in the first entry and bare in the second, and ticktime has colons
    // inside its value.
    QTest::newRow("feed format")
        << QStringLiteral("[{symbol:\"sh600030\",code:\"600030\",name:\"中信证券\",trade:\"21.500\",pricechange:\"0.500\","
                          "changepercent:\"2.381\",buy:\"21.490\",sell:\"21.500\",settlement:\"21.000\",open:\"21.100\","
                          "high:\"21.800\",low:\"20.900\",volume:123456,amount:789,ticktime:\"15:00:00\",per:20.1,pb:1.5,"
                          "mktcap:100.5,nmc:90.25,turnoverratio:0.5},"
                          "{symbol:\"sz000002\",code:\"000002\",name:\"万科A\",trade:9.5,changepercent:-1.25,open:9.6,high:9.7,low:9.4}]")
        << QStringList{QStringLiteral("sh600030|中信证券|21.5|21.1|21.8|20.9|2.381"),
                       QStringLiteral("sz000002|万科A|9.5|9.6|9.7|9.4|-1.25")};
    // The name contains words that look like keys, and escaped quotes as well. Quoting the keys by
    // plain search and replace would damage it; telling texts from the parts between them is what
    // keeps it whole.
    QTest::newRow("key words inside values stay")
        << QStringLiteral("[{symbol:\"sh1\",name:\"name:trade:1 \\\"open:\\\"\",trade:\"1\",ticktime:\"09:30:00\"}]")
        << QStringList{QStringLiteral("sh1|name:trade:1 \"open:\"|1|0|0|0|0")};
    QTest::newRow("keys already quoted") << QStringLiteral("[{\"symbol\":\"sh1\",\"name\":\"x\"}]")
                                         << QStringList{QStringLiteral("sh1|x|0|0|0|0|0")};
    QTest::newRow("not a list") << QStringLiteral("null") << QStringList{};
    QTest::newRow("html") << QStringLiteral("<html>502</html>") << QStringList{};
    // A reply cut off in the middle gives no rows, not the part that could be read.
    QTest::newRow("cut short") << QStringLiteral("[{symbol:\"sh1\",name:\"x") << QStringList{};
    QTest::newRow("empty list") << QStringLiteral("[]") << QStringList{};
}

void TestStockQuote::marketList()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, expected);
    QStringList got;
    // QString::number prints six significant digits and drops trailing zeros, so 21.500 is
    // compared as 21.5.
    for (const TYSecurity& s : TYStockQuoteService::redStocksWithContent(reply))
        got << QStringList{s.symbol(), s.name(), QString::number(s.markectPrice()), QString::number(s.openPrice()),
                           QString::number(s.highPrice()), QString::number(s.lowPrice()), QString::number(s.floatRate())}
                   .join(QLatin1Char('|'));
    QCOMPARE(got, expected);
}

void TestStockQuote::marketListFetch()
{
    m_server->serveGet(QStringLiteral("/quotes_service/"),
                       FakeReply::raw(FakeServer::gbk(QStringLiteral("[{symbol:\"sh600030\",name:\"中信证券\",changepercent:\"10.02\"}]")),
                                      "application/json; charset=GBK"));
    QObject owner;
    QList<TYSecurity> list;
    bool done = false;
    QPointer<HttpRequestOperation> op = TYStockQuoteService::requestRedStocks(&owner, [&](const QList<TYSecurity>& l) {
        list = l;
        done = true;
    });
    QVERIFY(op);
    // Read at once, before the event loop has had a chance to finish the operation and delete it.
    QCOMPARE(op->timeoutInterval(), TYStockQuoteService::kMarketListTimeoutSeconds);
    QTRY_VERIFY(done);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).name(), QStringLiteral("中信证券"));
    QCOMPARE(list.at(0).floatRate(), 10.02);
    const RecordedRequest r = m_server->requests().value(0);
    QCOMPARE(r.path, QStringLiteral("/quotes_service/api/json_v2.php/Market_Center.getHQNodeData"));
    QCOMPARE(r.query, QStringLiteral("page=1&num=100&sort=changepercent&asc=0&node=hs_a&_s_r_a=init"));

    // A server that never answers fails after the 5 s time-out.
    FakeReply hang;
    hang.hang = true;
    m_server->serveGet(QStringLiteral("/quotes_service/"), hang);
    // At a hundred times the speed a 5 s time-out is due after about 0.05 s, well within the wait.
    // cleanup() sets the speed back, even if the test fails here.
    Clock::setSpeed(100.0);
    QString error;
    TYStockQuoteService::requestRedStocks(&owner, [&](const QList<TYSecurity>&) { QFAIL("no list expected"); },
                                          [&](const QString& e) { error = e; });
    QTRY_VERIFY(!error.isEmpty());
}

void TestStockQuote::shakePickAvoidsRecentPositions()
{
    QList<TYSecurity> list;
    for (int i = 0; i < 100; ++i) {
        TYSecurity s;
        // The symbol carries the position: sh600042 stands at 42. The history stores positions, so
        // the test turns a picked symbol back into one.
        s.setSymbol(QStringLiteral("sh%1").arg(600000 + i));
        list << s;
    }
    QStringList picks;
    // Even picks that ignored the history would hit one of the last ten about one time in ten, so
    // 300 rounds without a repeat are next to impossible by chance.
    for (int n = 0; n < 300; ++n) {
        const std::optional<TYSecurity> pick = TYStockQuoteService::randomSecurityForShake(list);
        QVERIFY(pick);
        const QString index = QString::number(pick->symbol().mid(2).toInt() - 600000);
        // Not among the previous ten picks.
        QVERIFY2(!picks.mid(qMax(0, int(picks.size()) - 10)).contains(index), qPrintable(index));
        picks << index;
        // After the eleventh pick the history holds ten entries, oldest first, and the first pick
        // has fallen out.
        if (n == 10)
            QCOMPARE(UserDefaults::value(TYStockQuoteService::kShakeHistoryKey).toStringList(), picks.mid(1));
    }
    QCOMPARE(UserDefaults::value(TYStockQuoteService::kShakeHistoryKey).toStringList(), picks.mid(picks.size() - 10));
}

void TestStockQuote::shakePickEdges()
{
    const QStringList history = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    UserDefaults::setValue(TYStockQuoteService::kShakeHistoryKey, history);
    // An empty list gives no pick and leaves the stored history unchanged, as the next line
    // checks.
    QVERIFY(!TYStockQuoteService::randomSecurityForShake({}));
    QCOMPARE(UserDefaults::value(TYStockQuoteService::kShakeHistoryKey).toStringList(), history);

    // Every position of a short list is in the history: the pick still ends.
    QList<TYSecurity> three(3);
    for (int n = 0; n < 20; ++n)
        QVERIFY(TYStockQuoteService::randomSecurityForShake(three));
    // Repeats are recorded too: three positions fill ten entries. A search for an unused position
    // must therefore be able to give up, or a short list would never return.
    QCOMPARE(UserDefaults::value(TYStockQuoteService::kShakeHistoryKey).toStringList().size(), 10);

    // A single pick stays a list in the stored history.
    UserDefaults::remove(TYStockQuoteService::kShakeHistoryKey);
    // The list has one entry, so the position must be 0. It has to be stored as a list of one
    // text, since toStringList() is how the history is read back.
    QVERIFY(TYStockQuoteService::randomSecurityForShake(QList<TYSecurity>(1)));
    QCOMPARE(UserDefaults::value(TYStockQuoteService::kShakeHistoryKey).toStringList(), QStringList{QStringLiteral("0")});

    // An overlong stored history is cut back to ten.
    QStringList longHistory;
    // Positions 0 to 14 are marked as used, which in a list of 20 leaves 15 to 19 free.
    for (int i = 0; i < 15; ++i)
        longHistory << QString::number(i);
    UserDefaults::setValue(TYStockQuoteService::kShakeHistoryKey, longHistory);
    const std::optional<TYSecurity> pick = TYStockQuoteService::randomSecurityForShake(QList<TYSecurity>(20));
    QVERIFY(pick);
    const QStringList after = UserDefaults::value(TYStockQuoteService::kShakeHistoryKey).toStringList();
    QCOMPARE(after.size(), 10);
    // The pick avoids the whole stored history, including 0 to 4, which lie outside its last ten
    // entries; the cut to ten applies to what is stored afterwards.
    QVERIFY(after.last().toInt() >= 15);
}

void TestStockQuote::listQuoteRepricesLiveHoldings()
{
    // The holdings differ in one respect each: a plain stock, a sold one with the same symbol, a
    // fund, a stock with no latest price, one with too short a piece, and one that is not asked
    // for.
    addHolding(1, QStringLiteral("sh600030"), QStringLiteral("STOCK"), QStringLiteral("LIVE"), 300, 0, 0);
    addHolding(2, QStringLiteral("sh600030"), QStringLiteral("STOCK"), QStringLiteral("SOLD"), 100, 5, 500);
    addHolding(3, QStringLiteral("of000001"), QStringLiteral("FUND"), QStringLiteral("LIVE"), 1000, 0, 0);
    addHolding(4, QStringLiteral("sz000002"), QStringLiteral("STOCK"), QStringLiteral("LIVE"), 200, 0, 0);
    addHolding(5, QStringLiteral("sh600031"), QStringLiteral("STOCK"), QStringLiteral("LIVE"), 100, 8, 0);
    addHolding(6, QStringLiteral("sh601000"), QStringLiteral("STOCK"), QStringLiteral("LIVE"), 100, 3, 300);

    QList<TYPositionEntity> live;
    // Four symbols are requested, while the reply carries a fifth piece whose name is sh601000
    // followed by quotes and an equals sign. It names no holding, so row 6 must keep 3 and 300.
    for (const auto& [symbol, type] : {std::pair{"sh600030", "STOCK"}, {"of000001", "FUND"}, {"sz000002", "STOCK"}, {"sh600031", "STOCK"}}) {
        TYPositionEntity p;
        p.setSymbol(QLatin1String(symbol));
        p.setSecurity_type(QLatin1String(type));
        live << p;
    }
    const QString reply = QStringLiteral("var hq_str_sh600030=\"中信证券,21.10,21.00,21.50,21.80\";\n"
                                         "var hq_str_f_000001=\"华夏成长,1.0230,3.1000,1.0200,2014-01-02\";\n"
                                         "var hq_str_sz000002=\"万科Ａ,9.00,8.80,0.00,0\";\n"
                                         "var hq_str_sh600031=\"停牌,1\";\n"
                                         "var hq_str_sh601000' or '1'='1=\"x,1,1,1,1\";\n");
    m_server->serveGet(QStringLiteral("/list="), FakeReply::raw(FakeServer::gbk(reply), "application/x-javascript; charset=GBK"));
    const QString text = fetch(TYStockQuoteService::quoteUrlStringWith(TYStockQuoteService::stockSymbolStringForInvests(live), 0));
    QCOMPARE(m_server->requests().value(0).path, QStringLiteral("/list=,sh600030,f_000001,sz000002,sh600031"));
    // The comparison covers the GBK decoding, including the full-width letter in the third name.
    QCOMPARE(text, reply);
    TYStockQuoteService::updatePositionWithQuoteContent(text);

    // The value is price times amount: 300 shares at 21.5 make 6450 and 200 at 8.8 make 1760. Row
    // 5 gets no price but still has its value worked out, 100 times the stored 8, where it was 0
    // before.
    const QList<QPair<int, Holding>> expected = {
        {1, {21.5, 6450}}, // stock: field 3
        {2, {5, 500}},     // SOLD: untouched
        {3, {1.023, 1023}}, // fund: field 1
        {4, {8.8, 1760}},  // field 3 is 0: field 2
        {5, {8, 800}},     // short piece: assets from the stored price
        {6, {3, 300}},     // not quoted
    };
    for (const auto& [posId, want] : expected) {
        const Holding got = holding(posId);
        QCOMPARE(got.price, want.price);
        QCOMPARE(got.assets, want.assets);
    }
}

void TestStockQuote::pricelessPieceKeepsTheLastPrice()
{
    // Start values that a quote of zero would wipe out. With field 3 and then field 2 at zero for
    // the stock, and zeros throughout for the fund, there is no price to fall back on.
    addHolding(1, QStringLiteral("sh600036"), QStringLiteral("STOCK"), QStringLiteral("LIVE"), 100, 7.5, 750);
    addHolding(2, QStringLiteral("of000011"), QStringLiteral("FUND"), QStringLiteral("LIVE"), 1000, 1.2, 1200);
    TYStockQuoteService::updatePositionWithQuoteContent(
        QStringLiteral("var hq_str_sh600036=\"招商银行,0.00,0.00,0.00,0.00\";\n"
                       "var hq_str_f_000011=\"华夏大盘,0.0000,0.0000,0.0000,2014-01-02\";\n"));
    QCOMPARE(holding(1).price, 7.5);
    QCOMPARE(holding(1).assets, 750.0);
    QCOMPARE(holding(2).price, 1.2);
    QCOMPARE(holding(2).assets, 1200.0);
}

// A price no figure can show is refused as a missing one is: the holding
// keeps its last price and value, and the book's totals stay figures.
void TestStockQuote::unshowablePriceKeepsTheLastPrice_data()
{
    QTest::addColumn<QString>("price");
    // A stored price of 7.5 also marks the row as refused for the checks on the fund, so 7.5 must
    // not be used as a price that is accepted.
    QTest::addColumn<double>("stored"); // of the stock; 7.5 is its last price
    QTest::newRow("1e308") << "1e308" << 7.5;
    QTest::newRow("at the bound") << "1000000000000" << 7.5;
    QTest::newRow("as an exponent 1e300") << "1e300" << 7.5;
    QTest::newRow("just under the bound") << "999999999999.5" << 999999999999.5;
    QTest::newRow("a plain price") << "8.25" << 8.25;
}

void TestStockQuote::unshowablePriceKeepsTheLastPrice()
{
    QFETCH(QString, price);
    QFETCH(double, stored);
    // The stock takes the tested price from field 3 and the fund from field 1, so one row covers
    // both paths.
    addHolding(1, QStringLiteral("sh600036"), QStringLiteral("STOCK"), QStringLiteral("LIVE"), 100, 7.5, 750);
    addHolding(2, QStringLiteral("of000011"), QStringLiteral("FUND"), QStringLiteral("LIVE"), 1000, 1.2, 1200);
    TYStockQuoteService::updatePositionWithQuoteContent(
        QStringLiteral("var hq_str_sh600036=\"招商银行,0.00,7.40,%1,0.00\";\n"
                       "var hq_str_f_000011=\"华夏大盘,%1,0.0000,0.0000,2014-01-02\";\n").arg(price));
    // Field 2 of the piece holds 7.40, yet a refused price leaves 7.5. The step back to field 2 is
    // for a field 3 that is zero or empty, not for one that is out of range.
    QCOMPARE(holding(1).price, stored);
    QCOMPARE(holding(1).assets, 100 * stored);
    QCOMPARE(holding(2).price, stored == 7.5 ? 1.2 : stored);
    QCOMPARE(holding(2).assets, 1000 * (stored == 7.5 ? 1.2 : stored));
}

// Every row of the book, every column, as text exact to the last bit.
static QStringList bookDump()
{
    // Failing to open or read gives a one-line list that equals no expected book, so the
    // comparison fails with a readable reason.
    QStringList rows;
    auto db = TYDataBaseManager::connection();
    if (!db->open())
        return {QStringLiteral("no database")};
    auto rs = db->executeQuery(QStringLiteral("select quote(pos_id), quote(symbol), quote(status), quote(is_deleted), "
                                              "quote(amount), quote(price), quote(assets), quote(name), quote(total_cost) "
                                              "from t_position order by pos_id"));
    if (!rs)
        return {QStringLiteral("no rows")};
    while (rs->next()) {
        QStringList cols;
        // The result columns are named after the expressions in the select, quote(price) and so
        // on, so this list and the select have to be changed together.
        for (const char* c : {"pos_id", "symbol", "status", "is_deleted", "amount", "price", "assets", "name", "total_cost"})
            cols << rs->stringForColumn(QStringLiteral("quote(%1)").arg(QLatin1String(c)));
        rows << cols.join(QLatin1Char('|'));
    }
    return rows;
}

// The rows of one symbol, a symbol quoted twice and types the feed does not
// name, in one reply: the book after it, row for row.
void TestStockQuote::listQuoteRowsOfOneSymbol()
{
    auto db = TYDataBaseManager::connection();
    QVERIFY(db->open());
    // Written out here because addHolding() can set neither is_deleted nor total_cost. The fixed
    // cost of 77 shows that the update leaves that column alone.
    const QString insert = QStringLiteral("insert into t_position(pos_id,symbol,name,security_type,status,amount,price,assets,"
                                          "is_deleted,total_cost) values(?,?,'名称',?,?,?,?,?,?,77)");
    // In the order of the placeholders: position, symbol, type, status, amount, price, value and
    // the deleted flag.
    const QList<QVariantList> rows = {
        {1, "sh600100", "STOCK", "LIVE", 100, 8, 800, 0},
        {2, "sh600100", "STOCK", "LIVE", 200, 8, 1600, 0}, // the symbol's last live row: its amount counts
        {3, "sh600100", "STOCK", "LIVE", 300, 8, 2400, 1}, // deleted, yet repriced with the others
        {4, "sh600100", "STOCK", "SOLD", 50, 8, 400, 0},
        {5, "sh600200", "STOCK", "LIVE", 100, 0, 0, 1},    // only a deleted live row: not repriced
        {6, "of000300", "FUND", "LIVE", 1000, 1.5, 1500, 0},
        {7, "sz000400", "BOND", "LIVE", 10, 0, 0, 0},      // a type the feed does not name, no price yet: field 2
        {8, "sz000500", "BOND", "LIVE", 10, 4, 0, 0},      // the same with a price: kept, value from it
        {9, QVariant(), "STOCK", "LIVE", 10, 3, 30, 0},
    };
    for (const QVariantList& r : rows)
        QVERIFY(db->executeUpdate(insert, r));
    db->close();

    // Pieces are applied in order. The second one for sh600100 is too short to hold a price, and
    // the second one for the fund has zeros only; neither undoes the quote before it.
    TYStockQuoteService::updatePositionWithQuoteContent(QStringLiteral(
        "var hq_str_sh600100=\"甲,1,2,20.25,1\";\n"
        "var hq_str_sh600100=\"停牌,1\";\n"            // no price: the one just stored stands
        "var hq_str_sh600200=\"乙,1,2,30,1\";\n"
        "var hq_str_f_000300=\"丙,1.625,1.75,1.875\";\n"
        "var hq_str_f_000300=\"丙,0,0,0\";\n"          // no price at all: kept
        "var hq_str_sz000400=\"丁,1,2.5,3,4\";\n"
        "var hq_str_sz000500=\"戊,1,2.5,3,4\";\n"
        "var hq_str_=\"己,1,2,3,4\";\n"));

    // One value is worked out per symbol and written to its live rows: 200 times 20.25 is 4050,
    // stored in rows 1 and 3 as well, whose amounts are 100 and 300. The sold row 4 keeps 8 and
    // 400, and the piece with an empty symbol does not touch row 9, whose symbol is null.
    const QStringList expected = {
        "1|'sh600100'|'LIVE'|0|100|20.25|4050.0|'名称'|77.0",
        "2|'sh600100'|'LIVE'|0|200|20.25|4050.0|'名称'|77.0",
        "3|'sh600100'|'LIVE'|1|300|20.25|4050.0|'名称'|77.0",
        "4|'sh600100'|'SOLD'|0|50|8.0|400.0|'名称'|77.0",
        "5|'sh600200'|'LIVE'|1|100|0.0|0.0|'名称'|77.0",
        "6|'of000300'|'LIVE'|0|1000|1.625|1625.0|'名称'|77.0",
        "7|'sz000400'|'LIVE'|0|10|2.5|25.0|'名称'|77.0",
        "8|'sz000500'|'LIVE'|0|10|4.0|40.0|'名称'|77.0",
        "9|NULL|'LIVE'|0|10|3.0|30.0|'名称'|77.0",
    };
    QCOMPARE(bookDump(), expected);
}

// How a reply's pieces are cut: by ";", the name before the first "=", the
// values after the last one, and the quotes dropped from every field; the
// same through a connection the caller keeps open, which reads the new
// prices before it closes.
void TestStockQuote::listQuotePieces_data()
{
    QTest::addColumn<QString>("reply");
    // The prices expected afterwards. The rows start from 8 for the stock and 1.5 for the fund, so
    // those numbers mean that the piece changed nothing.
    QTest::addColumn<double>("stockPrice");
    QTest::addColumn<double>("fundPrice");
    QTest::addColumn<bool>("ownConnection");

    // Two rows are easily confused. With three fields the piece is too short and the stock stays
    // at 8, though field 2 holds 20.25; with an empty field 3, or one that is empty once its quote
    // is dropped, the piece is long enough and field 2 is used.
    const QList<std::tuple<const char*, const char*, double, double>> rows = {
        {"quoted field", "var hq_str_sh600100=甲,1,2,\"20.25\",1;", 20.25, 1.5},
        {"equals sign in the values", "var hq_str_sh600100=\"a=b,1,2,20.25\";", 20.25, 1.5},
        {"text after the last semicolon", "var hq_str_sh600100=\"甲,1,2,20.25\";var hq_str_sh600100=\"甲,1,2,30\"", 20.25, 1.5},
        {"no semicolon at all", "var hq_str_sh600100=\"甲,1,2,20.25\"", 8, 1.5},
        {"piece without an equals sign", "sh600100;var hq_str_sh600100=\"甲,1,2,20.25\";", 20.25, 1.5},
        {"three fields", "var hq_str_sh600100=\"甲,1,20.25\";", 8, 1.5},
        {"empty field 3 takes field 2", "var hq_str_sh600100=\"甲,1,2.5,,1\";", 2.5, 1.5},
        {"symbol after the last underscore", "var hq_str_x_sh600100=\"甲,1,2,20.25\";", 20.25, 1.5},
        {"six digits name a fund", "var hq_str_000300=\"丙,1.625,1.75,1.875\";", 8, 1.625},
        {"fund price in a quoted field", "var hq_str_f_000300=丙,\"1.625\",1.75,1.875;", 8, 1.625},
        {"closing quote alone in field 3", "var hq_str_sh600100=\"丙,1.625,1.75,\";", 1.75, 1.5},
    };
    // Each piece is tried twice, and the suffix keeps the row names apart.
    for (const auto& [tag, reply, stock, fund] : rows)
        for (bool own : {false, true})
            QTest::addRow("%s%s", tag, own ? ", caller's connection" : "")
                << QString::fromUtf8(reply) << stock << fund << own;
}

void TestStockQuote::listQuotePieces()
{
    QFETCH(QString, reply);
    QFETCH(double, stockPrice);
    QFETCH(double, fundPrice);
    QFETCH(bool, ownConnection);
    addHolding(1, QStringLiteral("sh600100"), QStringLiteral("STOCK"), QStringLiteral("LIVE"), 100, 8, 800);
    addHolding(2, QStringLiteral("of000300"), QStringLiteral("FUND"), QStringLiteral("LIVE"), 1000, 1.5, 1500);
    if (ownConnection) {
        auto db = TYDataBaseManager::openConnection();
        QVERIFY(db);
        TYStockQuoteService::updatePositionWithQuoteContent(reply, *db);
        // Read through the connection that has just written, while it is still open: the new
        // prices must already be visible to the caller. The checks expect the stock first and the
        // fund second.
        const QList<TYPositionEntity> seen = TYPositionService::positionWithStatus(QStringLiteral("LIVE"), *db);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).price(), stockPrice);
        QCOMPARE(seen.at(1).price(), fundPrice);
    } else {
        TYStockQuoteService::updatePositionWithQuoteContent(reply);
    }
    // Read once more after the caller's connection has gone out of scope, so the prices must have
    // been stored and not just seen inside it.
    QCOMPARE(holding(1).price, stockPrice);
    QCOMPARE(holding(1).assets, stockPrice * 100);
    QCOMPARE(holding(2).price, fundPrice);
    QCOMPARE(holding(2).assets, fundPrice * 1000);
}

void TestStockQuote::watchlistQuoteUpdatesActiveRows()
{
    auto add = [](const QString& symbol, int type, double price) {
        TYSecurity s;
        s.setSymbol(symbol);
        s.setName(QStringLiteral("名"));
        s.setSecurityTypeId(type);
        s.setMarkectPrice(price);
        // Inside a lambda QVERIFY returns from the lambda alone, so a failed insert marks the test
        // as failed but does not stop it.
        QVERIFY(TYWatchlistService::addSecurityToWatchlist(s));
    };
    add(QStringLiteral("sh600030"), 1, 1);
    add(QStringLiteral("of000001"), 2, 1);
    add(QStringLiteral("sh600031"), 1, 7);
    add(QStringLiteral("sz000002"), 1, 9);
    // Removing keeps the row under status 2, which is how it is looked up at the end.
    QVERIFY(TYWatchlistService::removeSecurityFromWatchlist(TYWatchlistService::securityWithSymbol(QStringLiteral("sh600031"), 1)->securityId()));

    // The fund's piece has 7 fields, too few for the single-quote parser, which wants 23. The
    // watchlist writer accepts it, as it takes fields 3, 5 and 6. The last piece has 3 fields, so
    // it has no field 3 to read.
    const QString reply = tencentPiece(QStringLiteral("sh600030"), 50, {{3, QStringLiteral("21.5")}, {31, QStringLiteral("0.5")},
                                                                        {32, QStringLiteral("2.38")}, {38, QStringLiteral("1.25")}})
        + tencentPiece(QStringLiteral("s_jj000001"), 7, {{3, QStringLiteral("1.023")}, {5, QStringLiteral("-0.5")}, {6, QStringLiteral("-0.005")}})
        + tencentPiece(QStringLiteral("sh600031"), 50)
        + tencentPiece(QStringLiteral("sz000002"), 3);
    m_server->serveGet(QStringLiteral("/q="), FakeReply::raw(FakeServer::gbk(reply), "text/html; charset=GBK"));
    const QString text = fetch(TYStockQuoteService::quoteUrlStringWithTencentAPI(
        TYStockQuoteService::stockSymbolStringForSecurities(TYWatchlistService::securitiesInWatchlistWithStatus(1)), 0));
    // The removed sh600031 is not asked for. The reply quotes it all the same, which checks that
    // the writer skips it by status.
    QCOMPARE(m_server->requests().value(0).path, QStringLiteral("/q=,sh600030,s_jj000001,sz000002"));
    TYStockQuoteService::updatePositionWithTencentQuoteContent(text);

    const TYSecurity stock = *TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1);
    // Stock figures pass through single precision before they are stored: 2.38 comes back as the
    // double nearest to 2.38f. Comparing with plain 2.38 would fail.
    QCOMPARE(stock.markectPrice(), double(21.5f));
    QCOMPARE(stock.changeValue(), double(0.5f));
    QCOMPARE(stock.floatRate(), double(2.38f));
    QCOMPARE(stock.turnoverRate(), double(1.25f));
    QCOMPARE(stock.priceFlag(), true);

    const TYSecurity fund = *TYWatchlistService::securityWithSymbol(QStringLiteral("of000001"), 1);
    // Fund figures keep double precision, so these are compared without the float step.
    QCOMPARE(fund.markectPrice(), 1.023);
    QCOMPARE(fund.floatRate(), -0.5);
    QCOMPARE(fund.changeValue(), -0.005);
    QCOMPARE(fund.priceFlag(), false);

    const TYSecurity removed = *TYWatchlistService::securityWithSymbol(QStringLiteral("sh600031"), 2);
    // Still the price it was added with, although the reply offered 3.5.
    QCOMPARE(removed.markectPrice(), 7.0);
    const TYSecurity shortPiece = *TYWatchlistService::securityWithSymbol(QStringLiteral("sz000002"), 1);
    QCOMPARE(shortPiece.markectPrice(), 9.0);
    QCOMPARE(shortPiece.priceFlag(), true);
}

// A reply is written in one transaction on one connection, however many
// codes it names: a connection and a commit per code froze the screens for
// seconds at a few hundred codes.
void TestStockQuote::replyCommitsOnce_data()
{
    QTest::addColumn<bool>("watchlist");
    QTest::addColumn<int>("codes");
    // One code gives the base case; at 500 a commit or a connection per code would show as a count
    // far above 1.
    for (int codes : {1, 500}) {
        QTest::addRow("watchlist, %d codes", codes) << true << codes;
        QTest::addRow("holdings, %d codes", codes) << false << codes;
    }
}

void TestStockQuote::replyCommitsOnce()
{
    QFETCH(bool, watchlist);
    QFETCH(int, codes);
    QStringList rows;
    QString reply;
    QStringList expected;
    for (int i = 1; i <= codes; ++i) {
        const QString symbol = QStringLiteral("sh%1").arg(600000 + i);
        // The prices differ from code to code: the first is 10.01, number 123 gets 11.23 and
        // number 500 gets 15.00. A price written to the wrong row is therefore noticed.
        const QString price = QString::asprintf("%d.%02d", 10 + i / 100, i % 100);
        if (watchlist) {
            rows << QStringLiteral("('%1','名',1,1,1,'2014-01-01 00:00:00','2014-01-01 00:00:00',1)").arg(symbol);
            reply += tencentPiece(symbol, 46, {{3, price}, {32, QStringLiteral("1.5")}});
            // The stock fields are read in single precision.
            expected << QStringLiteral("%1|%2").arg(symbol).arg(double(float(price.toDouble())), 0, 'g', 17);
        } else {
            rows << QStringLiteral("(%1,'%2','名','STOCK','LIVE',100,1,100,0)").arg(i).arg(symbol);
            reply += QStringLiteral("var hq_str_%1=\"名,1,2,%2,4\";\n").arg(symbol, price);
            // Holdings keep double precision, so no float step here, unlike the watchlist branch.
            // Seventeen significant digits are enough to tell any two doubles apart.
            expected << QStringLiteral("%1|%2").arg(symbol).arg(price.toDouble(), 0, 'g', 17);
        }
    }
    const QString insert = watchlist
        ? QStringLiteral("insert into ty_watchlist(symbol_code,name,price,status,watch_type,modified_date,created_date,"
                         "markect_id) values ")
        : QStringLiteral("insert into t_position(pos_id,symbol,name,security_type,status,amount,price,assets,"
                         "is_deleted) values ");
    // The rows go in before the counter exists, so this insert is not counted.
    QVERIFY(SqliteFile::exec(TestDatabase::path(), insert + rows.join(QLatin1Char(','))));

    SqliteCommitCounter counter;
    if (watchlist)
        TYStockQuoteService::updatePositionWithTencentQuoteContent(reply);
    else
        TYStockQuoteService::updatePositionWithQuoteContent(reply);
    // Compared before the results are read back, as that reading might open a connection of its
    // own.
    QCOMPARE(counter.commits(), 1);
    QCOMPARE(counter.connections(), 1);

    QStringList stored;
    // Sorted by key, which follows the order of insertion, since expected was built in that order.
    const QString read = watchlist ? QStringLiteral("select symbol_code, price from ty_watchlist order by id")
                                   : QStringLiteral("select symbol, price from t_position order by pos_id");
    for (const QVariantList& row : SqliteFile::rows(TestDatabase::path(), read))
        stored << QStringLiteral("%1|%2").arg(row.at(0).toString()).arg(row.at(1).toDouble(), 0, 'g', 17);
    QCOMPARE(stored, expected);
}

// Written in one go, the reply leaves every row as the reads and writes of
// one code at a time left it: each symbol's last active row is read, a code
// quoted twice starts from its first quote, every active row of the symbol
// is written, and a row the database refuses keeps what it held while the
// others are written.
void TestStockQuote::watchlistReplyAsReadRowByRow_data()
{
    // SQL statements run before the reply is applied, one after another; one row adds a trigger
    // this way.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("expected"); // id|symbol|status|price|float rate

    // The markers are filled in this order: id, symbol, price, change rate, status and watch type.
    // Status 1 is active and 2 removed; watch type 1 is a stock and 2 a fund.
    const QString row = QStringLiteral("insert into ty_watchlist(id,symbol_code,name,price,float_rate,status,watch_type) "
                                       "values (%1,'%2','名',%3,%4,%5,%6)");
    const auto stock = [](const QString& name, const char* price, const char* rate) {
        return tencentPiece(name, 46, {{3, QString::fromLatin1(price)}, {32, QString::fromLatin1(rate)}});
    };
    // The second piece brings no figures, so what it leaves must be those of the first piece, 21.5
    // and 2.5, and not the 1 and 0 the row held when the reply came in.
    QTest::newRow("a code quoted twice, the second piece too short")
        << QStringList{row.arg(1).arg("sh600030").arg(1).arg(0).arg(1).arg(1)}
        << stock(QStringLiteral("sh600030"), "21.5", "2.5") + tencentPiece(QStringLiteral("sh600030"), 3)
        << QStringList{"1|sh600030|1|21.5|2.5"};
    // The piece is too short to carry a price, yet both active rows are written with the figures
    // of the last one, id 2: row 1 goes from 1 and -1 to 2.0 and 0.5. Row 3 is removed and stays
    // as it is.
    QTest::newRow("two active rows of a code: the last one's figures, on both")
        << QStringList{row.arg(1).arg("sh600030").arg(1).arg(-1).arg(1).arg(1),
                       row.arg(2).arg("sh600030").arg(2).arg(0.5).arg(1).arg(1),
                       row.arg(3).arg("sh600030").arg(3).arg(0.75).arg(2).arg(1)}
        << tencentPiece(QStringLiteral("sh600030"), 3)
        << QStringList{"1|sh600030|1|2.0|0.5", "2|sh600030|1|2.0|0.5", "3|sh600030|2|3.0|0.75"};
    // Both rows have the same symbol and the removed one comes first, so the status decides which
    // is written, not the position.
    QTest::newRow("a fund and a removed fund")
        << QStringList{row.arg(1).arg("of000001").arg(1).arg(0).arg(2).arg(2),
                       row.arg(2).arg("of000001").arg(1).arg(0).arg(1).arg(2)}
        << tencentPiece(QStringLiteral("s_jj000001"), 7, {{3, QStringLiteral("1.023")}, {5, QStringLiteral("-0.5")}})
        << QStringList{"1|of000001|2|1.0|0.0", "2|of000001|1|1.023|-0.5"};
    // raise(abort) undoes the one statement and leaves the transaction open. Row 1 keeps 1.0, and
    // the update of row 2 still goes through and is committed.
    QTest::newRow("a row the database refuses")
        << QStringList{row.arg(1).arg("sh600030").arg(1).arg(0).arg(1).arg(1),
                       row.arg(2).arg("sz000002").arg(2).arg(0).arg(1).arg(1),
                       QStringLiteral("create trigger refuse before update of price on ty_watchlist when new.price = 66 "
                                      "begin select raise(abort, 'refused'); end")}
        << stock(QStringLiteral("sh600030"), "66", "1") + stock(QStringLiteral("sz000002"), "9.5", "-1")
        << QStringList{"1|sh600030|1|1.0|0.0", "2|sz000002|1|9.5|-1.0"};
}

void TestStockQuote::watchlistReplyAsReadRowByRow()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, reply);
    QFETCH(QStringList, expected);
    // A statement that fails is reported with its own text. As above, these run before the counter
    // is created.
    for (const QString& sql : setup)
        QVERIFY2(SqliteFile::exec(TestDatabase::path(), sql), qPrintable(sql));
    SqliteCommitCounter counter;
    TYStockQuoteService::updatePositionWithTencentQuoteContent(reply);
    // One commit even where the database refuses a row: the refusal must neither end the
    // transaction early nor lead to a second one.
    QCOMPARE(counter.commits(), 1);
    QStringList stored;
    for (const QVariantList& r : SqliteFile::rows(
             TestDatabase::path(), QStringLiteral("select id, symbol_code, status, quote(price), quote(float_rate) "
                                                  "from ty_watchlist order by id")))
        stored << QStringLiteral("%1|%2|%3|%4|%5").arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString(),
                                                      r.at(3).toString(), r.at(4).toString());
    QCOMPARE(stored, expected);
}

// The class uses Q_OBJECT inside a .cpp file, so moc's output is included below, after the class
// it refers to.
TESSALY_TEST_MAIN(TestStockQuote)
#include "tst_stockquote.moc"
