#include "TestEnv.h"

#include "CFormat.h"

#include <cfloat>
#include <clocale>
#include <cstdio>
#include <limits>

// The figures of the screens go through printf-style formats: an exact half
// of the last place shown rounds to even, as the C library rounds it, and
// never away from zero as Qt's own formatting does.
class TestCFormat : public QObject
{
    Q_OBJECT
private slots:
    void halvesRoundToEven_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Exact halves in binary: to the even neighbour.
        QTest::newRow("2.5 trades a week") << "%.0f次／周" << 2.5 << "2次／周";
        QTest::newRow("3.5") << "%.0f" << 3.5 << "4";
        QTest::newRow("0.5") << "%.0f" << 0.5 << "0";
        QTest::newRow("-2.5") << "%.0f" << -2.5 << "-2";
        QTest::newRow("-0.5 keeps its sign") << "%.0f" << -0.5 << "-0";
        QTest::newRow("total assets 1234.5") << "%.0f" << 1234.5 << "1234";
        QTest::newRow("total assets 1235.5") << "%.0f" << 1235.5 << "1236";
        QTest::newRow("rate 12.125") << "%.2f%%" << 12.125 << "12.12%";
        QTest::newRow("rate 12.375") << "%.2f%%" << 12.375 << "12.38%";
        QTest::newRow("0.125") << "%.2f" << 0.125 << "0.12";
        QTest::newRow("0.25 to one place") << "%.1f" << 0.25 << "0.2";
        QTest::newRow("0.75 to one place") << "%.1f亿" << 0.75 << "0.8亿";
        QTest::newRow("six places") << "%f" << 0.0078125 << "0.007812";
        // Not halves in binary: the value's own expansion decides.
        QTest::newRow("2.675 lies below") << "%.2f" << 2.675 << "2.67";
        QTest::newRow("1.005 lies below") << "%.2f" << 1.005 << "1.00";
        QTest::newRow("0.15 lies above") << "%.1f" << 0.15 << "0.1";
        QTest::newRow("0.35 lies above") << "%.1f" << 0.35 << "0.3";
        QTest::newRow("plain") << "%.2f" << 8523.0 << "8523.00";
        QTest::newRow("large") << "%.2f" << 1e20 << "100000000000000000000.00";
    }
    void halvesRoundToEven()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CFormat::asprintf(format.toUtf8().constData(), value), text);
    }

    void fixedAsTheFormatWrites_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.5 whole") << 2.5 << 0 << "2";
        QTest::newRow("12.125 two places") << 12.125 << 2 << "12.12";
        QTest::newRow("1234567.125 two places") << 1234567.125 << 2 << "1234567.12";
        QTest::newRow("negative decimals read as none") << 1.5 << -3 << "2";
    }
    void fixedAsTheFormatWrites()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(CFormat::fixed(value, decimals), text);
    }

    // Everything but the rounding of halves reads as before.
    void otherConversionsAsBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("two figures") << CFormat::asprintf("%.2f(%.2f%%)", 1.255, -0.5) << "1.25(-0.50%)";
        QTest::newRow("string and number") << CFormat::asprintf("%s: %.2f%%", "周一", 3.125) << "周一: 3.12%";
        QTest::newRow("QString argument") << CFormat::asprintf("%s", QStringLiteral("中信证券")) << "中信证券";
        QTest::newRow("integer") << CFormat::asprintf("%d", 42) << "42";
        QTest::newRow("64-bit integer") << CFormat::asprintf("%lld", Q_INT64_C(9000000000)) << "9000000000";
        QTest::newRow("integer for %f") << CFormat::asprintf("%.1f", 3) << "3.0";
        QTest::newRow("sign and width") << CFormat::asprintf("x:%+.2f|%8.1f|%-6.0f|%06.1f", 2.5, 2.25, 2.5, -2.25)
                                        << "x:+2.50|     2.2|2     |-002.2";
        QTest::newRow("exponent") << CFormat::asprintf("%.1e", 2.5e10) << "2.5e+10";
        QTest::newRow("general") << CFormat::asprintf("%g", 0.0001) << "0.0001";
        QTest::newRow("upper case") << CFormat::asprintf("%E", 1.0) << "1.000000E+00";
        QTest::newRow("infinity") << CFormat::asprintf("%.2f", inf) << QString::asprintf("%.2f", inf);
        QTest::newRow("minus infinity") << CFormat::asprintf("%.0f元", -inf) << QString::asprintf("%.0f元", -inf);
        QTest::newRow("nan") << CFormat::asprintf("%.2f", nan) << QString::asprintf("%.2f", nan);
        QTest::newRow("percent signs") << CFormat::asprintf("100%% of %.0f%%", 0.5) << "100% of 0%";
        QTest::newRow("missing argument") << CFormat::asprintf("%.2f and %.2f", 1.0) << "1.00 and %.2f";
        QTest::newRow("unknown conversion") << CFormat::asprintf("%@ %.0f", 2.5) << "%@ 2";
        QTest::newRow("trailing percent") << CFormat::asprintf("50%") << "50%";
    }
    void otherConversionsAsBefore()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The alternative form ("#") and the hexadecimal conversion, written
    // exactly as the C library writes them: the C library itself is the
    // reference, asked in the "C" locale.
    void alternativeAndHexadecimalAsTheCLibrary_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("value");
        const QList<QPair<const char*, double>> rows{
            // "#": the point stays without decimals, a half still rounds to even.
            {"%#.0f", 2.5},        {"%#.0f", 3.5},        {"%#.0f", -0.5},     {"%#.0F", 12.0},
            {"%#8.0f|", 2.5},      {"%#-8.0f|", 2.5},     {"%#+08.0f", 2.5},   {"%#.2f", 12.125},
            {"%#.0e", 3.0},        {"%#.0E", 25.0},       {"%#.1e", 0.25},
            // "#" with %g keeps the trailing zeros %g drops.
            {"%#g", 1.0},          {"%#g", 0.0},          {"%#g", 0.0001},     {"%#g", 0.00001},
            {"%#g", 123456.0},     {"%#g", 1234567.0},    {"%#g", 100000.0},   {"%#.0g", 2.5},
            {"%#.1g", 0.25},       {"%#.3g", 99.95},      {"%#.3G", 1.0e-5},
            {"%#12.4g|", -3.5},    {"%#012.4g", 3.5},     {"%#.10g", 1.0 / 3},
            // %a: the exact value in hexadecimal, or rounded to even at a precision.
            {"%a", 1.0},           {"%a", 0.1},           {"%a", -0.0},        {"%a", 3.0},
            {"%a", DBL_MAX},       {"%a", DBL_MIN},       {"%a", DBL_TRUE_MIN}, {"%a", 1e-310},
            {"%A", 0.1},           {"%.0a", 1.5},         {"%.0a", 1.25},      {"%.1a", 1.03125},
            {"%.1a", 1.09375},     {"%.3a", 1.0 / 3},     {"%.20a", 0.1},      {"%#a", 1.0},
            {"%#.0a", 1.0},        {"%#.0A", 3.0},        {"%012a", 1.5},      {"%-12a|", 1.5},
            {"%+a", 2.0},          {"% a", 2.0},          {"%+012.2A", -255.0},
        };
        for (const auto& [format, value] : rows)
            QTest::addRow("%s of %.17g", format, value) << QByteArray(format) << value;
    }
    void alternativeAndHexadecimalAsTheCLibrary()
    {
        QFETCH(QByteArray, format);
        QFETCH(double, value);
        const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
        QVERIFY(std::setlocale(LC_NUMERIC, "C"));
        char expected[512];
        std::snprintf(expected, sizeof expected, format.constData(), value);
        std::setlocale(LC_NUMERIC, before.constData());
        QCOMPARE(CFormat::asprintf(format.constData(), value), QString::fromLatin1(expected));
    }

    // "#" with %g where rounding carries into a new power of ten: the C
    // standard's %e at P - 1 places, zeros kept. (This machine's C library
    // drops those zeros, "1.e+03"; the standard's text is the one kept.)
    void alternativeGeneralCarry_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("999.5 at three") << QByteArray("%#.3g") << 999.5 << "1.00e+03";
        QTest::newRow("99.5 at two") << QByteArray("%#.2g") << 99.5 << "1.0e+02";
        QTest::newRow("999999.5 at six") << QByteArray("%#g") << 999999.5 << "1.00000e+06";
        QTest::newRow("upper case") << QByteArray("%#.5G") << 99999.5 << "1.0000E+05";
    }
    void alternativeGeneralCarry()
    {
        QFETCH(QByteArray, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CFormat::asprintf(format.constData(), value), text);
    }

    // A process locale with a decimal comma changes nothing.
    void pointWhateverTheLocale()
    {
        const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QFAIL("no locale with a decimal comma: scripts/setup.sh makes de_DE.UTF-8");
        const QString text = CFormat::asprintf("%.2f", 12.125);
        std::setlocale(LC_NUMERIC, before.constData());
        QCOMPARE(text, QString("12.12"));
    }
};

TESSALY_TEST_MAIN(TestCFormat)
#include "tst_cformat.moc"
