#include "TestEnv.h"

#include "TYNumberText.h"

#include <cmath>
#include <cstring>

// A feed's number reads the same whichever reader takes it: short numbers go
// to the standard library's reader, the rest (overflow, underflow, numbers
// below the normal range, long texts) to Qt's, and the two must never tell a
// figure apart.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void readsAsQtDoes_data();
    void readsAsQtDoes();
    void figureOfNoNumber_data();
    void figureOfNoNumber();
};

void TestNumberText::readsAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("price") << "21.50" << 21.5;
    QTest::newRow("quote after the number") << "21.50\"" << 21.5;
    QTest::newRow("white space first") << " \t 3.25abc" << 3.25;
    QTest::newRow("plus sign") << "+1.5" << 1.5;
    QTest::newRow("negative zero") << "-0" << -0.0;
    QTest::newRow("zeros") << "0.000" << 0.0;
    QTest::newRow("zero with a huge exponent") << "0e999" << 0.0;
    QTest::newRow("no integer part") << ".5" << 0.5;
    QTest::newRow("no fraction") << "5." << 5.0;
    QTest::newRow("exponent with plus") << "1e+2" << 100.0;
    QTest::newRow("capital exponent") << "1E-2" << 0.01;
    QTest::newRow("exponent without digits") << "1e+" << 1.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("exponent alone") << "e5" << 0.0;
    QTest::newRow("rounds to even past 2^53") << "9007199254740993" << 9007199254740992.0;
    QTest::newRow("thirty digits") << "123456789012345678901234567890" << 1.2345678901234568e+29;
    QTest::newRow("largest double") << "1.7976931348623157e308" << 1.7976931348623157e308;
    QTest::newRow("rounds past the largest") << "1.7976931348623159e308" << 0.0;
    QTest::newRow("overflow") << "1e309" << 0.0;
    QTest::newRow("smallest normal") << "2.2250738585072014e-308" << 2.2250738585072014e-308;
    QTest::newRow("just below normal") << "2.2250738585072011e-308" << 2.2250738585072009e-308;
    QTest::newRow("subnormal") << "1e-320" << 9.9998886718268301e-321;
    QTest::newRow("smallest subnormal") << "4.9e-324" << 4.9406564584124654e-324;
    QTest::newRow("underflow") << "1e-400" << 0.0;
    // Longer than the standard reader's buffer: Qt's reader takes it.
    QTest::newRow("sixty digits") << QStringLiteral("1.") + QString(58, QLatin1Char('5')) << 1.5555555555555556;
    QTest::newRow("100,000 digits") << QString(100000, QLatin1Char('1')) << 0.0;
    QTest::newRow("wide digits") << QStringLiteral("２１.５") << 0.0;
}

void TestNumberText::readsAsQtDoes()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double read = TYNumberText::doubleValue(text);
    const double viewed = TYNumberText::doubleValue(QStringView(text));
    // Bit for bit: -0 is not 0, and a last-digit rounding is a different figure.
    QVERIFY2(std::memcmp(&read, &expected, sizeof read) == 0,
             qPrintable(QStringLiteral("%1 read, %2 expected").arg(read, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    QVERIFY(std::memcmp(&read, &viewed, sizeof read) == 0);
}

// A figure sent as a text that a reader turns into no finite number ("NaN",
// an infinity, a number past the largest double) is no figure at all, where
// doubleValue() reads it 0; every other text reads as doubleValue() reads it.
void TestNumberText::figureOfNoNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("nonFinite");
    QTest::newRow("NaN") << "NaN" << true;
    QTest::newRow("nan") << "nan" << true;
    QTest::newRow("-nan") << "-nan" << true;
    QTest::newRow("NaN after spaces") << " \t NaN" << true;
    QTest::newRow("nan with a payload") << "nan(123)" << true;
    QTest::newRow("inf") << "inf" << true;
    QTest::newRow("-inf") << "-inf" << true;
    QTest::newRow("+INF") << "+INF" << true;
    QTest::newRow("Infinity") << "Infinity" << true;
    QTest::newRow("-Infinity") << "-Infinity" << true;
    QTest::newRow("past the largest double") << "1e309" << true;
    QTest::newRow("below the lowest double") << "-1e999" << true;
    QTest::newRow("rounds past the largest") << "1.7976931348623159e308" << true;
    QTest::newRow("100,000 digits") << QString(100000, QLatin1Char('1')) << true;
    // Numbers, however large or small, and texts without one.
    QTest::newRow("largest double") << "1.7976931348623157e308" << false;
    QTest::newRow("1e308") << "1e308" << false;
    QTest::newRow("underflow") << "1e-400" << false;
    QTest::newRow("zero with a huge exponent") << "0e999" << false;
    QTest::newRow("price") << "21.50" << false;
    QTest::newRow("a number, then inf") << "12inf" << false;
    QTest::newRow("a word") << "garbage" << false;
    QTest::newRow("a word starting in") << "in" << false;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("sign alone") << "-" << false;
}

void TestNumberText::figureOfNoNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, nonFinite);
    QCOMPARE(TYNumberText::readsNonFinite(text), nonFinite);
    const double figure = TYNumberText::figureValue(text);
    if (nonFinite) {
        QVERIFY2(std::isnan(figure), qPrintable(QString::number(figure)));
        // The plain reader keeps reading it 0.
        QCOMPARE(TYNumberText::doubleValue(text), 0.0);
    } else {
        const double plain = TYNumberText::doubleValue(text);
        QVERIFY(std::memcmp(&figure, &plain, sizeof figure) == 0);
    }
}

TESSALY_TEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
