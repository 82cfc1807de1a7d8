// The generated market: its per-symbol cache keeps a bounded number of
// symbols however many distinct codes are asked, a symbol asked again after
// it was dropped gets the same prices, and a walk through the days gives
// the closes the market gives day by day.
#include "DevMarket.h"
#include "DevTime.h"
#include "TestEnv.h"

class TestDevServerMarket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cacheKeepsABoundedNumberOfSymbols();
    void walkGivesTheMarketsCloses_data();
    void walkGivesTheMarketsCloses();
};

void TestDevServerMarket::initTestCase()
{
    DevTime::setToday(QDate(2024, 6, 28));
}

void TestDevServerMarket::cacheKeepsABoundedNumberOfSymbols()
{
    const QDate today = DevTime::today();
    const double first = DevMarket::close(QStringLiteral("sz300001"), today);
    // Twice as many distinct valid codes as it keeps, each asked for today's close.
    for (int i = 0; i < 2 * DevMarket::kCachedSymbols; ++i) {
        DevMarket::close(QStringLiteral("sh6%1").arg(i, 5, 10, QLatin1Char('0')), today);
        QVERIFY2(DevMarket::cachedSymbols() <= DevMarket::kCachedSymbols,
                 qPrintable(QStringLiteral("%1 symbols kept").arg(DevMarket::cachedSymbols())));
    }
    QCOMPARE(DevMarket::cachedSymbols(), DevMarket::kCachedSymbols);
    // The first code's walk is long gone; made again, it is the same.
    QCOMPARE(DevMarket::close(QStringLiteral("sz300001"), today), first);
    QCOMPARE(DevMarket::cachedSymbols(), DevMarket::kCachedSymbols);
}

void TestDevServerMarket::walkGivesTheMarketsCloses_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::newRow("catalogue stock") << QStringLiteral("sh600519");
    QTest::newRow("catalogue fund") << QStringLiteral("of000001");
    QTest::newRow("index") << QStringLiteral("sz399001");
    QTest::newRow("code outside the catalogue") << QStringLiteral("sz002001");
}

void TestDevServerMarket::walkGivesTheMarketsCloses()
{
    QFETCH(QString, symbol);
    DevPriceWalk walk(symbol);
    // From before the series moves, through weekends, to today.
    for (QDate d(2014, 12, 1); d <= DevTime::today(); d = d.addDays(1))
        QCOMPARE(walk.close(d), DevMarket::close(symbol, d));
    // Asked for an earlier day, it walks again from the start.
    QCOMPARE(walk.close(QDate(2016, 2, 29)), DevMarket::close(symbol, QDate(2016, 2, 29)));
    QCOMPARE(walk.close(QDate(1990, 1, 2)), DevMarket::close(symbol, QDate(1990, 1, 2)));
}

TESSALY_TEST_MAIN(TestDevServerMarket)
#include "tst_devserver_market.moc"
