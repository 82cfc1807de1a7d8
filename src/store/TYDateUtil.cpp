/*
 * Works out calendar bounds and day shifts in local time, taking the current moment from Clock.
 * The month bounds come from startDateInMonthOfDate and endDateInMonthOfDate, on which the
 * this-month test and the ends of the previous month and quarter are built. Several bounds then
 * pass through textForm, so their day is read in UTC and can differ from the local one. No state
 * is kept between calls, but computing a month bound writes a log line.
 */
#include "TYDateUtil.h"

#include "Clock.h"
#include "Log.h"

namespace {
const QString kDayPattern = QStringLiteral("yyyyMMdd");

// 1 for Sunday to 7 for Saturday.
int gregorianWeekday(const QDate& day)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return day.dayOfWeek() % 7 + 1;
}

bool strictlyWithin(const QDateTime& date, const QDateTime& start, const QDateTime& end)
{
    return date.isValid() && start < date && date < end;
}
} // namespace

QString TYDateUtil::textForm(const QDateTime& date)
{
    // The first ten characters of this text do not parse as a day, which is how dayOfTextForm
    // comes to return an invalid date for an invalid one.
    if (!date.isValid())
        return QStringLiteral("(null)");
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QDateTime TYDateUtil::startOfWeek(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    // A Wednesday has weekday 4 and goes back 3 days; a Sunday stays where it is.
    return day.addDays(-(gregorianWeekday(day) - 1)).startOfDay();
}

QDateTime TYDateUtil::dayOfTextForm(const QDateTime& date)
{
    const QDate day = QDate::fromString(textForm(date).left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? day.startOfDay() : QDateTime();
}

bool TYDateUtil::isDateThisWeek(const QDateTime& date)
{
    const QDateTime start = startOfWeek(Clock::now());
    // The end is found by calendar days, not by adding hours, so it stays at the start of a local
    // day when the clocks change during the week.
    return strictlyWithin(date, start, start.date().addDays(7).startOfDay());
}

bool TYDateUtil::isDateThisMonth(const QDateTime& date)
{
    const QDateTime now = Clock::now();
    return strictlyWithin(date, startDateInMonthOfDate(now), endDateInMonthOfDate(now));
}

bool TYDateUtil::isDateThisYear(const QDateTime& date)
{
    const int year = Clock::today().year();
    return strictlyWithin(date, QDate(year, 1, 1).startOfDay(), QDate(year + 1, 1, 1).startOfDay());
}

bool TYDateUtil::twoDateIsSameYear(const QDateTime& first, const QDateTime& second)
{
    if (!first.isValid() || !second.isValid())
        return false;
    return first.toLocalTime().date().year() == second.toLocalTime().date().year();
}

bool TYDateUtil::twoDateIsSameMonth(const QDateTime& first, const QDateTime& second)
{
    if (!twoDateIsSameYear(first, second))
        return false;
    return first.toLocalTime().date().month() == second.toLocalTime().date().month();
}

bool TYDateUtil::twoDateIsSameDay(const QDateTime& first, const QDateTime& second)
{
    if (!first.isValid() || !second.isValid())
        return false;
    return first.toLocalTime().date() == second.toLocalTime().date();
}

int TYDateUtil::numberDaysInMonthOfDate(const QDateTime& date)
{
    return date.isValid() ? date.toLocalTime().date().daysInMonth() : 0;
}

QDateTime TYDateUtil::dateByAddingComponents(const QDateTime& date, const Components& offset)
{
    if (!date.isValid())
        return QDateTime();
    // The order matters: a day the target month lacks is clamped before the days are added. 31
    // January 2014 plus one month and one day is 28 February, then 1 March. The qint64 keeps large
    // hour counts from overflowing int.
    return date.toLocalTime()
        .addYears(offset.years)
        .addMonths(offset.months)
        .addDays(offset.days)
        .addSecs(qint64(offset.hours) * 3600 + qint64(offset.minutes) * 60 + offset.seconds);
}

QDateTime TYDateUtil::startDateInMonthOfDate(const QDateTime& date)
{
    QDateTime result;
    if (date.isValid()) {
        const QDate day = date.toLocalTime().date();
        result = QDate(day.year(), day.month(), 1).startOfDay();
    }
    tyLog(QStringLiteral("-----月初====%1").arg(textForm(result)));
    return result;
}

QDateTime TYDateUtil::endDateInMonthOfDate(const QDateTime& date)
{
    QDateTime result;
    if (date.isValid()) {
        const QDate day = date.toLocalTime().date();
        // Starting from the 1st avoids clamping, and December rolls over to 1 January of the next
        // year.
        result = QDate(day.year(), day.month(), 1).addMonths(1).startOfDay();
    }
    tyLog(QStringLiteral("-----月末====%1").arg(textForm(result)));
    return result;
}

TessalyDate TYDateUtil::startTessalyDateInMonthOfDate(const QDateTime& date)
{
    const QString text = textForm(startDateInMonthOfDate(date));
    tyLog(QStringLiteral("-----月初====%1").arg(text));
    return TessalyDate(text.left(10));
}

TessalyDate TYDateUtil::endTessalyDateInMonthOfDate(const QDateTime& date)
{
    const QString text = textForm(endDateInMonthOfDate(date));
    tyLog(QStringLiteral("-----月末====%1").arg(text));
    return TessalyDate(text.left(10));
}

QDateTime TYDateUtil::endDateLastWeek()
{
    return startOfWeek(Clock::now());
}

QDateTime TYDateUtil::endDateLastMonth()
{
    const QDate today = Clock::today();
    tyLog(QStringLiteral("-----当前月份====%1").arg(today.month()));
    // On 15 March 2014 at UTC+8 this is 1 February; its month ends at 1 March 00:00 local, which
    // is 2014-02-28 16:00 in UTC, so the result is 28 February.
    const QDate firstOfPrevious = QDate(today.year(), today.month(), 1).addMonths(-1);
    return dayOfTextForm(endDateInMonthOfDate(firstOfPrevious.startOfDay()));
}

QDateTime TYDateUtil::endDateLastQuarter()
{
    const QDate today = Clock::today();
    // May gives 4 / 3 * 3 + 1 = 4, so the month before is March; in the first quarter it is
    // December of the previous year.
    const int quarterStartMonth = (today.month() - 1) / 3 * 3 + 1; // 1, 4, 7 or 10
    const QDate lastMonthOfPrevious = QDate(today.year(), quarterStartMonth, 1).addMonths(-1);
    return dayOfTextForm(endDateInMonthOfDate(lastMonthOfPrevious.startOfDay()));
}

TessalyDate TYDateUtil::endTessalyDateLastWeek()
{
    const QDateTime now = Clock::now();
    const int weekday = gregorianWeekday(now.date());
    // When today is a Sunday this goes back a full week, unlike startOfWeek; a Wednesday goes back
    // 3 days. The time of day is kept.
    const QDateTime sunday = now.addDays(weekday == 1 ? -7 : -(weekday - 1));
    tyLog(QStringLiteral("-----上周末日期startdate====%1").arg(textForm(sunday)));
    return TessalyDate(sunday);
}

TessalyDate TYDateUtil::endTessalyDateLastMonth()
{
    return TessalyDate(endDateLastMonth());
}

TessalyDate TYDateUtil::endTessalyDateLastQuarter()
{
    return TessalyDate(endDateLastQuarter());
}

QString TYDateUtil::shiftDayString(const QString& dateString, qint64 seconds)
{
    const QDate day = QDate::fromString(dateString, kDayPattern);
    if (!day.isValid())
        return QString();
    return day.startOfDay().addSecs(seconds).toString(kDayPattern);
}

QString TYDateUtil::dateStringByAddingOneDayToDateString(const QString& dateString)
{
    return shiftDayString(dateString, 86400);
}

QString TYDateUtil::dateStringByDeletingOneDayToDateString(const QString& dateString)
{
    return shiftDayString(dateString, -86400);
}

QList<TessalyDate> TYDateUtil::getHistoryDateToToday()
{
    static const double kPayments[] = {26531.5, 27204.0, 26218.0, 24380.0, 23784.0, 25382.5, 23694.0};
    const QString now = textForm(Clock::now());
    const int year = now.left(4).toInt();
    const int month = now.mid(5, 2).toInt();

    QList<TessalyDate> result;
    result.append(TessalyDate(year, 1, 1));
    for (int m = 1; m < month; ++m)
        result.append(endTessalyDateInMonthOfDate(QDate(year, m, 1).startOfDay()));
    result.append(TessalyDate());
    // Amounts are paired with dates by position, up to the end of the shorter list: in March there
    // are four dates, so the first four amounts are used.
    for (qsizetype i = 0; i < result.size() && i < qsizetype(std::size(kPayments)); ++i)
        result[i].setPayment(kPayments[i]);
    return result;
}
