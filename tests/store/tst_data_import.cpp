/*
 * Checks how rows of the legacy ty_invest table become transactions and how these are uploaded in
 * a single request. Two tests call wrapImportList on rows built in memory and compare the derived
 * fields; the others put rows into the database, run performDataImportTask and look at what the
 * fake server recorded. init() installs a database and a new server before each test, so the
 * request count belongs to that test alone. The commissions depend on the TY_FEE setting, so the
 * tests that check them store it first.
 */
#include "TestEnv.h"

#include "FakeServer.h"
#include "SqliteFile.h"
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYHttpServiceDelegate.h"
#include "TYPositionImporter.h"
#include "TestDatabase.h"
#include "UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The sign of the quantity carries the direction: 200 is expected to become a BUY of 200, -20 a
// SELL of 20. The fixed price of 10.0 is the base of every amount in the tests.
TYInvestment legacyRow(int quantity, int type = 1, bool fake = false)
{
    TYInvestment i;
    i.setSymbol(QStringLiteral("sh600030"));
    i.setName(QStringLiteral("中信证券"));
    i.setQuantity(quantity);
    i.setBuyPrice(10.0);
    i.setInvestmentTypeId(type);
    i.setFake(fake);
    i.setHappenDate(QStringLiteral("2012-05-06 10:11:12"));
    return i;
}

class ReplyCatcher : public QObject, public TYHttpServiceDelegate
{
public:
    // Both lists grow together, so the same index in each belongs to the same reply.
    void serviceDidReceiveResponseForService(TYHttpService*, const QString&, const QString& operation,
                                             bool success) override
    {
        operations.append(operation);
        successes.append(success);
    }
    QStringList operations;
    QList<bool> successes;
};
} // namespace

class TestDataImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void tradesFromLegacyRows_data();
    void tradesFromLegacyRows();
    void demoRowsAreSkipped();
    void uploadsLiveRealRows();
    void nothingToSendWhileOnlyDemoRows();

private:
    FakeServer* m_server = nullptr;
};

void TestDataImport::init()
{
    TestDatabase::installFresh();
    // One test object serves all test functions, so the previous test's server is still there. On
    // the first call the pointer is null and delete does nothing.
    delete m_server;
    m_server = new FakeServer(this);
    QVERIFY(m_server->start());
    m_server->useAsMakerServer();
}

void TestDataImport::tradesFromLegacyRows_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("investType");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("securityType");
    QTest::addColumn<int>("amount");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("commission");

    // With this rate the expected commission is 0.0003 of the traded value: 200 * 10.0 = 2000,
    // which gives 0.6. Selling stock also costs a tax of 0.001 of the value, here 2.0.
    const QVariant r30(QStringLiteral("0030"));
    QTest::newRow("stock bought") << 200 << 1 << r30 << "BUY" << "STOCK" << 200 << 0.0 << 0.6;
    QTest::newRow("stock sold") << -200 << 1 << r30 << "SELL" << "STOCK" << 200 << 2.0 << 0.6;
    // 5.0 only replaces a commission that is not positive; 0.6 is sent as it is.
    QTest::newRow("no rate stored") << 200 << 1 << QVariant() << "BUY" << "STOCK" << 200 << 0.0 << 5.0;
    // Funds carry neither tax nor commission, and the 5.0 fallback does not reach them.
    QTest::newRow("fund") << 200 << 2 << r30 << "BUY" << "FUND" << 200 << 0.0 << 0.0;
    QTest::newRow("futures count as stock") << 200 << 3 << r30 << "BUY" << "STOCK" << 200 << 0.0 << 0.6;
    // Only a positive quantity is a BUY, so 0 counts as SELL. Its commission works out at 0, which
    // is not positive, so 5.0 replaces it.
    QTest::newRow("zero shares") << 0 << 1 << r30 << "SELL" << "STOCK" << 0 << 0.0 << 5.0;
    // -2147483648 has no positive counterpart in 32 bits, so the amount is expected to stop at
    // 2147483647. The fund type keeps tax and commission at 0, which leaves the amount as the
    // point of this row.
    QTest::newRow("lowest quantity") << int(std::numeric_limits<qint32>::min()) << 2 << r30 << "SELL" << "FUND"
                                     << int(std::numeric_limits<qint32>::max()) << 0.0 << 0.0;
}

void TestDataImport::tradesFromLegacyRows()
{
    QFETCH(int, quantity);
    QFETCH(int, investType);
    QFETCH(QVariant, rate);
    QFETCH(QString, type);
    QFETCH(QString, securityType);
    QFETCH(int, amount);
    QFETCH(double, tax);
    QFETCH(double, commission);

    UserDefaults::setValue(QStringLiteral("TY_FEE"), rate);
    const QList<TYTransactionEntity> trades = TYPositionImporter::wrapImportList({legacyRow(quantity, investType)});
    QCOMPARE(trades.size(), 1);
    const TYTransactionEntity& t = trades.first();
    QCOMPARE(t.symbol(), QStringLiteral("sh600030"));
    QCOMPARE(t.name(), QStringLiteral("中信证券"));
    QCOMPARE(t.tr_time(), QStringLiteral("2012-05-06 10:11:12"));
    QCOMPARE(t.price(), 10.0);
    // The limits follow from the price: 10.0 * 0.9 = 9.0 and 10.0 * 1.2 = 12.0.
    QCOMPARE(t.cutpoint(), 9.0);
    QCOMPARE(t.earnpoint(), 12.0);
    QCOMPARE(t.portfolio_id(), 1);
    QCOMPARE(t.type(), type);
    QCOMPARE(t.security_type(), securityType);
    QCOMPARE(t.amount(), amount);
    QCOMPARE(t.tax(), tax);
    QCOMPARE(t.commission(), commission);
    QCOMPARE(t.changefee(), 0.0);
    QVERIFY(t.createdTime().isNull());
    QVERIFY(t.modifiedTime().isNull());
}

void TestDataImport::demoRowsAreSkipped()
{
    // Demo and real rows alternate, so the amounts 300 and 20 show both that the right rows were
    // dropped and that the order was kept.
    const QList<TYTransactionEntity> trades =
        TYPositionImporter::wrapImportList({legacyRow(100, 1, true), legacyRow(300), legacyRow(-50, 2, true), legacyRow(-20)});
    QCOMPARE(trades.size(), 2);
    QCOMPARE(trades.at(0).amount(), 300);
    QCOMPARE(trades.at(1).amount(), 20);
}

void TestDataImport::uploadsLiveRealRows()
{
    UserDefaults::setValue(QStringLiteral("TY_FEE"), QStringLiteral("0030"));
    TYConfiguration::setToken(QStringLiteral("tok-123"));
    const QString insert = QStringLiteral(
        "insert into ty_invest (invest_symbol, name, quantity, invest_type, status, created_date, buy_price, fake) "
        "values (?, ?, ?, ?, ?, '2012-05-06 10:11:12', 10.0, 0)");
    // The quotes and non-ASCII characters in the name must survive both the SQL binding and the
    // JSON encoding. The second row has status 2 and must not be sent.
    QVERIFY(SqliteFile::run(TestDatabase::path(), insert, {"sh600030", "O'Neil \"中信\"", 200, 1, 1}));
    QVERIFY(SqliteFile::run(TestDatabase::path(), insert, {"of121007", "retired", 100, 2, 2}));
    QVERIFY(SqliteFile::run(TestDatabase::path(), insert, {"sz000001", "平安", -100, 1, 1}));
    m_server->scriptOp(QStringLiteral("MobileUserImportTransactions"), FakeReply::success());

    ReplyCatcher catcher;
    QVERIFY(TYDataBaseManager::performDataImportTask(&catcher));
    // The reply arrives through the event loop, which QTRY_COMPARE keeps running while it waits.
    // The catcher has to live until then.
    QTRY_COMPARE(catcher.operations, QStringList{QStringLiteral("MobileUserImportTransactions")});
    QCOMPARE(catcher.successes, QList<bool>{true});

    const QList<RecordedRequest> sent = m_server->requestsFor(QStringLiteral("MobileUserImportTransactions"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().p2, QStringLiteral("tok-123"));
    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(sent.first().p1.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(body.value("pfid").toInt(), 1);
    const QJsonArray items = body.value("items").toArray();
    // Three rows went in and the retired one stays behind, so the sale is the second item.
    QCOMPARE(items.size(), 2);
    const QJsonObject buy = items.at(0).toObject();
    QCOMPARE(buy.value("symbol").toString(), QStringLiteral("sh600030"));
    QCOMPARE(buy.value("name").toString(), QStringLiteral("O'Neil \"中信\""));
    QCOMPARE(buy.value("type").toString(), QStringLiteral("BUY"));
    QCOMPARE(buy.value("security_type").toString(), QStringLiteral("STOCK"));
    QCOMPARE(buy.value("amount").toInt(), 200);
    QCOMPARE(buy.value("price").toDouble(), 10.0);
    QCOMPARE(buy.value("cutpoint").toDouble(), 9.0);
    QCOMPARE(buy.value("earnpoint").toDouble(), 12.0);
    QCOMPARE(buy.value("commission").toDouble(), 0.6);
    QCOMPARE(buy.value("tax").toDouble(), 0.0);
    QCOMPARE(buy.value("portfolio_id").toInt(), 1);
    QCOMPARE(buy.value("tr_time").toString(), QStringLiteral("2012-05-06 10:11:12"));
    QVERIFY(!buy.contains("createdTime"));
    QVERIFY(!buy.contains("userId"));
    const QJsonObject sell = items.at(1).toObject();
    QCOMPARE(sell.value("type").toString(), QStringLiteral("SELL"));
    QCOMPARE(sell.value("amount").toInt(), 100);
    // 100 * 10.0 * 0.001 = 1.0.
    QCOMPARE(sell.value("tax").toDouble(), 1.0);
}

void TestDataImport::nothingToSendWhileOnlyDemoRows()
{
    ReplyCatcher catcher;
    QVERIFY(!TYDataBaseManager::performDataImportTask(&catcher));
    // A retired real row is not sent either.
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into ty_invest (invest_symbol, quantity, status, fake) values ('sh600030', 100, 2, 0)"), {}));
    QVERIFY(!TYDataBaseManager::performDataImportTask(&catcher));
    // Gives a request that was started by mistake the chance to reach the server before the count
    // is read.
    QCoreApplication::processEvents();
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(catcher.operations.isEmpty());
}

// The Q_OBJECT class is declared in a .cpp file, so the moc output has to be included after it.
TESSALY_TEST_MAIN(TestDataImport)
#include "tst_data_import.moc"
