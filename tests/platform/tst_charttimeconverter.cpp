/*
 * Feeds ChartTimeConverter runs of calendar days and local date-times and compares its seconds
 * with QDateTime's milliseconds since the epoch divided by 1000. One converter serves a whole row
 * of days, so anything it keeps between calls is tested against the days that follow. A second
 * test hands it values that hold no date and expects 0.0 with the ok flag cleared. Where the clock
 * jumps depends on the local time zone in force.
 */
#include "TestEnv.h"

#include "charts/ChartTimeConverter.h"

// The converter must give, for every value, exactly the seconds Qt's own
// conversion gives, also on days where the local clock jumps.
class TestChartTimeConverter : public QObject
{
    Q_OBJECT
private slots:
    void sameSecondsAsQt_data();
    void sameSecondsAsQt();
    void notADate_data();
    void notADate();
};

void TestChartTimeConverter::sameSecondsAsQt_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("step");

    QTest::newRow("K-line years") << QDate(2010, 1, 4) << 2000 << 1;
    // Shanghai kept summer time from 1986 to 1991, and in the 1940s.
    QTest::newRow("summer-time years") << QDate(1985, 12, 1) << 2400 << 1;
    QTest::newRow("1940s") << QDate(1939, 1, 1) << 4500 << 1;
    QTest::newRow("a century, every eleventh day") << QDate(1899, 6, 1) << 3500 << 11;
    QTest::newRow("past 2038") << QDate(2036, 1, 1) << 1200 << 3;
}

void TestChartTimeConverter::sameSecondsAsQt()
{
    QFETCH(QDate, first);
    QFETCH(int, days);
    QFETCH(int, step);

    ChartTimeConverter converter;
    const QList<QTime> times{QTime(0, 0), QTime(0, 30), QTime(1, 59, 59, 999), QTime(2, 0), QTime(9, 30, 0, 250),
                             QTime(23, 59, 59, 999)};
    int checked = 0;
    int offsets = 0;
    // The days column is a span, not a count of checks: 3500 days at step 11 visit offsets 0, 11
    // and so on to 3498, which is 319 days.
    for (int i = 0; i < days; i += step) {
        const QDate day = first.addDays(i);
        bool ok = false;
        const double fromDate = converter.seconds(QVariant(day), &ok);
        QVERIFY(ok);
        QCOMPARE(fromDate, day.startOfDay().toMSecsSinceEpoch() / 1000.0);
        // Where the converter gives the day's offset, the day's midnight is
        // its fields less that offset.
        if (const std::optional<qint64> offset = converter.dayOffset(day)) {
            QCOMPARE(QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, int(*offset)).toMSecsSinceEpoch(),
                     day.startOfDay().toMSecsSinceEpoch());
            ++offsets;
        }
        // The time of day rotates with the day offset. Step 1 and step 11 reach all six times;
        // step 3 gives remainders 0 and 3, so that row uses midnight and 02:00.
        const QDateTime local(day, times.at(i % times.size()));
        if (!local.isValid())
            continue;
        QCOMPARE(converter.seconds(QVariant(local), &ok), local.toMSecsSinceEpoch() / 1000.0);
        QVERIFY(ok);
        ++checked;
    }
    // Skipped times and days without an offset pass silently above, so more than half the visited
    // days must really have been compared.
    QVERIFY(checked > days / step / 2);
    QVERIFY(offsets > days / step / 2);
    // Other time specs go through unchanged.
    bool ok = false;
    const QDateTime utc(first, QTime(12, 0), Qt::UTC);
    QCOMPARE(converter.seconds(QVariant(utc), &ok), utc.toMSecsSinceEpoch() / 1000.0);
    const QDateTime offset(first, QTime(12, 0), Qt::OffsetFromUTC, -5 * 3600);
    QCOMPARE(converter.seconds(QVariant(offset), &ok), offset.toMSecsSinceEpoch() / 1000.0);
}

void TestChartTimeConverter::notADate_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("invalid date") << QVariant(QDate());
    QTest::newRow("invalid date-time") << QVariant(QDateTime());
    QTest::newRow("text") << QVariant(QStringLiteral("2013-07-01"));
    QTest::newRow("number") << QVariant(1372608000.0);
    QTest::newRow("null") << QVariant();
}

void TestChartTimeConverter::notADate()
{
    QFETCH(QVariant, value);
    ChartTimeConverter converter;
    // Starts true, so a converter that leaves the flag untouched fails.
    bool ok = true;
    QCOMPARE(converter.seconds(value, &ok), 0.0);
    QVERIFY(!ok);
}

TESSALY_TEST_MAIN(TestChartTimeConverter)
#include "tst_charttimeconverter.moc"
