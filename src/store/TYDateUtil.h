#pragma once
#include "TessalyDate.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Calendar helpers beside the return calculation. Weeks start on Sunday, the
// local calendar of the app's market; "now" and "today" are the platform
// clock's. The text form of a date is its UTC description
// ("2014-01-31 16:00:00 +0000"), whose first ten characters give a day.
class TYDateUtil
{
public:
    // Amounts to move a date by, largest unit first.
    struct Components
    {
        int years = 0;
        int months = 0;
        int days = 0;
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
    };

    // Strictly after the period's first instant and before its end.
    static bool isDateThisWeek(const QDateTime& date);
    static bool isDateThisMonth(const QDateTime& date);
    static bool isDateThisYear(const QDateTime& date);

    static bool twoDateIsSameYear(const QDateTime& first, const QDateTime& second);
    static bool twoDateIsSameMonth(const QDateTime& first, const QDateTime& second);
    static bool twoDateIsSameDay(const QDateTime& first, const QDateTime& second);

    static int numberDaysInMonthOfDate(const QDateTime& date);
    static QDateTime dateByAddingComponents(const QDateTime& date, const Components& offset);

    // First instant of the date's month.
    static QDateTime startDateInMonthOfDate(const QDateTime& date);
    // First instant of the following month (the exclusive end of the date's month).
    static QDateTime endDateInMonthOfDate(const QDateTime& date);
    // The two bounds as the day of their text form.
    static TessalyDate startTessalyDateInMonthOfDate(const QDateTime& date);
    static TessalyDate endTessalyDateInMonthOfDate(const QDateTime& date);

    // First instant of the current week.
    static QDateTime endDateLastWeek();
    // The day of the text form of this month's first instant (in the app's
    // time zone, east of UTC, the last day of the previous month).
    static QDateTime endDateLastMonth();
    // The same for the month after the previous quarter's last month.
    static QDateTime endDateLastQuarter();
    // The latest Sunday before today.
    static TessalyDate endTessalyDateLastWeek();
    static TessalyDate endTessalyDateLastMonth();
    static TessalyDate endTessalyDateLastQuarter();

    // "yyyyMMdd" one day on or back; a null text when the text is not a day.
    static QString dateStringByAddingOneDayToDateString(const QString& dateString);
    static QString dateStringByDeletingOneDayToDateString(const QString& dateString);

    // 1 January, the end of every earlier month of this year, then today.
    static QList<TessalyDate> getHistoryDateToToday();

    // The UTC description of a date.
    static QString textForm(const QDateTime& date);

private:
    static QDateTime startOfWeek(const QDateTime& date);
    static QDateTime dayOfTextForm(const QDateTime& date);
    static QString shiftDayString(const QString& dateString, qint64 seconds);
};
