#include "TYFigureText.h"

#include <QtTest>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(TYFigureText::Tone)

using Tone = TYFigureText::Tone;

class TestFigureText : public QObject
{
    Q_OBJECT
private slots:
    // Every outside figure passes here before a label shows it.
    void fixedAndTone_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<Tone>("tone");

        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::nan("") << 2 << "--" << "--" << Tone::Missing;
        QTest::newRow("+inf") << inf << 2 << "--" << "--" << Tone::Missing;
        QTest::newRow("-inf") << -inf << 2 << "--" << "--" << Tone::Missing;
        QTest::newRow("1e308") << 1e308 << 0 << "--" << "--" << Tone::Missing;
        QTest::newRow("-1e308") << -1e308 << 2 << "--" << "--" << Tone::Missing;
        QTest::newRow("2^63") << std::ldexp(1.0, 63) << 0 << "--" << "--" << Tone::Missing;
        QTest::newRow("1e12") << 1e12 << 0 << "--" << "--" << Tone::Missing;
        QTest::newRow("just under 1e12") << 999999999999.0 << 0 << "999999999999" << "999999999999%" << Tone::Gain;
        // Below the limit, but thirteen digits once rounded.
        QTest::newRow("rounds up to 1e12") << 999999999999.5 << 0 << "--" << "--" << Tone::Missing;
        QTest::newRow("rounds down to -1e12") << -999999999999.5 << 0 << "--" << "--" << Tone::Missing;
        QTest::newRow("rounds to 1e12 at two decimals") << 999999999999.999 << 2 << "--" << "--" << Tone::Missing;
        QTest::newRow("just under 1e12, two decimals") << 999999999999.25 << 2 << "999999999999.25" << "999999999999.25%"
                                                        << Tone::Gain;
        QTest::newRow("-0.001") << -0.001 << 2 << "0.00" << "0.00%" << Tone::Zero;
        QTest::newRow("-0.0049") << -0.0049 << 2 << "0.00" << "0.00%" << Tone::Zero;
        QTest::newRow("-0.4 whole") << -0.4 << 0 << "0" << "0%" << Tone::Zero;
        QTest::newRow("-0.0") << -0.0 << 2 << "0.00" << "0.00%" << Tone::Zero;
        QTest::newRow("0.001") << 0.001 << 2 << "0.00" << "0.00%" << Tone::Zero;
        QTest::newRow("-0.006") << -0.006 << 2 << "-0.01" << "-0.01%" << Tone::Loss;
        QTest::newRow("0.006") << 0.006 << 2 << "0.01" << "0.01%" << Tone::Gain;
        QTest::newRow("loss") << -3714.32 << 2 << "-3714.32" << "-3714.32%" << Tone::Loss;
        QTest::newRow("fund price") << 1.23456 << 4 << "1.2346" << "1.2346%" << Tone::Gain;
        QTest::newRow("exact half, to even") << 2.5 << 0 << "2" << "2%" << Tone::Gain;
    }
    void fixedAndTone()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(QString, percent);
        QFETCH(Tone, tone);
        QCOMPARE(TYFigureText::fixed(value, decimals), text);
        QCOMPARE(TYFigureText::percent(value, decimals), percent);
        QCOMPARE(TYFigureText::tone(value, decimals), tone);
        QCOMPARE(TYFigureText::withUnit(value, decimals, QStringLiteral("亿")),
                 text == TYFigureText::dash() ? text : text + QStringLiteral("亿"));
    }

    void count_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("days") << 30.0 << "30天";
        QTest::newRow("none") << 0.0 << "0天";
        QTest::newRow("negative zero") << -0.0 << "0天";
        QTest::newRow("largest") << 999999999999.0 << "999999999999天";
        QTest::newRow("negative") << -30.0 << "--";
        QTest::newRow("fraction") << 1.5 << "--";
        QTest::newRow("nan") << std::nan("") << "--";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "--";
        QTest::newRow("2^63") << std::ldexp(1.0, 63) << "--";
        QTest::newRow("1e308") << 1e308 << "--";
    }
    void count()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TYFigureText::count(value, QStringLiteral("天")), text);
    }
};

QTEST_GUILESS_MAIN(TestFigureText)
#include "tst_figuretext.moc"
