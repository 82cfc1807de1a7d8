#include "TessalyDate.h"

#include "Clock.h"
#include "TYCashFlow.h"

namespace {
constexpr qint64 kSecondsPerDay = 86400;

// The leading integer of a text, as a number field is read by hand: optional
// blanks and sign, then digits; 0 when there are none.
int leadingInt(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > std::numeric_limits<int>::max())
            break;
        ++i;
    }
    return int(negative ? -value : value);
}

QString localDayText(const QDateTime& date)
{
    return date.isValid() ? date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
} // namespace

TessalyDate::TessalyDate()
    : TessalyDate(Clock::now())
{
}

TessalyDate::TessalyDate(const TYCashFlow& cashFlow)
{
    // The fields of the local day, taken as numbers: a ledger of years of
    // flows would otherwise spend most of its return calculation writing and
    // reading day texts.
    const QDateTime when = cashFlow.happenDate();
    if (!when.isValid())
        return;
    const QDate day = when.toLocalTime().date();
    if (!day.isValid())
        return;
    day.getDate(&m_year, &m_month, &m_day);
    m_payment = cashFlow.cashFlowTypeId() == 1 ? 0.0 - cashFlow.amount() : cashFlow.amount();
}

TessalyDate::TessalyDate(int year, int month, int day)
    : m_year(year)
    , m_month(month)
    , m_day(day)
{
}

TessalyDate::TessalyDate(const QString& text)
{
    setFromText(text);
}

TessalyDate::TessalyDate(const QDateTime& date)
{
    setFromText(localDayText(date));
}

void TessalyDate::setFromText(const QString& text)
{
    m_year = leadingInt(text.mid(0, 4));
    m_month = leadingInt(text.mid(5, 2));
    m_day = leadingInt(text.mid(8, 2));
}

QDateTime TessalyDate::getDate() const
{
    const QDate day(m_year, m_month, m_day);
    if (!day.isValid())
        return QDateTime();
    return day.startOfDay(); // local time zone
}

qint64 TessalyDate::getBornTime() const
{
    const QDateTime midnight = getDate();
    if (!midnight.isValid())
        return 0;
    // Integer division truncates toward zero, as the stored day numbers were made.
    return midnight.toSecsSinceEpoch() / kSecondsPerDay;
}

QString TessalyDate::getStringTime() const
{
    return QStringLiteral("%1/%2/%3")
        .arg(m_year)
        .arg(m_month, 2, 10, QLatin1Char('0'))
        .arg(m_day, 2, 10, QLatin1Char('0'));
}
