/*
 * Exercises the watchlist service against a freshly installed database and pins down what ends up
 * in the stored row. Test records go in through the service's add, remove and update calls and are
 * read back through its lookups, where status 1 means active and 2 means removed. Time comes from
 * a clock held by hand, so created and modified texts can be compared literally. The database and
 * the clock are shared state, set up before a test function runs, and the clock is handed back
 * afterwards. One test deletes the database file instead, to see how the same calls fail.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "LogCapture.h"
#include "TestDatabase.h"
#include "TYDataBaseManager.h"
#include "TYWatchlistService.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

// Qt Test runs init() before and cleanup() after every test function, and again around each data
// row. A test may therefore add, remove or damage rows, or delete the database file, without the
// next one noticing.
class TestWatchlist : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addStoresNewRow();
    void addReactivatesRemovedRow();
    void removeAndLookUp();
    void updateTouchesActiveRowOnly();
    void textsTravelAsValues_data();
    void textsTravelAsValues();
    void withoutDatabase();

private:
    // Builds an input record in which some fields deliberately differ from what the service should
    // store, so that a field copied through blindly makes addStoresNewRow() fail.
    static TYSecurity security(const QString& symbol, const QString& name, int type, double price);
    // Counts rows of every status, so a removed entry still counts; -1 means that the count could
    // not be read.
    static int rowCount();
};

void TestWatchlist::init()
{
    // The installed database: the watchlist table comes with its script.
    TestDatabase::installFresh();
    Clock::setManual(true); // the stored times are exact to the second
    // The zone is given explicitly because the expected texts, such as 2014-01-02 09:30:00, are
    // Shanghai wall-clock times.
    Clock::setNow(QDateTime(QDate(2014, 1, 2), QTime(9, 30), QTimeZone("Asia/Shanghai")));
}

void TestWatchlist::cleanup()
{
    // The clock outlives the test object's functions, so the manual mode and the fixed time are
    // both undone here.
    Clock::setManual(false);
    Clock::resetNow();
}

TYSecurity TestWatchlist::security(const QString& symbol, const QString& name, int type, double price)
{
    TYSecurity s;
    s.setSymbol(symbol);
    s.setName(name);
    s.setSecurityTypeId(type);
    s.setMarkectPrice(price);
    s.setTurnoverRate(1.5);
    s.setMarkectId(7);      // stored as 1 whatever the record holds
    s.setPriceFlag(false);  // stored as 1 whatever the record holds
    s.setFloatRate(-3);     // not stored on add
    return s;
}

int TestWatchlist::rowCount()
{
    auto db = TYDataBaseManager::connection();
    if (!db->open())
        return -1;
    // The count needs the alias n because the result is read by column name.
    auto rs = db->executeQuery(QStringLiteral("select count(*) as n from ty_watchlist"));
    return rs && rs->next() ? rs->intForColumn(QStringLiteral("n")) : -1;
}

void TestWatchlist::addStoresNewRow()
{
    // Counts are compared as a difference, so rows brought along by the installation script don't
    // matter.
    const int before = rowCount();
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5)));
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("of000001"), QStringLiteral("华夏成长"), 2, 1.023)));
    QCOMPARE(rowCount(), before + 2);

    // The second argument is the status, not the security type. The same 1 finds the fund of000001
    // further down, whose type is 2.
    const std::optional<TYSecurity> row = TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1);
    QVERIFY(row);
    // The input record was given no id, so a positive one must have been assigned on storing.
    QVERIFY(row->securityId() > 0);
    QCOMPARE(row->name(), QStringLiteral("中信证券"));
    QCOMPARE(row->markectPrice(), 21.5);
    QCOMPARE(row->priceFlag(), true);
    QCOMPARE(row->markectId(), 1);
    QCOMPARE(row->status(), 1);
    QCOMPARE(row->turnoverRate(), 1.5);
    QCOMPARE(row->securityTypeId(), 1);
    // The input carried -3; a new row starts at 0 until updateSecurity() delivers a rate.
    QCOMPARE(row->floatRate(), 0.0);
    QCOMPARE(row->createdDateString(), QStringLiteral("2014-01-02 09:30:00"));
    QCOMPARE(row->modifiedDateString(), row->createdDateString());
    QCOMPARE(TYWatchlistService::securityWithSymbol(QStringLiteral("of000001"), 1)->securityTypeId(), 2);

    // Only membership is checked, since other active rows may be in the list.
    QStringList active;
    for (const TYSecurity& s : TYWatchlistService::securitiesInWatchlistWithStatus(1))
        active << s.symbol();
    QVERIFY(active.contains(QStringLiteral("sh600030")));
    QVERIFY(active.contains(QStringLiteral("of000001")));
}

// Adding a symbol whose row was removed must bring that row back rather than insert a second one.
// The old id, name, price and creation time survive; only the status and the modification time
// change.
void TestWatchlist::addReactivatesRemovedRow()
{
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5)));
    const qint32 id = TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1)->securityId();
    QVERIFY(TYWatchlistService::removeSecurityFromWatchlist(id));
    // Taken after the removal. Removing keeps the row, so a reactivation must leave this number as
    // it is.
    const int before = rowCount();

    // A later time is needed to tell the two dates apart: created must stay at 2 January, modified
    // must move to 3 February.
    Clock::setNow(QDateTime(QDate(2014, 2, 3), QTime(10, 0), QTimeZone("Asia/Shanghai")));
    // Name and price differ from the stored ones on purpose. If the add overwrote the row, 99
    // would show up below instead of 21.5.
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sh600030"), QStringLiteral("新名字"), 1, 99)));
    QCOMPARE(rowCount(), before);
    const std::optional<TYSecurity> row = TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1);
    QVERIFY(row);
    QCOMPARE(row->securityId(), id);
    QCOMPARE(row->name(), QStringLiteral("中信证券"));
    QCOMPARE(row->markectPrice(), 21.5);
    QCOMPARE(row->createdDateString(), QStringLiteral("2014-01-02 09:30:00"));
    QCOMPARE(row->modifiedDateString(), QStringLiteral("2014-02-03 10:00:00"));
}

// Removing is a change of status from 1 to 2, so the same symbol disappears from lookups with
// status 1 and appears in those with status 2.
void TestWatchlist::removeAndLookUp()
{
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5)));
    // The id has to be fetched while the row is active, because the lookup with status 1 finds
    // nothing after the removal.
    const qint32 id = TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1)->securityId();
    QVERIFY(TYWatchlistService::isSecurityAlreadyInWatchlist(QStringLiteral("sh600030"), 1));

    QVERIFY(TYWatchlistService::removeSecurityFromWatchlist(id));
    QVERIFY(!TYWatchlistService::isSecurityAlreadyInWatchlist(QStringLiteral("sh600030"), 1));
    QVERIFY(TYWatchlistService::isSecurityAlreadyInWatchlist(QStringLiteral("sh600030"), 2));
    QVERIFY(!TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1));
    QCOMPARE(TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 2)->status(), 2);
    for (const TYSecurity& s : TYWatchlistService::securitiesInWatchlistWithStatus(1))
        QVERIFY(s.symbol() != QStringLiteral("sh600030"));

    QVERIFY(!TYWatchlistService::securityWithSymbol(QStringLiteral("sz999999"), 1));
    QVERIFY(!TYWatchlistService::isSecurityAlreadyInWatchlist(QStringLiteral("sz999999"), 1));
    QVERIFY(TYWatchlistService::removeSecurityFromWatchlist(987654)); // no such row: nothing happens
}

// An update finds its row by symbol and applies only while that row is active. One active and one
// removed row receive the same quote, and only the first may change.
void TestWatchlist::updateTouchesActiveRowOnly()
{
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sh600030"), QStringLiteral("中信证券"), 1, 21.5)));
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sh600031"), QStringLiteral("停"), 1, 7)));
    QVERIFY(TYWatchlistService::removeSecurityFromWatchlist(
        TYWatchlistService::securityWithSymbol(QStringLiteral("sh600031"), 1)->securityId()));

    Clock::setNow(QDateTime(QDate(2014, 1, 2), QTime(15, 0), QTimeZone("Asia/Shanghai")));
    // The quote has no name set. The stored name must survive the update, which shows that only
    // the quote's figures and the modification time are written.
    TYSecurity quote;
    quote.setMarkectPrice(22);
    quote.setChangeValue(-0.5);
    quote.setFloatRate(-2.2);
    quote.setPriceFlag(false);
    quote.setTurnoverRate(3.3);
    quote.setSymbol(QStringLiteral("sh600030"));
    QVERIFY(TYWatchlistService::updateSecurity(quote));
    quote.setSymbol(QStringLiteral("sh600031"));
    // Matching no active row still counts as success; false is what the calls answer when the
    // database can't be opened, as in withoutDatabase().
    QVERIFY(TYWatchlistService::updateSecurity(quote));

    const TYSecurity active = *TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1);
    QCOMPARE(active.markectPrice(), 22.0);
    QCOMPARE(active.changeValue(), -0.5);
    QCOMPARE(active.floatRate(), -2.2);
    QCOMPARE(active.priceFlag(), false);
    QCOMPARE(active.turnoverRate(), 3.3);
    QCOMPARE(active.modifiedDateString(), QStringLiteral("2014-01-02 15:00:00"));
    QCOMPARE(active.name(), QStringLiteral("中信证券"));

    // These are the values from the add: price 7, rate 0, and a price flag of true because an add
    // stores it as 1 whatever the record holds.
    const TYSecurity removed = *TYWatchlistService::securityWithSymbol(QStringLiteral("sh600031"), 2);
    QCOMPARE(removed.markectPrice(), 7.0);
    QCOMPARE(removed.floatRate(), 0.0);
    QCOMPARE(removed.priceFlag(), true);
    QCOMPARE(removed.modifiedDateString(), QStringLiteral("2014-01-02 09:30:00"));
}

// Each text contains a quote character that would change the statement if it were pasted into the
// SQL. The second would end the string and append a delete, the third would turn a condition into
// one that matches every row.
void TestWatchlist::textsTravelAsValues_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("name");
    QTest::newRow("quote in name") << QStringLiteral("sh600030") << QStringLiteral("O'Neil 股份");
    QTest::newRow("statement in symbol") << QStringLiteral("x'); delete from ty_watchlist; --") << QStringLiteral("名");
    QTest::newRow("always-true symbol") << QStringLiteral("' or '1'='1") << QStringLiteral("名");
}

void TestWatchlist::textsTravelAsValues()
{
    QFETCH(QString, symbol);
    QFETCH(QString, name);
    // A bystander row with price 9. It would be changed or deleted if a symbol were read as part
    // of a statement.
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sz000002"), QStringLiteral("万科"), 1, 9)));
    const int before = rowCount();
    QVERIFY(TYWatchlistService::addSecurityToWatchlist(security(symbol, name, 1, 1)));
    // Exactly one more: an executed delete would shrink the table, and a symbol that matched an
    // existing row would add nothing.
    QCOMPARE(rowCount(), before + 1);
    const std::optional<TYSecurity> row = TYWatchlistService::securityWithSymbol(symbol, 1);
    QVERIFY(row);
    QCOMPARE(row->symbol(), symbol);
    QCOMPARE(row->name(), name);

    // Only the row of exactly that symbol changes.
    TYSecurity quote;
    quote.setSymbol(symbol);
    quote.setMarkectPrice(55);
    QVERIFY(TYWatchlistService::updateSecurity(quote));
    QCOMPARE(TYWatchlistService::securityWithSymbol(QStringLiteral("sz000002"), 1)->markectPrice(), 9.0);
    QCOMPARE(TYWatchlistService::securityWithSymbol(symbol, 1)->markectPrice(), 55.0);
    // No row has this symbol, so the answer must be no. Read as SQL it would match the rows
    // present and cut off the rest of the condition.
    QVERIFY(!TYWatchlistService::isSecurityAlreadyInWatchlist(QStringLiteral("' or '1'='1' --"), 1));
}

// With the file gone, writing calls answer false and lookups answer empty, no value or false, so a
// caller of a lookup can't tell a failure from a missing entry except by the log.
void TestWatchlist::withoutDatabase()
{
    // The removal must succeed, which also proves that init() had put the file there.
    QVERIFY(QFile::remove(QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName)));
    // Has to exist before the calls whose messages it is to collect. Writes and lookups report the
    // failure in different words, hence two checks.
    LogCapture log;
    QVERIFY(!TYWatchlistService::addSecurityToWatchlist(security(QStringLiteral("sh600030"), QStringLiteral("名"), 1, 1)));
    QVERIFY(!TYWatchlistService::removeSecurityFromWatchlist(1));
    QVERIFY(!TYWatchlistService::updateSecurity(security(QStringLiteral("sh600030"), QStringLiteral("名"), 1, 1)));
    QVERIFY(log.contains(QStringLiteral("ERROR: Failed to open database")));
    QVERIFY(TYWatchlistService::securitiesInWatchlistWithStatus(1).isEmpty());
    QVERIFY(!TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1));
    QVERIFY(!TYWatchlistService::isSecurityAlreadyInWatchlist(QStringLiteral("sh600030"), 1));
    QVERIFY(log.contains(QStringLiteral("ERROR: FAILED TO OPEN DATABASE FILE.")));
    // A failed open must not leave a new, empty database file behind, which later calls would take
    // for the real one.
    QVERIFY(!QFile::exists(QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName)));
}

TESSALY_TEST_MAIN(TestWatchlist)
#include "tst_watchlist.moc"
