#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The stand-in keeps server local time, as the maker's server does: Asia/Shanghai.
class DevTime
{
public:
    static QTimeZone zone();
    static QDateTime now();
    // The market day the prices count as "today"; --today pins it for tests.
    static QDate today();
    static void setToday(const QDate& date);
    // "yyyy-MM-dd HH:mm:ss" in server local time; invalid for anything else.
    static QDateTime parseTime(const QString& text);
    static QString formatTime(const QDateTime& time);
    static QString formatMs(qint64 msSinceEpoch);
    // A weekday on or before the date (the market is shut on Saturday and Sunday).
    static QDate tradingDayOnOrBefore(const QDate& date);
    static bool isTradingDay(const QDate& date);
};
