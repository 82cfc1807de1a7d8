/*
 * Checks the two ways NumberCast turns a double into an integer: clamped, which gives a value for
 * every row, and checked, which gives an optional that is empty when the number does not fit. Each
 * _data slot fills a table, and Qt Test runs the slot of the matching name once per row. A single
 * expected integer serves both conversions, because a number that fits has to come out the same
 * from either.
 */
#include "TestEnv.h"

#include "NumberCast.h"

#include <cmath>
#include <limits>

class TestNumberCast : public QObject
{
    Q_OBJECT
private slots:
    void toInt64_data();
    void toInt64();
    void toInt32_data();
    void toInt32();
};

namespace {
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint32 kMax32 = std::numeric_limits<qint32>::max();
constexpr qint32 kMin32 = std::numeric_limits<qint32>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

void TestNumberCast::toInt64_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("clamped");
    QTest::addColumn<bool>("fits");

    QTest::newRow("a K-line day") << 20140103.0 << qint64(20140103) << true;
    QTest::newRow("milliseconds") << 1388505600999.0 << qint64(1388505600999) << true;
    // Fractions are cut toward zero: 3.9 gives 3 and -3.9 gives -3, where rounding down would give
    // -4.
    QTest::newRow("fraction up") << 3.9 << qint64(3) << true;
    QTest::newRow("fraction down") << -3.9 << qint64(-3) << true;
    QTest::newRow("1e300") << 1e300 << kMax64 << false;
    QTest::newRow("-1e300") << -1e300 << kMin64 << false;
    // A double holds 2^63 exactly but not kMax64, which is 2^63 - 1 and rounds up to 2^63 when
    // converted. A plain "value > double(kMax64)" would therefore let this row through.
    QTest::newRow("2^63, one past the top") << 9223372036854775808.0 << kMax64 << false;
    QTest::newRow("-2^63, the bottom itself") << -9223372036854775808.0 << kMin64 << true;
    // Doubles just below 2^63 lie 1024 apart, so the nearest one is 9223372036854775808 - 1024 =
    // 9223372036854774784.
    QTest::newRow("largest double below 2^63") << std::nextafter(9223372036854775808.0, 0.0)
                                                << qint64(9223372036854774784LL) << true;
    QTest::newRow("infinity") << kInf << kMax64 << false;
    QTest::newRow("minus infinity") << -kInf << kMin64 << false;
    // NaN has no nearer limit to go to, so it clamps to 0 and counts as not fitting.
    QTest::newRow("NaN") << kNaN << qint64(0) << false;
}

void TestNumberCast::toInt64()
{
    QFETCH(double, value);
    QFETCH(qint64, clamped);
    QFETCH(bool, fits);
    QCOMPARE(NumberCast::clamped<qint64>(value), clamped);
    const std::optional<qint64> checked = NumberCast::checked<qint64>(value);
    QCOMPARE(checked.has_value(), fits);
    // An empty optional must not be dereferenced, so the value is compared only in rows that fit.
    if (fits)
        QCOMPARE(*checked, clamped);
}

void TestNumberCast::toInt32_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint32>("clamped");
    QTest::addColumn<bool>("fits");

    QTest::newRow("an id") << 1001.0 << qint32(1001) << true;
    QTest::newRow("an id of 1e10") << 1e10 << kMax32 << false;
    QTest::newRow("-1e10") << -1e10 << kMin32 << false;
    // Fitting is judged after the fraction is cut: 2147483647.5 is above kMax32 yet becomes
    // 2147483647. What fits qint32 is thus everything strictly between -2147483649 and 2147483648.
    QTest::newRow("2^31 - 0.5 truncates inside") << 2147483647.5 << kMax32 << true;
    QTest::newRow("2^31") << 2147483648.0 << kMax32 << false;
    QTest::newRow("-2^31 - 0.5 truncates inside") << -2147483648.5 << kMin32 << true;
    QTest::newRow("-2^31 - 1") << -2147483649.0 << kMin32 << false;
    QTest::newRow("NaN") << kNaN << qint32(0) << false;
}

void TestNumberCast::toInt32()
{
    QFETCH(double, value);
    QFETCH(qint32, clamped);
    QFETCH(bool, fits);
    QCOMPARE(NumberCast::clamped<qint32>(value), clamped);
    const std::optional<qint32> checked = NumberCast::checked<qint32>(value);
    QCOMPARE(checked.has_value(), fits);
    if (fits)
        QCOMPARE(*checked, clamped);
}

TESSALY_TEST_MAIN(TestNumberCast)
#include "tst_numbercast.moc"
