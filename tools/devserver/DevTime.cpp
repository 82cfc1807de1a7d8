/*
 * Keeps one clock for the server: times are read, printed and converted in a single zone, built on
 * first use. The date given to setToday() replaces the calendar day in today() while it is valid,
 * but now() keeps running on the real clock.
 */
#include "DevTime.h"

namespace {
QDate& pinnedToday()
{
    static QDate d;
    return d;
}
} // namespace

QTimeZone DevTime::zone()
{
    static const QTimeZone z = [] {
        QTimeZone shanghai("Asia/Shanghai");
        // Without the zone database the fixed offset is the same all year (no daylight saving).
        return shanghai.isValid() ? shanghai : QTimeZone(8 * 3600);
    }();
    return z;
}

QDateTime DevTime::now()
{
    return QDateTime::currentDateTime().toTimeZone(zone());
}

QDate DevTime::today()
{
    return pinnedToday().isValid() ? pinnedToday() : now().date();
}

void DevTime::setToday(const QDate& date)
{
    pinnedToday() = date;
}

QDateTime DevTime::parseTime(const QString& text)
{
    QDateTime t = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        return {};
    // Relabels the parsed digits instead of converting them: 09:30:00 stays 09:30:00 whatever the
    // host's zone.
    t.setTimeZone(zone());
    return t;
}

QString DevTime::formatTime(const QDateTime& time)
{
    return time.toTimeZone(zone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DevTime::formatMs(qint64 msSinceEpoch)
{
    return formatTime(QDateTime::fromMSecsSinceEpoch(msSinceEpoch, zone()));
}

bool DevTime::isTradingDay(const QDate& date)
{
    return date.dayOfWeek() <= 5;
}

QDate DevTime::tradingDayOnOrBefore(const QDate& date)
{
    QDate d = date;
    // Sunday (7) steps back two days to Friday (5); an invalid date has day 0, so the loop ends at
    // once.
    while (!isTradingDay(d))
        d = d.addDays(-1);
    return d;
}
