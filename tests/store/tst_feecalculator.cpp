#include "TestEnv.h"

#include "LogCapture.h"
#include "TYFeeCalculator.h"

namespace {
TYInvestment holding(const QString& symbol, int type, double value, double fee)
{
    TYInvestment i;
    i.setSymbol(symbol);
    i.setInvestmentTypeId(type);
    i.setMarkectValue(value);
    i.setFee(fee);
    return i;
}
} // namespace

class TestFeeCalculator : public QObject
{
    Q_OBJECT
private slots:
    void valueAfterSellingCosts_data();
    void valueAfterSellingCosts();
    void sumOverHoldings();
};

void TestFeeCalculator::valueAfterSellingCosts_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("fee");
    QTest::addColumn<double>("expected");

    // transfer fee (Shanghai only, min 1), commission (min 5), stamp tax
    QTest::newRow("Shanghai, minimum commission") << "sh600030" << 1 << 10000.0 << 0.0003 << 9975.0;
    QTest::newRow("Shenzhen: no transfer fee") << "sz000863" << 1 << 10000.0 << 0.0003 << 9985.0;
    QTest::newRow("Shanghai, minimum transfer fee") << "sh600030" << 1 << 500.0 << 0.0003 << 493.5;
    QTest::newRow("commission above minimum") << "sh600030" << 1 << 100000.0 << 0.0003 << 99770.0;
    QTest::newRow("no rate stored") << "sz000036" << 1 << 10000.0 << 0.0 << 9985.0;
    QTest::newRow("fund: no costs") << "of121007" << 2 << 10000.0 << 0.0003 << 10000.0;
    QTest::newRow("futures") << "sh600030" << 3 << 10000.0 << 0.0003 << 0.0;
    QTest::newRow("unknown type") << "sh600030" << 7 << 10000.0 << 0.0003 << 0.0;
}

void TestFeeCalculator::valueAfterSellingCosts()
{
    QFETCH(QString, symbol);
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(double, fee);
    QFETCH(double, expected);

    LogCapture log;
    QCOMPARE(TYFeeCalculator::getOneInvestmentValue(holding(symbol, type, value, fee)), expected);
    if (type == 1)
        QVERIFY(log.contains(QString::asprintf("股票=%f", expected)));
}

void TestFeeCalculator::sumOverHoldings()
{
    QCOMPARE(TYFeeCalculator::getRealValue({}), 0.0);
    QCOMPARE(TYFeeCalculator::getRealValue({holding("sh600030", 1, 10000, 0.0003), holding("sz000863", 1, 10000, 0.0003),
                                            holding("of121007", 2, 2000, 0.0003), holding("sh600030", 3, 5000, 0.0003)}),
             9975.0 + 9985.0 + 2000.0);
}

TESSALY_TEST_MAIN(TestFeeCalculator)
#include "tst_feecalculator.moc"
