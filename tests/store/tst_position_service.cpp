/*
 * Checks the position service's reads and its price update against a real SQLite file. Before each
 * test, and before each data row, init() installs a fresh database and fills it with the same six
 * positions, so a test may change rows freely. Expected results are lists of position ids from
 * that book, which mixes live, sold and deleted rows, two of them sharing a symbol with a live
 * one. Rows are written and re-read through a separate helper rather than through the service, so
 * a fault in the service cannot hide itself. The last test swaps in a broken database and runs the
 * transaction service's reads as well.
 */
#include "TestEnv.h"

#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYDataBaseManager.h"
#include "TYPositionService.h"
#include "TYTransactionService.h"
#include "TestDatabase.h"

namespace {
// id, symbol, name, status, is_deleted, amount, price
struct Row
{
    int id;
    const char* symbol;
    const char* name;
    const char* status;
    int deleted;
    int amount;
    double price;
};

// Inserts into portfolio 1 and stores assets as price times amount, so row 1 gets 11.0 * 300 =
// 3300. A failing QVERIFY leaves only this helper: the test is marked as failed, but its caller
// carries on.
void insertPositions(const QList<Row>& rows)
{
    for (const Row& r : rows) {
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, status, is_deleted, amount, price, assets) "
                           "values (?, 1, ?, ?, ?, ?, ?, ?, ?)"),
            {r.id, QString::fromUtf8(r.symbol), QString::fromUtf8(r.name), QString::fromUtf8(r.status), r.deleted, r.amount, r.price, r.price * r.amount}));
    }
}

// The book every test starts from.
const QList<Row> kBook = {
    {1, "sh600030", "中信证券", "LIVE", 0, 300, 11.0},
    {2, "sh600030", "中信证券", "LIVE", 1, 100, 11.0},
    {3, "sh600030", "中信证券", "SOLD", 0, 0, 9.5},
    {4, "sz000001", "平安银行", "LIVE", 0, 500, 12.5},
    {5, "of121007", "国投核心", "SOLD", 0, 0, 1.1},
    {6, "sh601318", "O'Neil 50% _x", "LIVE", 0, 200, 40.0},
};

// Keeps the order the service returned, so comparing with an id list also checks the sort order.
QList<int> ids(const QList<TYPositionEntity>& rows)
{
    QList<int> out;
    for (const auto& p : rows)
        out.append(p.pos_id());
    return out;
}
} // namespace

class TestPositionService : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void readsEveryColumn();
    void positionWithStatus_data();
    void positionWithStatus();
    void positionWithStatusOnAHeldConnection_data();
    void positionWithStatusOnAHeldConnection();
    void prefixSearches_data();
    void prefixSearches();
    void singleLookups_data();
    void singleLookups();
    void lastPriceForPosition_data();
    void lastPriceForPosition();
    void updatePositionSetsEveryLiveRowOfTheSymbol();
    void updatePositionKeepsOtherRows_data();
    void updatePositionKeepsOtherRows();
    void missingOrEmptyDatabase_data();
    void missingOrEmptyDatabase();
};

void TestPositionService::init()
{
    TestDatabase::installFresh();
    insertPositions(kBook);
}

void TestPositionService::readsEveryColumn()
{
    // Gives each column its own distinct value where possible, so that two columns swapped in the
    // mapping show up as a mismatch.
    QVERIFY(SqliteFile::exec(TestDatabase::path(), QStringLiteral(
        "insert into t_position (pos_id, portfolio_id, symbol, name, buy_cost, total_cost, amount, profit, rate, security_type, risk, status, "
        "weight, created_time, modified_time, start_time, end_time, total_amount, earn_point, cut_point, is_deleted, price, assets) "
        "values (77, 2, 'sz000863', '三湘股份', 4.35, 10234.56, 2300, -120.5, -0.0125, 'STOCK', 3, 'LIVE', 0.25, '1388505600000', "
        "'1388505600999', '2014-01-01', NULL, 2500, 5.2, 3.9, 0, 4.4, 10120.0)")));
    const auto p = TYPositionService::positionWithPosId(77);
    // Stops here when the row is absent, since the checks below dereference the result.
    QVERIFY(p);
    QCOMPARE(p->portfolio_id(), 2);
    QCOMPARE(p->symbol(), QStringLiteral("sz000863"));
    QCOMPARE(p->name(), QStringLiteral("三湘股份"));
    QCOMPARE(p->buy_cost(), 4.35);
    QCOMPARE(p->total_cost(), 10234.56);
    QCOMPARE(p->amount(), 2300);
    QCOMPARE(p->profit(), -120.5);
    QCOMPARE(p->rate(), -0.0125);
    QCOMPARE(p->security_type(), QStringLiteral("STOCK"));
    QCOMPARE(p->risk(), 3);
    QCOMPARE(p->status(), QStringLiteral("LIVE"));
    QCOMPARE(p->weight(), 0.25);
    QCOMPARE(p->createdTime(), QStringLiteral("1388505600000"));
    QCOMPARE(p->modifiedTime(), QStringLiteral("1388505600999"));
    QCOMPARE(p->start_time(), QStringLiteral("2014-01-01"));
    // A NULL column has to come back as a null string, not merely as an empty one.
    QVERIFY(p->end_time().isNull());
    QCOMPARE(p->total_amount(), 2500);
    QCOMPARE(p->earnpoint(), 5.2);
    QCOMPARE(p->cutpoint(), 3.9);
    QCOMPARE(p->isDeleted(), false);
    QCOMPARE(p->price(), 4.4);
    QCOMPARE(p->assets(), 10120.0);
    // No inserted column feeds floatProfit or floatamount, so both stay at zero after a read.
    QCOMPARE(p->floatProfit(), 0.0);
    QCOMPARE(p->floatamount(), 0);
}

void TestPositionService::positionWithStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<int>>("expected");
    // Of the four LIVE rows 1, 2, 4 and 6, row 2 is marked deleted and drops out.
    QTest::newRow("LIVE skips deleted and SOLD") << "LIVE" << QList<int>{1, 4, 6};
    QTest::newRow("SOLD") << "SOLD" << QList<int>{3, 5};
    QTest::newRow("case matters") << "live" << QList<int>{};
    // As a bound value the whole text is compared with the status and matches nothing. Pasted into
    // the statement, its second half would be true for each row.
    QTest::newRow("SQL fragment") << "LIVE' or '1'='1" << QList<int>{};
    // No row of the book has a null or empty status, so nothing matches.
    QTest::newRow("absent") << QString() << QList<int>{};
}

void TestPositionService::positionWithStatus()
{
    QFETCH(QString, status);
    QFETCH(QList<int>, expected);
    QCOMPARE(ids(TYPositionService::positionWithStatus(status)), expected);
}

void TestPositionService::positionWithStatusOnAHeldConnection_data()
{
    // The same rows serve both overloads, so the one that takes a connection has to agree with the
    // one that opens its own.
    positionWithStatus_data();
}

void TestPositionService::positionWithStatusOnAHeldConnection()
{
    QFETCH(QString, status);
    QFETCH(QList<int>, expected);
    // Stays open across both queries and the insert between them, which goes through another
    // connection to the same file.
    auto db = TYDataBaseManager::openConnection();
    QVERIFY(db);
    QCOMPARE(ids(TYPositionService::positionWithStatus(status, *db)), expected);
    // The connection stays usable and sees a row written meanwhile.
    insertPositions({{7, "sh600000", "浦发银行", "LIVE", 0, 100, 8.0}, {8, "sh600000", "浦发银行", "SOLD", 0, 0, 8.0}});
    // Rows 7 and 8 have the highest ids and so belong at the end. The other statuses must still
    // find nothing.
    QList<int> more = expected;
    if (status == QStringLiteral("LIVE"))
        more.append(7);
    else if (status == QStringLiteral("SOLD"))
        more.append(8);
    QCOMPARE(ids(TYPositionService::positionWithStatus(status, *db)), more);
}

// Both searches treat the text as the start of a LIKE pattern, with anything allowed after it.
// They filter out deleted rows but not sold ones, which is why row 3 appears and row 2 does not.
void TestPositionService::prefixSearches_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("symbol prefix") << false << "sh60" << QList<int>{1, 3, 6};
    QTest::newRow("symbol: digits are no prefix") << false << "600" << QList<int>{};
    QTest::newRow("symbol: % matches all") << false << "%" << QList<int>{1, 3, 4, 5, 6};
    // One character followed by z fits only sz000001, as the other symbols begin with sh or of.
    QTest::newRow("symbol: _ matches one") << false << "_z" << QList<int>{4};
    // Starts with s and has a 1 somewhere later: sz000001 and sh601318 qualify, sh600030 has no 1,
    // and of121007 starts with o.
    QTest::newRow("symbol: % inside") << false << "s%1" << QList<int>{4, 6};
    QTest::newRow("symbol: quote") << false << "sh'" << QList<int>{};
    QTest::newRow("name prefix") << true << "中信" << QList<int>{1, 3};
    QTest::newRow("name with quote") << true << "O'Neil" << QList<int>{6};
    // The underscore stands for any one character, here the apostrophe in O'Neil.
    QTest::newRow("name: _ keeps its meaning") << true << "O_Neil" << QList<int>{6};
    // The % and _ in the text act as wildcards, yet they also match themselves, so the full name
    // still finds its row.
    QTest::newRow("name: whole odd name") << true << "O'Neil 50% _x" << QList<int>{6};
}

void TestPositionService::prefixSearches()
{
    QFETCH(bool, byName);
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    // With one argument positionWithSymbol is a prefix search returning a list. The two-argument
    // overload used in singleLookups() returns at most one row.
    const auto rows = byName ? TYPositionService::positionWithName(text) : TYPositionService::positionWithSymbol(text);
    QCOMPARE(ids(rows), expected);
}

void TestPositionService::singleLookups_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("expected"); // 0: absent
    QTest::newRow("live holding") << "sz000001" << "LIVE" << 4;
    QTest::newRow("deleted rows are skipped") << "sh600030" << "LIVE" << 1;
    QTest::newRow("sold") << "sh600030" << "SOLD" << 3;
    QTest::newRow("unknown symbol") << "sh000000" << "LIVE" << 0;
    QTest::newRow("SQL fragment") << "x' or '1'='1" << "LIVE" << 0;
}

void TestPositionService::singleLookups()
{
    QFETCH(QString, symbol);
    QFETCH(QString, status);
    QFETCH(int, expected);
    const auto p = TYPositionService::positionWithSymbol(symbol, status);
    QCOMPARE(p ? p->pos_id() : 0, expected);
    // The id lookup has to agree with the symbol lookup. For the absent cases it asks for id 0,
    // which the book does not contain, and must come back empty too.
    const auto byId = TYPositionService::positionWithPosId(expected);
    QCOMPARE(byId ? byId->pos_id() : 0, expected);
}

// Only a live row that is not deleted yields its price. Row 3 stores 9.5 and row 2 stores 11.0,
// yet both give 0.0, the same answer as for an id that does not exist.
void TestPositionService::lastPriceForPosition_data()
{
    QTest::addColumn<int>("posId");
    QTest::addColumn<double>("price");
    QTest::newRow("live row") << 4 << 12.5;
    QTest::newRow("only a SOLD row") << 3 << 0.0;
    QTest::newRow("deleted live row") << 2 << 0.0;
    QTest::newRow("no row") << 99 << 0.0;
}

void TestPositionService::lastPriceForPosition()
{
    QFETCH(int, posId);
    QFETCH(double, price);
    QCOMPARE(TYPositionService::lastPriceForPosition(posId), price);
}

void TestPositionService::updatePositionSetsEveryLiveRowOfTheSymbol()
{
    TYPositionEntity quote;
    // Naming row 1 does not narrow the update to it, because the rows are chosen by symbol and
    // status.
    quote.setPos_id(1);
    quote.setSymbol(QStringLiteral("sh600030"));
    quote.setPrice(10);
    quote.setAmount(300);
    QVERIFY(TYPositionService::updatePosition(quote));
    // Both LIVE rows, the deleted one too, take the given record's amount.
    const auto rows = SqliteFile::rows(TestDatabase::path(), QStringLiteral("select pos_id, price, assets from t_position where symbol = 'sh600030' order by pos_id"));
    // Assets become 10 * 300 = 3000 in both rows. Row 2 holds 100 shares itself, so its own amount
    // would have given 1000. The sold row keeps 9.5 and 0. The ids are written as qint64 to match
    // the integer type that SQLite columns are read as.
    QCOMPARE(rows, (QList<QVariantList>{{qint64(1), 10.0, 3000.0}, {qint64(2), 10.0, 3000.0}, {qint64(3), 9.5, 0.0}}));
}

void TestPositionService::updatePositionKeepsOtherRows_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::newRow("other symbol") << "sz399001";
    QTest::newRow("SQL fragment") << "x' or '1'='1";
    // The update compares with an equals sign. Under LIKE this text would match all the sh60 rows
    // and the table would change.
    QTest::newRow("pattern characters are plain here") << "sh60%";
    QTest::newRow("absent") << QString();
}

void TestPositionService::updatePositionKeepsOtherRows()
{
    QFETCH(QString, symbol);
    const QString all = QStringLiteral("select pos_id, price, assets from t_position order by pos_id");
    const auto before = SqliteFile::rows(TestDatabase::path(), all);
    TYPositionEntity quote;
    quote.setSymbol(symbol);
    quote.setPrice(1);
    quote.setAmount(1);
    LogCapture log;
    // True means that the statement ran, not that it changed a row: none of these symbols is in
    // the book.
    QVERIFY(TYPositionService::updatePosition(quote));
    QCOMPARE(SqliteFile::rows(TestDatabase::path(), all), before);
}

void TestPositionService::missingOrEmptyDatabase_data()
{
    // Supplies the fileExists column: one case has a database file that cannot answer the queries,
    // the other has no file at all.
    TestDatabase::addBrokenDatabaseRows();
}

void TestPositionService::missingOrEmptyDatabase()
{
    QFETCH(bool, fileExists);
    // Replaces the filled database that init() has just installed.
    TestDatabase::installBroken(fileExists);
    LogCapture log;
    // From here to the file check there are twelve service calls, seven on positions and five on
    // transactions. The log counts below depend on that number, so adding or removing a call means
    // changing them.
    QVERIFY(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).isEmpty());
    QVERIFY(!TYPositionService::positionWithPosId(1));
    QVERIFY(TYPositionService::positionWithSymbol(QStringLiteral("sh")).isEmpty());
    QVERIFY(TYPositionService::positionWithName(QStringLiteral("中")).isEmpty());
    QVERIFY(!TYPositionService::positionWithSymbol(QStringLiteral("sh600030"), QStringLiteral("LIVE")));
    QCOMPARE(TYPositionService::lastPriceForPosition(1), 0.0);
    TYPositionEntity quote;
    quote.setSymbol(QStringLiteral("sh600030"));
    QVERIFY(!TYPositionService::updatePosition(quote));
    QVERIFY(TYTransactionService::transactionsForSymbol(QStringLiteral("sh600030"), false).isEmpty());
    QVERIFY(TYTransactionService::allSymbols().isEmpty());
    QVERIFY(TYTransactionService::transactionsWithPosId(1).isEmpty());
    QVERIFY(!TYTransactionService::transactionWithTransId(1));
    QVERIFY(TYTransactionService::transactionContainsSymbol(QStringLiteral("600"), false).isEmpty());
    if (fileExists) {
        // One log entry for each of the twelve calls, so no failure passes silently and none is
        // logged twice.
        QCOMPARE(log.count(QStringLiteral("ERROR WHEN EXCUTE: ")), 12);
        // The statement is logged with its placeholders, not with the bound values. It has no
        // condition on is_deleted, which is why updatePosition also reaches deleted rows.
        QVERIFY(log.contains(QStringLiteral("ERROR WHEN EXCUTE: UPDATE t_position SET price = ?,assets = ? where symbol = ? and status = 'LIVE'")));
    } else {
        QCOMPARE(log.count(QStringLiteral("Failed to open database")), 12);
        // One of the twelve messages carries the ERROR prefix, the others appear without it.
        QCOMPARE(log.count(QStringLiteral("ERROR: Failed to open database")), 1);
        // SQLite creates a missing file on a normal open, so this checks that the failed calls
        // left none behind.
        QVERIFY(!QFileInfo::exists(TestDatabase::path()));
    }
}

TESSALY_TEST_MAIN(TestPositionService)
#include "tst_position_service.moc"
