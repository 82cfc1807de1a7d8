/*
 * Checks TYDateUtil's arithmetic on days, weeks, months and quarters, and the list of history
 * dates with their payments. Tests that depend on the current time fix it with Clock::setNow, and
 * init undoes that before the next run. Dates are built in local time, while some expected values
 * pass through UTC text, so those hold only where local time is eight hours ahead of UTC.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "LogCapture.h"
#include "TYDateUtil.h"

namespace {
// This QDateTime constructor takes the date and time as local time, so at(2014, 3, 9) means local
// midnight.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Reduces the entries to their day text, such as "2014/01/31", so a whole list can be compared at
// once, order included.
QStringList days(const QList<TessalyDate>& list)
{
    QStringList out;
    for (const TessalyDate& d : list)
        out.append(d.getStringTime());
    return out;
}
} // namespace

// QtTest pairs a slot with the one of the same name ending in _data and runs it once for each row
// that one adds.
class TestDateUtil : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void oneDayOnAndBack_data();
    void oneDayOnAndBack();
    void daysInMonth_data();
    void daysInMonth();
    void currentPeriods_data();
    void currentPeriods();
    void sameYearMonthDay_data();
    void sameYearMonthDay();
    void monthBounds();
    void endsOfLastPeriods_data();
    void endsOfLastPeriods();
    void historyDatesToToday_data();
    void historyDatesToToday();
    void addingComponents();
};

// QtTest calls this before each test function and again before each data row, so a time set by one
// run does not reach the next.
void TestDateUtil::init()
{
    Clock::resetNow();
}

// Days go in and out as eight digits, year first. The rows cross a month end, a leap day and a
// year end; input that is not a day in this form gives an empty string in both directions.
void TestDateUtil::oneDayOnAndBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");
    QTest::newRow("end of February") << "20140228" << "20140301" << "20140227";
    QTest::newRow("leap day") << "20120228" << "20120229" << "20120227";
    QTest::newRow("new year") << "20140101" << "20140102" << "20131231";
    QTest::newRow("first of March") << "20140301" << "20140302" << "20140228";
    QTest::newRow("not a day") << "2014-03-01" << QString() << QString();
    // 30 February is refused, not carried over into March.
    QTest::newRow("impossible day") << "20140230" << QString() << QString();
    QTest::newRow("empty") << "" << QString() << QString();
}

void TestDateUtil::oneDayOnAndBack()
{
    QFETCH(QString, text);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    QCOMPARE(TYDateUtil::dateStringByAddingOneDayToDateString(text), next);
    QCOMPARE(TYDateUtil::dateStringByDeletingOneDayToDateString(text), previous);
}

void TestDateUtil::daysInMonth_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<int>("days");
    QTest::newRow("February 2012") << at(2012, 2, 10) << 29;
    // The last day at 23:59 shows that neither the day nor the time of day affects the count.
    QTest::newRow("February 2014") << at(2014, 2, 28, 23, 59) << 28;
    QTest::newRow("December") << at(2014, 12, 1) << 31;
    // An invalid date gives 0, a value no real month has.
    QTest::newRow("no date") << QDateTime() << 0;
}

void TestDateUtil::daysInMonth()
{
    QFETCH(QDateTime, date);
    QFETCH(int, days);
    QCOMPARE(TYDateUtil::numberDaysInMonthOfDate(date), days);
}

void TestDateUtil::currentPeriods_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<bool>("week");
    QTest::addColumn<bool>("month");
    QTest::addColumn<bool>("year");

    // Now is Wednesday 2014-03-12; the week runs from Sunday 9 March.
    QTest::newRow("start of the week") << at(2014, 3, 9) << false << true << true;
    // The start of a period does not belong to it: midnight on the 9th is outside the week, and
    // one second later is inside.
    QTest::newRow("just after it") << at(2014, 3, 9, 0, 0, 1) << true << true << true;
    QTest::newRow("last second of Saturday") << at(2014, 3, 15, 23, 59, 59) << true << true << true;
    QTest::newRow("next Sunday") << at(2014, 3, 16) << false << true << true;
    // The month leaves out its first midnight in the same way, though that moment still counts
    // towards the year.
    QTest::newRow("start of the month") << at(2014, 3, 1) << false << false << true;
    QTest::newRow("end of the month") << at(2014, 3, 31, 23, 59) << false << true << true;
    QTest::newRow("next month") << at(2014, 4, 1) << false << false << true;
    // Midnight on 1 January is outside the year by the same rule; the month is false anyway, as
    // now is in March.
    QTest::newRow("start of the year") << at(2014, 1, 1) << false << false << false;
    QTest::newRow("last year") << at(2013, 12, 31, 12) << false << false << false;
    QTest::newRow("no date") << QDateTime() << false << false << false;
}

void TestDateUtil::currentPeriods()
{
    QFETCH(QDateTime, date);
    QFETCH(bool, week);
    QFETCH(bool, month);
    QFETCH(bool, year);
    // Wednesday morning lies well inside its week, month and year, so the results turn on the date
    // passed in and not on the clock being near a bound.
    Clock::setNow(at(2014, 3, 12, 10));
    QCOMPARE(TYDateUtil::isDateThisWeek(date), week);
    QCOMPARE(TYDateUtil::isDateThisMonth(date), month);
    QCOMPARE(TYDateUtil::isDateThisYear(date), year);
}

void TestDateUtil::sameYearMonthDay_data()
{
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    QTest::addColumn<bool>("year");
    QTest::addColumn<bool>("month");
    QTest::addColumn<bool>("sameDay");
    // Eight hours ahead of UTC, these two moments fall on 8 and 9 March in UTC; they count as one
    // day because local days are compared.
    QTest::newRow("same day") << at(2014, 3, 9, 0, 30) << at(2014, 3, 9, 23, 30) << true << true << true;
    QTest::newRow("same month") << at(2014, 3, 9) << at(2014, 3, 10) << true << true << false;
    // Month and day numbers agree, but a different year makes all three answers false.
    QTest::newRow("same month number, other year") << at(2013, 3, 9) << at(2014, 3, 9) << false << false << false;
    QTest::newRow("same year") << at(2014, 1, 9) << at(2014, 3, 9) << true << false << false;
    QTest::newRow("no date") << QDateTime() << at(2014, 3, 9) << false << false << false;
}

void TestDateUtil::sameYearMonthDay()
{
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(bool, year);
    QFETCH(bool, month);
    QFETCH(bool, sameDay);
    QCOMPARE(TYDateUtil::twoDateIsSameYear(first, second), year);
    QCOMPARE(TYDateUtil::twoDateIsSameMonth(first, second), month);
    QCOMPARE(TYDateUtil::twoDateIsSameDay(first, second), sameDay);
}

// The month is bounded by its first midnight and the first midnight of the next month, so the end
// is not a moment in the month itself.
void TestDateUtil::monthBounds()
{
    // Has to exist before the calls below, since it is their log lines that are checked.
    LogCapture log;
    const QDateTime date = at(2014, 2, 14, 13);
    QCOMPARE(TYDateUtil::startDateInMonthOfDate(date), at(2014, 2, 1));
    QCOMPARE(TYDateUtil::endDateInMonthOfDate(date), at(2014, 3, 1));
    // Local midnight on 1 February is 16:00 on 31 January in UTC, eight hours earlier. In another
    // time zone this text would differ.
    QVERIFY(log.contains(QStringLiteral("-----月初====2014-01-31 16:00:00 +0000")));
    QVERIFY(log.contains(QStringLiteral("-----月末====2014-02-28 16:00:00 +0000")));
    // Through the UTC text form, east of UTC: the day before each bound.
    QCOMPARE(TYDateUtil::startTessalyDateInMonthOfDate(date).getStringTime(), QStringLiteral("2014/01/31"));
    QCOMPARE(TYDateUtil::endTessalyDateInMonthOfDate(date).getStringTime(), QStringLiteral("2014/02/28"));
    // The end of December must move on to January of the next year, even from the last minute of
    // the month.
    QCOMPARE(TYDateUtil::endDateInMonthOfDate(at(2014, 12, 31, 23, 59)), at(2015, 1, 1));
}

// Month and quarter ends are expected as midnight at the start of the last day, such as 28
// February 00:00, unlike endDateInMonthOfDate, which gives the first of the next month.
void TestDateUtil::endsOfLastPeriods_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("weekStart");
    QTest::addColumn<QString>("lastSunday");
    QTest::addColumn<QDateTime>("lastMonth");
    QTest::addColumn<QDateTime>("lastQuarter");

    QTest::newRow("Wednesday in March") << at(2014, 3, 12, 10) << at(2014, 3, 9) << "2014/03/09" << at(2014, 2, 28)
                                        << at(2013, 12, 31);
    // On a Sunday the two week results part: weekStart is that same day, 16 March, while
    // lastSunday is a week earlier, 9 March. On other weekdays in these rows they name the same
    // day.
    QTest::newRow("Sunday") << at(2014, 3, 16, 10) << at(2014, 3, 16) << "2014/03/09" << at(2014, 2, 28)
                            << at(2013, 12, 31);
    // The week, month and quarter all reach back into the previous year, and month and quarter end
    // on the same day.
    QTest::newRow("January") << at(2014, 1, 2, 8) << at(2013, 12, 29) << "2013/12/29" << at(2013, 12, 31)
                             << at(2013, 12, 31);
    QTest::newRow("May") << at(2014, 5, 20, 8) << at(2014, 5, 18) << "2014/05/18" << at(2014, 4, 30)
                         << at(2014, 3, 31);
    // 30 November 2014 is also a Sunday, so the week results differ again. November is in the
    // fourth quarter, so the last one ended on 30 September.
    QTest::newRow("November") << at(2014, 11, 30, 23) << at(2014, 11, 30) << "2014/11/23" << at(2014, 10, 31)
                              << at(2014, 9, 30);
}

void TestDateUtil::endsOfLastPeriods()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, weekStart);
    QFETCH(QString, lastSunday);
    QFETCH(QDateTime, lastMonth);
    QFETCH(QDateTime, lastQuarter);
    Clock::setNow(now);
    QCOMPARE(TYDateUtil::endDateLastWeek(), weekStart);
    QCOMPARE(TYDateUtil::endTessalyDateLastWeek().getStringTime(), lastSunday);
    QCOMPARE(TYDateUtil::endDateLastMonth(), lastMonth);
    QCOMPARE(TYDateUtil::endDateLastQuarter(), lastQuarter);
    QCOMPARE(TYDateUtil::endTessalyDateLastMonth().getDate(), lastMonth);
    QCOMPARE(TYDateUtil::endTessalyDateLastQuarter().getDate(), lastQuarter);
}

// The list holds 1 January, the end of each month already finished, and today. Payments go by
// position and not by date: the second entry has 27204.0 whether it is 31 January or, in the
// January row, 20 January.
void TestDateUtil::historyDatesToToday_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<double>>("payments");

    QTest::newRow("February") << at(2014, 2, 15, 12) << QStringList{"2014/01/01", "2014/01/31", "2014/02/15"}
                              << QList<double>{26531.5, 27204.0, 26218.0};
    QTest::newRow("January") << at(2014, 1, 20, 12) << QStringList{"2014/01/01", "2014/01/20"}
                             << QList<double>{26531.5, 27204.0};
    // The month is read from the UTC text: early on 1 March it is still February there.
    QTest::newRow("early on the first") << at(2014, 3, 1, 5) << QStringList{"2014/01/01", "2014/01/31", "2014/03/01"}
                                        << QList<double>{26531.5, 27204.0, 26218.0};
    // 1 January, seven month ends and today make nine entries. Only the first seven have a
    // payment, so 31 July and 10 August read 0.0.
    QTest::newRow("August: eighth entry has no payment")
        << at(2014, 8, 10, 12)
        << QStringList{"2014/01/01", "2014/01/31", "2014/02/28", "2014/03/31", "2014/04/30", "2014/05/31",
                       "2014/06/30", "2014/07/31", "2014/08/10"}
        << QList<double>{26531.5, 27204.0, 26218.0, 24380.0, 23784.0, 25382.5, 23694.0, 0.0, 0.0};
}

void TestDateUtil::historyDatesToToday()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, expected);
    QFETCH(QList<double>, payments);
    Clock::setNow(now);
    // With now at 05:00 on 1 March, UTC is still at 21:00 on 28 February. February therefore does
    // not count as finished and 2014/02/28 is not listed, yet the last entry is the local day,
    // 2014/03/01.
    const QList<TessalyDate> list = TYDateUtil::getHistoryDateToToday();
    QCOMPARE(days(list), expected);
    QList<double> got;
    for (const TessalyDate& d : list)
        got.append(d.getPayment());
    QCOMPARE(got, payments);
}

// 31 January 20:00 plus one month is 28 February 20:00, plus one day 1 March, plus two hours
// 22:00. Without the clamp, 31 February would spill over to 3 March and the result would be 4
// March.
void TestDateUtil::addingComponents()
{
    TYDateUtil::Components c;
    c.months = 1;
    c.days = 1;
    c.hours = 2;
    // The month clamps to 28 February before the day is added.
    QCOMPARE(TYDateUtil::dateByAddingComponents(at(2014, 1, 31, 20), c), at(2014, 3, 1, 22));
    // Clears the month, day and hours set above, which would otherwise be added to the next date
    // as well.
    c = {};
    // Negative components go back in time. The 28th stays the 28th, although February 2012 has a
    // 29th.
    c.years = -2;
    QCOMPARE(TYDateUtil::dateByAddingComponents(at(2014, 2, 28), c), at(2012, 2, 28));
    // An invalid date stays invalid even with a component set, so callers can test the result with
    // isValid.
    QVERIFY(!TYDateUtil::dateByAddingComponents(QDateTime(), c).isValid());
}

TESSALY_TEST_MAIN(TestDateUtil)
#include "tst_dateutil.moc"
