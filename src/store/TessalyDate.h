#pragma once
#include <QDateTime>
#include <QString>

class TYCashFlow;

// One dated payment of the return calculation: a calendar day in local time
// and a signed amount (negative is money the investor puts in, positive money
// taken out).
class TessalyDate
{
public:
    // Today, as the platform clock tells it.
    TessalyDate();
    // The cash flow's day; money in (type 1) becomes a negative payment.
    explicit TessalyDate(const TYCashFlow& cashFlow);
    // The three fields as given, payment 0.
    TessalyDate(int year, int month, int day);
    // "yyyy-MM-dd" or "yyyy/MM/dd": year from characters 0-3, month 5-6,
    // day 8-9; a part that is missing or not a number reads as 0.
    explicit TessalyDate(const QString& text);
    // The date's local calendar day.
    explicit TessalyDate(const QDateTime& date);

    // Whole days from 1970-01-01 00:00 UTC to local midnight of the day,
    // truncated toward zero; 0 for a day that does not exist. Seconds are
    // counted in 64 bits so days after 2038 keep their order.
    qint64 getBornTime() const;
    // Local midnight of the day; invalid for a day that does not exist.
    QDateTime getDate() const;
    // "2014/03/09"
    QString getStringTime() const;

    int getYear() const { return m_year; }
    int getMonth() const { return m_month; }
    int getDay() const { return m_day; }
    void setMonth(int month) { m_month = month; }
    double getPayment() const { return m_payment; }
    void setPayment(double payment) { m_payment = payment; }

private:
    void setFromText(const QString& text);

    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    double m_payment = 0.0;
};
