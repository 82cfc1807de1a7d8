/*
 * Tests how typed text becomes numbers, and how those numbers become the commission, transfer fee,
 * stamp tax, target and stop-loss proposed for a trade. The table-driven fee tests write a
 * commission rate into the user defaults, run one static rule on figures given as text, flatten
 * the result into one line and compare it with the row's expected text. The user defaults are the
 * state that links the setter with the rules, so the rate has to be written before a rule runs.
 * The last test carries results on into real text fields.
 */
#include "TestEnv.h"

#include "TYFormNumber.h"
#include "TYTradeFeeDefaults.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "UserDefaults.h"

#include <optional>

namespace {
// A result as one line: commission|transfer fee|stamp tax|target|stop-loss,
// "-" for a field the rules leave alone.
QString line(const TYTradeFeeDefaults::Result& r)
{
    // An optional that holds an empty string prints as nothing between the bars, which is not the
    // same as "-". So "5.00||-" reads as commission 5.00, transfer fee emptied, stamp tax
    // untouched.
    const auto part = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); };
    return QStringList{part(r.commission), part(r.changeFee), part(r.tax), part(r.earnPoint), part(r.cutPoint)}
        .join(QLatin1Char('|'));
}

void setFee(const QString& fee)
{
    // Only a null string takes this branch; the rows named "no setting" pass QString() to reach
    // it. An empty but non-null string would be stored as a value.
    if (fee.isNull())
        UserDefaults::setValue(TessalyWidget::kFeeKey, QVariant());
    else
        UserDefaults::setValue(TessalyWidget::kFeeKey, fee);
}
} // namespace

class TestTradeFees : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and, for table-driven ones, before each row.
    void init() { TestEnv::freshHome(); }

    void leadingDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("plain") << "10.25" << 10.25;
        // Written 1000.0 because a streamed value has to match its column's type; a plain 1000
        // would be an int in a double column.
        QTest::newRow("integer") << "1000" << 1000.0;
        QTest::newRow("trailing text") << "12.5元" << 12.5;
        QTest::newRow("leading spaces") << "  7.5" << 7.5;
        QTest::newRow("sign") << "-3.5" << -3.5;
        QTest::newRow("plus") << "+2" << 2.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("point last") << "5." << 5.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        // The rows expecting 0.0 are exact checks: QCOMPARE allows doubles a relative error, and
        // that shrinks to nothing when one side is zero.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        // Reading stops at the first character that cannot continue a plain decimal, so this gives
        // 1, and "0x1A" gives 0 from its leading zero. strtod would read 1000 and 26.
        QTest::newRow("exponent is not read") << "1e3" << 1.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("infinity") << "Infinity" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("hexadecimal") << "0x1A" << 0.0;
        // 400 nines exceed the largest double, about 1.8e308. The result is 0 and not infinity,
        // which would carry on into any product made from it.
        QTest::newRow("overflow") << QString(400, QLatin1Char('9')) << 0.0;
        // QChar::isDigit is true of these characters, so a parser relying on it would accept them;
        // only ASCII digits count here.
        QTest::newRow("full-width digits") << "１２" << 0.0;
    }
    void leadingDecimal()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(TYFormNumber::leadingDecimal(text), number);
    }

    void leadingInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "300" << 300;
        QTest::newRow("fraction dropped") << "12.9" << 12;
        QTest::newRow("trailing text") << "100股" << 100;
        QTest::newRow("zeros") << "00" << 0;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("point first") << ".5" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // One more than the largest 32-bit int gives 0: it neither wraps to a negative number nor
        // stops at 2147483647.
        QTest::newRow("beyond 32 bits") << "2147483648" << 0;
        QTest::newRow("far beyond") << QString(30, QLatin1Char('9')) << 0;
    }
    void leadingInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(TYFormNumber::leadingInteger(text), number);
    }

    // The rate "0030" means 0.0003: 1000 shares at 25.00 pay 7.50, while 1000 at 10.00 come to
    // 3.00 and are raised to the 5.00 minimum. Codes starting with "sh" add a transfer fee of 0.1%
    // of the value, at least 1.00, and a stock sale adds 0.1% stamp tax. A stock purchase gets a
    // target of 1.2 times and a stop-loss of 0.9 times the price.
    void fullRun_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("securityType");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tradeType");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no setting: stock minimum") << QString() << "100000" << "10.00" << "STOCK" << "sz000002" << "BUY"
                                                   << "5.00|-|-|12.00|9.00";
        QTest::newRow("no setting: fund") << QString() << "1000" << "1.0230" << "FUND" << "sz160106" << "BUY"
                                          << "0.00|-|-|-|-";
        QTest::newRow("0030, 10 x 1000: minimum") << "0030" << "1000" << "10.00" << "STOCK" << "sz000002" << "BUY"
                                                  << "5.00|-|-|12.00|9.00";
        QTest::newRow("0030, 25 x 1000") << "0030" << "1000" << "25.00" << "STOCK" << "sz000002" << "BUY"
                                         << "7.50|-|-|30.00|22.50";
        QTest::newRow("fund at a rate pays nothing") << "0030" << "100000" << "25.00" << "FUND" << "sz160106" << "SELL"
                                                     << "0.00|-|-|-|-";
        QTest::newRow("shanghai: transfer fee minimum") << QString() << "50" << "10.00" << "STOCK" << "sh600030" << "BUY"
                                                        << "5.00|1.00|-|12.00|9.00";
        QTest::newRow("shanghai: transfer fee") << QString() << "5000" << "10.00" << "STOCK" << "sh600030" << "BUY"
                                                << "5.00|50.00|-|12.00|9.00";
        QTest::newRow("stock sell: stamp tax") << QString() << "1000" << "10.00" << "STOCK" << "sz000002" << "SELL"
                                               << "5.00|-|10.00|-|-";
        QTest::newRow("shanghai fund sell: fee only") << QString() << "1000" << "1.50" << "FUND" << "sh510050" << "SELL"
                                                      << "0.00|1.50|-|-|-";
        // An empty quantity counts as zero shares, yet both minimums still apply. The target and
        // stop-loss depend on the price alone, so they are filled as usual.
        QTest::newRow("empty quantity") << QString() << "" << "10.00" << "STOCK" << "sh600030" << "BUY"
                                        << "5.00|1.00|-|12.00|9.00";
        QTest::newRow("empty price") << QString() << "1000" << "" << "STOCK" << "sh600030" << "BUY"
                                     << "5.00|1.00|-|0.00|0.00";
        QTest::newRow("not a number") << "0030" << "abc" << "inf" << "STOCK" << "sh600030" << "SELL"
                                      << "5.00|1.00|0.00|-|-";
        // A figure past the bound of the figure labels is no default: the
        // field is left empty rather than filled with what the sync refuses.
        QTest::newRow("huge price: transfer fee and target left empty")
            << QString() << "1000000" << "999000000000" << "STOCK" << "sh600030" << "BUY"
            << "5.00||-||899100000000.00";
        QTest::newRow("huge price at a rate: commission left empty")
            << "0030" << "1000000" << "999000000000" << "STOCK" << "sz000002" << "BUY" << "|-|-||899100000000.00";
        QTest::newRow("huge sale: stamp tax left empty")
            << QString() << "1000000" << "999000000000" << "STOCK" << "sz000002" << "SELL" << "5.00|-||-|-";
        // 833333333333.33 times 1.2 is 999999999999.996, still below the bound, but two decimals
        // round it up to thirteen digits. The bound therefore applies to the rounded figure. The
        // stop-loss rounds to 750000000000.00 and fits.
        QTest::newRow("target rounding past twelve digits")
            << QString() << "1" << "833333333333.33" << "STOCK" << "sz000002" << "BUY" << "5.00|-|-||750000000000.00";
        QTest::newRow("commission past single precision")
            << "0030" << "1000" << QString(300, QLatin1Char('9')) << "STOCK" << "sz000002" << "BUY" << "|-|-||";
        QTest::newRow("a tiny negative price proposes no -0.00")
            << QString() << "1" << "-0.001" << "STOCK" << "sz000002" << "BUY" << "5.00|-|-|0.00|0.00";
    }
    void fullRun()
    {
        QFETCH(QString, fee);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, securityType);
        QFETCH(QString, symbol);
        QFETCH(QString, tradeType);
        QFETCH(QString, expected);
        setFee(fee);
        QCOMPARE(line(TYTradeFeeDefaults::fullRun(quantity, price, securityType, symbol, tradeType)), expected);
    }

    // This rule takes no trade type and gives what a purchase gives, so the stamp tax stays "-"
    // throughout. Scope 0 is a stock and 1 a fund; the fund row pays no commission but 0.1% of
    // 2,500,000, which is 2500.00.
    void addPositionRun_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stock") << "0030" << "1000" << "25.00" << "sz000002" << 0 << "7.50|-|-|30.00|22.50";
        QTest::newRow("shanghai stock") << QString() << "50" << "10.00" << "sh600030" << 0 << "5.00|1.00|-|12.00|9.00";
        QTest::newRow("fund") << "0030" << "100000" << "25.00" << "sh510050" << 1 << "0.00|2500.00|-|-|-";
        QTest::newRow("empty price") << QString() << "300" << "" << "sz000002" << 0 << "5.00|-|-|0.00|0.00";
        QTest::newRow("huge price") << QString() << "1000000" << "999000000000" << "sh600030" << 0
                                    << "5.00||-||899100000000.00";
    }
    void addPositionRun()
    {
        QFETCH(QString, fee);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, symbol);
        QFETCH(int, scope);
        QFETCH(QString, expected);
        setFee(fee);
        QCOMPARE(line(TYTradeFeeDefaults::addPositionRun(quantity, price, symbol, scope)), expected);
    }

    // Commission and transfer fee stay "-" even with a rate set. Switching to SELL fills the tax
    // and leaves target and stop-loss alone; switching to BUY empties the tax and fills the other
    // two.
    void tradeTypeSwitch_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("tradeType");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to sell") << "1000" << "10.00" << "SELL" << "-|-|10.00|-|-";
        QTest::newRow("to buy") << "1000" << "10.00" << "BUY" << "-|-||12.00|9.00";
        QTest::newRow("huge sale") << "1000000" << "999000000000" << "SELL" << "-|-||-|-";
        QTest::newRow("huge buy") << "1" << "999000000000" << "BUY" << "-|-|||899100000000.00";
    }
    void tradeTypeSwitch()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, tradeType);
        QFETCH(QString, expected);
        setFee(QStringLiteral("0030"));
        QCOMPARE(line(TYTradeFeeDefaults::tradeTypeSwitch(quantity, price, tradeType)), expected);
    }

    void rateSettingIsReadAtEachRun()
    {
        setFee(QStringLiteral("0030"));
        QCOMPARE(TYTradeFeeDefaults::commissionRate(), 30 / 1000.0 / 100.0);
        QCOMPARE(*TYTradeFeeDefaults::fullRun("1000", "25", "STOCK", "sz000002", "BUY").commission, QString("7.50"));
        // The same trade of 25,000 goes from 7.50 to 12.50, which would fail if the first rate
        // were kept in memory.
        setFee(QStringLiteral("0050"));
        QCOMPARE(*TYTradeFeeDefaults::fullRun("1000", "25", "STOCK", "sz000002", "BUY").commission, QString("12.50"));
    }

    void applyLeavesUntouchedFieldsAlone()
    {
        TextField commission, changeFee, tax, earn, cut;
        changeFee.setText(QStringLiteral("3.33"));
        tax.setText(QStringLiteral("7.77"));
        // A Shenzhen purchase has no transfer fee or tax in its result, so 3.33 and 7.77 must
        // survive. The second apply, on the same fields, carries an empty tax, and that does clear
        // 7.77.
        TYTradeFeeDefaults::apply(TYTradeFeeDefaults::fullRun("1000", "10.00", "STOCK", "sz000002", "BUY"),
                                  &commission, &changeFee, &tax, &earn, &cut);
        QCOMPARE(commission.text(), QString("5.00"));
        QCOMPARE(changeFee.text(), QString("3.33"));
        QCOMPARE(tax.text(), QString("7.77"));
        QCOMPARE(earn.text(), QString("12.00"));
        QCOMPARE(cut.text(), QString("9.00"));
        TYTradeFeeDefaults::apply(TYTradeFeeDefaults::tradeTypeSwitch("1000", "10.00", "BUY"), &commission, &changeFee,
                                  &tax, &earn, &cut);
        QCOMPARE(tax.text(), QString(""));
        QCOMPARE(changeFee.text(), QString("3.33"));
    }
};

TESSALY_TEST_MAIN(TestTradeFees)
#include "tst_tradefees.moc"
