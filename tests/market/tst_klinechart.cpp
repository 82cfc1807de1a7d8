#include "TestEnv.h"

#include "TYKLineChart.h"
#include "TYSecurity.h"

#include <ctime>

// A bar's date is what Qt's reader of "yyyyMMdd" makes of its text: the same
// instant and the same local date and time, in every zone and on the days
// the clocks change, read without asking the C library for each day's local
// offset where the zone keeps one offset around the day.
class TestKLineChart : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void barDateAsQtReadsIt_data();
    void barDateAsQtReadsIt();
    void textsThatAreNoPlainDate_data();
    void textsThatAreNoPlainDate();

private:
    static void setZone(const QByteArray& zone);
    static QDateTime barDate(const QString& text);
};

void TestKLineChart::setZone(const QByteArray& zone)
{
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

void TestKLineChart::cleanup()
{
    setZone("Asia/Shanghai");
}

QDateTime TestKLineChart::barDate(const QString& text)
{
    TYSecurity bar;
    bar.setDateString(text);
    return TYKLineChart::barDate(bar);
}

void TestKLineChart::barDateAsQtReadsIt_data()
{
    QTest::addColumn<QByteArray>("zone"); // null: TZ not set, the system's zone
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("step");

    QTest::newRow("Shanghai, K-line years") << QByteArray("Asia/Shanghai") << QDate(2008, 1, 2) << 2500 << 1;
    // Shanghai kept summer time from 1986 to 1991, and in the 1940s.
    QTest::newRow("Shanghai, summer-time years") << QByteArray("Asia/Shanghai") << QDate(1985, 12, 1) << 2400 << 1;
    QTest::newRow("Shanghai, 1940s") << QByteArray("Asia/Shanghai") << QDate(1939, 1, 1) << 4500 << 1;
    // The clocks went forward at midnight: some days had no midnight.
    QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo") << QDate(2008, 1, 1) << 4000 << 1;
    QTest::newRow("New York") << QByteArray("America/New_York") << QDate(2010, 1, 1) << 1500 << 1;
    QTest::newRow("a fixed offset") << QByteArray("Etc/GMT+5") << QDate(2010, 1, 1) << 400 << 1;
    QTest::newRow("UTC") << QByteArray("UTC") << QDate(2010, 1, 1) << 400 << 1;
    QTest::newRow("TZ not set") << QByteArray() << QDate(2010, 1, 1) << 1500 << 1;
    QTest::newRow("a century, every seventh day") << QByteArray("Asia/Shanghai") << QDate(1901, 1, 1) << 40000 << 7;
    QTest::newRow("past 2038") << QByteArray("Asia/Shanghai") << QDate(2036, 1, 1) << 1200 << 3;
}

void TestKLineChart::barDateAsQtReadsIt()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, first);
    QFETCH(int, days);
    QFETCH(int, step);
    setZone(zone);
    int withoutLocalTime = 0;
    for (int i = 0; i < days; i += step) {
        const QString text = first.addDays(i).toString(QStringLiteral("yyyyMMdd"));
        const QDateTime read = barDate(text);
        const QDateTime qt = QDateTime::fromString(text, QStringLiteral("yyyyMMdd"));
        QVERIFY2(read.isValid() == qt.isValid(), qPrintable(text));
        if (!qt.isValid())
            continue;
        QVERIFY2(read.toMSecsSinceEpoch() == qt.toMSecsSinceEpoch(), qPrintable(text));
        QVERIFY2(read.date() == qt.date() && read.time() == qt.time(), qPrintable(text));
        QVERIFY2(read.toLocalTime() == qt && read.toLocalTime().date() == qt.date(), qPrintable(text));
        withoutLocalTime += read.timeSpec() != Qt::LocalTime ? 1 : 0;
    }
    // Nearly every day: all but those within two days of a change of the clocks.
    QVERIFY2(withoutLocalTime > days / step * 9 / 10, qPrintable(QString::number(withoutLocalTime)));
}

void TestKLineChart::textsThatAreNoPlainDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("30 February") << "20140230";
    QTest::newRow("month 13") << "20141301";
    QTest::newRow("day 0") << "20140100";
    QTest::newRow("year 0") << "00000101";
    QTest::newRow("year 1") << "00010101";
    QTest::newRow("29 February of a leap year") << "20120229";
    QTest::newRow("seven digits") << "2014013";
    QTest::newRow("nine digits") << "201401031";
    QTest::newRow("dashes") << "2014-1-3";
    QTest::newRow("space first") << " 20140103";
    QTest::newRow("wide digits") << QStringLiteral("２０１４０１０３");
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("٢٠١٤٠١٠٣");
    QTest::newRow("sign") << "+2014013";
    QTest::newRow("empty") << "";
    QTest::newRow("null") << QString();
    QTest::newRow("100,000 digits") << QString(100000, QLatin1Char('1'));
}

void TestKLineChart::textsThatAreNoPlainDate()
{
    QFETCH(QString, text);
    const QDateTime read = barDate(text);
    const QDateTime qt = QDateTime::fromString(text, QStringLiteral("yyyyMMdd"));
    QCOMPARE(read.isValid(), qt.isValid());
    if (qt.isValid()) {
        QCOMPARE(read.toMSecsSinceEpoch(), qt.toMSecsSinceEpoch());
        QCOMPARE(read.date(), qt.date());
        QCOMPARE(read.time(), qt.time());
    }
}

TESSALY_TEST_MAIN(TestKLineChart)
#include "tst_klinechart.moc"
