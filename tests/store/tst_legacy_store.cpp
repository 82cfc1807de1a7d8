/*
 * Runs the holdings store, the purchase writer, the net value sum and the mask flags against a
 * real SQLite file. init() gives each test a fresh database and a clock held at kNow, so stamped
 * times can be compared as exact text. Rows go in by raw SQL or through a service and are read
 * back the other way round, so that a writer and a reader cannot agree on the same mistake. The
 * failure tests take the database away, empty it or plant a trigger, then look at both the
 * returned flag and the captured log.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYCashFlowService.h"
#include "TYInvestmentService.h"
#include "TYStockQuoteService.h"
#include "TYXirrService.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "UserDefaults.h"

namespace {
// The expected "2014-06-10 09:15:00" stamps and the "20140610" snapshot day are this moment
// written as text; change them together.
const QDateTime kNow(QDate(2014, 6, 10), QTime(9, 15));

// Price is fixed at 10 and the value is derived from it: 100 shares store 1000.0. QVERIFY in a
// helper returns from the helper only, so the calling test runs on after a failure is recorded.
void insertInvestment(int id, const char* symbol, int quantity, int type, int status, int fake)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into ty_invest (id, invest_symbol, name, quantity, markect_price, markect_value, "
                       "invest_type, status, created_date, modified_date, buy_price, fake) "
                       "values (?, ?, 'n', ?, 10, ?, ?, ?, '2012-05-06 10:11:12', '2012-05-06 10:11:12', 9.5, ?)"),
        {id, QString::fromLatin1(symbol), quantity, quantity * 10.0, type, status, fake}));
}

// The day is yyyyMMdd text, the form in which the removal day is matched.
void insertSnapshot(const char* symbol, const char* day)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into ty_position_history (symbol, name, price, quantity, status, happen_date) "
                       "values (?, 'n', 1, 1, 1, ?)"),
        {QString::fromLatin1(symbol), QString::fromLatin1(day)}));
}

// Joins symbol and day into one text and sorts by it, so expected lists are in text order whatever
// the order of insertion.
QStringList snapshots()
{
    QStringList out;
    for (const QVariantList& row : SqliteFile::rows(TestDatabase::path(),
             QStringLiteral("select symbol || '@' || happen_date from ty_position_history order by 1")))
        out.append(row.first().toString());
    return out;
}
} // namespace

class TestLegacyStore : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void readsTheDemoHoldings();
    void removeFakePositioning();
    void removeFakePositioningReportsAFailedDelete();
    void netValueUsesTheCommissionRate();
    void marketValueIsAlwaysOne();
    void addStockToPositionList_data();
    void addStockToPositionList();
    void addStockToPositionListFailures();
    void missingDatabase();

    void demoFlags_data();
    void demoFlags();
    void refreshHistoryXirrOnTheRemovalDay();
};

void TestLegacyStore::init()
{
    TestDatabase::installFresh();
    // At this speed ten real seconds move the clock by ten nanoseconds, so a slow test still
    // stamps 09:15:00.
    Clock::setSpeed(1e-9);
    Clock::setNow(kNow);
}

void TestLegacyStore::readsTheDemoHoldings()
{
    const QList<TYInvestment> rows = TYInvestmentService::allInvestmentEntriesWithStatus(1);
    QStringList symbols;
    for (const TYInvestment& r : rows) {
        symbols.append(r.symbol());
        QVERIFY(r.fake());
    }
    // Compares order as well as content: the rows must come in the order of kFakeSymbols.
    QCOMPARE(symbols, TYInvestmentService::kFakeSymbols);
    // Index 2 holds id 3. Its market value of 3300 for 300 shares means a price of 11, distinct
    // from the buy price of 11.86, so swapped columns would show.
    const TYInvestment& citic = rows.at(2);
    QCOMPARE(citic.investmentId(), 3);
    QCOMPARE(citic.name(), QStringLiteral("中信证券"));
    QCOMPARE(citic.quantity(), 300);
    QCOMPARE(citic.markectValue(), 3300.0);
    QCOMPARE(citic.buyPrice(), 11.86);
    QCOMPARE(citic.investmentTypeId(), 1);
    QCOMPARE(citic.status(), 1);
    QCOMPARE(citic.happenDate(), QStringLiteral("2013-07-18 10:00:00"));
    // The fourth demo row is the fund, stored as type 2 where stocks are type 1.
    QCOMPARE(rows.at(3).investmentTypeId(), 2);
}

void TestLegacyStore::removeFakePositioning()
{
    // A real holding beside the demo rows; it must keep its status and its 2012 modified date.
    insertInvestment(5, "sh601318", 100, 1, 1, 0);
    // Ids decide: a demo row already made real is retired all the same.
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_invest set fake = 0 where id = 2"), {}));
    // Four snapshots cover the cases: a demo symbol on the removal day goes, while a real symbol
    // on that day and a demo symbol on the day before both stay.
    insertSnapshot("sz000036", "20140610");
    insertSnapshot("of121007", "20140610");
    insertSnapshot("sh601318", "20140610");
    insertSnapshot("sz000036", "20140609");

    QVERIFY(TYInvestmentService::removeFakePositioning());
    // Retiring keeps the rows: fake drops to 0, status becomes 2 and modified_date takes the
    // clock's time.
    QCOMPARE(SqliteFile::rows(TestDatabase::path(), QStringLiteral("select id, fake, status, modified_date from ty_invest order by id")),
             (QList<QVariantList>{{1, 0, 2, "2014-06-10 09:15:00"}, {2, 0, 2, "2014-06-10 09:15:00"},
                                  {3, 0, 2, "2014-06-10 09:15:00"}, {4, 0, 2, "2014-06-10 09:15:00"},
                                  {5, 0, 1, "2012-05-06 10:11:12"}}));
    QCOMPARE(snapshots(), (QStringList{"sh601318@20140610", "sz000036@20140609"}));
    QCOMPARE(TYInvestmentService::allInvestmentEntriesWithStatus(1).size(), 1);
}

void TestLegacyStore::removeFakePositioningReportsAFailedDelete()
{
    // The trigger fires once for each row being deleted, so without a matching snapshot the delete
    // would touch nothing and succeed.
    insertSnapshot("sh600030", "20140610");
    SqliteFile::exec(TestDatabase::path(), QStringLiteral("create trigger keep before delete on ty_position_history "
                                                          "begin select raise(abort, 'kept'); end"));
    LogCapture log;
    QVERIFY(!TYInvestmentService::removeFakePositioning());
    // Log texts are matched letter for letter, spelling included.
    QVERIFY(log.contains(QStringLiteral("ERROE WHEN UPDATE POSITION HISTORY FOR FAKE")));
    QVERIFY(log.contains(QStringLiteral("ERROR WHEN EXCUTE: UPDATE ty_invest SET modified_date = '2014-06-10 09:15:00', "
                                        "fake = 0, status = 2 WHERE id = 1 or id = 2 or id = 3 or id = 4")));
    // The update itself went through.
    QCOMPARE(SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from ty_invest where status = 2")).toInt(), 4);
}

void TestLegacyStore::netValueUsesTheCommissionRate()
{
    // The setting is text; "0030" gives the rate 0.0003 checked at the end.
    UserDefaults::setValue(QStringLiteral("TY_FEE"), QStringLiteral("0030"));
    // At 0.0003 the rate alone would take 0.90 from 3000, yet 5 is expected there and on the other
    // two stocks. The sh stock bears a second charge of 3.3, and the fund bears none. The total is
    // 10273.4.
    QList<TYInvestment> rows = TYInvestmentService::allInvestmentEntriesWithStatus(1);
    // sz000036 3000 - 5 - 3; sz000863 2000 - 5 - 2; sh600030 3300 - 3.3 - 5 - 3.3; fund 2000
    QCOMPARE(TYXirrService::calculateNetValueForInvestments(rows), 2992.0 + 1993.0 + 3288.4 + 2000.0);
    // fee holds the rate itself, not an amount of money.
    for (const TYInvestment& r : rows)
        QCOMPARE(r.fee(), 0.0003);
}

void TestLegacyStore::marketValueIsAlwaysOne()
{
    QCOMPARE(TYXirrService::calculateMarkectValueForInvestments({}), 1.0);
    const QList<TYInvestment> rows = TYInvestmentService::allInvestmentEntriesWithStatus(1);
    // Makes sure the next call gets real rows, so that it differs from the empty list above.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(TYXirrService::calculateMarkectValueForInvestments(rows), 1.0);
}

void TestLegacyStore::addStockToPositionList_data()
{
    QTest::addColumn<QVariantMap>("stock");
    // Scope 0 is stored as type 1 and scope 1 as type 2.
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("buyPrice");
    QTest::addColumn<QVariantList>("row"); // symbol, name, quantity, price, value, net, type, created
    const QString now = QStringLiteral("2014-06-10 09:15:00");
    // 38.76 is cut to 38 for the market price, so the value is 200 * 38 = 7600; buy_price keeps
    // 38.76.
    QTest::newRow("stock, price truncated")
        << QVariantMap{{"symbol", "sh601318"}, {"name", "中国平安"}} << 0 << 200 << 38.76
        << QVariantList{"sh601318", "中国平安", 200, 38.0, 7600.0, 7600.0, 1, now};
    // The sz prefix gives way to of, and 1.52 is cut to 1, so 1000 units are worth 1000.
    QTest::newRow("fund stored as of and its code")
        << QVariantMap{{"symbol", "sz161005"}, {"name", "富国天惠"}} << 1 << 1000 << 1.52
        << QVariantList{"of161005", "富国天惠", 1000, 1.0, 1000.0, 1000.0, 2, now};
    // A date without a time becomes midnight of that day. Only created_date follows it;
    // modified_date still takes the clock.
    QTest::newRow("dated purchase")
        << QVariantMap{{"symbol", "sz000002"}, {"name", "万科A"}, {"happenDate", "2013-11-04"}} << 0 << 100 << 8.0
        << QVariantList{"sz000002", "万科A", 100, 8.0, 800.0, 800.0, 1, "2013-11-04 00:00:00"};
    // A date in another format does not reject the purchase; the clock's time is used instead.
    QTest::newRow("date that does not read")
        << QVariantMap{{"symbol", "sz000002"}, {"name", "万科A"}, {"happenDate", "04/11/2013"}} << 0 << 100 << 8.0
        << QVariantList{"sz000002", "万科A", 100, 8.0, 800.0, 800.0, 1, now};
    // If the name were pasted into the statement, its quote would end the value early; the later
    // count of five holdings also shows that nothing was deleted.
    QTest::newRow("quote in the name stays text")
        << QVariantMap{{"symbol", "sh600000"}, {"name", "x'); delete from ty_invest; --"}} << 0 << 1 << 10.0
        << QVariantList{"sh600000", "x'); delete from ty_invest; --", 1, 10.0, 10.0, 10.0, 1, now};
}

void TestLegacyStore::addStockToPositionList()
{
    QFETCH(QVariantMap, stock);
    QFETCH(int, scope);
    QFETCH(int, quantity);
    QFETCH(double, buyPrice);
    QFETCH(QVariantList, row);
    UserDefaults::setValue(QStringLiteral("TY_FEE"), QStringLiteral("0030"));
    LogCapture log;
    QVERIFY(TYStockQuoteService::addStockToPositionList(stock, scope, quantity, buyPrice));
    // Ids 1 to 4 are the demo rows, so this finds only what the call added. The first eight
    // columns are compared with the data row, the other six with values common to all cases.
    const auto rows = SqliteFile::rows(TestDatabase::path(),
        QStringLiteral("select invest_symbol, name, quantity, markect_price, markect_value, net_value, invest_type, "
                       "created_date, markect_id, fee, currency, status, modified_date, buy_price from ty_invest where id > 4"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].mid(0, 8), row);
    QCOMPARE(rows[0].mid(8), (QVariantList{1, 0.0003, 1, 1, "2014-06-10 09:15:00", buyPrice}));
    // The demo rows are untouched, and the row reads back as a live holding.
    QCOMPARE(TYInvestmentService::allInvestmentEntriesWithStatus(1).size(), 5);
    // The statement is logged with its values.
    const QStringList inserts = log.lines().filter(QStringLiteral("INSERT INTO ty_invest("));
    QCOMPARE(inserts.size(), 1);
    QVERIFY2(inserts[0].contains(QStringLiteral("VALUES('%1',").arg(row[0].toString())), qPrintable(inserts[0]));
    // No value in the data holds a question mark, so one in the log would be a placeholder left
    // unfilled. A new case with such a name would break this check.
    QVERIFY2(!inserts[0].contains(QLatin1Char('?')), qPrintable(inserts[0]));
}

void TestLegacyStore::addStockToPositionListFailures()
{
    const QVariantMap stock{{"symbol", "sh601318"}, {"name", "中国平安"}};
    {
        // A new home has no database, so the call fails on opening. The inner block ends this
        // capture before the second one starts.
        TestEnv::freshHome();
        LogCapture log;
        QVERIFY(!TYStockQuoteService::addStockToPositionList(stock, 0, 100, 38.0));
        QVERIFY(log.contains(QStringLiteral("ERROR: Failed to open database")));
    }
    // Here the database opens but the insert fails, which leads to a different log text, with the
    // statement and its values.
    TestDatabase::installEmpty();
    LogCapture log;
    QVERIFY(!TYStockQuoteService::addStockToPositionList(stock, 0, 100, 38.0));
    const QStringList failed = log.lines().filter(QStringLiteral("ERROR WHEN EXCUTE: INSERT INTO ty_invest("));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0].contains(QStringLiteral("'sh601318'")), qPrintable(failed[0]));
}

void TestLegacyStore::missingDatabase()
{
    TestEnv::freshHome();
    LogCapture log;
    QVERIFY(TYInvestmentService::allInvestmentEntriesWithStatus(1).isEmpty());
    QVERIFY(!TYInvestmentService::removeFakePositioning());
    QVERIFY(log.contains(QStringLiteral("ERROR: Failed to open database")));
    // With no database both masks stay off, unlike a fresh installation, where both are on.
    QVERIFY(!TessalyWidget::shouldShowMask());
    QVERIFY(!TessalyWidget::shouldShowMaskForCashView());
}

void TestLegacyStore::demoFlags_data()
{
    // A comma-separated list of steps that demoFlags() carries out; empty means none.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("showMask");
    QTest::addColumn<bool>("showMaskForCash");
    QTest::addColumn<bool>("hasMask");
    QTest::addColumn<bool>("shouldRemove");

    QTest::newRow("fresh installation") << "" << true << true << true << true;
    // A real holding turns off the holdings mask only, and the cash flow in the next row turns off
    // the cash mask only.
    QTest::newRow("one real holding among the demo rows") << "realHolding" << false << true << true << true;
    QTest::newRow("one real cash flow among the demo rows") << "realFlow" << true << false << true << true;
    // Retiring the rows ends both masks, but the last two results stay true: they follow the
    // stored flags, not the rows.
    QTest::newRow("demo rows retired") << "retire" << false << false << true << true;
    QTest::newRow("overlay dismissed") << "hideMask" << true << true << false << true;
    QTest::newRow("first real save") << "fakeRemoved" << true << true << false << false;
    // hideMask set to false does not bring the overlay back once fakeRemoved is set.
    QTest::newRow("first real save, overlay flag off") << "fakeRemoved,hideMaskOff" << true << true << false << false;
}

void TestLegacyStore::demoFlags()
{
    QFETCH(QString, setup);
    QFETCH(bool, showMask);
    QFETCH(bool, showMaskForCash);
    QFETCH(bool, hasMask);
    QFETCH(bool, shouldRemove);

    const QStringList steps = setup.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (steps.contains("realHolding"))
        insertInvestment(5, "sh601318", 100, 1, 1, 0);
    // Nothing marks this flow as fake, so it counts as a real one.
    if (steps.contains("realFlow")) {
        TYCashFlow f;
        f.setCashFlowTypeId(1);
        f.setAmount(100);
        f.setHappenDate(kNow);
        QVERIFY(TYCashFlowService::addCashFlow(f));
    }
    // Holdings and cash flows are retired by separate services; both calls are needed to turn off
    // both masks.
    if (steps.contains("retire")) {
        QVERIFY(TYInvestmentService::removeFakePositioning());
        QVERIFY(TYCashFlowService::removeFakeData());
    }
    // The list is searched for whole entries, so "hideMaskOff" does not match here.
    if (steps.contains("hideMask"))
        UserDefaults::setBool(QStringLiteral("hideMask"), true);
    if (steps.contains("hideMaskOff"))
        UserDefaults::setBool(QStringLiteral("hideMask"), false);
    if (steps.contains("fakeRemoved"))
        UserDefaults::setBool(QStringLiteral("fakeRemoved"), true);

    QCOMPARE(TessalyWidget::shouldShowMask(), showMask);
    QCOMPARE(TessalyWidget::shouldShowMaskForCashView(), showMaskForCash);
    QCOMPARE(TessalyWidget::hasMask(), hasMask);
    QCOMPARE(TessalyWidget::shouldRemoveFakePositioning(), shouldRemove);
}

void TestLegacyStore::refreshHistoryXirrOnTheRemovalDay()
{
    // With neither flag nor date stored, the answer is yes.
    QVERIFY(TessalyWidget::shouldRefreshHistoryXirr());
    UserDefaults::setBool(QStringLiteral("fakeRemoved"), true);
    UserDefaults::setValue(QStringLiteral("fakeRemovedDateString"), QStringLiteral("20140610"));
    QVERIFY(TessalyWidget::shouldRefreshHistoryXirr());
    // One second into the next day is enough: the stored day is compared with the calendar day,
    // not with a span of 24 hours.
    Clock::setNow(QDateTime(QDate(2014, 6, 11), QTime(0, 0, 1)));
    QVERIFY(!TessalyWidget::shouldRefreshHistoryXirr());
    // fakeRemoved is still set, which is what sets this case apart from the first check.
    UserDefaults::remove(QStringLiteral("fakeRemovedDateString"));
    QVERIFY(!TessalyWidget::shouldRefreshHistoryXirr());
}

TESSALY_TEST_MAIN(TestLegacyStore)
#include "tst_legacy_store.moc"
