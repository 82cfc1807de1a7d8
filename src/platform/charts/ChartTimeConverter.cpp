#include "ChartTimeConverter.h"

#include <algorithm>
#include <limits>

namespace {
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kMargin = 2 * kSecondsPerDay;
constexpr int kMaxStretches = 64;
constexpr qint64 kYear = 366 * kSecondsPerDay;

qint64 ceilDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return q + ((a % b != 0 && a > 0) ? 1 : 0);
}
} // namespace

double ChartTimeConverter::seconds(const QVariant& x, bool* ok)
{
    *ok = false;
    if (x.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = x.toDateTime();
        if (!dt.isValid())
            return 0;
        *ok = true;
        if (dt.timeSpec() != Qt::LocalTime)
            return dt.toMSecsSinceEpoch() / 1000.0;
        return localSeconds(dt.date(), dt.time().msecsSinceStartOfDay(), dt);
    }
    if (x.metaType().id() == QMetaType::QDate) {
        const QDate day = x.toDate();
        if (!day.isValid())
            return 0;
        *ok = true;
        return localSeconds(day, 0, QDateTime());
    }
    return 0;
}

std::optional<qint64> ChartTimeConverter::dayOffset(const QDate& day)
{
    if (!day.isValid())
        return std::nullopt;
    // Converting the day finds or makes its stretch.
    localSeconds(day, 0, QDateTime());
    const Stretch* s = stretchAround((day.toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay);
    return s && s->usable ? std::optional<qint64>(s->offset) : std::nullopt;
}

const ChartTimeConverter::Stretch* ChartTimeConverter::stretchAround(qint64 utcMidnight) const
{
    for (const Stretch& s : m_stretches) {
        if (utcMidnight - kMargin >= s.fromUtc && utcMidnight + kMargin < s.toUtc)
            return &s;
    }
    return nullptr;
}

double ChartTimeConverter::localSeconds(const QDate& day, qint64 msecsOfDay, const QDateTime& given)
{
    const auto exact = [&] {
        const QDateTime dt = given.isValid() ? given : day.startOfDay();
        return dt.toMSecsSinceEpoch() / 1000.0;
    };
    if (!m_zoneLoaded) {
        m_zoneLoaded = true;
        m_zone = QTimeZone::systemTimeZone();
    }
    if (!m_zone.isValid())
        return exact();
    const qint64 utcMidnight = (day.toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay;
    const auto byOffset = [&](qint64 offset) {
        return ((day.toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay * 1000 + msecsOfDay - offset * 1000) / 1000.0;
    };
    if (const Stretch* s = stretchAround(utcMidnight))
        return s->usable ? byOffset(s->offset) : exact();
    // The stretch around this day, between the transitions on either side.
    Stretch s{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0, true};
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utcMidnight, Qt::UTC);
    s.offset = m_zone.offsetFromUtc(at);
    if (m_zone.hasTransitions()) {
        const QTimeZone::OffsetData before = m_zone.previousTransition(at.addSecs(kMargin + 1));
        const QTimeZone::OffsetData after = m_zone.nextTransition(at.addSecs(-kMargin - 1));
        if (before.atUtc.isValid())
            s.fromUtc = before.atUtc.toSecsSinceEpoch();
        if (after.atUtc.isValid())
            s.toUtc = after.atUtc.toSecsSinceEpoch();
    }
    // A transition within two days of this one: Qt converts it.
    if (!(utcMidnight - kMargin >= s.fromUtc && utcMidnight + kMargin < s.toUtc))
        return exact();
    // A stretch covers a year on either side at most, and is used only where
    // the offset gives Qt's own answer at its first and last day as well as
    // at this one.
    s.fromUtc = std::max(s.fromUtc, utcMidnight - kYear);
    s.toUtc = std::min(s.toUtc, utcMidnight + kYear);
    const auto midnightOf = [&](qint64 julianDay, qint64 offset) {
        return ((julianDay - kUnixEpochJulianDay) * kSecondsPerDay * 1000 - offset * 1000) / 1000.0;
    };
    const qint64 firstDay = kUnixEpochJulianDay + ceilDiv(s.fromUtc + kMargin, kSecondsPerDay);
    const qint64 lastDay = kUnixEpochJulianDay + ceilDiv(s.toUtc - kMargin, kSecondsPerDay) - 1;
    const double result = exact();
    s.usable = byOffset(s.offset) == result;
    for (const qint64 jd : {firstDay, lastDay}) {
        const QDate d = QDate::fromJulianDay(jd);
        s.usable = s.usable && d.isValid() && midnightOf(jd, s.offset) == d.startOfDay().toMSecsSinceEpoch() / 1000.0;
    }
    // A converter kept for long (the bars' dates are read by one) meets ever
    // new stretches: full, it starts again rather than convert every later
    // day the slow way.
    if (m_stretches.size() >= kMaxStretches)
        m_stretches.clear();
    m_stretches.append(s);
    return result;
}
