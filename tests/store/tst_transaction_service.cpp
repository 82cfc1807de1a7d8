/*
 * Checks what TYTransactionService reads from a SQLite database: one trade by id, lists by symbol,
 * text or position, the distinct symbol and name pairs, and the combined trade log. Before every
 * test row, init installs a fresh database and writes the kTrades rows through SqliteFile, so the
 * service under test has no part in preparing its own data. Most tests then compare the returned
 * ids with ids of that list. A change to kTrades therefore shifts expectations in several tables
 * below.
 */
#include "TestEnv.h"

#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYTransactionService.h"
#include "TestDatabase.h"

namespace {
// The columns that differ between the fixture's trades; init fills in the same portfolio, amount,
// price and type for the whole list.
struct Trade
{
    int id;
    const char* symbol;
    const char* name;
    int posId;
    int deleted;
    // A QString, unlike the other texts, because it can be null as well as empty: trade 2 has no
    // remark, trade 7 an empty one.
    QString remarks;
};

// Trades every test starts from.
const QList<Trade> kTrades = {
    {1, "sh600030", "中信证券", 10, 0, QStringLiteral("first buy")},
    {2, "sh600030", "中信证券", 10, 0, QString()},
    {3, "sh600030", "中信证券", 10, 1, QStringLiteral("undone")},
    {4, "sz300600", "瑞特股份", 11, 0, QStringLiteral("it's 50% off_")},
    {5, "sh160012", "南方基金", 12, 0, QStringLiteral("(null)")},
    {6, "sz000001", "平安银行", 13, 0, QStringLiteral("' or '1'='1")},
    {7, "sz000001", "深发展A", 13, 0, QStringLiteral("")},
};

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// the selection.
QList<int> ids(const QList<TYTransactionEntity>& rows)
{
    QList<int> out;
    for (const auto& t : rows)
        out.append(t.trans_id());
    return out;
}
} // namespace

class TestTransactionService : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void readsEveryColumn();
    void remarks_data();
    void remarks();
    void transactionsForSymbol_data();
    void transactionsForSymbol();
    void transactionContainsSymbol_data();
    void transactionContainsSymbol();
    void byPositionAndId();
    void allSymbolsOncePerPair();
    void tradeLogAgreesWithTheReadsOfEachPart_data();
    void tradeLogAgreesWithTheReadsOfEachPart();
};

void TestTransactionService::init()
{
    TestDatabase::installFresh();
    for (const Trade& t : kTrades) {
        // The values are bound, not pasted into the statement, so the apostrophe in trade 4 and
        // the SQL fragment in trade 6 are stored as written.
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            QStringLiteral("insert into t_transaction (tr_id, portfolio_id, symbol, name, amount, price, type, pos_id, is_deleted, remarks) "
                           "values (?, 1, ?, ?, 100, 10.0, 'BUY', ?, ?, ?)"),
            {t.id, QString::fromUtf8(t.symbol), QString::fromUtf8(t.name), t.posId, t.deleted, t.remarks}));
    }
}

void TestTransactionService::readsEveryColumn()
{
    // The numbers and texts differ from column to column, so two columns mixed up in the reading
    // would show. Id 88 stays clear of the fixture's 1 to 7.
    QVERIFY(SqliteFile::exec(TestDatabase::path(), QStringLiteral(
        "insert into t_transaction (tr_id, portfolio_id, symbol, name, amount, price, type, security_type, tr_time, created_time, "
        "modified_time, tax, changefee, commission, earn_point, cut_point, pos_id, is_deleted, remarks) values (88, 2, 'of121007', "
        "'国投核心', 1500, 1.234, 'SELL', 'FUND', '2014-03-02 10:30:00', '1393727400000', '1393727400123', 1.5, 0.25, 5.0, 1.48, "
        "1.11, 40, 0, '分批卖出')")));
    const auto t = TYTransactionService::transactionWithTransId(88);
    // The checks below dereference t, so the test has to stop here if no trade was found.
    QVERIFY(t);
    QCOMPARE(t->portfolio_id(), 2);
    QCOMPARE(t->symbol(), QStringLiteral("of121007"));
    QCOMPARE(t->name(), QStringLiteral("国投核心"));
    QCOMPARE(t->amount(), 1500);
    QCOMPARE(t->price(), 1.234);
    QCOMPARE(t->type(), QStringLiteral("SELL"));
    QCOMPARE(t->security_type(), QStringLiteral("FUND"));
    QCOMPARE(t->tr_time(), QStringLiteral("2014-03-02 10:30:00"));
    QCOMPARE(t->createdTime(), QStringLiteral("1393727400000"));
    QCOMPARE(t->modifiedTime(), QStringLiteral("1393727400123"));
    QCOMPARE(t->tax(), 1.5);
    QCOMPARE(t->changefee(), 0.25);
    QCOMPARE(t->commission(), 5.0);
    QCOMPARE(t->earnpoint(), 1.48);
    QCOMPARE(t->cutpoint(), 1.11);
    QCOMPARE(t->posId(), 40);
    QCOMPARE(t->isDeleted(), false);
    QCOMPARE(t->remarks(), QStringLiteral("分批卖出"));
    // The insert gives no deal cost, and the entity is expected to report zero for it.
    QCOMPARE(t->dealcost(), 0.0);
}

void TestTransactionService::remarks_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << 1 << QStringLiteral("first buy");
    QTest::newRow("NULL is absent") << 2 << QString();
    QTest::newRow("quote, percent, underscore") << 4 << QStringLiteral("it's 50% off_");
    // Trade 5 holds the six characters "(null)" as ordinary text, which must read the same as a
    // real NULL.
    QTest::newRow("older files' (null) is absent") << 5 << QString();
    QTest::newRow("SQL fragment") << 6 << QStringLiteral("' or '1'='1");
    QTest::newRow("empty stays empty") << 7 << QStringLiteral("");
}

void TestTransactionService::remarks()
{
    QFETCH(int, id);
    QFETCH(QString, expected);
    const auto t = TYTransactionService::transactionWithTransId(id);
    QVERIFY(t);
    QCOMPARE(t->remarks(), expected);
    // Null and empty strings compare equal in the line above, so without this check trades 2 and 7
    // could not be told apart.
    QCOMPARE(t->remarks().isNull(), expected.isNull());
}

void TestTransactionService::transactionsForSymbol_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QList<int>>("expected");
    // The status picks one side or the other: false leaves out the deleted trade 3, and true, in
    // the next row, returns nothing but trade 3.
    QTest::newRow("in force") << "sh600030" << false << QList<int>{1, 2};
    QTest::newRow("deleted") << "sh600030" << true << QList<int>{3};
    QTest::newRow("two names, one symbol") << "sz000001" << false << QList<int>{6, 7};
    QTest::newRow("no prefix match") << "sh600" << false << QList<int>{};
    // Pasted into the statement, this text would close the quote and make the condition true for
    // every row. The empty result shows that it is compared as a plain value.
    QTest::newRow("SQL fragment") << "x' or '1'='1" << false << QList<int>{};
}

void TestTransactionService::transactionsForSymbol()
{
    QFETCH(QString, symbol);
    QFETCH(bool, status);
    QFETCH(QList<int>, expected);
    QCOMPARE(ids(TYTransactionService::transactionsForSymbol(symbol, status)), expected);
}

void TestTransactionService::transactionContainsSymbol_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QList<int>>("expected");
    // The digits sit at the start of the code in sh600030, at the end of sz300600 and inside
    // sh160012; sz000001 does not have them.
    QTest::newRow("digits at start, inside and end") << "600" << false << QList<int>{1, 2, 4, 5};
    QTest::newRow("deleted only") << "600" << true << QList<int>{3};
    QTest::newRow("market prefix") << "sz" << false << QList<int>{4, 6, 7};
    QTest::newRow("% matches everything") << "%" << false << QList<int>{1, 2, 4, 5, 6, 7};
    // The wildcards of LIKE keep their meaning in the search text. Here "h_6" fits the "h16" of
    // sh160012, but not sh600030, where the 6 follows the h directly.
    QTest::newRow("_ matches one character") << "h_6" << false << QList<int>{5};
    QTest::newRow("_ inside a match") << "h6_0" << false << QList<int>{1, 2};
    QTest::newRow("quote finds nothing") << "'" << false << QList<int>{};
    QTest::newRow("SQL fragment") << "' or '1'='1" << false << QList<int>{};
    // Everything in force matches, but the status still applies, so the deleted trade 3 is
    // missing.
    QTest::newRow("empty text matches all") << "" << false << QList<int>{1, 2, 4, 5, 6, 7};
}

void TestTransactionService::transactionContainsSymbol()
{
    QFETCH(QString, text);
    QFETCH(bool, status);
    QFETCH(QList<int>, expected);
    QCOMPARE(ids(TYTransactionService::transactionContainsSymbol(text, status)), expected);
}

void TestTransactionService::byPositionAndId()
{
    // Trade 3 belongs to position 10 too, but is left out as deleted.
    QCOMPARE(ids(TYTransactionService::transactionsWithPosId(10)), (QList<int>{1, 2}));
    QCOMPARE(ids(TYTransactionService::transactionsWithPosId(99)), QList<int>{});
    QVERIFY(!TYTransactionService::transactionWithTransId(3)); // deleted
    // An unknown id gives the same empty result as a deleted trade, so a caller cannot tell the
    // two apart.
    QVERIFY(!TYTransactionService::transactionWithTransId(99));
    QCOMPARE(TYTransactionService::transactionWithTransId(4)->symbol(), QStringLiteral("sz300600"));
}

void TestTransactionService::allSymbolsOncePerPair()
{
    const auto pairs = TYTransactionService::allSymbols();
    QStringList seen;
    for (const QVariantMap& m : pairs) {
        // A QVariantMap lists its keys in sorted order, so this does not depend on the order in
        // which they were put in.
        QCOMPARE(m.keys(), (QStringList{"name", "symbol"}));
        seen.append(m.value("symbol").toString() + QLatin1Char('/') + m.value("name").toString());
    }
    // The order of the pairs is not this test's concern, so they are sorted before the comparison.
    seen.sort();
    // Six trades in force make five pairs: trades 1 and 2 share one, while sz000001 appears twice
    // because its trades carry two names.
    QCOMPARE(seen, (QStringList{"sh160012/南方基金", "sh600030/中信证券", "sz000001/平安银行", "sz000001/深发展A", "sz300600/瑞特股份"}));
}

void TestTransactionService::tradeLogAgreesWithTheReadsOfEachPart_data()
{
    // Rows added to the fixture, as (tr_id, symbol, name, is_deleted) values.
    QTest::addColumn<QString>("rows");
    QTest::newRow("the fixture") << QString();
    // Trade 20 repeats a pair that is already there; the symbol of trade 21 has no trade in force.
    QTest::newRow("a pair again, a deleted symbol") << "(20, 'sh600030', '中信证券', 0), (21, 'sh999999', '退市', 1)";
    QTest::newRow("absent, \"(null)\" and empty texts")
        << "(20, NULL, '无代码', 0), (21, '(null)', '空代码', 0), (22, 'sh600030', NULL, 0), "
           "(23, 'sh600030', '(null)', 0), (24, '', '', 0), (25, NULL, NULL, 0), (26, 'sh600030', '', 0)";
    // The columns store numbers as texts; a blob stays a blob, apart from an equal text.
    QTest::newRow("blobs beside texts") << "(20, 'sh1', x'6e', 0), (21, 'sh1', 'n', 0), (22, 'sz1', x'31', 0), "
                                           "(23, 'sz1', 1, 0), (24, 'sz1', x'31', 0)";
    // Written as 0 and then -5, but by tr_id -5 comes first, and both come before trade 1. The
    // second row also gives sz300600 another name.
    QTest::newRow("table order, not the order written") << "(0, 'sz002001', '新和成', 0), (-5, 'sz300600', '瑞特', 0)";
}

void TestTransactionService::tradeLogAgreesWithTheReadsOfEachPart()
{
    QFETCH(QString, rows);
    if (!rows.isEmpty())
        QVERIFY(SqliteFile::exec(TestDatabase::path(),
                                 "insert into t_transaction (tr_id, symbol, name, is_deleted) values " + rows));
    const TYTransactionService::TradeLog log = TYTransactionService::tradeLog();
    // The sections are what the DISTINCT query gives, in its order.
    QCOMPARE(log.symbols, TYTransactionService::allSymbols());
    // A symbol with several names has several entries but one list of trades: the plain fixture
    // has five entries and four symbols.
    QSet<QString> symbols;
    for (const QVariantMap& entry : log.symbols)
        symbols.insert(entry.value("symbol").toString());
    // Together with the contains check in the loop, equal sizes rule out a list of trades whose
    // symbol has no entry.
    QCOMPARE(log.trades.size(), symbols.size());
    // Each section's trades are what a read by its symbol gives, in its order.
    for (const QString& symbol : std::as_const(symbols)) {
        QVERIFY2(log.trades.contains(symbol), qPrintable(symbol));
        // For an absent symbol no read is made; its list in the log is expected to be empty.
        const QList<TYTransactionEntity> read =
            symbol.isNull() ? QList<TYTransactionEntity>() : TYTransactionService::transactionsForSymbol(symbol, false);
        // Ids are compared in order, so the log must sort a symbol's trades as the single read
        // does.
        QCOMPARE(ids(log.trades.value(symbol)), ids(read));
        for (const TYTransactionEntity& t : log.trades.value(symbol))
            QCOMPARE(t.symbol(), symbol);
    }
}

TESSALY_TEST_MAIN(TestTransactionService)
#include "tst_transaction_service.moc"
