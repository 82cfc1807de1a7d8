/*
 * Exercises the client side of the "DataSync" exchange: decoding a percent-encoded JSON reply,
 * turning its parts into entities, writing them into the SQLite book, and working out the stamp
 * the next request asks from. A typical test installs a fresh database, applies one or more built
 * replies through TYSyncService::applyDataSyncResponse, then compares table rows, captured log
 * lines and clientFromDateString(). Records the book refuses are followed through the table
 * t_sync_refused, which holds that stamp back until they arrive whole or are no longer sent. Tests
 * that need a real request share one fake server, whose answer must be scripted before the request
 * is sent. The program has a second role: started with a special argument it performs a single
 * sync on the database it inherits, which is how two processes on one book are tested.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "FakeServer.h"
#include "LogCapture.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "SqliteFile.h"
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYHttpService.h"
#include "TYJsonValue.h"
#include "TYPFAnalyzeService.h"
#include "TYPositionService.h"
#include "TYSyncOwed.h"
#include "TYSyncService.h"
#include "TYTransactionService.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Counts the replies it is handed and applies none of them, so a test can wait for a reply and
// still see a book nobody has written to. One test destroys it while its request is out, to play a
// screen that has been closed.
class SyncDelegate : public QObject, public TYHttpServiceDelegate
{
public:
    // Raised from the event loop, so a test has to poll it with QTRY_COMPARE or qWaitFor; read
    // straight after sending, it may still be 0.
    int replies = 0;
    void serviceDidReceiveResponseForService(TYHttpService*, const QString&, const QString&, bool) override
    {
        ++replies;
    }
};

// A fresh installation: the shipped database copied and every script applied.
QString installDatabase()
{
    // The three steps depend on their order: the home must be new before the shipped file is
    // copied into it, and the scripts alter that copy. A second call in one test starts another
    // book under another home, so the path to query is the one the latest call returned.
    TestEnv::freshHome();
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

// The "returnCode" of a reply as the server sends it: percent-encoded JSON.
QString encoded(const QByteArray& json)
{
    // The bytes go through QString::fromUtf8, so they have to be valid UTF-8. Tests of undecodable
    // text therefore write their escapes by hand and do not come through here.
    return QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(json)));
}
// Numbers leave here as Qt's JSON writer prints them, and an infinity or NaN leaves as null. A
// test that needs a number spelled in a given way, such as 1e308 or 9.99999999999e11, builds its
// bytes by hand and calls the overload above.
QString encoded(const QJsonObject& payload)
{
    return encoded(QJsonDocument(payload).toJson());
}

// Builds one holding as the server would send it. Its symbol is derived from the id (id 1 gives
// sh600001) and both time members carry the same stamp in milliseconds. The default price of 99
// differs from the prices tests put in the table, so a test can tell the server's price from one
// kept by the phone.
QJsonObject position(int id, const QString& status, int amount, qint64 modifiedMs, double price = 99.0)
{
    // assets is computed here and can overflow: a price of 1e308 with 100 shares gives infinity,
    // which the JSON writer turns into null. The price itself still goes out as a finite number,
    // and it is the member the refusal names in the log.
    return QJsonObject{{"pos_id", id},
                       {"portfolio_id", 1},
                       {"symbol", QStringLiteral("sh60000%1").arg(id)},
                       {"name", QStringLiteral("股票%1").arg(id)},
                       {"buy_cost", 10.5},
                       {"total_cost", 10234.56},
                       {"amount", amount},
                       {"status", status},
                       {"security_type", "STOCK"},
                       {"price", price},
                       {"assets", price * amount},
                       {"isDeleted", 0},
                       {"createdTime", modifiedMs},
                       {"modifiedTime", modifiedMs}};
}

// Builds one buy of 100 shares at 9.87. It carries no fees, no target and no deletion flag; tests
// add those with with(), and a member left out is stored as 0.
QJsonObject trade(int id, int posId, qint64 modifiedMs, const QString& remarks = QStringLiteral("ok"))
{
    return QJsonObject{{"trans_id", id},  {"posId", posId},        {"portfolio_id", 1},        {"symbol", "sh600001"},
                       {"name", "浦发银行"}, {"amount", 100},          {"price", 9.87},           {"type", "BUY"},
                       {"security_type", "STOCK"}, {"tr_time", "2014-01-02 10:00:00"}, {"createdTime", modifiedMs},
                       {"modifiedTime", modifiedMs}, {"remarks", remarks}};
}

QJsonObject fullReply()
{
    // One reply with every part filled. The newest stamp among holdings and trades is holding 1's
    // 1388505600999, so the watermark after it is 2014-01-01 00:00:00, the 999 ms being dropped.
    // The second week row has no profit on purpose, to show that a missing figure is stored as 0,
    // and the year is sent as text although it is stored as a number.
    return QJsonObject{
        {"position", QJsonArray{position(1, "LIVE", 300, 1388505600999LL), position(2, "SOLD", 0, 1388505000000LL)}},
        {"transaction", QJsonArray{trade(11, 1, 1388505500000LL, QStringLiteral("it's mine")), trade(12, 1, 1388505400000LL),
                                   trade(13, 2, 1388505300000LL)}},
        {"portfolioweeklyrate",
         QJsonArray{QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-01-06"}, {"rate", 1.5}, {"profit", 150}, {"deleted", 0}},
                    QJsonObject{{"portfolioId", 1}, {"weekDate", "2013-12-30"}, {"rate", -0.5}, {"deleted", 0}}}},
        {"portfoliomonthlyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"yearmonth", "2013-12"}, {"rate", 2.0}}}},
        {"portfolioyearlyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"year", "2013"}, {"rate", 12.0}}}},
        {"portfolioanalysis", QJsonArray{QJsonObject{{"pfid", 1}, {"winRate", 60}, {"riskLevel", 3}, {"topWinnerSecurity", "sh600001"}}}},
    };
}

// The table text is pasted into the query as it stands, so a caller may add a condition to it, as
// in "t_position where pos_id = 1".
int count(const QString& db, const QString& table)
{
    return SqliteFile::scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
}

// Gives the first row alone; a query that may return several needs an order by. With no row the
// result is an empty list, so a comparison fails with a readable message and nothing is indexed
// out of range.
QVariantList row(const QString& db, const QString& sql)
{
    const auto rows = SqliteFile::rows(db, sql);
    return rows.isEmpty() ? QVariantList() : rows.first();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once per row of
// the matching _data function. Tests do not build on each other's books, since those that need one
// install their own, but they do share the fake server, the user settings and the process-wide
// test hooks.
class TestSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void parseResponseString_data();
    void parseResponseString();
    void lenientValues_data();
    void lenientValues();
    void replyMembers_data();
    void replyMembers();
    void wholeValues_data();
    void wholeValues();
    void recordWithUnreadableIdIsSkipped_data();
    void recordWithUnreadableIdIsSkipped();
    void recordsOutsideTheBookAreSkipped_data();
    void recordsOutsideTheBookAreSkipped();
    void figuresBeyondTheBoundAreSkipped_data();
    void figuresBeyondTheBoundAreSkipped();
    void rateAndStatisticsFiguresBeyondTheBound_data();
    void rateAndStatisticsFiguresBeyondTheBound();
    void refusedRecordsAreAskedForAgain();
    void refusedRecordHoldsNoOtherBack();
    void deletionWithRefusedMembersIsApplied();
    void recordRefusedByTheTableIsAskedForAgain();
    void recordWithoutKeyHoldsTheWatermark();
    void refusedRecordWithoutStamp();
    void refusedRecordsNeedTheirTable();
    void refusedRecordTheServerDropsIsNoLongerWaitedFor_data();
    void refusedRecordTheServerDropsIsNoLongerWaitedFor();
    void lateReplyDropsNoRefusalItWasNotAskedFor_data();
    void lateReplyDropsNoRefusalItWasNotAskedFor();
    void refusalKeptWhileARequestIsOutStays_data();
    void refusalKeptWhileARequestIsOutStays();
    void refusalsOfABookWithoutTheirCount();
    void lateReplyWritesNoOlderRecordBack_data();
    void lateReplyWritesNoOlderRecordBack();
    void olderRecordOfEachKindIsSkipped_data();
    void olderRecordOfEachKindIsSkipped();
    void refusalWaitsForTheNewestVersionRefused_data();
    void refusalWaitsForTheNewestVersionRefused();
    void rateRowWithoutPortfolioIsPortfolioZero();
    void rateRowWithoutPeriodIsSkipped_data();
    void rateRowWithoutPeriodIsSkipped();
    void bigIdsAndAmountsStoredExactly();
    void holdingAndTradeParsers();
    void periodAndStatisticsParsers();
    void chatBackup();
    void tradeBuilders_data();
    void tradeBuilders();

    void firstRequestOfEmptyStore();
    void replyIsWrittenWhicheverScreenSentIt_data();
    void replyIsWrittenWhicheverScreenSentIt();
    void aChangeIsOwedFromItsPostUntilASyncAfterItsAnswer_data();
    void aChangeIsOwedFromItsPostUntilASyncAfterItsAnswer();
    void applyFillsTablesOnce();
    void storedPriceKeptAndAssetsRecomputed();
    void soldHoldingKeepsPriceOnlyWhileStoredLive();
    void watermark_data();
    void watermark();
    void watermarkComparesStampsAsNumbers_data();
    void watermarkComparesStampsAsNumbers();
    void failedBookCommitLeavesBookAndWatermark();
    void rolledBackTransactionStopsTheStep();
    void failingRecordIsSkipped();
    void hookRunsAfterTheReplyIsHeld();
    void failureInSecondHalfWritesNothing_data();
    void failureInSecondHalfWritesNothing();
    void undecodablePayloadWritesNothing_data();
    void undecodablePayloadWritesNothing();
    void missingOrWrongKindPartsSkipOnlyThemselves();
    void missingDatabase();

private:
    // Started once and used by every test that sends. Scripts and recorded requests outlive the
    // test that made them, so a test that reads requestsFor(...).value(0) or counts requests calls
    // clearRequests() first.
    FakeServer m_server;
};

void TestSync::initTestCase()
{
    // When a check in initTestCase fails, Qt Test runs none of the test functions, so no test gets
    // as far as waiting for a server that never started.
    QVERIFY(m_server.start());
    m_server.useAsMakerServer();
}

// Runs after every test function and after every data row, including failed ones. A failing
// QCOMPARE returns from the test at once, so a test cannot be relied on to put back the
// process-wide state it changed; a commit check left returning false would make every later test's
// writes fail.
void TestSync::cleanup()
{
    TYSyncService::setBookCommitCheckForTesting({});
    Clock::setManual(false);
    Clock::resetNow();
}

void TestSync::parseResponseString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("member"); // the value of "a" when valid

    // Percent-decoding here is not form decoding: %2B becomes a plus and a bare plus stays one, so
    // 1%2B1+2 reads 1+1+2. Treating the plus as a blank would damage text such as remarks.
    QTest::newRow("plus stays plus") << "%7B%22a%22%3A%221%2B1+2%22%7D" << true << "1+1+2";
    QTest::newRow("utf-8 escapes") << "%7B%22a%22%3A%22%E4%BD%A0%E5%A5%BD%22%7D" << true << QStringLiteral("你好");
    QTest::newRow("plain json") << "{\"a\":\"x y\"}" << true << "x y";
    QTest::newRow("malformed escape") << "%7B%22a%22%3A%22%zz%22%7D" << false << "";
    // The text before the cut decodes to {} and would parse alone. The dangling %4 still refuses
    // the whole text, because a reply cut short must not pass for an empty one.
    QTest::newRow("cut escape") << "%7B%7D%4" << false << "";
    QTest::newRow("not utf-8") << "%7B%22a%22%3A%22%FF%FE%22%7D" << false << "";
    // ED A0 80 is what a naive encoder makes of U+D800, half of a surrogate pair. Strict UTF-8 has
    // no such sequence, so the reply is refused and no replacement character is put in its place.
    QTest::newRow("encoded surrogate") << "%7B%22a%22%3A%22%ED%A0%80%22%7D" << false << "";
    // C0 AF spells the slash, U+002F, in two bytes where one is enough. UTF-8 allows the shortest
    // form alone.
    QTest::newRow("overlong") << "%7B%22a%22%3A%22%C0%AF%22%7D" << false << "";
    QTest::newRow("not json") << "USER_NOT_FOUND" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestSync::parseResponseString()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, member);
    const QJsonValue v = TYSyncService::parseResponseString(text);
    // An undefined value is the sign of failure, kept apart from a JSON null, which is a value a
    // text can hold. Callers can therefore test isUndefined() without confusing the two.
    QCOMPARE(v.isObject(), valid);
    if (valid)
        QCOMPARE(v[QStringLiteral("a")].toString(), member);
    else
        QVERIFY(v.isUndefined());
    QVERIFY(TYSyncService::parseResponseString(QString()).isUndefined());
    // An array is accepted at this level. That a sync reply must be an object is decided later, by
    // applyDataSyncResponse, as the "array" row of undecodablePayloadWritesNothing shows.
    QVERIFY(TYSyncService::parseResponseString(QStringLiteral("%5B1%2C2%5D")).isArray());
}

void TestSync::lenientValues_data()
{
    // Gives one JSON value and what the four lenient readers make of it. These readers never
    // refuse: what they cannot read becomes 0, false or a null text. Ids and share counts need the
    // strict reader tested in wholeValues.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("asInt");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<QString>("asText");

    QTest::newRow("number") << QJsonValue(42) << qint64(42) << 42.0 << true << "42";
    QTest::newRow("fraction") << QJsonValue(2.7) << qint64(2) << 2.7 << true << "2.7";
    QTest::newRow("digit text") << QJsonValue("123") << qint64(123) << 123.0 << true << "123";
    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number, so " -2.5x" is -2.5. As an integer it is cut towards zero, giving -2 and not -3.
    // The text form keeps the original, blanks and all.
    QTest::newRow("decimal text") << QJsonValue(" -2.5x") << qint64(-2) << -2.5 << true << " -2.5x";
    // A text is true by the number it holds and not by being non-empty, so "0" is false, and so is
    // "abc", which reads as 0.
    QTest::newRow("zero text") << QJsonValue("0") << qint64(0) << 0.0 << false << "0";
    QTest::newRow("word") << QJsonValue("abc") << qint64(0) << 0.0 << false << "abc";
    QTest::newRow("milliseconds") << QJsonValue(qint64(1388505600999)) << qint64(1388505600999) << 1388505600999.0
                                  << true << "1388505600999";
    // A null, a missing member and an object give a null QString, which is not the same as an
    // empty one; the test checks isNull() separately because of that.
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0) << 0.0 << false << QString();
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0) << 0.0 << false << QString();
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << qint64(0) << 0.0 << false << QString();
    // A number past the 64-bit range is held at the largest qint64. Converting such a double
    // directly is undefined in C++, so the reader has to check the range first.
    QTest::newRow("huge") << QJsonValue(1e300) << std::numeric_limits<qint64>::max() << 1e300 << true << "1e+300";
    QTest::newRow("true") << QJsonValue(true) << qint64(1) << 1.0 << true << "1";
}

void TestSync::lenientValues()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, asInt);
    QFETCH(double, asDouble);
    QFETCH(bool, asBool);
    QFETCH(QString, asText);
    QCOMPARE(TYJsonValue::int64Value(value), asInt);
    QCOMPARE(TYJsonValue::doubleValue(value), asDouble);
    QCOMPARE(TYJsonValue::boolValue(value), asBool);
    QCOMPARE(TYJsonValue::textValue(value), asText);
    // QCOMPARE treats a null and an empty QString as equal, so without this line a reader that
    // returned "" for a missing member would pass.
    QCOMPARE(TYJsonValue::textValue(value).isNull(), asText.isNull());
}

void TestSync::replyMembers_data()
{
    QTest::addColumn<QJsonValue>("reply");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<qint64>("id64");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    // Passing an undefined value leaves the member out altogether, while a null is written as a
    // null. That lets the "null" and "missing" rows use the same builder and still send different
    // objects.
    auto reply = [](const QJsonValue& id, const QJsonValue& amount) {
        QJsonObject o;
        if (!id.isUndefined())
            o.insert("userId", id);
        if (!amount.isUndefined())
            o.insert("amount", amount);
        return QJsonValue(o);
    };
    QTest::newRow("numbers") << reply(1001, 2500.5) << qint32(1001) << qint64(1001) << 2500.5 << "1001";
    QTest::newRow("digit texts") << reply("1001", "2500.5") << qint32(1001) << qint64(1001) << 2500.5 << "1001";
    QTest::newRow("texts with blanks") << reply(" 1001 ", " -3") << qint32(1001) << qint64(1001) << -3.0 << " 1001 ";
    QTest::newRow("null") << reply(QJsonValue::Null, QJsonValue::Null) << qint32(0) << qint64(0) << 0.0 << QString();
    QTest::newRow("missing") << reply(QJsonValue::Undefined, QJsonValue::Undefined) << qint32(0) << qint64(0) << 0.0
                             << QString();
    // Past 32 bits a 32-bit reading is clamped, never wrapped onto another number.
    QTest::newRow("an id of 1e10") << reply(1e10, 1e10) << qint32(2147483647) << qint64(10000000000LL) << 1e10
                                   << "10000000000";
    // Written as -2147483647 - 1 because 2147483648 does not fit an int, so negating that literal
    // would give a wider type than the column holds.
    QTest::newRow("an id of -1e10") << reply(-1e10, 0) << qint32(-2147483647 - 1) << qint64(-10000000000LL) << 0.0
                                    << "-10000000000";
    QTest::newRow("a digit text past 32 bits") << reply("99999999999", 1) << qint32(2147483647) << qint64(99999999999LL)
                                               << 1.0 << "99999999999";
    QTest::newRow("an id of 1e300") << reply(1e300, 1e300) << qint32(2147483647) << std::numeric_limits<qint64>::max()
                                    << 1e300 << "1e+300";
    QTest::newRow("true and false") << reply(true, false) << qint32(1) << qint64(1) << 0.0 << "1";
    // toObject() on an array gives an empty object, so the variant map built from this row is
    // empty too, and both ways of reading end with the values for a missing member.
    QTest::newRow("reply not an object") << QJsonValue(QJsonArray{1001}) << qint32(0) << qint64(0) << 0.0 << QString();
}

// Reads the same two members in every supported type. The userId is read as 32 bits, 64 bits and
// text to show that the type asked for decides the outcome: 1e10 is 2147483647 in 32 bits,
// 10000000000 in 64, and "10000000000" as text.
void TestSync::replyMembers()
{
    QFETCH(QJsonValue, reply);
    QFETCH(qint32, id);
    QFETCH(qint64, id64);
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(TYJsonValue::member<qint32>(reply, u"userId"), id);
    QCOMPARE(TYJsonValue::member<qint64>(reply, u"userId"), id64);
    QCOMPARE(TYJsonValue::member<double>(reply, u"amount"), amount);
    QCOMPARE(TYJsonValue::member<QString>(reply, u"userId"), text);
    QCOMPARE(TYJsonValue::member<QString>(reply, u"userId").isNull(), text.isNull());
    // A push payload arrives as a variant map and reads the same way.
    const QVariantMap payload = reply.toObject().toVariantMap();
    // The map form is compared by value alone here; whether a missing text is null or empty was
    // settled for the JSON form just above.
    QCOMPARE(TYJsonValue::member<qint32>(payload, QStringLiteral("userId")), id);
    QCOMPARE(TYJsonValue::member<QString>(payload, QStringLiteral("userId")), text);
}

void TestSync::wholeValues_data()
{
    // The strict counterpart of lenientValues, used for ids and share counts. It answers with
    // nothing where the lenient reader would cut, clamp or give 0, since an id changed in that way
    // would name somebody else's row.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("expected");
    // Read from reply text, as the store reads every reply.
    auto parsed = [](const char* json) { return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0); };

    QTest::newRow("integer") << QJsonValue(42) << true << qint64(42);
    // Cut to 32 bits this would be 1, the id of a perfectly ordinary record.
    QTest::newRow("2^32+1") << parsed("4294967297") << true << qint64(4294967297LL);
    // A double cannot hold this number and would round it up to 2^63, which is out of range. The
    // row passes only if the integer is kept whole from the text of the reply onwards.
    QTest::newRow("2^63-1") << parsed("9223372036854775807") << true << std::numeric_limits<qint64>::max();
    QTest::newRow("-2^63") << parsed("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
    QTest::newRow("1e18") << parsed("1e18") << true << qint64(1000000000000000000LL);
    QTest::newRow("2.0") << parsed("2.0") << true << qint64(2);
    QTest::newRow("digit text") << QJsonValue(" 1001 ") << true << qint64(1001);
    QTest::newRow("text 1e3") << QJsonValue("1e3") << true << qint64(1000);
    // Null and missing count as readable and give 0, although an empty text does not. A record's
    // key therefore needs a check of its own before this reader, which is where the log lines "its
    // key pos_id is null" and "is missing" come from.
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << qint64(0);
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true << qint64(0);

    QTest::newRow("1.5") << parsed("1.5") << false << qint64(0);
    QTest::newRow("1e30") << parsed("1e30") << false << qint64(0);
    QTest::newRow("2^63") << parsed("9223372036854775808") << false << qint64(0);
    // Near 2^63 neighbouring doubles lie 2048 apart, so this is the first one below the lowest
    // qint64. It shows that the lower end of the range is checked exactly and not with some slack.
    QTest::newRow("-2^63-2048") << parsed("-9223372036854777856") << false << qint64(0);
    QTest::newRow("NaN") << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << false << qint64(0);
    QTest::newRow("inf") << QJsonValue(std::numeric_limits<double>::infinity()) << false << qint64(0);
    QTest::newRow("text 1.5") << QJsonValue("1.5") << false << qint64(0);
    QTest::newRow("text past 64 bits") << QJsonValue("99999999999999999999") << false << qint64(0);
    // The lenient reader would make 12 of this; as an id that would point at record 12.
    QTest::newRow("word") << QJsonValue("12abc") << false << qint64(0);
    QTest::newRow("empty text") << QJsonValue("") << false << qint64(0);
    // The lenient reader gives 1 for true. Accepted as an id, it would write over record 1.
    QTest::newRow("true") << QJsonValue(true) << false << qint64(0);
    // No number stands in a container: read as 0, every such id of a reply
    // would name one row.
    QTest::newRow("object") << QJsonValue(QJsonObject{{"v", 3}}) << false << qint64(0);
    QTest::newRow("array") << parsed("[3]") << false << qint64(0);
}

void TestSync::wholeValues()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, readable);
    QFETCH(qint64, expected);
    const std::optional<qint64> n = TYJsonValue::wholeValue(value);
    // For unreadable values the expected column is a filler and is not compared; the empty
    // optional is the whole answer.
    QCOMPARE(n.has_value(), readable);
    if (readable)
        QCOMPARE(*n, expected);
}

void TestSync::holdingAndTradeParsers()
{
    // Three items: numbers sent as text, an item that is no object, and an empty object. The
    // second is dropped and the third is kept with id 0, because the parser does not insist on a
    // key. It is applyDataSyncResponse that refuses a holding without one.
    const QJsonArray positions{
        QJsonObject{{"pos_id", "7"}, {"amount", "300"}, {"buy_cost", "10.25"}, {"isDeleted", "1"}, {"symbol", "sh600001"},
                    {"modifiedTime", qint64(1388505600999)}, {"status", QJsonValue::Null}, {"floatamount", 3}},
        QJsonValue("not an object"),
        QJsonObject{},
    };
    const auto parsed = TYSyncService::parsePositionSyncResponse(positions);
    QCOMPARE(parsed.size(), 2);
    QCOMPARE(parsed[0].pos_id(), 7);
    QCOMPARE(parsed[0].amount(), 300);
    QCOMPARE(parsed[0].buy_cost(), 10.25);
    QCOMPARE(parsed[0].isDeleted(), true);
    // Stamps are kept as text in the entity even when the reply sends a number. Code that compares
    // them has to convert first, as watermarkComparesStampsAsNumbers shows.
    QCOMPARE(parsed[0].modifiedTime(), QStringLiteral("1388505600999"));
    QVERIFY(parsed[0].status().isNull());
    QCOMPARE(parsed[0].floatamount(), 3);
    QCOMPARE(parsed[1].pos_id(), 0);
    QVERIFY(parsed[1].symbol().isNull());

    const auto trades = TYSyncService::parseTransactionSyncResponse(QJsonArray{trade(5, 7, 1388505600000LL, "备注")});
    QCOMPARE(trades.size(), 1);
    QCOMPARE(trades[0].trans_id(), 5);
    QCOMPARE(trades[0].posId(), 7);
    QCOMPARE(trades[0].remarks(), QStringLiteral("备注"));
    QCOMPARE(trades[0].createdTime(), QStringLiteral("1388505600000"));
    QCOMPARE(trades[0].dealcost(), 0.0);

    // Anything but an array gives nothing.
    QVERIFY(TYSyncService::parsePositionSyncResponse(QJsonValue(QJsonValue::Null)).isEmpty());
    QVERIFY(TYSyncService::parseTransactionSyncResponse(QJsonObject{{"a", 1}}).isEmpty());
    QVERIFY(TYSyncService::parseWeekRateSyncResponse(QJsonValue("[]")).isEmpty());

    // An id or a share count that is not a whole number refuses its record only.
    LogCapture log;
    const auto kept = TYSyncService::parsePositionSyncResponse(QJsonArray{
        QJsonObject{{"pos_id", 1.5}, {"symbol", "sh600036"}}, QJsonObject{{"pos_id", 3}, {"amount", 1e30}},
        QJsonObject{{"pos_id", 4}, {"portfolio_id", "x"}}, QJsonObject{{"pos_id", 5}, {"amount", 1e18}}});
    QCOMPARE(kept.size(), 1);
    // 1e18 shares pass the parser, being a whole number within 64 bits. The limit on what the book
    // holds is a separate check made on writing, where the row "holding count 1e18" is refused.
    QCOMPARE(kept[0].pos_id(), 5);
    QCOMPARE(kept[0].amount(), qint64(1000000000000000000LL));
    // The three refusals are the id 1.5, the amount 1e30 and the portfolio "x". The count is taken
    // here because the trade on the next line logs the same text once more.
    QCOMPARE(log.count("is not a whole number in range"), 3);
    QCOMPARE(TYSyncService::parseTransactionSyncResponse(QJsonArray{QJsonObject{{"trans_id", 2.5}}}).size(), 0);
    // No book holds or trades fewer than no shares.
    QCOMPARE(TYSyncService::parsePositionSyncResponse(QJsonArray{QJsonObject{{"pos_id", 6}, {"amount", -1100}},
                                                                 QJsonObject{{"pos_id", 7}, {"total_amount", "-1"}}})
                 .size(),
             0);
    QCOMPARE(TYSyncService::parseTransactionSyncResponse(QJsonArray{QJsonObject{{"trans_id", 8}, {"amount", -100}}}).size(),
             0);
    QCOMPARE(TYSyncService::parseOrderSyncResponse(QJsonArray{QJsonObject{{"orderId", 9}, {"amount", -300}}}).size(), 0);
    // One line for each refused record so far: holding 6 with -1100 shares, holding 7 with the
    // text "-1", trade 8 and order 9. The last shows that orders follow the same rule although no
    // order part appears in the sync replies of these tests.
    QCOMPARE(log.count("is a negative share count"), 4);
    QCOMPARE(TYSyncService::parseWeekRateSyncResponse(QJsonArray{QJsonObject{{"portfolioId", 1e30}}}).size(), 0);
    QCOMPARE(TYSyncService::parseOrderSyncResponse(QJsonArray{QJsonObject{{"orderId", 1.5}}, QJsonObject{{"orderId", 6}}})
                 .size(),
             1);
}

void TestSync::recordWithUnreadableIdIsSkipped_data()
{
    QTest::addColumn<QByteArray>("posId");
    // 0 stands for a refused record, which works because no row of this table is meant to be
    // stored under id 0.
    QTest::addColumn<qint64>("storedAs"); // 0: refused
    // Stored under its full value. Cut to 32 bits it would be 1 and land on the holding the test
    // stored beforehand.
    QTest::newRow("2^32+1") << QByteArray("4294967297") << qint64(4294967297LL);
    QTest::newRow("1.5") << QByteArray("1.5") << qint64(0);
    QTest::newRow("1e30") << QByteArray("1e30") << qint64(0);
    QTest::newRow("2^63") << QByteArray("9223372036854775808") << qint64(0);
    QTest::newRow("-1e30") << QByteArray("-1e30") << qint64(0);
    QTest::newRow("text 1.5") << QByteArray("\"1.5\"") << qint64(0);
    QTest::newRow("true") << QByteArray("true") << qint64(0);
}

// Stores holding 1, then applies a reply whose first record has a doubtful id and a newer stamp.
// Rounding 1.5 or cutting 2^32+1 gives 1, and the newer stamp would let that record replace
// holding 1, so an unchanged sh600030 with 100 shares shows the id was neither rounded nor cut.
// Holding 2, next in the same reply, shows that one bad record does not stop the rest.
void TestSync::recordWithUnreadableIdIsSkipped()
{
    QFETCH(QByteArray, posId);
    QFETCH(qint64, storedAs);
    const QString db = installDatabase();
    QJsonObject holding = position(1, "LIVE", 100, 1388505600000LL);
    holding["symbol"] = "sh600030";
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"position", QJsonArray{holding}}})));

    // The reply written by hand: the JSON writer would not keep these numbers as sent.
    const QByteArray json = "{\"position\":[{\"pos_id\":" + posId
        + ",\"portfolio_id\":1,\"symbol\":\"sh600036\",\"amount\":200,\"status\":\"LIVE\",\"modifiedTime\":1388600000000},"
          "{\"pos_id\":2,\"portfolio_id\":1,\"symbol\":\"sh600000\",\"amount\":5,\"status\":\"LIVE\",\"modifiedTime\":1}]}";
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(json)));
    QCOMPARE(row(db, "select symbol, amount from t_position where pos_id = 1"),
             QVariantList({QStringLiteral("sh600030"), 100}));
    QCOMPARE(row(db, "select symbol from t_position where pos_id = 2"), QVariantList({QStringLiteral("sh600000")}));
    if (storedAs) {
        QCOMPARE(row(db, "select symbol from t_position where pos_id = " + QString::number(storedAs)),
                 QVariantList({QStringLiteral("sh600036")}));
        QCOMPARE(count(db, "t_position"), 3);
        // Read back whole, as the screens see it.
        QCOMPARE(TYPositionService::positionWithPosId(storedAs).value_or(TYPositionEntity()).symbol(),
                 QStringLiteral("sh600036"));
    } else {
        // Holdings 1 and 2 and no third row: the refused record was not stored under some
        // substitute id such as 0 either.
        QCOMPARE(count(db, "t_position"), 2);
        QCOMPARE(log.count("pos_id is not a whole number in range"), 1);
    }
}

void TestSync::recordsOutsideTheBookAreSkipped_data()
{
    QTest::addColumn<QByteArray>("table");    // "position" or "transaction"
    // The %1 is replaced by the record's number, so the two bad records of a reply differ and both
    // carry the number somewhere. Raw JSON is used because the kind of value, [3] or "-11" for
    // instance, is what is being tested.
    QTest::addColumn<QByteArray>("members");  // of the bad record, after its symbol
    QTest::addColumn<QString>("logged");
    // Share counts: none below zero, none but whole ones.
    QTest::newRow("negative amount") << QByteArray("position") << QByteArray("\"pos_id\":%1,\"amount\":-11")
                                     << "amount is a negative share count (-11)";
    QTest::newRow("negative amount as text") << QByteArray("position") << QByteArray("\"pos_id\":%1,\"amount\":\"-11\"")
                                             << "amount is a negative share count (-11)";
    QTest::newRow("fractional amount") << QByteArray("position") << QByteArray("\"pos_id\":%1,\"amount\":10.5")
                                       << "amount is not a whole number in range (10.5)";
    QTest::newRow("negative total amount") << QByteArray("position")
                                           << QByteArray("\"pos_id\":%1,\"amount\":0,\"total_amount\":-300")
                                           << "total_amount is a negative share count (-300)";
    QTest::newRow("negative traded amount") << QByteArray("transaction")
                                            << QByteArray("\"trans_id\":%1,\"posId\":1,\"amount\":-100")
                                            << "amount is a negative share count (-100)";
    // Ids that name no row: as id 0, every such record would land on one.
    QTest::newRow("id as an array") << QByteArray("position") << QByteArray("\"pos_id\":[%1],\"amount\":5")
                                    << "pos_id is not a whole number in range (an array or an object)";
    QTest::newRow("id as an object") << QByteArray("position") << QByteArray("\"pos_id\":{\"v\":%1},\"amount\":5")
                                     << "pos_id is not a whole number in range (an array or an object)";
    // Without an id there is no natural place for the number, so an unrelated member, rate here
    // and price for the trade, carries the %1. It has no bearing on the refusal.
    QTest::newRow("id missing") << QByteArray("position") << QByteArray("\"amount\":5,\"rate\":%1")
                                << "its key pos_id is missing";
    QTest::newRow("id null") << QByteArray("position") << QByteArray("\"pos_id\":null,\"rate\":%1")
                             << "its key pos_id is null";
    QTest::newRow("trade id as an array") << QByteArray("transaction") << QByteArray("\"trans_id\":[%1],\"posId\":1")
                                          << "trans_id is not a whole number in range (an array or an object)";
    QTest::newRow("trade id missing") << QByteArray("transaction") << QByteArray("\"posId\":1,\"price\":%1")
                                      << "its key trans_id is missing";
}

void TestSync::recordsOutsideTheBookAreSkipped()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, members);
    QFETCH(QString, logged);
    const QString db = installDatabase();
    // Two bad records, so that a collapse onto one row would show, around a
    // good one; written by hand, as the JSON writer would not keep them as sent.
    auto bad = [&](int n) {
        // For n = 3 and the first row this gives a record with pos_id 3, amount -11 and symbol
        // sz000003. Those symbols differ from the good record's sh600000, so any bad record that
        // reached the table would show by its symbol.
        return "{" + QString::fromLatin1(members).arg(n).toLatin1() + ",\"portfolio_id\":1,\"symbol\":\"sz00000"
            + QByteArray::number(n) + "\",\"status\":\"LIVE\",\"modifiedTime\":1388600000000}";
    };
    const QByteArray good = table == "position"
        ? QByteArray("{\"pos_id\":1,\"portfolio_id\":1,\"symbol\":\"sh600000\",\"amount\":200,\"total_amount\":200,"
                     "\"status\":\"LIVE\",\"modifiedTime\":1}")
        : QByteArray("{\"trans_id\":1,\"posId\":1,\"portfolio_id\":1,\"symbol\":\"sh600000\",\"amount\":200,"
                     "\"type\":\"BUY\",\"modifiedTime\":1}");
    // The good record stands between the two bad ones, so the test covers both going on after a
    // refusal and keeping what was already written when a later record is refused.
    const QByteArray json = "{\"" + table + "\":[" + bad(3) + "," + good + "," + bad(4) + "]}";
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(json)));
    const QString sqlTable = table == "position" ? "t_position" : "t_transaction";
    QCOMPARE(SqliteFile::rows(db, "select symbol, amount from " + sqlTable),
             QList<QVariantList>({{QStringLiteral("sh600000"), 200}}));
    // One line per bad record, naming the member and, where there is one to show, its value. A
    // count of 1 would mean that the reading stopped at the first refusal.
    QCOMPARE(log.count(logged), 2);
    // What the home reads: the good holding alone, nothing at a negative value.
    if (table == "position") {
        const QList<TYPositionEntity> live = TYPositionService::positionWithStatus(QStringLiteral("LIVE"));
        QCOMPARE(live.size(), 1);
        QCOMPARE(live.first().amount(), 200);
    }
}

void TestSync::figuresBeyondTheBoundAreSkipped_data()
{
    QTest::addColumn<QByteArray>("table");  // "position" or "transaction"
    // Names the JSON member and also the column read back, except for earnpoint and cutpoint,
    // whose columns have an underscore. It is the start of the expected log line as well.
    QTest::addColumn<QByteArray>("member"); // also the column it is stored in, but for the target and stop
    QTest::addColumn<QByteArray>("value");  // raw JSON
    // Whether the record is stored. A refused record is left out whole: one figure out of range
    // keeps all its other members out of the table too.
    QTest::addColumn<bool>("kept");
    struct Row
    {
        const char* tag;
        const char* table;
        const char* member;
        const char* value;
        bool kept;
    };
    // The bound is 1e12 either way and is not itself allowed: 999999999999.99 is stored, 1e12 and
    // -1e12 are not. Share counts follow the same limit as whole numbers, so 999999999999 is the
    // largest. A holding's rate is exempt from the bound but must still be finite, which is why
    // 1e308 is kept there and the text "NaN" is refused.
    const Row rows[] = {
        {"holding price 1e308", "position", "price", "1e308", false},
        {"holding price -1e308", "position", "price", "-1e308", false},
        {"holding price as text 1e300", "position", "price", "\"1e300\"", false},
        {"holding price 1.5e12", "position", "price", "1.5e12", false},
        {"holding price at the bound", "position", "price", "1e12", false},
        {"holding price -1e12", "position", "price", "-1e12", false},
        {"holding price below the bound", "position", "price", "999999999999.99", true},
        {"holding cost 1e308", "position", "buy_cost", "1e308", false},
        {"holding cost -1e308", "position", "buy_cost", "-1e308", false},
        {"holding cost below the bound", "position", "buy_cost", "-999999999999.99", true},
        {"holding total cost 1e308", "position", "total_cost", "1e308", false},
        {"holding total cost at the bound", "position", "total_cost", "-1e12", false},
        {"holding count at the bound", "position", "amount", "1000000000000", false},
        {"holding count 1e18", "position", "amount", "1e18", false},
        {"holding count below the bound", "position", "amount", "999999999999", true},
        {"holding count bought 2e12", "position", "total_amount", "2000000000000", false},
        {"trade price 1e308", "transaction", "price", "1e308", false},
        {"trade price -1e308", "transaction", "price", "-1e308", false},
        {"trade price as text 1e300", "transaction", "price", "\"1e300\"", false},
        {"trade price at the bound", "transaction", "price", "1e12", false},
        {"trade price below the bound", "transaction", "price", "999999999999.99", true},
        {"trade tax 1e308", "transaction", "tax", "1e308", false},
        {"trade transfer fee -1e308", "transaction", "changefee", "-1e308", false},
        {"trade commission 1.5e12", "transaction", "commission", "1.5e12", false},
        {"trade commission below the bound", "transaction", "commission", "999999999999.99", true},
        {"trade count at the bound", "transaction", "amount", "1000000000000", false},
        // Every other figure a holding or a trade stores.
        {"holding profit 1e308", "position", "profit", "1e308", false},
        {"holding profit -1e308", "position", "profit", "-1e308", false},
        {"holding profit as text 1e300", "position", "profit", "\"1e300\"", false},
        {"holding profit at the bound", "position", "profit", "-1e12", false},
        {"holding profit below the bound", "position", "profit", "-999999999999.99", true},
        {"holding target 1e308", "position", "earnpoint", "1e308", false},
        {"holding target below the bound", "position", "earnpoint", "999999999999.99", true},
        {"holding stop -1e308", "position", "cutpoint", "-1e308", false},
        {"holding stop as text 1e300", "position", "cutpoint", "\"1e300\"", false},
        {"holding rate below the bound", "position", "rate", "-999999999999.99", true},
        // A rate is a ratio of two figures the book holds (its profit over a
        // cost near zero): kept past the bound, for the screens to show as the dash.
        {"holding rate 2e12", "position", "rate", "2e12", true},
        {"holding rate 1e308", "position", "rate", "1e308", true},
        {"holding rate -1e308", "position", "rate", "-1e308", true},
        {"holding weight 1e308", "position", "weight", "1e308", false},
        {"trade target 1e308", "transaction", "earnpoint", "1e308", false},
        {"trade target at the bound", "transaction", "earnpoint", "1e12", false},
        {"trade target below the bound", "transaction", "earnpoint", "999999999999.99", true},
        {"trade stop -1e308", "transaction", "cutpoint", "-1e308", false},
        {"trade stop as text 1e300", "transaction", "cutpoint", "\"1e300\"", false},
        // A text naming no finite number is no figure of 0.
        {"holding price as text NaN", "position", "price", "\"NaN\"", false},
        {"holding cost as text inf", "position", "buy_cost", "\"inf\"", false},
        {"holding total cost as text -Infinity", "position", "total_cost", "\"-Infinity\"", false},
        {"holding profit as text 1e999", "position", "profit", "\"1e999\"", false},
        {"holding rate as text NaN", "position", "rate", "\"NaN\"", false},
        {"holding rate as text -inf", "position", "rate", "\"-inf\"", false},
        {"trade price as text NaN", "transaction", "price", "\"NaN\"", false},
        {"trade price as text -Infinity", "transaction", "price", "\"-Infinity\"", false},
        {"trade tax as text inf", "transaction", "tax", "\"inf\"", false},
        {"trade commission as text 1e999", "transaction", "commission", "\"1e999\"", false},
        {"trade transfer fee as text nan", "transaction", "changefee", "\"nan\"", false},
        // A word, or no value at all, reads 0 as it always did.
        {"trade price as a word", "transaction", "price", "\"abc\"", true},
        {"trade commission null", "transaction", "commission", "null", true},
    };
    for (const Row& r : rows)
        QTest::newRow(r.tag) << QByteArray(r.table) << QByteArray(r.member) << QByteArray(r.value) << r.kept;
}

void TestSync::figuresBeyondTheBoundAreSkipped()
{
    // Sends the figure in records 3 and 4 around a plain record 1. If it is to be kept, all three
    // rows must be there and the value must read back as sent; otherwise record 1 stands alone,
    // two lines are logged and both others are noted in t_sync_refused with their stamp.
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, value);
    QFETCH(bool, kept);
    const QString db = installDatabase();
    const bool holding = table == "position";
    // Two records carrying the figure around a good one; written by hand, so
    // that the reply says 1e308 as a server would write it.
    auto record = [&](int id, const QByteArray& symbol, const QByteArray& figure) {
        // The members are a list of raw name and value pairs, so a value such as "NaN" or 1e308
        // reaches the reply letter for letter. Holdings and trades share the list, so each carries
        // a few members meant for the other kind.
        QList<QPair<QByteArray, QByteArray>> members{
            {holding ? "pos_id" : "trans_id", QByteArray::number(id)}, {"posId", "1"}, {"portfolio_id", "1"},
            {"symbol", "\"" + symbol + "\""}, {"amount", "200"}, {"price", "10.5"}, {"type", "\"BUY\""},
            {"status", "\"LIVE\""}, {"modifiedTime", "1388600000000"}};
        // A null QByteArray means the good record. The JSON word null is a different thing: its
        // four letters make a non-null array, so the row "trade commission null" does put its
        // figure in.
        if (!figure.isNull()) {
            // An existing member is replaced and not added a second time, because an object with
            // the same name twice leaves it to the parser which one counts.
            auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == member; });
            if (it != members.end())
                it->second = figure;
            else
                members.append({member, figure});
        }
        QByteArrayList out;
        for (const auto& m : members)
            out << "\"" + m.first + "\":" + m.second;
        return "{" + out.join(',') + "}";
    };
    const QByteArray json = "{\"" + table + "\":[" + record(3, "sz000003", value) + ","
        + record(1, "sh600000", QByteArray()) + "," + record(4, "sz000004", value) + "]}";
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(json)));
    const QString sqlTable = holding ? "t_position" : "t_transaction";
    const QString idColumn = holding ? "pos_id" : "tr_id";
    const QList<QVariantList> stored = SqliteFile::rows(db, "select " + idColumn + ", symbol from " + sqlTable
                                                                + " order by " + idColumn);
    const QString logged = QString::fromLatin1(member) + " is beyond what the book holds";
    if (!kept) {
        QCOMPARE(stored, QList<QVariantList>({{1, QStringLiteral("sh600000")}}));
        QCOMPARE(log.count(logged), 2);
        // Both are waited for: the next request asks for them again.
        QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused order by record_key"),
                 QList<QVariantList>({{QString::fromLatin1(table), QStringLiteral("3"), 1388600000000LL},
                                      {QString::fromLatin1(table), QStringLiteral("4"), 1388600000000LL}}));
        // What the screens read: the good record alone.
        if (holding)
            QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).size(), 1);
        else
            QCOMPARE(TYTransactionService::transactionWithTransId(3).has_value(), false);
        return;
    }
    QCOMPARE(stored, QList<QVariantList>({{1, QStringLiteral("sh600000")},
                                          {3, QStringLiteral("sz000003")},
                                          {4, QStringLiteral("sz000004")}}));
    QCOMPARE(log.count(logged), 0);
    // A figure that is merely large must leave no trace here; a leftover row would pin later
    // requests to an old stamp for no reason.
    QCOMPARE(count(db, "t_sync_refused"), 0);
    // Stored as sent.
    const QString column = member == "earnpoint" ? "earn_point" : member == "cutpoint" ? "cut_point" : member;
    QCOMPARE(SqliteFile::scalar(db, "select " + column + " from " + sqlTable + " where " + idColumn + " = 3"),
             member.contains("amount") ? QVariant(value.toLongLong()) : QVariant(value.toDouble()));
}

// ---- records refused, asked for again ---------------------------------------------------------

namespace {
// 2014-01-01 00:00:00 in Shanghai.
constexpr qint64 kT0 = 1388505600000LL;

// Takes the record by value and returns the changed copy, so calls can be nested and the original
// still stands for the whole record. A member already there is replaced.
QJsonObject with(QJsonObject record, const QString& member, const QJsonValue& value)
{
    record.insert(member, value);
    return record;
}

// Gives the watermark text for a stamp some seconds after kT0; watermarkAfter(7) is 2014-01-01
// 00:00:07. It formats in the local time of the process, so it agrees with the dates spelled out
// in other tests only while that is Shanghai time.
QString watermarkAfter(int seconds)
{
    return QDateTime::fromMSecsSinceEpoch(kT0 + seconds * 1000LL).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What the next request asks from, as it goes out.
QString requestedFrom(FakeServer& server)
{
    // The requests are cleared so that value(0) below is the one sent here. The scripted reply is
    // an empty object and the delegate does not apply it, so asking the question leaves the tables
    // of records as they were.
    server.clearRequests();
    server.scriptOp("DataSync", FakeReply::success(encoded(QJsonObject{})));
    SyncDelegate delegate;
    TYSyncService::sendDataSyncRequestWithDelegate(&delegate);
    // A timeout is returned as a text that no date equals, so the caller's comparison fails and
    // shows the cause. QVERIFY could not be used here, since it returns without a value.
    if (!QTest::qWaitFor([&] { return delegate.replies > 0; }, TESSALY_TEST_WAIT_MS))
        return QStringLiteral("no reply");
    const QJsonObject body = QJsonDocument::fromJson(server.requestsFor("DataSync").value(0).p1.toUtf8()).object();
    return body.value("clientFromDate").toString();
}

// A "DataSync" sent as the screens send it and answered with a reply,
// which is kept with the request it answers until the test applies it.
struct SentSync
{
    // Read from the body the server received, not from clientFromDateString(), so it proves what
    // really went out.
    QString askedFrom; // the request's clientFromDate
    QString returnCode;
    // What the service remembers about the request as it was sent. Applying the reply with it is
    // what allows a late reply to be judged by the state of the book at that time and not at the
    // time of applying.
    TYSyncService::DataSyncRequest request;
    // May be called long after the reply came. The delay between sendSync and apply() is how the
    // tests change the order in which replies reach the book.
    bool apply() const { return TYSyncService::applyDataSyncResponse(returnCode, request); }
};

// Keeps the reply without applying it. The request data is read off the service inside the
// callback, while the service is at hand, and travels with the reply from then on.
class KeepingDelegate : public QObject, public TYHttpServiceDelegate
{
public:
    std::optional<SentSync> sent;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode, const QString&,
                                             bool) override
    {
        sent = SentSync{QString(), returnCode, TYSyncService::dataSyncRequestOf(service)};
    }
};

// A null returnCode when no reply came.
SentSync sendSync(FakeServer& server, const QJsonObject& reply)
{
    // A script left by an earlier test could otherwise answer this request, and an older request
    // could be taken for this one when askedFrom is read.
    server.clearScripts();
    server.clearRequests();
    server.scriptOp("DataSync", FakeReply::success(encoded(reply)));
    KeepingDelegate delegate;
    TYSyncService::sendDataSyncRequestWithDelegate(&delegate);
    if (!QTest::qWaitFor([&] { return delegate.sent.has_value(); }, TESSALY_TEST_WAIT_MS))
        return {};
    SentSync sent = *delegate.sent;
    // Filled in here and not in the delegate, because the delegate sees the reply alone and the
    // server is the one that holds the body of the request.
    sent.askedFrom = QJsonDocument::fromJson(server.requestsFor("DataSync").value(0).p1.toUtf8())
                         .object()
                         .value("clientFromDate")
                         .toString();
    return sent;
}

// Both sides must agree on it: syncInAnotherRun passes it as the single argument and main compares
// it with argv[1] when argc is 2. With a second argument added, the child would run the whole test
// program.
const QByteArray kAnotherRunFlag = "--sync-as-another-run";

// Another run of the app on the same book: this program started again in
// the home it inherits, which sends one "DataSync" and applies its reply as
// the screens do. Exit code 0 when the reply was applied.
int syncAsAnotherRun()
{
    // The application gets an argument list of its own, without the flag. QCoreApplication keeps a
    // reference to argc and uses argv for as long as it lives, so these variables are declared
    // before it and outlast it.
    int argc = 1;
    char name[] = "tst_sync";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TestEnv::prepareApp();
    class Applier : public QObject, public TYHttpServiceDelegate
    {
    public:
        bool applied = false;
        void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode, const QString&,
                                                 bool success) override
        {
            // Applies the reply inside the callback, with the request it answers, unlike the
            // delegates above. The parent process therefore finds the book already written when
            // this one has ended.
            applied = success
                      && TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
            // 0 means applied and 1 means a failed or unwritable reply; the timer below uses 2 for
            // no reply at all. The parent treats every value other than 0 alike, so the difference
            // helps when the child is run by hand.
            QCoreApplication::exit(applied ? 0 : 1);
        }
    } applier;
    TYSyncService::sendDataSyncRequestWithDelegate(&applier);
    // A ceiling, so that a run left without its reply never outlives the test.
    QTimer::singleShot(2 * TESSALY_TEST_WAIT_MS, &app, [] { QCoreApplication::exit(2); });
    return app.exec();
}

// One "DataSync" of another run, answered with reply: what it asked from,
// or a null text when that run did not end with its reply applied.
QString syncInAnotherRun(FakeServer& server, const QJsonObject& reply)
{
    // The script has to be in place before the child starts, since its request may arrive as soon
    // as this process next turns its event loop.
    server.clearScripts();
    server.clearRequests();
    server.scriptOp("DataSync", FakeReply::success(encoded(reply)));
    QProcess run;
    run.setProgram(QCoreApplication::applicationFilePath());
    run.setArguments({QString::fromLatin1(kAnotherRunFlag)});
    // The child's error output appears in the output of this test, which is where to look when the
    // function returns a null text.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns off the info lines of the child's "tessaly" log category, so that they do not mix with
    // the output of the test; warnings and errors still come through.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.info=false"));
    run.setProcessEnvironment(env);
    run.start();
    if (!run.waitForStarted(TESSALY_TEST_WAIT_MS))
        return {};
    // The fake server answers it from this process's event loop.
    if (!QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, TESSALY_TEST_WAIT_MS)) {
        // The child must be gone before the test goes on, or it could still write into the book
        // while the next lines read it. waitForFinished also reaps the process before QProcess is
        // destroyed.
        run.kill();
        run.waitForFinished(TESSALY_TEST_WAIT_MS);
        return {};
    }
    // A crash and a non-zero exit code both give a null text, which matches no expected watermark.
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return {};
    const QJsonObject body = QJsonDocument::fromJson(server.requestsFor("DataSync").value(0).p1.toUtf8()).object();
    return body.value("clientFromDate").toString();
}

// The columns in which two books must agree to count as the same. assets is not among them, as it
// follows from price and amount, and the fixed order makes two result lists comparable row by row.
const char* const kBookColumns =
    "select pos_id, amount, price, buy_cost, total_cost, profit, rate, earn_point, cut_point, is_deleted, "
    "modified_time from t_position order by pos_id";
const char* const kTradeColumns =
    "select tr_id, pos_id, amount, price, tax, changefee, commission, earn_point, cut_point, is_deleted, "
    "modified_time from t_transaction order by tr_id";
} // namespace

void TestSync::rateAndStatisticsFiguresBeyondTheBound_data()
{
    // The same bound as for holdings and trades, applied to the three rate tables and the
    // statistics. A row names the JSON array, the member to spoil, its raw value and the table to
    // look in.
    QTest::addColumn<QByteArray>("array");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("value"); // raw JSON
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("kept");
    struct Row
    {
        const char* tag;
        const char* array;
        const char* member;
        const char* value;
        const char* table;
        bool kept;
    };
    // A rate row's own rate is bound by the limit, unlike a holding's: the text 1e300 for a week
    // rate is refused here. A word still reads as 0 and is stored, while NaN, inf or 1e999 as text
    // is refused, since it does name a number, but not a finite one.
    const Row rows[] = {
        {"week profit 1e308", "portfolioweeklyrate", "profit", "1e308", "t_portfolio_weekly_rate", false},
        {"week total cost -1e308", "portfolioweeklyrate", "totalCost", "-1e308", "t_portfolio_weekly_rate", false},
        {"week rate as text 1e300", "portfolioweeklyrate", "rate", "\"1e300\"", "t_portfolio_weekly_rate", false},
        {"week profit below the bound", "portfolioweeklyrate", "profit", "-999999999999.99", "t_portfolio_weekly_rate",
         true},
        {"month profit at the bound", "portfoliomonthlyrate", "profit", "1e12", "t_portfolio_monthly_rate", false},
        {"month total cost 1e308", "portfoliomonthlyrate", "totalCost", "1e308", "t_portfolio_monthly_rate", false},
        {"year profit -1e308", "portfolioyearlyrate", "profit", "-1e308", "t_portfolio_yearly_rate", false},
        {"year total cost as text 1e300", "portfolioyearlyrate", "totalCost", "\"1e300\"", "t_portfolio_yearly_rate",
         false},
        {"year total cost below the bound", "portfolioyearlyrate", "totalCost", "999999999999.99",
         "t_portfolio_yearly_rate", true},
        {"statistics win rate 1e308", "portfolioanalysis", "winRate", "1e308", "t_portfolio_analysis", false},
        {"statistics annual rate -1e308", "portfolioanalysis", "annualRate", "-1e308", "t_portfolio_analysis", false},
        {"statistics Sharpe ratio 1e308", "portfolioanalysis", "sharpeRate", "1e308", "t_portfolio_analysis", false},
        {"statistics drawdown as text 1e300", "portfolioanalysis", "drawdownRate", "\"1e300\"", "t_portfolio_analysis",
         false},
        {"statistics frequency 1e308", "portfolioanalysis", "transFrequency", "1e308", "t_portfolio_analysis", false},
        {"statistics deviation below the bound", "portfolioanalysis", "standDev", "999999999999.99",
         "t_portfolio_analysis", true},
        // A text naming no finite number is no figure of 0.
        {"week rate as text NaN", "portfolioweeklyrate", "rate", "\"NaN\"", "t_portfolio_weekly_rate", false},
        {"month profit as text inf", "portfoliomonthlyrate", "profit", "\"inf\"", "t_portfolio_monthly_rate", false},
        {"year total cost as text -Infinity", "portfolioyearlyrate", "totalCost", "\"-Infinity\"",
         "t_portfolio_yearly_rate", false},
        {"statistics win rate as text 1e999", "portfolioanalysis", "winRate", "\"1e999\"", "t_portfolio_analysis",
         false},
        {"statistics Sharpe ratio as text NaN", "portfolioanalysis", "sharpeRate", "\"NaN\"", "t_portfolio_analysis",
         false},
        // A word reads 0 as it always did.
        {"week profit as a word", "portfolioweeklyrate", "profit", "\"abc\"", "t_portfolio_weekly_rate", true},
    };
    for (const Row& r : rows)
        QTest::newRow(r.tag) << QByteArray(r.array) << QByteArray(r.member) << QByteArray(r.value) << QString(r.table)
                             << r.kept;
}

void TestSync::rateAndStatisticsFiguresBeyondTheBound()
{
    QFETCH(QByteArray, array);
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, value);
    QFETCH(QString, table);
    QFETCH(bool, kept);
    const QString db = installDatabase();
    // Statistics are keyed by the portfolio alone, rate rows by portfolio and period. That
    // difference runs through the builder below.
    const bool stats = array == "portfolioanalysis";
    // Three rows, each of its own period (or portfolio); the first and the
    // last carry the figure. Written by hand, as a server writes 1e308.
    auto row = [&](int n, const QByteArray& figure) {
        // Derives a separate period from n: 3 gives the week 2014-01-03, the month 2014-03 or the
        // year 2013. With equal periods the three rows would fall on one and the counts below
        // would prove nothing.
        QByteArray period;
        if (array == "portfolioweeklyrate")
            period = "\"weekDate\":\"2014-01-0" + QByteArray::number(n) + "\"";
        else if (array == "portfoliomonthlyrate")
            period = "\"yearmonth\":\"2014-0" + QByteArray::number(n) + "\"";
        else if (array == "portfolioyearlyrate")
            period = "\"year\":" + QByteArray::number(2010 + n);
        const QByteArray id = stats ? "\"pfid\":" + QByteArray::number(n) : "\"portfolioId\":1," + period;
        // Row n is stamped n seconds after kT0, so the refused rows 3 and 4 can be told apart in
        // t_sync_refused by their stamps, without the test having to know how a portfolio and
        // period are written as a key.
        QByteArray out = "{" + id + ",\"modifiedTime\":" + QByteArray::number(kT0 + n * 1000);
        out += stats ? ",\"riskLevel\":3" : ",\"deleted\":0";
        if (!figure.isNull())
            out += ",\"" + member + "\":" + figure;
        return out + "}";
    };
    const QByteArray bad = "{\"" + array + "\":[" + row(3, value) + "," + row(1, QByteArray()) + "," + row(4, value) + "]}";
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(bad)));
    const QString logged = QString::fromLatin1(member) + " is beyond what the book holds";
    if (kept) {
        QCOMPARE(count(db, table), 3);
        QCOMPARE(log.count(logged), 0);
        QCOMPARE(count(db, "t_sync_refused"), 0);
        return;
    }
    QCOMPARE(count(db, table), 1);
    QCOMPARE(log.count(logged), 2);
    // Waited for, each under its portfolio and period, from its stamp.
    const QList<QVariantList> waited =
        SqliteFile::rows(db, "select kind, modified_time from t_sync_refused order by modified_time");
    QCOMPARE(waited, QList<QVariantList>({{QString::fromLatin1(array), kT0 + 3000}, {QString::fromLatin1(array), kT0 + 4000}}));
    // What the profit pages read: the good row alone.
    if (array == "portfolioweeklyrate")
        QCOMPARE(TYPFAnalyzeService::allWeekRateEntities().size(), 1);
    if (stats)
        QVERIFY(!TYPFAnalyzeService::pfAnalysisEntityForPFId(3).has_value());

    // The same rows whole: stored, and no longer waited for.
    const QByteArray whole = "{\"" + array + "\":[" + row(3, QByteArray()) + "," + row(1, QByteArray()) + ","
        + row(4, QByteArray()) + "]}";
    // The rows come back with the stamps they were refused at. An equal stamp is enough to end the
    // wait; the server does not have to change a record for it to be accepted.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(whole)));
    QCOMPARE(count(db, table), 3);
    QCOMPARE(count(db, "t_sync_refused"), 0);
}

// The issue's case: a fresh sign-in whose first reply carries five holdings
// and a trade with figures past the bound, and a good trade stamped 2 s
// after them. The next request asks from the oldest refused stamp, and the
// same records whole make the book the server's.
void TestSync::refusedRecordsAreAskedForAgain()
{
    // Follows refused records through a full round: a first reply with six records past the bound,
    // the request that comes after it, and the same records whole. At the end the book is compared
    // with one that was never sent a bad figure.
    const QString db = installDatabase();
    QJsonArray holdings;
    // Holding i has 100 * i shares at a price of 10 + i and is stamped i - 1 seconds after kT0.
    // Holding 1 is therefore the oldest record of the reply, and the requests must go back to
    // 00:00:00 on its account.
    for (int i = 1; i <= 5; ++i)
        holdings.append(with(position(i, "LIVE", 100 * i, kT0 + (i - 1) * 1000LL, 10.0 + i), "profit", 25.5 * i));
    const QJsonObject badTrade = trade(11, 1, kT0 + 5000);
    const QJsonObject goodTrade = trade(12, 2, kT0 + 7000);
    const QJsonObject whole{{"position", holdings}, {"transaction", QJsonArray{badTrade, goodTrade}}};

    // Each holding with another figure past the bound, the trade with its price.
    const QList<QPair<QString, QJsonValue>> broken{
        {"profit", 1e308}, {"earnpoint", -1e308}, {"cutpoint", QJsonValue("1e300")}, {"price", 1e308}, {"buy_cost", -1e308}};
    QJsonArray brokenHoldings;
    for (int i = 0; i < 5; ++i)
        brokenHoldings.append(with(holdings.at(i).toObject(), broken.at(i).first, broken.at(i).second));
    const QJsonObject first{{"position", brokenHoldings},
                            {"transaction", QJsonArray{with(badTrade, "price", 1e308), goodTrade}}};
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(first)));
    // Five holdings and one trade, each with one bad figure and so one line each.
    QCOMPARE(log.count("is beyond what the book holds"), 6);
    QCOMPARE(count(db, "t_position"), 0);
    QCOMPARE(SqliteFile::rows(db, "select tr_id from t_transaction"), QList<QVariantList>({{12}}));
    // Not from the good trade's stamp (00:00:07): from the oldest refused one.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
    QCOMPARE(requestedFrom(m_server), watermarkAfter(0));

    // The server's replies whole again: the book is the server's.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(whole)));
    QCOMPARE(count(db, "t_sync_refused"), 0);
    // With nothing refused any more the newest stored stamp counts again, which is trade 12's, 7
    // seconds after kT0.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(7));
    // 100 * 11 + 200 * 12 + 300 * 13 + 400 * 14 + 500 * 15 = 20500. The server's prices are the
    // ones stored because none of these holdings was in the book before.
    QCOMPARE(SqliteFile::scalar(db, "select sum(price * amount) from t_position").toDouble(),
             100 * (11.0 + 2 * 12 + 3 * 13 + 4 * 14 + 5 * 15));
    // As a second installation holds the same book synchronised whole at once.
    const QList<QVariantList> book = SqliteFile::rows(db, kBookColumns);
    const QList<QVariantList> trades = SqliteFile::rows(db, kTradeColumns);
    QCOMPARE(book.size(), 5);
    QCOMPARE(trades.size(), 2);
    // Moves the app onto a new home, so both lists had to be read from the first book before this
    // line.
    const QString second = installDatabase();
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(whole)));
    QCOMPARE(SqliteFile::rows(second, kBookColumns), book);
    QCOMPARE(SqliteFile::rows(second, kTradeColumns), trades);
}

// A holding that stays past the bound pins what the requests ask from, and
// holds no other record back: each reply from its stamp brings the records
// changed since, which are stored (a change, a new record, a deletion) as
// they would be without it, and a reply brought again changes nothing.
void TestSync::refusedRecordHoldsNoOtherBack()
{
    const QString db = installDatabase();
    // Holding 1 has a price past the bound in every reply but the last. Its stamp is the oldest of
    // all, so while it is refused the watermark cannot pass 00:00:00.
    const QJsonObject stuck = position(1, "LIVE", 100, kT0, 1e308);
    const QJsonObject held = position(2, "LIVE", 200, kT0 + 1000, 10.0);
    const QJsonObject sold = trade(11, 2, kT0 + 2000);
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(
        encoded(QJsonObject{{"position", QJsonArray{stuck, held}}, {"transaction", QJsonArray{sold}}})));
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
    // The phone's own quote for holding 2.
    QVERIFY(SqliteFile::exec(db, "update t_position set price = 12.5, assets = 2500 where pos_id = 2"));

    // Meanwhile on the server: holding 2 bought up to 300, a new trade, the
    // old trade deleted, a new holding. The reply from holding 1's stamp
    // brings them all, and holding 1 as it still is.
    const QJsonObject second{
        {"position", QJsonArray{stuck, position(2, "LIVE", 300, kT0 + 10000, 10.0), position(3, "LIVE", 50, kT0 + 13000, 8.0)}},
        {"transaction", QJsonArray{with(sold, "isDeleted", 1), trade(12, 2, kT0 + 11000)}}};
    // The first round brings the changes and the second is the same reply again. The expectations
    // are the same for both, as equal stamps are written over with equal values.
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(TYSyncService::applyDataSyncResponse(encoded(second)));
        // Holding 2 keeps the phone's price of 12.5, so its assets are 300 * 12.5 = 3750. Holding
        // 3 is new to the book and takes the server's price: 50 * 8 = 400. Holding 1 must not
        // appear.
        QCOMPARE(SqliteFile::rows(db, "select pos_id, amount, price, assets, modified_time from t_position order by pos_id"),
                 QList<QVariantList>({{2, 300, 12.5, 3750.0, QString::number(kT0 + 10000)},
                                      {3, 50, 8.0, 400.0, QString::number(kT0 + 13000)}}));
        QCOMPARE(SqliteFile::rows(db, "select tr_id, is_deleted from t_transaction order by tr_id"),
                 QList<QVariantList>({{11, 1}, {12, 0}}));
        // The reply before the loop logged one refusal and each round adds one more, so the stuck
        // record was looked at again every time and not skipped because it was already noted.
        QCOMPARE(log.count("price is beyond what the book holds"), 1 + round);
        QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
        // Still one row after several refusals of the same record: a repeated refusal replaces the
        // note and does not add another.
        QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
                 QList<QVariantList>({{QStringLiteral("position"), QStringLiteral("1"), kT0}}));
    }
    // What the screens read: holding 2 at the phone's price, the new holding
    // at the server's, the deleted trade gone.
    QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).size(), 2);
    QCOMPARE(TYPositionService::positionWithPosId(2)->price(), 12.5);
    QVERIFY(!TYTransactionService::transactionWithTransId(11).has_value());

    // Once it reads right it is stored, and the requests move on.
    QJsonObject third = second;
    // Sent with a newer stamp this time, 20 seconds after kT0. Nothing else in the book is as new,
    // so the watermark jumps straight to it.
    third["position"] = QJsonArray{position(1, "LIVE", 100, kT0 + 20000, 9.0)};
    third["transaction"] = QJsonArray{};
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(third)));
    QCOMPARE(count(db, "t_sync_refused"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(20));
    QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).size(), 3);
}

// A deletion marker the book refuses a member of is still a deletion: its
// row is marked deleted with the marker's stamp (stored deleted with its
// key alone when the book does not hold it), nothing else of it is
// written, and nothing is waited for. Left live, the record would show
// forever, since the server never changes a deleted record again.
void TestSync::deletionWithRefusedMembersIsApplied()
{
    const QString db = installDatabase();
    // The week row has a stamp of its own, which the rows of fullReply() do not, because its
    // deletion below must count as newer than the row stored.
    const QJsonObject week{{"portfolioId", 1}, {"weekDate", "2014-01-06"}, {"rate", 1.5}, {"profit", 150},
                           {"deleted", 0}, {"modifiedTime", kT0}};
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{
        {"position", QJsonArray{position(1, "LIVE", 100, kT0)}},
        {"transaction", QJsonArray{trade(11, 1, kT0)}},
        {"portfolioweeklyrate", QJsonArray{week}}})));

    // Four deletion markers, each with a member the book refuses: a price, a negative share count,
    // a commission and a week's profit. The trade's flag is the JSON value true and not 1, so both
    // spellings are covered.
    const QJsonObject markers{
        {"position", QJsonArray{with(with(position(1, "LIVE", 100, kT0 + 5000), "isDeleted", 1), "price", 1e308),
                                // A marker for a holding the book never held: stored
                                // deleted, with its key alone.
                                with(with(position(7, "LIVE", -5, kT0 + 5000), "isDeleted", 1), "profit", 1e308)}},
        {"transaction", QJsonArray{with(with(trade(11, 1, kT0 + 6000), "isDeleted", true), "commission", -1e308)}},
        {"portfolioweeklyrate",
         QJsonArray{with(with(with(week, "deleted", 1), "profit", QJsonValue("1e300")), "modifiedTime", kT0 + 7000)}}};
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(markers)));
    // One line per marker. Holding 7 has two bad members, the amount and the profit, yet is logged
    // once, under the amount.
    QCOMPARE(log.count("a deletion applied without its members: "), 4);
    QVERIFY(log.contains("a deletion applied without its members: price is beyond what the book holds (1e+308)"));
    QVERIFY(log.contains("a deletion applied without its members: amount is a negative share count (-5)"));
    QVERIFY(!log.contains("a record skipped"));
    // Holding 1 keeps the price of 99 it was stored with, while the flag and the stamp come from
    // the marker. Holding 7 was never in the book and has 0 where the marker's figures were left
    // out.
    QCOMPARE(SqliteFile::rows(db, "select pos_id, is_deleted, price, modified_time from t_position order by pos_id"),
             QList<QVariantList>({{1, 1, 99.0, QString::number(kT0 + 5000)}, {7, 1, 0.0, QString::number(kT0 + 5000)}}));
    QCOMPARE(SqliteFile::rows(db, "select tr_id, is_deleted, commission, modified_time from t_transaction"),
             QList<QVariantList>({{11, 1, 0.0, QString::number(kT0 + 6000)}}));
    QCOMPARE(SqliteFile::rows(db, "select is_deleted, profit, modified_time from t_portfolio_weekly_rate"),
             QList<QVariantList>({{1, 150.0, QString::number(kT0 + 7000)}}));
    QCOMPARE(count(db, "t_sync_refused"), 0);
    // The newest stamp in the book is the week row's, at 7 seconds, but the watermark is the
    // trade's, at 6: rate rows do not move it.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(6));
    QVERIFY(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).isEmpty());
    QVERIFY(!TYTransactionService::transactionWithTransId(11).has_value());
    QVERIFY(TYPFAnalyzeService::allWeekRateEntities().isEmpty());
}

// A record the table refuses (a constraint) is waited for like one the
// reading refuses.
void TestSync::recordRefusedByTheTableIsAskedForAgain()
{
    const QString db = installDatabase();
    // raise(abort) undoes the failing statement and leaves the transaction open, so the service
    // can note the refusal and go on. rolledBackTransactionStopsTheStep uses raise(rollback) to
    // show the other outcome.
    QVERIFY(SqliteFile::exec(db, "create trigger bad_trade before insert on t_transaction when new.tr_id = 12 "
                                 "begin select raise(abort, 'bad record'); end"));
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(fullReply())));
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
             QList<QVariantList>({{QStringLiteral("transaction"), QStringLiteral("12"), 1388505400000LL}}));
    // Trade 12's stamp, 2013-12-31 23:56:40, not the newest holding's.
    QCOMPARE(TYSyncService::clientFromDateString(), QStringLiteral("2013-12-31 23:56:40"));
    QVERIFY(SqliteFile::exec(db, "drop trigger bad_trade"));
    // The same reply once more with the trigger gone: trade 12 is now stored, and the records
    // stored the first time are written again at their equal stamps.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(fullReply())));
    QCOMPARE(SqliteFile::rows(db, "select tr_id from t_transaction order by tr_id"), QList<QVariantList>({{11}, {12}, {13}}));
    QCOMPARE(count(db, "t_sync_refused"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), QStringLiteral("2014-01-01 00:00:00"));
}

// A record whose key does not read cannot be told apart from another, but
// it is asked for again all the same, until a reply of its kind no longer
// refuses one.
void TestSync::recordWithoutKeyHoldsTheWatermark()
{
    const QString db = installDatabase();
    const QJsonObject good = position(2, "LIVE", 10, kT0 + 10000);
    QJsonObject unkeyed = position(1, "LIVE", 100, kT0);
    // The stamp is still good, so the record can hold the watermark at 00:00:00 although no key
    // can be noted for it.
    unkeyed["pos_id"] = 1.5;
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"position", QJsonArray{unkeyed, good}}})));
    QCOMPARE(log.count("pos_id is not a whole number in range (1.5)"), 1);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
    // A reply of other kinds says nothing about it.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"transaction", QJsonArray{trade(11, 2, kT0 + 12000)}}})));
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
    // Repaired on the server: stored, and the requests move on.
    QVERIFY(TYSyncService::applyDataSyncResponse(
        encoded(QJsonObject{{"position", QJsonArray{position(1, "LIVE", 100, kT0), good}}})));
    QCOMPARE(count(db, "t_position"), 2);
    QCOMPARE(count(db, "t_sync_refused"), 0);
    // The trade stored by the reply of other kinds is the newest record, 12 seconds after kT0. It
    // could not move the watermark while the record without a key was open.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(12));
}

// A refused record without a stamp is asked for again from where the reply
// that brought it was asked from.
void TestSync::refusedRecordWithoutStamp()
{
    const QString db = installDatabase();
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"position", QJsonArray{position(1, "LIVE", 100, kT0 + 10000)}}})));
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(10));
    // Built with a stamp of 0 and then stripped of modifiedTime, so its createdTime of 0 is still
    // there. That it does not pull the watermark back to 1970 shows that createdTime is not used
    // as a substitute.
    QJsonObject unstamped = with(trade(11, 1, 0), "price", 1e308);
    unstamped.remove("modifiedTime");
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(
        encoded(QJsonObject{{"transaction", QJsonArray{unstamped, trade(12, 1, kT0 + 20000)}}})));
    QCOMPARE(count(db, "t_transaction"), 1);
    // Trade 12 was stored at 20 seconds, yet the requests stay at 10, the watermark when the reply
    // was applied. Moving on to 20 would leave a gap in which trade 11 might lie.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(10));
    unstamped["price"] = 9.5;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"transaction", QJsonArray{unstamped}}})));
    // Stored although it still has no stamp, and the wait ends with it. The watermark can then
    // follow trade 12.
    QCOMPARE(count(db, "t_transaction"), 2);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(20));
}

// Without the table of refused records (a database whose scripts have not
// run yet), a reply that refuses a record is not written at all, so that
// nothing refused is lost: the request asks from the same point again. A
// reply that refuses nothing is written as before.
void TestSync::refusedRecordsNeedTheirTable()
{
    const QString db = installDatabase();
    QVERIFY(SqliteFile::exec(db, "drop table t_sync_refused"));
    // A reply without a refusal never needs the missing table, so it is written as usual.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"position", QJsonArray{position(1, "LIVE", 100, kT0)}}})));
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
    LogCapture log;
    QVERIFY(!TYSyncService::applyDataSyncResponse(encoded(QJsonObject{
        {"position", QJsonArray{with(position(2, "LIVE", 5, kT0 + 1000), "profit", 1e308), position(3, "LIVE", 5, kT0 + 9000)}}})));
    QVERIFY(log.contains("no such table: t_sync_refused"));
    // Holding 3 was in order and is left out all the same. Stored, its stamp of 9 seconds would
    // move the requests past holding 2, of whose refusal there would be no record.
    QCOMPARE(count(db, "t_position"), 1);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
}

// A record refused and waited for that the server no longer sends (a rate
// row it dropped, a trade deleted outright): a reply to a request that
// asked from at or before its stamp and carries its kind without any row of
// its kind and key ends the wait, and the requests move on from the newest
// stored stamp. Kept, it would pin every request to its stamp, and each
// would bring the whole book again. A reply that carries it still refused,
// or carries nothing of its kind, says nothing of the sort.
void TestSync::refusedRecordTheServerDropsIsNoLongerWaitedFor_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("refused");
    QTest::addColumn<QJsonArray>("others"); // what the last reply carries of the kind
    // False when the last reply has no array of the kind at all. An array that is there but empty
    // counts as carrying it, which is how the "statistics" row ends its wait.
    QTest::addColumn<bool>("carriesKind");
    // Builds a rate row for any of the three periods; the caller names the period member, since it
    // differs between the week, month and year arrays.
    auto rate = [](const char* periodKey, const QJsonValue& period, qint64 stamp) {
        return QJsonObject{{"portfolioId", 1}, {periodKey, period}, {"rate", 1.5}, {"deleted", 0}, {"modifiedTime", stamp}};
    };
    QTest::newRow("holding") << "position" << with(position(1, "LIVE", 100, kT0), "price", 1e308)
                             << QJsonArray{position(3, "LIVE", 50, kT0 + 11000)} << true;
    QTest::newRow("trade") << "transaction" << with(trade(11, 2, kT0), "price", 1e308)
                           << QJsonArray{trade(13, 2, kT0 + 11000)} << true;
    QTest::newRow("week rate") << "portfolioweeklyrate"
                               << with(rate("weekDate", "2014-01-06", kT0), "profit", 1e308)
                               << QJsonArray{rate("weekDate", "2014-01-13", kT0 + 11000)} << true;
    QTest::newRow("month rate") << "portfoliomonthlyrate" << with(rate("yearmonth", "2013-12", kT0), "profit", 1e308)
                                << QJsonArray{rate("yearmonth", "2014-01", kT0 + 11000)} << true;
    QTest::newRow("year rate") << "portfolioyearlyrate" << with(rate("year", 2013, kT0), "totalCost", -1e308)
                               << QJsonArray{rate("year", 2014, kT0 + 11000)} << true;
    QTest::newRow("statistics") << "portfolioanalysis"
                                << QJsonObject{{"pfid", 1}, {"winRate", 1e308}, {"modifiedTime", kT0}} << QJsonArray{}
                                << true;
    // The same refused trade as in the "trade" row, but the last reply has no "transaction"
    // member. It cannot be told from such a reply whether the trade still exists, so the wait must
    // go on.
    QTest::newRow("trade, a reply without trades") << "transaction" << with(trade(11, 2, kT0), "price", 1e308)
                                                   << QJsonArray{} << false;
}

void TestSync::refusedRecordTheServerDropsIsNoLongerWaitedFor()
{
    QFETCH(QString, kind);
    QFETCH(QJsonObject, refused);
    QFETCH(QJsonArray, others);
    QFETCH(bool, carriesKind);
    const QString db = installDatabase();
    // The book a server asked from the start, or from 00:00:00, sends:
    // holding 2 and trade 12, and what it sends of the kind.
    auto reply = [&](const QJsonArray& ofKind, bool withKind) {
        // Holding 2 and trade 12 are in every reply, unless their array is the one taken out.
        // Trade 12, at 12 seconds, is the newest record and gives the watermark expected once
        // nothing is waited for.
        QJsonObject out{{"position", QJsonArray{position(2, "LIVE", 200, kT0 + 10000)}},
                        {"transaction", QJsonArray{trade(12, 2, kT0 + 12000)}}};
        if (!withKind) {
            out.remove(kind);
            return out;
        }
        // For holdings and trades this starts from the array already there, and for the other
        // kinds from an empty one, so the array is present even when nothing is appended to it.
        QJsonArray all = out.value(kind).toArray();
        for (const QJsonValue& r : ofKind)
            all.append(r);
        out.insert(kind, all);
        return out;
    };
    LogCapture log;
    const SentSync first = sendSync(m_server, reply({refused}, true));
    QVERIFY(!first.returnCode.isNull());
    QVERIFY(first.apply());
    // Kind and stamp are compared but the key is not, since its written form differs from kind to
    // kind.
    QCOMPARE(SqliteFile::rows(db, "select kind, modified_time from t_sync_refused"),
             QList<QVariantList>({{kind, kT0}}));
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));

    // Sent again still refused: still waited for.
    const SentSync again = sendSync(m_server, reply({refused}, true));
    QCOMPARE(again.askedFrom, watermarkAfter(0));
    QVERIFY(again.apply());
    QCOMPARE(count(db, "t_sync_refused"), 1);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));

    // No longer sent.
    const SentSync dropped = sendSync(m_server, reply(others, carriesKind));
    QCOMPARE(dropped.askedFrom, watermarkAfter(0));
    QVERIFY(dropped.apply());
    if (!carriesKind) {
        QCOMPARE(count(db, "t_sync_refused"), 1);
        QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(0));
        return;
    }
    QCOMPARE(count(db, "t_sync_refused"), 0);
    // The replacement records are stamped at 11 seconds, so the 12 expected comes from trade 12
    // for every kind, rates and statistics included.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(12));
    QCOMPARE(requestedFrom(m_server), watermarkAfter(12));
    // The book holds what the server sent, the refused record nowhere.
    QCOMPARE(SqliteFile::rows(db, "select pos_id from t_position order by pos_id"),
             kind == "position" ? QList<QVariantList>({{2}, {3}}) : QList<QVariantList>({{2}}));
    QCOMPARE(SqliteFile::rows(db, "select tr_id from t_transaction order by tr_id"),
             kind == "transaction" ? QList<QVariantList>({{12}, {13}}) : QList<QVariantList>({{12}}));
    // The first reply and its repetition were refused; the third did not contain the record and so
    // logged nothing.
    QCOMPARE(log.count("is beyond what the book holds"), 2);
}

// A reply applied after a later one only ends the wait for records that
// were waited for when its request went out: one refused after that, older
// than what the request asked from or not, may be newer than the reply.
void TestSync::lateReplyDropsNoRefusalItWasNotAskedFor_data()
{
    // The request asks from 00:00:10. A stamp of 5 lies before that and could not have been in its
    // reply; a stamp of 15 lies after it, and the reply lacks the trade merely because it was made
    // too early.
    QTest::addColumn<int>("refusedAt"); // the refused trade's stamp, in seconds after 00:00:00
    QTest::newRow("stamped before what the request asked from") << 5;
    QTest::newRow("stamped after what the request asked from") << 15;
}

void TestSync::lateReplyDropsNoRefusalItWasNotAskedFor()
{
    QFETCH(int, refusedAt);
    const QString db = installDatabase();
    // Gives the book its newest stored stamp of 10 seconds, from which the late request will ask.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"position", QJsonArray{position(1, "LIVE", 100, kT0 + 10000)}}})));
    // Sent now, applied late.
    const SentSync late = sendSync(m_server, QJsonObject{{"transaction", QJsonArray{trade(12, 1, kT0 + 10000)}}});
    QCOMPARE(late.askedFrom, watermarkAfter(10));
    // Meanwhile another reply refuses trade 11.
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(
        QJsonObject{{"transaction", QJsonArray{with(trade(11, 1, kT0 + refusedAt * 1000LL), "price", 1e308)}}})));
    // The older of the refused stamp and the newest stored one. For 5 that is 5; for 15 it is 10,
    // because a refused record newer than everything stored does not move the requests forward.
    const int waitedFrom = std::min(10, refusedAt);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(waitedFrom));

    QVERIFY(late.apply());
    // Trade 12 from the late reply is stored as usual. The rule for late replies limits what they
    // may end, not what they may bring.
    QCOMPARE(SqliteFile::rows(db, "select tr_id from t_transaction"), QList<QVariantList>({{12}}));
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
             QList<QVariantList>({{QStringLiteral("transaction"), QStringLiteral("11"), kT0 + refusedAt * 1000LL}}));
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(waitedFrom));

    // The next request asks for it; a reply without it ends the wait.
    const SentSync next = sendSync(m_server, QJsonObject{{"transaction", QJsonArray{trade(12, 1, kT0 + 10000)}}});
    // This request went out after the refusal was kept and asks from no later than its stamp, so
    // this time a reply without trade 11 does mean that the server has dropped it.
    QCOMPARE(next.askedFrom, watermarkAfter(waitedFrom));
    QVERIFY(next.apply());
    QCOMPARE(count(db, "t_sync_refused"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(10));
}

// Two runs of one user share the book, and either may keep a refused
// record while the other's request is out. A reply applied late ends the
// wait only for the records kept before its request went out, whichever
// run kept them and whichever applies it: here holding 5, refused before
// run A's request, is gone from A's reply and no longer waited for, while
// trade 11, refused by a reply to a request sent after A's, with trade 13
// stored after it, stays waited for. Dropped, it would never be asked for
// again: every later request would ask from trade 13's stamp. The next
// request, of either run, ends the wait once trade 11 is gone for good.
void TestSync::refusalKeptWhileARequestIsOutStays_data()
{
    QTest::addColumn<bool>("keptByAnotherRun"); // who sent the request whose reply keeps trade 11
    // The case in which the row for trade 11 exists before run A's request and is then renewed by
    // a newer refusal. The newer one must count as kept after the request, although the key is the
    // same.
    QTest::addColumn<bool>("keptAgain");        // trade 11 waited for already, at an older stamp
    QTest::addColumn<bool>("endedByAnotherRun"); // who sends the request that ends the wait
    QTest::newRow("kept by another run, ended by this one") << true << false << false;
    QTest::newRow("kept by another run, ended by it") << true << false << true;
    QTest::newRow("kept again at a newer stamp by another run") << true << true << false;
    QTest::newRow("kept by this run, ended by this one") << false << false << false;
    QTest::newRow("kept by this run, ended by another one") << false << false << true;
}

void TestSync::refusalKeptWhileARequestIsOutStays()
{
    QFETCH(bool, keptByAnotherRun);
    QFETCH(bool, keptAgain);
    QFETCH(bool, endedByAnotherRun);
    const QString db = installDatabase();
    const QJsonObject held = position(1, "LIVE", 100, kT0 + 10000);
    QJsonArray firstTrades{trade(12, 1, kT0 + 10000)};
    if (keptAgain)
        firstTrades.append(with(trade(11, 1, kT0 + 11000), "price", 1e308));
    LogCapture log;
    // Holding 1 and trade 12 are stored at 10 seconds; holding 5 is refused at 12 and, with
    // keptAgain, trade 11 at 11. Both refused stamps are newer than what is stored, so the request
    // that follows asks from 10.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{
        {"position", QJsonArray{held, with(position(5, "LIVE", 10, kT0 + 12000), "profit", 1e308)}},
        {"transaction", firstTrades}})));
    QCOMPARE(count(db, "t_sync_refused"), keptAgain ? 2 : 1);

    // Run A's request goes out; its reply, applied late, carries neither.
    const QJsonObject lateReply{{"position", QJsonArray{held}}, {"transaction", QJsonArray{trade(12, 1, kT0 + 10000)}}};
    // The request goes out here, which fixes what counts as kept before it. Its reply is held in a
    // variable until the other request has been answered and written.
    const SentSync late = sendSync(m_server, lateReply);
    QVERIFY(!late.returnCode.isNull());
    QCOMPARE(late.askedFrom, watermarkAfter(10));

    // Meanwhile a request of the other run, or of this one, is answered and
    // applied: trade 11 refused at 00:00:15, trade 13 stored.
    const QJsonObject inFlight{{"transaction", QJsonArray{with(trade(11, 1, kT0 + 15000), "price", 1e308),
                                                           trade(13, 1, kT0 + 20000)}}};
    if (keptByAnotherRun) {
        QCOMPARE(syncInAnotherRun(m_server, inFlight), watermarkAfter(10));
    } else {
        const SentSync own = sendSync(m_server, inFlight);
        QCOMPARE(own.askedFrom, watermarkAfter(10));
        QVERIFY(own.apply());
    }
    // Trade 11 is waited for at 15 seconds in all five cases. Where it was noted at 11 before, the
    // newer refused version has replaced the older stamp.
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused order by kind"),
             QList<QVariantList>({{QStringLiteral("position"), QStringLiteral("5"), kT0 + 12000},
                                  {QStringLiteral("transaction"), QStringLiteral("11"), kT0 + 15000}}));

    QVERIFY(late.apply());
    // Holding 5 is gone, as it was kept before the request and the reply has holdings without it.
    // Trade 11 stays although the same reply has trades without it. Going by the stamps alone,
    // both would have been dropped.
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
             QList<QVariantList>({{QStringLiteral("transaction"), QStringLiteral("11"), kT0 + 15000}}));
    // 15 and not 20: trade 13 is stored at 20 seconds, but the refusal of trade 11 holds the
    // requests back.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(15));
    QCOMPARE(SqliteFile::rows(db, "select pos_id from t_position"), QList<QVariantList>({{1}}));
    QCOMPARE(SqliteFile::rows(db, "select tr_id from t_transaction order by tr_id"), QList<QVariantList>({{12}, {13}}));

    // Trade 11 deleted outright on the server: the next request asks for it,
    // and its reply without it ends the wait.
    const QJsonObject after{{"position", QJsonArray{held}},
                            {"transaction", QJsonArray{trade(12, 1, kT0 + 10000), trade(13, 1, kT0 + 20000)}}};
    if (endedByAnotherRun) {
        QCOMPARE(syncInAnotherRun(m_server, after), watermarkAfter(15));
    } else {
        const SentSync next = sendSync(m_server, after);
        QCOMPARE(next.askedFrom, watermarkAfter(15));
        QVERIFY(next.apply());
    }
    QCOMPARE(count(db, "t_sync_refused"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(20));
}

// A book whose scripts have not yet added the count of replies that kept a
// refused record: a refusal is kept and asked for as before, but no reply
// ends the wait by leaving it out, since when it was kept is not known.
// Once the scripts run, a record kept before counts as kept before any
// request, and the next reply without it ends the wait.
void TestSync::refusalsOfABookWithoutTheirCount()
{
    const QString db = installDatabase();
    // Together with the next line this takes the database back to what it was before script 17:
    // refusals can be noted, but not when they were kept in relation to the requests.
    QVERIFY(SqliteFile::exec(db, "drop table t_sync_refusals_kept"));
    QVERIFY(SqliteFile::exec(db, "alter table t_sync_refused drop column kept_at"));
    const QJsonObject held = position(1, "LIVE", 100, kT0 + 10000);
    LogCapture log;
    const SentSync first = sendSync(m_server, QJsonObject{
        {"position", QJsonArray{held}},
        {"transaction", QJsonArray{with(trade(11, 1, kT0 + 15000), "price", 1e308), trade(13, 1, kT0 + 20000)}}});
    QVERIFY(first.apply());
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
             QList<QVariantList>({{QStringLiteral("transaction"), QStringLiteral("11"), kT0 + 15000}}));
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(15));

    const QJsonObject without{{"transaction", QJsonArray{trade(13, 1, kT0 + 20000)}}};
    const SentSync second = sendSync(m_server, without);
    QCOMPARE(second.askedFrom, watermarkAfter(15));
    QVERIFY(second.apply());
    // With the full tables this reply would have ended the wait. Here the refusal stays, and the
    // cost is one more request from an old stamp and not a lost record.
    QCOMPARE(count(db, "t_sync_refused"), 1);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(15));

    // The script runs again, as at the next launch.
    UserDefaults::remove(TYDataBaseManager::deltaFlagKey(17));
    // Each script has a flag in the user defaults that marks it as done. Removing the flag for 17
    // makes this call run that script again while the others stay as they are.
    TYDataBaseManager::performDatabaseDelta();
    QVERIFY(log.contains("delta 17 excute successfully."));
    // The existing row gets 0, which is lower than the count any later request can carry, so the
    // next reply may end its wait.
    QCOMPARE(SqliteFile::rows(db, "select record_key, kept_at from t_sync_refused"),
             QList<QVariantList>({{QStringLiteral("11"), 0}}));
    QCOMPARE(SqliteFile::scalar(db, "select kept from t_sync_refusals_kept").toInt(), 0);
    const SentSync third = sendSync(m_server, without);
    QCOMPARE(third.askedFrom, watermarkAfter(15));
    QVERIFY(third.apply());
    QCOMPARE(count(db, "t_sync_refused"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(20));
}

// Two syncs can be out at once (the home's and a form's, or two runs of one
// user on one book), and their replies applied in the other order. Reply A
// carries holding 7 at 100 shares (00:00:03); before it is applied, a later
// reply brings holding 7 at 100,100 shares (00:00:05) and its buy
// (00:00:06), or refuses that version of holding 7. Written back, A's older
// version would stay for good: every later request asks from past it. Kept
// out, the refusal stays until a reply brings the version it waits for.
void TestSync::lateReplyWritesNoOlderRecordBack_data()
{
    QTest::addColumn<bool>("byAnotherRun"); // who sends and applies the later request
    // When true, the later reply's holding 7 has a total cost past the bound, so the book holds
    // its old version and a note of the refused one, and not the new version itself.
    QTest::addColumn<bool>("newerRefused");  // the later reply's holding 7 past the bound
    QTest::newRow("one run, two requests out") << false << false;
    QTest::newRow("two runs on one book") << true << false;
    QTest::newRow("one run, the newer version refused") << false << true;
    QTest::newRow("two runs, the newer version refused") << true << true;
}

void TestSync::lateReplyWritesNoOlderRecordBack()
{
    QFETCH(bool, byAnotherRun);
    QFETCH(bool, newerRefused);
    const QString db = installDatabase();
    QVERIFY(TYSyncService::applyDataSyncResponse(
        encoded(QJsonObject{{"position", QJsonArray{position(7, "LIVE", 100, kT0 + 1000)}}})));

    // Sent now and applied near the end. Its holding 7 is newer than the stored one, 3 seconds
    // against 1, so a check against the table alone would let it through in the refused case.
    const SentSync late = sendSync(m_server, QJsonObject{{"position", QJsonArray{position(7, "LIVE", 100, kT0 + 3000)}}});
    QVERIFY(!late.returnCode.isNull());
    QCOMPARE(late.askedFrom, watermarkAfter(1));

    const QJsonObject newer = position(7, "LIVE", 100100, kT0 + 5000);
    const QJsonObject inFlight{{"position", QJsonArray{newerRefused ? with(newer, "total_cost", 1e308) : newer}},
                               {"transaction", QJsonArray{trade(21, 7, kT0 + 6000)}}};
    LogCapture log;
    if (byAnotherRun) {
        QCOMPARE(syncInAnotherRun(m_server, inFlight), watermarkAfter(1));
    } else {
        const SentSync own = sendSync(m_server, inFlight);
        QCOMPARE(own.askedFrom, watermarkAfter(1));
        QVERIFY(own.apply());
    }
    // Applied before and after the late reply, this same list shows that the older version neither
    // ends the wait nor changes the stamp waited for.
    const QList<QVariantList> waitedFor{{QStringLiteral("position"), QStringLiteral("7"), kT0 + 5000}};
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
             newerRefused ? waitedFor : QList<QVariantList>());

    QVERIFY(late.apply());
    // Skipped with a line in the log, no word to the user.
    QCOMPARE(log.count(QStringLiteral("DataSync: 1 position record(s) older than the book's skipped")), 1);
    const char* const holding7 = "select amount, cast(modified_time as integer) from t_position where pos_id = 7";
    // In the refused case the row keeps its first version, 100 shares at 1 second. The late
    // version has 100 shares as well, so the stamp is what tells them apart. modified_time is
    // stored as text, hence the cast in the query.
    QCOMPARE(SqliteFile::rows(db, holding7),
             QList<QVariantList>({newerRefused ? QVariantList{100, kT0 + 1000} : QVariantList{100100, kT0 + 5000}}));
    QCOMPARE(SqliteFile::rows(db, "select tr_id from t_transaction"), QList<QVariantList>({{21}}));
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
             newerRefused ? waitedFor : QList<QVariantList>());
    // With the newer version stored, trade 21 at 6 seconds is the newest record. With it refused,
    // its stamp of 5 holds the requests back by a second, which is just enough for the next reply
    // to bring it.
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(newerRefused ? 5 : 6));

    // The next sync brings holding 7 as the server holds it now.
    const SentSync next = sendSync(m_server, QJsonObject{{"position", QJsonArray{newer}},
                                                         {"transaction", QJsonArray{trade(21, 7, kT0 + 6000)}}});
    QCOMPARE(next.askedFrom, watermarkAfter(newerRefused ? 5 : 6));
    QVERIFY(next.apply());
    QCOMPARE(SqliteFile::rows(db, holding7), QList<QVariantList>({{100100, kT0 + 5000}}));
    QCOMPARE(count(db, "t_sync_refused"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(6));
}

// A record older than the row the book holds is skipped, whatever its kind
// and whether it is a deletion marker; equal stamps and a record or a row
// without a stamp are written as the reply has them.
void TestSync::olderRecordOfEachKindIsSkipped_data()
{
    // The first reply is applied, then the second, and the query reads the outcome. In most rows
    // the second has a stamp 2 seconds older, and the expected values are then those of the first.
    QTest::addColumn<QJsonObject>("first");
    QTest::addColumn<QJsonObject>("second");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<QVariantList>>("expected");
    QTest::addColumn<QString>("skipped"); // the kind whose record is skipped, none when empty
    // Takes a member out of a copy. Leaving out modifiedTime is how the rows without a stamp are
    // made; a stamp of 0 would be something else, namely a very old record.
    auto without = [](QJsonObject record, const char* member) {
        record.remove(QLatin1StringView(member));
        return record;
    };
    auto holdings = [](const QJsonObject& p) { return QJsonObject{{"position", QJsonArray{p}}}; };
    const QString holding7 =
        QStringLiteral("select amount, is_deleted, cast(modified_time as integer) from t_position where pos_id = 7");
    // The two versions differ in shares, 500 and 100, as well as in stamp, so the amount read back
    // tells which of them is in the table.
    const QJsonObject at5 = position(7, "LIVE", 500, kT0 + 5000);
    const QJsonObject at3 = position(7, "LIVE", 100, kT0 + 3000);
    const QJsonObject deletedAt3 = with(at3, "isDeleted", 1);
    QTest::newRow("holding") << holdings(at5) << holdings(at3) << holding7
                             << QList<QVariantList>({{500, 0, kT0 + 5000}}) << QStringLiteral("position");
    QTest::newRow("a deleted holding stays deleted") << holdings(with(at5, "isDeleted", 1)) << holdings(at3) << holding7
                                                     << QList<QVariantList>({{500, 1, kT0 + 5000}})
                                                     << QStringLiteral("position");
    QTest::newRow("an older deletion marker") << holdings(at5) << holdings(deletedAt3) << holding7
                                              << QList<QVariantList>({{500, 0, kT0 + 5000}})
                                              << QStringLiteral("position");
    QTest::newRow("an older deletion marker with a member refused")
        << holdings(at5) << holdings(with(deletedAt3, "total_cost", 1e308)) << holding7
        << QList<QVariantList>({{500, 0, kT0 + 5000}}) << QStringLiteral("position");
    // The marker is newer and so takes effect, but as its total cost is refused only the flag and
    // the stamp are written. The amount stays at the 100 of the older version and does not become
    // the marker's 500.
    QTest::newRow("a newer deletion marker with a member refused")
        << holdings(at3) << holdings(with(with(at5, "isDeleted", 1), "total_cost", 1e308)) << holding7
        << QList<QVariantList>({{100, 1, kT0 + 5000}}) << QString();
    // Only a strictly older record is skipped. Were equal stamps skipped too, a record refused
    // once and sent again unchanged could not be told from an old copy, and applying a reply twice
    // would log needless lines.
    QTest::newRow("equal stamps: the later reply wins") << holdings(at5) << holdings(with(at3, "modifiedTime", kT0 + 5000))
                                                        << holding7 << QList<QVariantList>({{100, 0, kT0 + 5000}})
                                                        << QString();
    // Without a stamp nothing shows the record to be older, so it is written and the column
    // becomes null. The row after this one covers the reverse, where the stored row has none.
    QTest::newRow("a record without a stamp is written") << holdings(at5) << holdings(without(at3, "modifiedTime"))
                                                         << holding7 << QList<QVariantList>({{100, 0, QVariant()}})
                                                         << QString();
    QTest::newRow("a row without a stamp is written over") << holdings(without(at5, "modifiedTime")) << holdings(at3)
                                                           << holding7 << QList<QVariantList>({{100, 0, kT0 + 3000}})
                                                           << QString();
    QTest::newRow("trade") << QJsonObject{{"transaction", QJsonArray{with(trade(21, 7, kT0 + 5000), "amount", 300)}}}
                           << QJsonObject{{"transaction", QJsonArray{trade(21, 7, kT0 + 3000)}}}
                           << QStringLiteral("select amount, cast(modified_time as integer) from t_transaction")
                           << QList<QVariantList>({{300, kT0 + 5000}}) << QStringLiteral("transaction");
    QTest::newRow("an older deletion marker of a trade")
        << QJsonObject{{"transaction", QJsonArray{trade(21, 7, kT0 + 5000)}}}
        << QJsonObject{{"transaction", QJsonArray{with(with(trade(21, 7, kT0 + 3000), "isDeleted", 1), "price", 1e308)}}}
        << QStringLiteral("select is_deleted, cast(modified_time as integer) from t_transaction")
        << QList<QVariantList>({{0, kT0 + 5000}}) << QStringLiteral("transaction");
    // A deletion the book could not write whole, of a row it never held:
    // the row is stored deleted, and the older version finds it newer.
    QTest::newRow("a deletion marker of a trade never held, with a member refused")
        << QJsonObject{{"transaction", QJsonArray{with(with(trade(21, 7, kT0 + 5000), "isDeleted", 1), "price", 1e308)}}}
        << QJsonObject{{"transaction", QJsonArray{trade(21, 7, kT0 + 3000)}}}
        << QStringLiteral("select is_deleted, cast(modified_time as integer) from t_transaction")
        << QList<QVariantList>({{1, kT0 + 5000}}) << QStringLiteral("transaction");
    // Builds a whole reply with one rate row. The members in also are inserted last and replace
    // those of the same name, so a caller can turn deleted from 0 to 1.
    auto rate = [](const char* kind, const char* periodKey, const QJsonValue& period, double value, qint64 stamp,
                   const QJsonObject& also = {}) {
        QJsonObject row{{"portfolioId", 1}, {periodKey, period}, {"rate", value}, {"deleted", 0}, {"modifiedTime", stamp}};
        for (auto it = also.begin(); it != also.end(); ++it)
            row.insert(it.key(), it.value());
        return QJsonObject{{kind, QJsonArray{row}}};
    };
    QTest::newRow("a deletion marker of a week rate never held, with a member refused")
        << rate("portfolioweeklyrate", "weekDate", "2014-01-06", 1.5, kT0 + 5000, {{"deleted", 1}, {"profit", 1e308}})
        << rate("portfolioweeklyrate", "weekDate", "2014-01-06", -0.5, kT0 + 3000)
        << QStringLiteral("select portfolio_id, week_date, is_deleted, cast(modified_time as integer) "
                          "from t_portfolio_weekly_rate")
        << QList<QVariantList>({{1, QStringLiteral("2014-01-06"), 1, kT0 + 5000}})
        << QStringLiteral("portfolioweeklyrate");
    QTest::newRow("week rate") << rate("portfolioweeklyrate", "weekDate", "2014-01-06", 1.5, kT0 + 5000)
                               << rate("portfolioweeklyrate", "weekDate", "2014-01-06", -0.5, kT0 + 3000)
                               << QStringLiteral("select rate from t_portfolio_weekly_rate")
                               << QList<QVariantList>({{1.5}}) << QStringLiteral("portfolioweeklyrate");
    QTest::newRow("month rate") << rate("portfoliomonthlyrate", "yearmonth", "2013-12", 1.5, kT0 + 5000)
                                << rate("portfoliomonthlyrate", "yearmonth", "2013-12", -0.5, kT0 + 3000)
                                << QStringLiteral("select rate from t_portfolio_monthly_rate")
                                << QList<QVariantList>({{1.5}}) << QStringLiteral("portfoliomonthlyrate");
    QTest::newRow("year rate") << rate("portfolioyearlyrate", "year", 2013, 1.5, kT0 + 5000)
                               << rate("portfolioyearlyrate", "year", 2013, -0.5, kT0 + 3000)
                               << QStringLiteral("select rate from t_portfolio_yearly_rate")
                               << QList<QVariantList>({{1.5}}) << QStringLiteral("portfolioyearlyrate");
    // The age check goes by portfolio and period together. The second row is older but belongs to
    // another week, so it is a new row and nothing is skipped.
    QTest::newRow("a rate of another period is written")
        << rate("portfolioweeklyrate", "weekDate", "2014-01-06", 1.5, kT0 + 5000)
        << rate("portfolioweeklyrate", "weekDate", "2014-01-13", -0.5, kT0 + 3000)
        << QStringLiteral("select week_date, rate from t_portfolio_weekly_rate order by week_date")
        << QList<QVariantList>({{QStringLiteral("2014-01-06"), 1.5}, {QStringLiteral("2014-01-13"), -0.5}})
        << QString();
    auto stats = [](double winRate, qint64 stamp) {
        return QJsonObject{{"portfolioanalysis",
                            QJsonArray{QJsonObject{{"pfid", 1}, {"winRate", winRate}, {"modifiedTime", stamp}}}}};
    };
    QTest::newRow("statistics") << stats(60, kT0 + 5000) << stats(10, kT0 + 3000)
                                << QStringLiteral("select win_rate from t_portfolio_analysis")
                                << QList<QVariantList>({{60.0}}) << QStringLiteral("portfolioanalysis");
}

void TestSync::olderRecordOfEachKindIsSkipped()
{
    QFETCH(QJsonObject, first);
    QFETCH(QJsonObject, second);
    QFETCH(QString, query);
    QFETCH(QList<QVariantList>, expected);
    QFETCH(QString, skipped);
    const QString db = installDatabase();
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(first)));
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(second)));
    QCOMPARE(SqliteFile::rows(db, query), expected);
    // Being older than the book is not a refusal: nothing may be waited for, or the requests would
    // go back to a version the book has already passed.
    QCOMPARE(count(db, "t_sync_refused"), 0);
    // A skipped record is a line in the log, nothing more.
    QCOMPARE(log.count(QStringLiteral("older than the book's skipped")), skipped.isEmpty() ? 0 : 1);
    if (!skipped.isEmpty())
        QVERIFY2(log.contains(QStringLiteral("DataSync: 1 %1 record(s) older than the book's skipped").arg(skipped)),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
}

// Replies out at once (requests sent from one watermark) and applied in
// another order, or one reply with two versions of holding 7: the newest,
// at 00:00:05, refused (a total cost past the bound) or a deletion marker
// the book cannot write whole (a price past it), and older ones at 00:00:03
// (refused, or not) and 00:00:04. Stored, an older version would end the
// wait for the refused one or undo the deletion, and every later request
// would ask from past 00:00:05 (trade 21 is at 00:00:06): the row would keep
// the older version for good. Waited for from an older refused stamp, the
// refusal would end with the next older version stored.
void TestSync::refusalWaitsForTheNewestVersionRefused_data()
{
    QTest::addColumn<QList<QJsonObject>>("replies"); // all sent before any is applied, applied in this order
    QTest::addColumn<QList<QVariantList>>("held");   // what the book then holds of holding 7
    QTest::addColumn<bool>("waited");                // whether 00:00:05's version is waited for then
    QTest::addColumn<QJsonObject>("current");        // holding 7 as the server holds it, which the next reply brings
    // Trade 21 comes along with the version stamped 5 seconds. Once it is stored the watermark
    // would be 6, past the version of holding 7 that was refused, so only the note of the refusal
    // can bring that one back.
    const QJsonArray trade21{trade(21, 7, kT0 + 6000)};
    const QJsonObject at5 = position(7, "LIVE", 500, kT0 + 5000);
    const QJsonObject deletedAt5 = with(at5, "isDeleted", 1);
    const QJsonObject refusedAt5 = with(at5, "total_cost", 1e308);
    const QJsonObject brokenDeletionAt5 = with(deletedAt5, "price", 1e308);
    const QJsonObject at4 = position(7, "LIVE", 400, kT0 + 4000);
    const QJsonObject at3 = position(7, "LIVE", 300, kT0 + 3000);
    // The three replies are named in the rows by the stamps of their holding 7: a has 3 refused, b
    // has 4 in order, and c has 5 refused together with trade 21.
    const QJsonObject a{{"position", QJsonArray{with(at3, "total_cost", 1e308)}}};
    const QJsonObject b{{"position", QJsonArray{at4}}};
    const QJsonObject c{{"position", QJsonArray{refusedAt5}}, {"transaction", trade21}};
    const QList<QVariantList> markedDeleted{{0, 1, kT0 + 5000}};
    QTest::newRow("a deletion, a member refused, then a late reply's older version")
        << QList<QJsonObject>{QJsonObject{{"position", QJsonArray{brokenDeletionAt5}}, {"transaction", trade21}},
                              QJsonObject{{"position", QJsonArray{at3}}}}
        << markedDeleted << false << deletedAt5;
    QTest::newRow("three replies applied: 5 refused, 3 refused, 4") << QList<QJsonObject>{c, a, b}
                                                                     << QList<QVariantList>() << true << at5;
    QTest::newRow("three replies applied: 5 refused, 4, 3 refused") << QList<QJsonObject>{c, b, a}
                                                                     << QList<QVariantList>() << true << at5;
    // Version 4 was applied before anything was refused and so stays in the book while version 5
    // is waited for. Reply a then refuses version 3, which must not turn the wait back to 3
    // seconds.
    QTest::newRow("three replies applied: 4, 5 refused, 3 refused")
        << QList<QJsonObject>{b, c, a} << QList<QVariantList>({{400, 0, kT0 + 4000}}) << true << at5;
    // Both versions are in one reply, so the refusal of the first record has to be known already
    // when the second is looked at, and not just when the next reply comes.
    QTest::newRow("one reply: 5 refused, then 3")
        << QList<QJsonObject>{QJsonObject{{"position", QJsonArray{refusedAt5, at3}}, {"transaction", trade21}}}
        << QList<QVariantList>() << true << at5;
    QTest::newRow("one reply: 5 a deletion, a member refused, then 3")
        << QList<QJsonObject>{QJsonObject{{"position", QJsonArray{brokenDeletionAt5, at3}}, {"transaction", trade21}}}
        << markedDeleted << false << deletedAt5;
}

void TestSync::refusalWaitsForTheNewestVersionRefused()
{
    QFETCH(QList<QJsonObject>, replies);
    QFETCH(QList<QVariantList>, held);
    QFETCH(bool, waited);
    QFETCH(QJsonObject, current);
    const QString db = installDatabase();
    QVERIFY(TYSyncService::applyDataSyncResponse(
        encoded(QJsonObject{{"position", QJsonArray{position(1, "LIVE", 100, kT0 + 1000)}}})));
    QList<SentSync> sent;
    // Every request goes out before any reply is applied, so all of them ask from 1 second,
    // holding 1's stamp. Applying between the sends would move the watermark and no longer give
    // overlapping replies.
    for (const QJsonObject& reply : replies) {
        sent.append(sendSync(m_server, reply));
        QVERIFY(!sent.last().returnCode.isNull());
        QCOMPARE(sent.last().askedFrom, watermarkAfter(1));
    }
    LogCapture log;
    for (const SentSync& reply : sent)
        QVERIFY(reply.apply());
    const char* const holding7 =
        "select amount, is_deleted, cast(modified_time as integer) from t_position where pos_id = 7";
    QCOMPARE(SqliteFile::rows(db, holding7), held);
    QCOMPARE(SqliteFile::rows(db, "select kind, record_key, modified_time from t_sync_refused"),
             waited ? QList<QVariantList>({{QStringLiteral("position"), QStringLiteral("7"), kT0 + 5000}})
                    : QList<QVariantList>());
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(waited ? 5 : 6));
    // The screens show holding 7 only while the book holds it live.
    const bool live = !held.isEmpty() && held.first().at(1).toInt() == 0;
    // A row marked deleted is in the table but is not handed to the screens, so for the deletion
    // cases this is false although held is not empty.
    QCOMPARE(TYPositionService::positionWithPosId(7).has_value(), live);
    // Holding 1 is live throughout and accounts for one of them.
    QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).size(), live ? 2 : 1);

    // The next request brings holding 7 as the server holds it now.
    const SentSync next =
        sendSync(m_server, QJsonObject{{"position", QJsonArray{current}}, {"transaction", QJsonArray{trade(21, 7, kT0 + 6000)}}});
    QCOMPARE(next.askedFrom, watermarkAfter(waited ? 5 : 6));
    QVERIFY(next.apply());
    // Whichever way the replies were ordered, one more sync brings the book to the server's
    // version, 500 shares at 5 seconds, deleted or not.
    QCOMPARE(SqliteFile::rows(db, holding7),
             QList<QVariantList>({{current.value("amount").toInt(), current.value("isDeleted").toInt(), kT0 + 5000}}));
    QCOMPARE(count(db, "t_sync_refused"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), watermarkAfter(6));
}

// For rate rows a missing or null portfolio id is a valid key, portfolio 0. That differs from
// pos_id and trans_id, where the same gap refuses the record, and from the period of a rate row,
// which is tested next.
void TestSync::rateRowWithoutPortfolioIsPortfolioZero()
{
    const QString db = installDatabase();
    const QJsonObject reply{
        {"portfolioweeklyrate", QJsonArray{QJsonObject{{"weekDate", "2014-03-03"}, {"rate", 1.5}}}},
        {"portfoliomonthlyrate", QJsonArray{QJsonObject{{"yearmonth", "2014-03"}, {"rate", 2.5}}}},
        {"portfolioyearlyrate", QJsonArray{QJsonObject{{"year", 2014}, {"rate", 3.5}},
                                           QJsonObject{{"portfolioId", QJsonValue::Null}, {"year", 2013}, {"rate", 4.5}}}},
    };
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(reply)));
    QCOMPARE(SqliteFile::rows(db, "select portfolio_id, week_date, rate from t_portfolio_weekly_rate"),
             QList<QVariantList>({{0, QStringLiteral("2014-03-03"), 1.5}}));
    QCOMPARE(SqliteFile::rows(db, "select portfolio_id, yearmonth, rate from t_portfolio_monthly_rate"),
             QList<QVariantList>({{0, QStringLiteral("2014-03"), 2.5}}));
    // The two year rows lack the portfolio in different ways, one leaving it out and one sending
    // null, and both are filed under 0 without a line in the log.
    QCOMPARE(SqliteFile::rows(db, "select portfolio_id, year, rate from t_portfolio_yearly_rate order by year"),
             QList<QVariantList>({{0, 2013, 4.5}, {0, 2014, 3.5}}));
    QVERIFY(!log.contains("a record skipped"));
    // As the rates page reads them.
    const QList<TYPFYearRateEntity> years = TYPFAnalyzeService::allYearRateEntities();
    QCOMPARE(years.size(), 2);
    QCOMPARE(years.last().year(), 2014);
    QCOMPARE(years.last().rate(), 3.5);
    QCOMPARE(TYPFAnalyzeService::allWeekRateEntities().value(0).displayName(), QStringLiteral("03-03"));
}

void TestSync::rateRowWithoutPeriodIsSkipped_data()
{
    QTest::addColumn<QByteArray>("array");
    QTest::addColumn<QByteArray>("period");  // the good row's period member
    // An empty array means that the bad rows have no period member at all. Otherwise it is the raw
    // member they carry, a null or a text that is no date.
    QTest::addColumn<QByteArray>("missing"); // the bad rows' period member, or none
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("logged");
    QTest::newRow("week missing") << QByteArray("portfolioweeklyrate") << QByteArray("\"weekDate\":\"2014-03-03\"")
                                  << QByteArray() << "t_portfolio_weekly_rate" << "its key weekDate is missing";
    QTest::newRow("week null") << QByteArray("portfolioweeklyrate") << QByteArray("\"weekDate\":\"2014-03-03\"")
                               << QByteArray("\"weekDate\":null") << "t_portfolio_weekly_rate"
                               << "its key weekDate is null";
    // The shape is right but there is no month 13, so the text has to be read as a date and not
    // merely matched against a pattern.
    QTest::newRow("week no date") << QByteArray("portfolioweeklyrate") << QByteArray("\"weekDate\":\"2014-03-03\"")
                                  << QByteArray("\"weekDate\":\"2014-13-45\"") << "t_portfolio_weekly_rate"
                                  << "its key weekDate is unreadable (2014-13-45)";
    QTest::newRow("month missing") << QByteArray("portfoliomonthlyrate") << QByteArray("\"yearmonth\":\"2014-03\"")
                                   << QByteArray() << "t_portfolio_monthly_rate" << "its key yearmonth is missing";
    QTest::newRow("month null") << QByteArray("portfoliomonthlyrate") << QByteArray("\"yearmonth\":\"2014-03\"")
                                << QByteArray("\"yearmonth\":null") << "t_portfolio_monthly_rate"
                                << "its key yearmonth is null";
    QTest::newRow("year missing") << QByteArray("portfolioyearlyrate") << QByteArray("\"year\":2014") << QByteArray()
                                  << "t_portfolio_yearly_rate" << "its key year is missing";
    QTest::newRow("year null") << QByteArray("portfolioyearlyrate") << QByteArray("\"year\":2014")
                               << QByteArray("\"year\":null") << "t_portfolio_yearly_rate" << "its key year is null";
}

void TestSync::rateRowWithoutPeriodIsSkipped()
{
    QFETCH(QByteArray, array);
    QFETCH(QByteArray, period);
    QFETCH(QByteArray, missing);
    QFETCH(QString, table);
    QFETCH(QString, logged);
    const QString db = installDatabase();
    // Joins the members by hand and leaves out the comma when there is no period. The rates 7.5
    // and 8.5 of the bad rows differ from the good row's 1.5, so the table shows which row was
    // stored.
    auto rate = [](const QByteArray& member, const char* value) {
        return "{\"portfolioId\":1," + (member.isEmpty() ? QByteArray() : member + ",") + "\"rate\":" + value + "}";
    };
    // Two rows without a period around a good one: stored, they would pile
    // up one more with every reply, or land on one row of no period.
    const QByteArray json = "{\"" + array + "\":[" + rate(missing, "7.5") + "," + rate(period, "1.5") + ","
        + rate(missing, "8.5") + "]}";
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(json)));
    QCOMPARE(SqliteFile::rows(db, "select portfolio_id, rate from " + table), QList<QVariantList>({{1, 1.5}}));
    QCOMPARE(log.count(logged), 2);
    // A second reply alike adds nothing.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(json)));
    QCOMPARE(count(db, table), 1);
}

// Follows large ids from the reply into the table, out through the services and back into JSON.
// 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so one step through a
// double would turn it into ...992. 4294967311 is 2^32 + 15 and would become 15 in 32 bits.
void TestSync::bigIdsAndAmountsStoredExactly()
{
    const QString db = installDatabase();
    // The largest share counts the book holds, given as a number with an
    // exponent: past 32 bits, read whole.
    const QByteArray json = "{\"position\":[{\"pos_id\":9007199254740993,\"portfolio_id\":4294967296,"
                            "\"amount\":9.99999999999e11,\"total_amount\":4294967296,\"status\":\"LIVE\",\"modifiedTime\":5}],"
                            "\"transaction\":[{\"trans_id\":4294967311,\"posId\":9007199254740993,\"amount\":9.99999999999e11,"
                            "\"portfolio_id\":1,\"modifiedTime\":5}]}";
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(json)));
    QCOMPARE(SqliteFile::rows(db, "select pos_id, portfolio_id, amount, total_amount from t_position"),
             QList<QVariantList>({{9007199254740993LL, 4294967296LL, 999999999999LL, 4294967296LL}}));
    QCOMPARE(SqliteFile::rows(db, "select tr_id, pos_id, amount from t_transaction"),
             QList<QVariantList>({{4294967311LL, 9007199254740993LL, 999999999999LL}}));
    const auto p = TYPositionService::positionWithPosId(9007199254740993LL);
    QVERIFY(p);
    QCOMPARE(p->amount(), qint64(999999999999LL));
    QCOMPARE(p->portfolio_id(), qint64(4294967296LL));
    const auto t = TYTransactionService::transactionWithTransId(4294967311LL);
    QVERIFY(t);
    QCOMPARE(t->posId(), qint64(9007199254740993LL));
    // And out again: a record sent back carries its ids whole.
    const QJsonObject out = QJsonDocument::fromJson(TYSyncService::convertEntity2JSON(*t).toUtf8()).object();
    QCOMPARE(out.value("trans_id").toInteger(), 4294967311LL);
    QCOMPARE(out.value("posId").toInteger(), 9007199254740993LL);
    QCOMPARE(out.value("amount").toInteger(), 999999999999LL);
}

void TestSync::periodAndStatisticsParsers()
{
    // The second row has no portfolio and no valid date and is parsed all the same, with an
    // invalid QDate and a null display name. The parser reports what it finds; it is on writing
    // that a row without a readable period is refused.
    const auto weeks = TYSyncService::parseWeekRateSyncResponse(QJsonArray{
        QJsonObject{{"portfolioId", "1"}, {"weekDate", "2014-03-07"}, {"totalCost", 500}, {"deleted", 1}},
        QJsonObject{{"weekDate", "not a date"}}});
    QCOMPARE(weeks.size(), 2);
    QCOMPARE(weeks[0].pfId(), 1);
    QCOMPARE(weeks[0].weekDate(), QDate(2014, 3, 7));
    QCOMPARE(weeks[0].displayName(), QStringLiteral("03-07"));
    QCOMPARE(weeks[0].total_cost(), 500.0);
    QCOMPARE(weeks[0].isDeleted(), true);
    QVERIFY(!weeks[1].weekDate().isValid());
    QVERIFY(weeks[1].displayName().isNull());

    const auto months = TYSyncService::parseMonthRateSyncResponse(QJsonArray{QJsonObject{{"yearmonth", "2013-11"}}});
    QCOMPARE(months.value(0).displayName(), QStringLiteral("2013-11"));
    const auto years = TYSyncService::parseYearRateSyncResponse(QJsonArray{QJsonObject{{"year", "2013"}, {"userId", 9}}});
    QCOMPARE(years.value(0).year(), 2013);
    QCOMPARE(years.value(0).displayName(), QStringLiteral("2013"));
    // The reply names user 9, and the entity still has 0: the user a server row claims to belong
    // to is not taken over.
    QCOMPARE(years.value(0).userId(), 0);

    // Several members change their names on the way in, for instance loseRate to lost_rate and
    // standDev to standard_dev. A mismatch would silently read as 0, which is why the values are
    // all different from 0.
    const auto stats = TYSyncService::parsePFAnalysisSyncResponse(QJsonArray{QJsonObject{
        {"pfid", 1}, {"winRate", "61.5"}, {"loseRate", 38.5}, {"riskLevel", "3"}, {"topWinnerSecurity", "sh600001"},
        {"topLoserSecurity", QJsonValue::Null}, {"sharpeRate", 1.2}, {"standDev", 0.3}, {"topDayRate", 4.5},
        {"drawdownDays", 12}}});
    QCOMPARE(stats.size(), 1);
    QCOMPARE(stats[0].portfolio_id(), 1);
    QCOMPARE(stats[0].win_rate(), 61.5);
    QCOMPARE(stats[0].lost_rate(), 38.5);
    QCOMPARE(stats[0].risk_level(), 3);
    QCOMPARE(stats[0].top_winner_stock(), QStringLiteral("sh600001"));
    QVERIFY(stats[0].top_loser_stock().isNull());
    QCOMPARE(stats[0].sharp_rate(), 1.2);
    QCOMPARE(stats[0].standard_dev(), 0.3);
    QCOMPARE(stats[0].topDayRate(), 4.5);
    QCOMPARE(stats[0].drawdown_days(), 12);
}

void TestSync::chatBackup()
{
    // Set before parsing, because the parser fills in the user of each message and decides
    // ownership by comparing the sender with the signed-in user.
    TYConfiguration::setUserId(12);
    auto message = [](const QJsonValue& sender, const QString& content, const QString& time) {
        return QJsonObject{{"senderId", sender}, {"senderName", "客服"}, {"content", content}, {"sendTime", time}};
    };
    const QJsonArray service{
        QJsonObject{{"targetId", 3},
                    {"backupMessages", QJsonArray{message(3, "a", "2014-03-01 10:00:00"), message(12, "b", "2014-03-01 10:01:00")}}},
        QJsonValue(5), // not a target: skipped
        QJsonObject{{"targetId", "4"},
                    {"backupMessages", QJsonArray{message(4, "c", "2014-03-02 10:00:00"), message(4, "d", "2014-03-02 10:01:00")}}},
        QJsonObject{{"targetId", 5}, {"backupMessages", "none"}},
    };
    const auto messages = TYSyncService::parseChatSyncResponse(service);
    // Two messages each from targets 3 and 4. The plain 5 is no target and is passed over, and
    // target 5 has a text where its messages should be and so adds none.
    QCOMPARE(messages.size(), 4);
    QStringList contents;
    for (const auto& m : messages) {
        contents << m.content();
        // Messages from the backup have been seen before, so they come in as read. Their creation
        // and change times are both the time of sending, since a backup message has no others.
        QCOMPARE(m.readStatus(), true);
        QCOMPARE(m.userId(), 12);
        QCOMPARE(m.createTimeString(), m.sendTimeString());
        QCOMPARE(m.modifiedTimeString(), m.sendTimeString());
    }
    QCOMPARE(contents, QStringList({"a", "b", "c", "d"}));
    QCOMPARE(messages[0].targetId(), 3);
    QCOMPARE(messages[2].targetId(), 4);
    QCOMPARE(messages[0].isOwner(), false);
    QCOMPARE(messages[1].isOwner(), true);
    QVERIFY(TYSyncService::parseChatSyncResponse(QJsonValue()).isEmpty());

    // Ids past 32 bits: a partner 2^32+57 is not user 57, and a sender that is
    // no whole number is nobody's message.
    TYConfiguration::setUserId(57);
    // The partner's id is 4294967353, which is 2^32 + 57. Cut to 32 bits it would equal the
    // signed-in user 57, and the partner's message would be shown as the user's own.
    LogCapture log;
    const auto big = TYSyncService::parseChatSyncResponse(QJsonArray{QJsonObject{
        {"targetId", 3},
        {"backupMessages", QJsonArray{message(qint64(4294967353LL), "partner", "2014-03-03 10:00:00"),
                                      message(57, "mine", "2014-03-03 10:01:00"), message(57.5, "odd", "2014-03-03 10:02:00"),
                                      message(1e30, "huge", "2014-03-03 10:03:00")}}}});
    // The senders 57.5 and 1e30 are refused and their messages dropped. Rounded down, 57.5 would
    // again have passed for the user.
    QCOMPARE(big.size(), 2);
    QCOMPARE(big[0].senderId(), qint64(4294967353LL));
    QCOMPARE(big[0].isOwner(), false);
    QCOMPARE(big[1].isOwner(), true);
    QCOMPARE(log.count("senderId is not a whole number in range"), 2);
    TYConfiguration::setUserId(4294967353LL);
    QCOMPARE(TYConfiguration::userId(), qint64(4294967353LL));
}

void TestSync::tradeBuilders_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QString>("expectedType");
    QTest::addColumn<QString>("expectedSymbol");
    QTest::addColumn<QString>("expectedRemarks");

    // Remarks are cut to 99 UTF-16 units. 150 is well past that; the rows with exactly 99 and 100
    // units mark the edge, the first unchanged and the second one shorter.
    const QString r150 = QString(150, QLatin1Char('x'));
    const QString r99 = QString(99, QLatin1Char('y'));
    // A pair of UTF-16 units that would be split by a cut after 99 units.
    const QString pairAtCut = QString(98, QLatin1Char('z')) + QStringLiteral("😀") + QStringLiteral("tail");
    QTest::newRow("stock, long remark cut") << 0 << "sh600001" << r150 << "STOCK" << "sh600001" << r150.left(99);
    // For funds the exchange prefix is replaced as well: sz150001 becomes of150001, while a stock
    // symbol is passed through.
    QTest::newRow("fund symbol") << 1 << "sz150001" << r99 << "FUND" << "of150001" << r99;
    // A scope other than the two known ones gives a null type and leaves the symbol alone. The
    // test then skips the comparison with the symbol form, which needs a type.
    QTest::newRow("other scope") << 7 << "sh600001" << "" << QString() << "sh600001" << "";
    QTest::newRow("remark of 100 cut") << 0 << "sh600001" << QString(100, QLatin1Char('a')) << "STOCK" << "sh600001"
                                       << QString(99, QLatin1Char('a'));
    // The emoji takes units 99 and 100, so a cut after 99 would leave half a pair and text that
    // cannot be encoded as UTF-8. The cut moves back to 98 units and drops the emoji whole.
    QTest::newRow("pair kept whole") << 0 << "sh600001" << pairAtCut << "STOCK" << "sh600001" << QString(98, QLatin1Char('z'));
    QTest::newRow("absent remark") << 0 << "sh600001" << QString() << "STOCK" << "sh600001" << QString();
}

void TestSync::tradeBuilders()
{
    QFETCH(int, scope);
    QFETCH(QString, symbol);
    QFETCH(QString, remarks);
    QFETCH(QString, expectedType);
    QFETCH(QString, expectedSymbol);
    QFETCH(QString, expectedRemarks);

    const QVariantMap security{{"symbol", symbol}, {"name", QStringLiteral("名称")}};
    // The five figures after the price are all doubles: stop 8.0, target 12.0, tax 1.1, transfer
    // fee 0.3 and commission 5.0. The compiler cannot notice two of them swapped, so each has a
    // value of its own and is checked below.
    const TYTransactionEntity t = TYSyncService::wrapTransactionEntityInvestScope(
        security, scope, 300, 9.5, 8.0, 12.0, 1.1, 0.3, 5.0, "BUY", "2014-03-07 10:30:00", remarks);
    QCOMPARE(t.symbol(), expectedSymbol);
    QCOMPARE(t.security_type(), expectedType);
    QCOMPARE(t.security_type().isNull(), expectedType.isNull());
    QCOMPARE(t.remarks(), expectedRemarks);
    QCOMPARE(t.remarks().isNull(), expectedRemarks.isNull());
    QCOMPARE(t.name(), QStringLiteral("名称"));
    QCOMPARE(t.amount(), 300);
    QCOMPARE(t.price(), 9.5);
    QCOMPARE(t.cutpoint(), 8.0);
    QCOMPARE(t.earnpoint(), 12.0);
    QCOMPARE(t.tax(), 1.1);
    QCOMPARE(t.changefee(), 0.3);
    QCOMPARE(t.commission(), 5.0);
    QCOMPARE(t.type(), QStringLiteral("BUY"));
    QCOMPARE(t.tr_time(), QStringLiteral("2014-03-07 10:30:00"));
    // The portfolio is fixed at 1. The ids are 0 and the creation time null because this trade has
    // not been to the server yet.
    QCOMPARE(t.portfolio_id(), 1);
    QCOMPARE(t.trans_id(), 0);
    QCOMPARE(t.posId(), 0);
    QVERIFY(t.createdTime().isNull());

    // The symbol form gives the same trade for the same security type.
    if (!expectedType.isNull()) {
        const TYTransactionEntity s = TYSyncService::wrapTransactionEntitySymbol(
            "名称", symbol, expectedType, 300, 9.5, 8.0, 12.0, 1.1, 0.3, 5.0, "BUY", "2014-03-07 10:30:00", remarks);
        // Comparing the JSON covers all the members that are sent in one go, so the two builders
        // cannot drift apart in a member nobody thought to list here.
        QCOMPARE(TYSyncService::convertEntity2JSON(s), TYSyncService::convertEntity2JSON(t));
    }
}

// A sync's reply reaches the screen that sent it while that screen is
// there; once it has gone, or when none sent it, the reply is written into
// the book all the same: the book it was asked for, under the sign-in that
// asked.
void TestSync::replyIsWrittenWhicheverScreenSentIt_data()
{
    QTest::addColumn<QString>("screen");  // "stays", "goes" or "none"
    QTest::addColumn<QString>("meanwhile"); // while the request is out: "", "another sign-in", "another book"
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("logged");
    // written is false because SyncDelegate merely counts. With the screen still there the service
    // leaves the writing to it, so an untouched book shows that the reply is not written twice.
    QTest::newRow("its screen there, which writes it itself") << "stays" << "" << true << false << "";
    QTest::newRow("its screen gone") << "goes" << "" << true << true << "";
    QTest::newRow("sent with no screen") << "none" << "" << true << true << "";
    QTest::newRow("its screen gone, the reply a failure") << "goes" << "" << false << false << "";
    const QString otherSignIn = QStringLiteral("DataSync: the reply came after another sign-in; not written");
    const QString otherBook = QStringLiteral("DataSync: the reply came for another book; not written");
    QTest::newRow("its screen gone, another account signed in") << "goes" << "another sign-in" << true << false << otherSignIn;
    QTest::newRow("no screen, another account signed in") << "none" << "another sign-in" << true << false << otherSignIn;
    QTest::newRow("its screen gone, another book") << "goes" << "another book" << true << false << otherBook;
}

void TestSync::replyIsWrittenWhicheverScreenSentIt()
{
    QFETCH(QString, screen);
    QFETCH(QString, meanwhile);
    QFETCH(bool, succeeds);
    QFETCH(bool, written);
    QFETCH(QString, logged);
    // Not const, since the "another book" case installs a second database and the checks must then
    // look into that one.
    QString db = installDatabase();
    const QString token = QStringLiteral("token-of-the-first");
    TYConfiguration::setToken(token);
    TYConfiguration::setUserId(42);
    m_server.clearScripts();
    m_server.clearRequests();
    FakeReply reply = succeeds ? FakeReply::success(encoded(QJsonObject{{"position", QJsonArray{position(1, "LIVE", 300, 1388505600999LL)}}}))
                               : FakeReply::failure(QStringLiteral("SERVER_ERROR"));
    // The server keeps the reply back until releaseHeld(), which gives the test a known moment
    // while the request is out in which to close the screen, sign in anew or change the book.
    reply.hold = true;
    m_server.scriptOp("DataSync", reply);
    QObject observer;
    QList<QPointer<QObject>> announced;
    NotificationCenter::defaultCenter()->addObserver(&observer, TYSyncService::kBookSyncedNotification, nullptr,
                                                     [&](const Notification& n) { announced << n.object(); });
    // Owned through a pointer so that it can be destroyed while its request is still out.
    auto sender = std::make_unique<SyncDelegate>();
    TYSyncService::sendDataSyncRequestWithDelegate(screen == "none" ? nullptr : sender.get());
    // The request has reached the server before anything is changed. Otherwise the token and the
    // book noted for it could already be the new ones.
    QTRY_COMPARE(m_server.heldCount(), 1);
    if (screen != "stays")
        sender.reset();
    if (meanwhile == "another sign-in") {
        TYConfiguration::setToken(QStringLiteral("token-of-the-second"));
    } else if (meanwhile == "another book") {
        // The same token and user are set again after the new installation, so the book is the one
        // thing that differs and the log line about another book cannot be due to the sign-in.
        db = installDatabase();
        TYConfiguration::setToken(token);
        TYConfiguration::setUserId(42);
    }
    LogCapture log;
    m_server.releaseHeld();
    if (screen == "stays")
        QTRY_COMPARE(sender->replies, 1);
    // Most rows expect that nothing is written, and there is no condition to poll for that. The
    // marker gives the reply its time to be handled before the book is read.
    QVERIFY(m_server.waitForMarker());
    QCOMPARE(count(db, "t_position where pos_id = 1"), written ? 1 : 0);
    QCOMPARE(announced.size(), written ? 1 : 0);
    // The notification is posted without a sender, so observers must not rely on the object to
    // learn who asked for the sync.
    if (written)
        QVERIFY(announced.first().isNull());
    QCOMPARE(log.count(QStringLiteral("; not written")), logged.isEmpty() ? 0 : 1);
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
}

// A change of the book's trades is owed from its post: a run that ends
// before its answer leaves the debt in the book. A sync that goes out
// while it is out pays nothing, since the server may make the change after
// it; the answer makes the debt anew (accepted, or none: the server may
// have made it all the same) or takes it back (refused),
// and only a sync that goes out after it pays it. A save waiting for the
// answers out goes on once the last has come, not before.
void TestSync::aChangeIsOwedFromItsPostUntilASyncAfterItsAnswer_data()
{
    QTest::addColumn<QString>("answer");
    // Whether a debt from an earlier change is already in the book. It matters for a refusal,
    // which may take back the debt of its own change but not that older one.
    QTest::addColumn<bool>("owedBefore");
    QTest::addColumn<bool>("owedAfter");
    QTest::newRow("accepted") << "accepted" << false << true;
    QTest::newRow("request gone without its answer") << "gone" << false << true;
    QTest::newRow("refused") << "refused" << false << false;
    QTest::newRow("refused, a change owed before it") << "refused" << true << true;
}

void TestSync::aChangeIsOwedFromItsPostUntilASyncAfterItsAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, owedBefore);
    QFETCH(bool, owedAfter);
    const QString db = installDatabase();
    TYConfiguration::setToken(QStringLiteral("token"));
    TYConfiguration::setUserId(42);
    m_server.clearScripts();
    m_server.clearRequests();
    FakeReply reply = FakeReply::success(encoded(QJsonObject{}));
    reply.hold = true;
    m_server.scriptOp("DataSync", reply);
    if (owedBefore)
        TYSyncOwed::owe();
    // The key identifies the present debt and is null when nothing is owed. It is kept here to
    // check after a refusal that the very same debt has come back, and not a new one.
    const QString before = TYSyncOwed::key();
    QCOMPARE(before.isNull(), !owedBefore);

    auto change = std::make_unique<QObject>();
    TYSyncOwed::changeWillPost(change.get());
    QVERIFY(TYSyncOwed::isChangeOut());
    QVERIFY(TYSyncOwed::isOwed());
    // Owed and due are two things: while a change is out the debt exists, but a sync would not
    // settle it, so none is due. The key is null for the same time, even where there was one
    // before.
    QVERIFY(!TYSyncOwed::isSyncDue());
    QVERIFY(TYSyncOwed::key().isNull());
    // One row even when a debt was there before the post, so debts do not add up and one sync can
    // settle them.
    QCOMPARE(count(db, "t_sync_owed"), 1);
    QObject waiter;
    int woken = 0;
    TYSyncOwed::whenNoChangeOut(&waiter, [&woken] { ++woken; });

    // Out while the change is: written after its answer, it pays nothing.
    TYSyncOwed::syncNow();
    // The sync is on its way and its reply held back, while the change is still unanswered. This
    // is the overlap the test is about: the server may have read the book before it made the
    // change.
    QTRY_COMPARE(m_server.heldCount(), 1);
    QVERIFY(m_server.waitForMarker());
    // Neither posting the change nor sending a sync wakes the waiter; the answer to the change
    // does.
    QCOMPARE(woken, 0);
    // Destroying the object that stood for the request is how a request lost without an answer
    // looks. It counts as possibly made, so the debt stays.
    if (answer == "gone")
        change.reset();
    else
        TYSyncOwed::changeAnswered(change.get(), answer == "refused");
    QVERIFY(!TYSyncOwed::isChangeOut());
    QTRY_COMPARE(woken, 1);
    // Lets in the reply to the sync sent during the change. It is written into the book, and the
    // debt must be the same after it as the answer alone left it.
    m_server.releaseHeld();
    QVERIFY(m_server.waitForMarker());
    QCOMPARE(TYSyncOwed::isOwed(), owedAfter);
    QCOMPARE(TYSyncOwed::isSyncDue(), owedAfter);
    if (answer == "refused" && owedBefore)
        QCOMPARE(TYSyncOwed::key(), before);

    // Out after the answer: written, it pays.
    TYSyncOwed::syncNow();
    // The held reply scripted at the start serves this second sync too. A sync goes out in the
    // refused case as well, where nothing is owed: syncNow() does not ask whether one is due.
    QTRY_COMPARE(m_server.heldCount(), 1);
    m_server.releaseHeld();
    QVERIFY(m_server.waitForMarker());
    QVERIFY(!TYSyncOwed::isOwed());
    QCOMPARE(count(db, "t_sync_owed"), 0);
    // Still 1 at the end, so a waiter is called once and then forgotten.
    QCOMPARE(woken, 1);
}

void TestSync::firstRequestOfEmptyStore()
{
    const QString db = installDatabase();
    TYConfiguration::setToken(QStringLiteral("secret-token-123"));
    TYConfiguration::setUserId(42);
    Clock::setManual(true); // the stored times are exact to the second
    // A time in 2014, far from both the real clock and the 1980 default, so each time in the
    // stored rows can be traced to its source.
    Clock::setNow(QDateTime(QDate(2014, 3, 7), QTime(9, 30, 0)));
    m_server.clearRequests();
    m_server.scriptOp("DataSync", FakeReply::success(encoded(QJsonObject{})));
    LogCapture log;

    SyncDelegate delegate;
    TYSyncService::sendDataSyncRequestWithDelegate(&delegate);
    // A second request right after the first, with no reply in between, to show that the number
    // drawn for each is taken at once and not when the reply comes.
    TYSyncService::sendDataSyncRequestWithDelegate(&delegate);
    QTRY_COMPARE(delegate.replies, 2);

    const auto requests = m_server.requestsFor("DataSync");
    QCOMPARE(requests.size(), 2);
    qint64 lastId = 0;
    for (const auto& request : requests) {
        const QJsonObject body = QJsonDocument::fromJson(request.p1.toUtf8()).object();
        // An empty book asks from 1980, which brings everything the server has.
        QCOMPARE(body.value("clientFromDate").toString(), QStringLiteral("1980-01-01 00:00:00"));
        QCOMPARE(body.value("deviceUnique").toString(), TessalyWidget::getModel());
        QCOMPARE(body.value("syncStatus").toInt(), 0);
        // The user is identified by the token in the second parameter; the body names no user. The
        // local table does store the user id, as checked further down.
        QVERIFY(!body.contains("userId"));
        // The numbers must grow from request to request. Starting from 0, this also rules out 0
        // itself, which clientTransIdForSync() returns when there is no database.
        QVERIFY(body.value("clientTransId").toInteger() > lastId);
        lastId = body.value("clientTransId").toInteger();
        QCOMPARE(request.p2, QStringLiteral("secret-token-123"));
    }

    const auto rows = SqliteFile::rows(db, "select client_trans_id,user_name,device_unique,client_from_date,sync_status,"
                                           "created_time,modified_time from t_sync_trans order by client_trans_id");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last().at(0).toLongLong(), lastId);
    QCOMPARE(rows.last().at(1).toString(), QStringLiteral("42"));
    QCOMPARE(rows.last().at(2).toString(), TessalyWidget::getModel());
    QCOMPARE(rows.last().at(3).toString(), QStringLiteral("1980-01-01 00:00:00"));
    QCOMPARE(rows.last().at(4).toInt(), 0);
    QCOMPARE(rows.last().at(5).toString(), QStringLiteral("2014-03-07 09:30:00"));
    QCOMPARE(rows.last().at(6).toString(), rows.last().at(5).toString());
    // The token is a credential: nowhere in the table and no log line.
    QCOMPARE(SqliteFile::scalar(db, "select count(*) from t_sync_trans where user_name like '%secret%'").toInt(), 0);
    QCOMPARE(log.count("secret-token-123"), 0);
}

// Applies the same reply twice and expects the counts of one. Every part must therefore find its
// existing row by its key, the rate rows by portfolio and period.
void TestSync::applyFillsTablesOnce()
{
    const QString db = installDatabase();
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(fullReply())));
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(fullReply())));

    QCOMPARE(count(db, "t_position"), 2);
    QCOMPARE(count(db, "t_transaction"), 3);
    QCOMPARE(count(db, "t_portfolio_weekly_rate"), 2);
    QCOMPARE(count(db, "t_portfolio_monthly_rate"), 1);
    QCOMPARE(count(db, "t_portfolio_yearly_rate"), 1);
    QCOMPARE(count(db, "t_portfolio_analysis"), 1);

    QCOMPARE(row(db, "select total_cost, name, modified_time from t_position where pos_id = 1"),
             QVariantList({10234.56, QStringLiteral("股票1"), QStringLiteral("1388505600999")}));
    QCOMPARE(row(db, "select remarks, pos_id, tr_time from t_transaction where tr_id = 11"),
             QVariantList({QStringLiteral("it's mine"), 1, QStringLiteral("2014-01-02 10:00:00")}));
    // row() gives the first of the two weeks, the older one, which was sent without a profit and
    // has 0 in the table.
    QCOMPARE(row(db, "select week_date, rate, profit from t_portfolio_weekly_rate order by week_date"),
             QVariantList({QStringLiteral("2013-12-30"), -0.5, 0.0}));
    QCOMPARE(row(db, "select year, rate from t_portfolio_yearly_rate"), QVariantList({2013, 12.0}));
    QCOMPARE(row(db, "select win_rate, risk_level, top_winner_stock, user_id from t_portfolio_analysis"),
             QVariantList({60.0, 3, QStringLiteral("sh600001"), 0}));
}

void TestSync::storedPriceKeptAndAssetsRecomputed()
{
    const QString db = installDatabase();
    // Put straight into the table without a stamp, so the record that follows is written whatever
    // its own stamp. The price of 12.5 stands for a quote the phone fetched itself.
    QVERIFY(SqliteFile::exec(db, "insert into t_position (pos_id, status, price, amount, assets, is_deleted) "
                                 "values (7, 'LIVE', 12.5, 100, 1250, 0)"));
    QJsonObject reply{{"position", QJsonArray{position(7, "LIVE", 200, 1000, 99.0), position(8, "LIVE", 50, 1000, 20.0),
                                              position(10, "LIVE", 50, 1000, 0.0)}}};
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(reply)));
    // The amount comes from the reply, the price stays, and the assets are worked out again from
    // both: 200 * 12.5 = 2500. The server's own assets figure, 200 * 99, is ignored.
    QCOMPARE(row(db, "select price, assets, amount from t_position where pos_id = 7"), QVariantList({12.5, 2500.0, 200}));
    // New to the phone: the server's price until the next quote refresh,
    // never 0 while the server knows one.
    QCOMPARE(row(db, "select price, assets from t_position where pos_id = 8"), QVariantList({20.0, 1000.0}));
    QCOMPARE(row(db, "select price, assets from t_position where pos_id = 10"), QVariantList({0.0, 0.0}));

    // The writer leaves the stored price in the records it was given.
    QList<TYPositionEntity> records = TYSyncService::parsePositionSyncResponse(QJsonArray{position(7, "LIVE", 10, 1000, 3.0)});
    QVERIFY(TYSyncService::updatePositionWithSyncResult(records));
    // The list is passed by reference and changed: the server's price of 3 has become the stored
    // 12.5, with assets of 10 * 12.5 = 125. A caller that uses the list afterwards sees what the
    // book holds.
    QCOMPARE(records[0].price(), 12.5);
    QCOMPARE(records[0].assets(), 125.0);
}

void TestSync::soldHoldingKeepsPriceOnlyWhileStoredLive()
{
    const QString db = installDatabase();
    QVERIFY(SqliteFile::exec(db, "insert into t_position (pos_id, status, price, amount, is_deleted) "
                                 "values (8, 'LIVE', 10.0, 100, 0)"));
    const QString sold = encoded(QJsonObject{{"position", QJsonArray{position(8, "SOLD", 0, 2000)}}});
    // The stored row is still live when the sale arrives, so its price of 10 is kept as the last
    // one the phone knew, and the status becomes SOLD.
    QVERIFY(TYSyncService::applyDataSyncResponse(sold));
    QCOMPARE(row(db, "select status, price from t_position where pos_id = 8"), QVariantList({QStringLiteral("SOLD"), 10.0}));
    // No longer live here: the server's price (99) stands in, never 0.
    QVERIFY(TYSyncService::applyDataSyncResponse(sold));
    QCOMPARE(row(db, "select price from t_position where pos_id = 8"), QVariantList({QVariant(99.0)}));

    // Within one reply the second record sees the first: live then sold.
    QVERIFY(SqliteFile::exec(db, "insert into t_position (pos_id, status, price, amount, is_deleted) "
                                 "values (9, 'LIVE', 4.0, 100, 0)"));
    // The first record finds the holding live and would keep the price of 4. The second finds it
    // sold and takes the server's 99. A writer that read all stored prices once before the loop
    // would give 4 here.
    const QString twice = encoded(QJsonObject{
        {"position", QJsonArray{position(9, "SOLD", 0, 3000), position(9, "SOLD", 0, 3001)}}});
    QVERIFY(TYSyncService::applyDataSyncResponse(twice));
    QCOMPARE(row(db, "select price, modified_time from t_position where pos_id = 9"),
             QVariantList({99.0, QStringLiteral("3001")}));
}

void TestSync::watermark_data()
{
    // Stamps are given as text so that a null can mean that the reply has no record of that kind.
    QTest::addColumn<QString>("positionMs");
    QTest::addColumn<QString>("tradeMs");
    QTest::addColumn<QString>("expected");
    // 1388505600 s is 2014-01-01 00:00:00 in Shanghai.
    QTest::newRow("empty store") << QString() << QString() << "1980-01-01 00:00:00";
    QTest::newRow("holding newer, 999 ms dropped") << "1388505600999" << "1388505500000" << "2014-01-01 00:00:00";
    // The trade is 61.5 seconds past the full hour, so the text is 00:01:01. Fractions are
    // dropped, never rounded up, since asking from 00:01:02 could miss a record changed within
    // that second.
    QTest::newRow("trade newer") << "1388505000000" << "1388505661500" << "2014-01-01 00:01:01";
    QTest::newRow("only trades") << QString() << "1388505600000" << "2014-01-01 00:00:00";
}

void TestSync::watermark()
{
    QFETCH(QString, positionMs);
    QFETCH(QString, tradeMs);
    QFETCH(QString, expected);
    installDatabase();
    QJsonObject reply;
    if (!positionMs.isNull())
        reply["position"] = QJsonArray{position(1, "LIVE", 100, positionMs.toLongLong())};
    if (!tradeMs.isNull())
        reply["transaction"] = QJsonArray{trade(1, 1, tradeMs.toLongLong())};
    // With both stamps null the reply is an empty object, which is applied successfully and
    // changes nothing.
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(reply)));
    QCOMPARE(TYSyncService::clientFromDateString(), expected);
}

void TestSync::watermarkComparesStampsAsNumbers_data()
{
    QTest::addColumn<QStringList>("positionMs");
    QTest::addColumn<QStringList>("tradeMs");
    QTest::addColumn<QString>("expected");
    // 999999999999 ms is 2001-09-09; as text it sorts after every 13-digit stamp.
    QTest::newRow("12-digit holding beside a 13-digit one") << QStringList{"999999999999", "1388505600999"}
                                                            << QStringList{} << "2014-01-01 00:00:00";
    // The trades have the same pair in the opposite order, so the outcome cannot depend on which
    // row is stored last.
    QTest::newRow("12-digit trade beside a 13-digit one") << QStringList{} << QStringList{"1388505661500", "999999999999"}
                                                          << "2014-01-01 00:01:01";
    QTest::newRow("13-digit stamps only") << QStringList{"1388505000000", "1388505600000"}
                                          << QStringList{"1388505500000"} << "2014-01-01 00:00:00";
}

void TestSync::watermarkComparesStampsAsNumbers()
{
    // Ids follow the position in the list, so every stamp gets a row of its own and none is
    // skipped as an older version of another.
    QFETCH(QStringList, positionMs);
    QFETCH(QStringList, tradeMs);
    QFETCH(QString, expected);
    installDatabase();
    QJsonArray positions;
    for (int i = 0; i < positionMs.size(); ++i)
        positions.append(position(i + 1, "LIVE", 100, positionMs[i].toLongLong()));
    QJsonArray trades;
    for (int i = 0; i < tradeMs.size(); ++i)
        trades.append(trade(i + 1, 1, tradeMs[i].toLongLong()));
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(QJsonObject{{"position", positions}, {"transaction", trades}})));
    QCOMPARE(TYSyncService::clientFromDateString(), expected);
}

void TestSync::failedBookCommitLeavesBookAndWatermark()
{
    const QString db = installDatabase();
    QJsonObject first{{"position", QJsonArray{position(1, "LIVE", 100, 1388505600000LL)}},
                      {"transaction", QJsonArray{trade(1, 1, 1388505600000LL)}}};
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(first)));
    const QString before = TYSyncService::clientFromDateString();

    int checks = 0;
    // The check stands in for a commit that fails after all records were written: returning false
    // makes the service give the transaction up.
    TYSyncService::setBookCommitCheckForTesting([&] { ++checks; return false; });
    LogCapture log;
    QJsonObject second = fullReply();
    second["position"] = QJsonArray{position(1, "SOLD", 0, 1388600000000LL), position(5, "LIVE", 10, 1388600000000LL)};
    QVERIFY(!TYSyncService::applyDataSyncResponse(encoded(second)));
    // Asked once for the whole reply. Holdings, trades, rates and statistics share one commit, so
    // none of them can be kept without the others.
    QCOMPARE(checks, 1);
    QCOMPARE(count(db, "t_position"), 1);
    QCOMPARE(count(db, "t_transaction"), 1);
    QCOMPARE(row(db, "select status from t_position"), QVariantList({QStringLiteral("LIVE")}));
    QCOMPARE(TYSyncService::clientFromDateString(), before);
    // Nor the rates and statistics of that reply: they describe its book.
    QCOMPARE(count(db, "t_portfolio_weekly_rate"), 0);
    QCOMPARE(count(db, "t_portfolio_analysis"), 0);

    // The next request carries the old watermark.
    TYSyncService::setBookCommitCheckForTesting({});
    m_server.clearRequests();
    m_server.scriptOp("DataSync", FakeReply::success(encoded(QJsonObject{})));
    SyncDelegate delegate;
    TYSyncService::sendDataSyncRequestWithDelegate(&delegate);
    QTRY_COMPARE(delegate.replies, 1);
    const QJsonObject body = QJsonDocument::fromJson(m_server.requestsFor("DataSync").value(0).p1.toUtf8()).object();
    // Had the watermark moved with the failed reply, the server would send nothing older than
    // 1388600000000 and holding 5 would never arrive.
    QCOMPARE(body.value("clientFromDate").toString(), before);
}

// raise(rollback) ends the whole transaction in the middle of the trades. SQLite then commits each
// further statement on its own, so a writer that went on would store trade 13 and the statistics
// without the holdings that had just been undone.
void TestSync::rolledBackTransactionStopsTheStep()
{
    // A failure that takes the whole transaction with it (as a crash would)
    // must not let the records after it be written on their own.
    const QString db = installDatabase();
    QVERIFY(SqliteFile::exec(db, "create trigger fail_trade before insert on t_transaction when new.tr_id = 12 "
                                 "begin select raise(rollback, 'gone'); end"));
    LogCapture log;
    QVERIFY(!TYSyncService::applyDataSyncResponse(encoded(fullReply())));
    QCOMPARE(count(db, "t_position"), 0);
    QCOMPARE(count(db, "t_transaction"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), QStringLiteral("1980-01-01 00:00:00"));
    QCOMPARE(count(db, "t_portfolio_analysis"), 0);
}

void TestSync::failingRecordIsSkipped()
{
    const QString db = installDatabase();
    // raise(abort) fails the one statement and keeps the transaction, so the records before and
    // after trade 12 can still be committed. This test looks at what is logged about it.
    QVERIFY(SqliteFile::exec(db, "create trigger bad_trade before insert on t_transaction when new.tr_id = 12 "
                                 "begin select raise(abort, 'bad record'); end"));
    LogCapture log;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(fullReply())));
    // One line for the one failing record; the other inserts of the reply must not produce any.
    QCOMPARE(log.count("ERROR WHEN EXCUTE: "), 1);
    // The failed record's own values, not the placeholders.
    const QString line = log.lines().filter(QStringLiteral("ERROR WHEN EXCUTE: ")).first();
    // The statement runs with bound values, so its plain text would show question marks. The line
    // must have them filled in, 12 for the id, or it would not say which record failed. The
    // database's own message has to be in it as well.
    QVERIFY2(line.contains(QStringLiteral("insert into t_transaction (tr_id,")) && line.contains(QStringLiteral("values(12,"))
                 && !line.contains(QLatin1Char('?')) && line.contains(QStringLiteral("bad record")),
             qPrintable(line));
    QCOMPARE(count(db, "t_position"), 2);
    QCOMPARE(SqliteFile::rows(db, "select tr_id from t_transaction order by tr_id"),
             QList<QVariantList>({{11}, {13}}));
}

void TestSync::hookRunsAfterTheReplyIsHeld()
{
    installDatabase();
    // -1 is a count no query can return, so a hook that was never called would not pass for one
    // that found nothing.
    int livePositions = -1;
    int weeks = -1;
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(fullReply()), [&] {
        livePositions = TYPositionService::positionWithStatus("LIVE").size();
        weeks = TYPFAnalyzeService::allWeekRateEntities().size();
    }));
    // Holding 1 alone is live, holding 2 having been sold. The screens' own read functions already
    // give the new records inside the hook, so a screen may refresh itself from there.
    QCOMPARE(livePositions, 1);
    QCOMPARE(weeks, 2);
}

void TestSync::failureInSecondHalfWritesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("logged");
    // Each fails the write of the statistics, after the book and the rates.
    QTest::newRow("transaction rolled back")
        << "create trigger fail_stats before insert on t_portfolio_analysis begin select raise(rollback, 'gone'); end"
        << "rolled back";
    // A trigger that writes to a missing table fails its statement and leaves the transaction
    // open. Nothing is undone by SQLite itself, so the service has to give up the transaction.
    QTest::newRow("the file fails, the transaction lives")
        << "create trigger fail_stats before insert on t_portfolio_analysis begin insert into no_such_table values(1); end"
        << "no such table";
    // An empty trigger text tells the test to let the commit check fail instead.
    QTest::newRow("the commit fails") << QString() << "the commit failed";
}

void TestSync::failureInSecondHalfWritesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, logged);
    const QString db = installDatabase();
    // Gives the book one record of each of three kinds, so the checks at the end can tell "nothing
    // written" from "everything emptied".
    QJsonObject first{{"position", QJsonArray{position(1, "LIVE", 100, 1388505600000LL)}},
                      {"transaction", QJsonArray{trade(1, 1, 1388505600000LL)}},
                      {"portfolioweeklyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"weekDate", "2013-12-23"}}}}};
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(first)));
    const QString before = TYSyncService::clientFromDateString();
    if (trigger.isEmpty())
        TYSyncService::setBookCommitCheckForTesting([] { return false; });
    else
        QVERIFY(SqliteFile::exec(db, trigger));

    LogCapture log;
    QJsonObject second = fullReply();
    second["position"] = QJsonArray{position(1, "SOLD", 0, 1388600000000LL), position(5, "LIVE", 10, 1388600000000LL)};
    bool hookRan = false;
    QVERIFY(!TYSyncService::applyDataSyncResponse(encoded(second), [&] { hookRan = true; }));
    // The hook runs although the reply ends up not being kept. Code in it must not take being
    // called for a sign that the reply has been saved.
    QVERIFY(hookRan);
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    // Holding 1 is still live and holding 5 absent, although both writes had succeeded before the
    // statistics failed.
    QCOMPARE(SqliteFile::rows(db, "select pos_id, status from t_position"),
             QList<QVariantList>({{1, QStringLiteral("LIVE")}}));
    QCOMPARE(count(db, "t_transaction"), 1);
    QCOMPARE(SqliteFile::rows(db, "select week_date from t_portfolio_weekly_rate"),
             QList<QVariantList>({{QStringLiteral("2013-12-23")}}));
    QCOMPARE(count(db, "t_portfolio_monthly_rate"), 0);
    QCOMPARE(count(db, "t_portfolio_yearly_rate"), 0);
    QCOMPARE(count(db, "t_portfolio_analysis"), 0);
    QCOMPARE(TYSyncService::clientFromDateString(), before);
}

void TestSync::undecodablePayloadWritesNothing_data()
{
    QTest::addColumn<QString>("returnCode");
    const QString good = encoded(fullReply());
    // Replaces the last three characters with an escape that has a G where a hex digit belongs.
    // Everything before it is in order, so the fault lies at the very end of a long reply.
    QTest::newRow("bad escape") << good.left(good.size() - 3) + "%G1";
    // Decodes to the bytes C3 28: C3 announces a second byte of a character, and 28, an opening
    // bracket, cannot be one.
    QTest::newRow("not utf-8") << "%7B%22position%22%3A%5B%7B%22name%22%3A%22%C3%28%22%7D%5D%7D";
    QTest::newRow("not json") << good.left(good.size() / 2);
    // Decodes and parses without trouble but has an array at the top, where the parts of a reply
    // are looked up by name in an object.
    QTest::newRow("array") << QString::fromLatin1(TYHttpService::percentEncode("[{\"position\":[]}]"));
    QTest::newRow("absent") << QString();
}

void TestSync::undecodablePayloadWritesNothing()
{
    QFETCH(QString, returnCode);
    const QString db = installDatabase();
    LogCapture log;
    bool hookRan = false;
    QVERIFY(!TYSyncService::applyDataSyncResponse(returnCode, [&] { hookRan = true; }));
    // Called even when not one record could be read, so a screen that ends its waiting state in
    // the hook does so after every kind of failure.
    QVERIFY(hookRan);
    QVERIFY(log.contains("could not be decoded"));
    for (const char* table : {"t_position", "t_transaction", "t_portfolio_weekly_rate", "t_portfolio_analysis"})
        QCOMPARE(count(db, table), 0);
}

// Parts are independent of each other: a null, a text in place of an array and a missing member
// each leave their own table empty, and the reply still counts as applied.
void TestSync::missingOrWrongKindPartsSkipOnlyThemselves()
{
    const QString db = installDatabase();
    QJsonObject reply = fullReply();
    reply["position"] = QJsonValue::Null;
    reply["transaction"] = "oops";
    reply.remove("portfoliomonthlyrate");
    // Wrong items within an array are passed over in the same way. The object between the 5 and
    // the "x" is stored, under portfolio 0 as it names none.
    reply["portfolioyearlyrate"] = QJsonArray{5, QJsonObject{{"year", 2014}}, "x"};
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(reply)));
    QCOMPARE(count(db, "t_position"), 0);
    QCOMPARE(count(db, "t_transaction"), 0);
    QCOMPARE(count(db, "t_portfolio_monthly_rate"), 0);
    QCOMPARE(count(db, "t_portfolio_weekly_rate"), 2);
    QCOMPARE(SqliteFile::rows(db, "select year from t_portfolio_yearly_rate"), QList<QVariantList>({{2014}}));
}

void TestSync::missingDatabase()
{
    TestEnv::freshHome(); // no database file at all
    LogCapture log;
    // With no database to ask, each function falls back to a value its caller can work with: the
    // 1980 date of an empty book and a transaction number of 0.
    QCOMPARE(TYSyncService::clientFromDateString(), QStringLiteral("1980-01-01 00:00:00"));
    QCOMPARE(TYSyncService::clientTransIdForSync(), 0);
    QList<TYPositionEntity> none;
    QVERIFY(!TYSyncService::updatePositionWithSyncResult(none));
    QVERIFY(!TYSyncService::applyDataSyncResponse(encoded(fullReply())));
    QVERIFY(log.contains("ERROR: Failed to open database"));
    // SQLite creates a missing file when it opens one in its default mode. An empty file left here
    // would later be taken for an installed book without tables.
    QVERIFY(!QFile::exists(QDir(TYDataBaseManager::documentRootPath()).filePath("tessaly.sqlite")));
}

int main(int argc, char** argv)
{
    // Checked before anything else is set up, because this run has to stay in the home its parent
    // handed down and needs no window system.
    if (argc == 2 && QByteArray(argv[1]) == kAnotherRunFlag)
        return syncAsAnotherRun();
    // Comes before the QApplication, which reads its environment while it is being constructed;
    // prepareApp() follows once the application object exists.
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::prepareApp();
    TESSALY_TEST_COMPOSE();
    TestSync tc;
    // Records where this source file lies so that Qt Test can find test data beside it. QTEST_MAIN
    // would do this itself, but main is written out here to make room for the second role.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_sync.moc"
