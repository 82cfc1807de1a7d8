/*
 * Finds the yearly rate at which a list of dated payments has a present value of zero. The
 * constructor joins neighbouring payments of one day into runs and turns each run's day into an
 * exponent in years from the first payment, so a present-value sum needs one power per run.
 * getXirr() checks the list, picks the side of zero to search and halves that interval. Money put
 * in is negative and money taken out positive; the profit and the rate are stored only once a rate
 * has been reached.
 */
#include "XIRRData.h"

#include "Log.h"
#include "UserDefaults.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QString kFirstEntryInvalid = QStringLiteral("kFIRSTENTRYINVALID");
constexpr double kHighRate = 999999999.9;
// Just above -1, so that 1 + rate stays positive and can be raised to a fractional power.
constexpr double kLowRate = -0.999999;
constexpr double kZeroBand = 1e-7;
constexpr int kMaxIterations = 50;
constexpr double kDaysPerYear = 365.0;
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;
} // namespace

XIRRData::XIRRData(const std::optional<QList<TessalyDate>>& list)
{
    if (!list)
        return;
    // Keeps an empty list apart from no list: getXirr() answers the first with TooFewPayments and
    // the second with NoList.
    m_hasList = true;
    m_list = *list;
    if (m_list.isEmpty())
        return;

    m_startDays = m_list.first().getBornTime();
    const TessalyDate& last = m_list.last();
    m_profitData.setTessalyDate(last);
    m_profitData.setHappenId(last.getBornTime());
    m_profitData.setCurrentValue(last.getPayment());
    m_profitData.setDate(last.getDate());

    // Payments dated 1, 1 and 5 January give m_runEnd {2, 3}. Only neighbours are joined, so a day
    // that returns later in the list gets another run.
    qsizetype i = 0;
    while (i < m_list.size()) {
        const TessalyDate& entry = m_list.at(i);
        qsizetype j = i + 1;
        while (j < m_list.size() && m_list.at(j).getYear() == entry.getYear()
               && m_list.at(j).getMonth() == entry.getMonth() && m_list.at(j).getDay() == entry.getDay())
            ++j;
        m_runDays.append(0);
        m_runEnd.append(j);
        i = j;
    }
    // The exponents are taken from the finished day numbers, so the zeros appended above must be
    // replaced first.
    fillRunDays();
    for (const qint64 days : std::as_const(m_runDays))
        m_exponents.append(double(days - m_startDays) / kDaysPerYear);
}

void XIRRData::fillRunDays()
{
    // A day number goes through the local time zone, which costs a system
    // call per day. Between two transitions of the zone local midnight keeps
    // one offset from UTC, so a day's number follows from its calendar day
    // and that offset. Days within two days of a transition, and every day of
    // a stretch where the offset does not reproduce the exact number at the
    // stretch's first and last day, are converted on their own.
    const qsizetype runs = m_runEnd.size();
    QList<qint64> julian(runs, 0);
    QDate first;
    QDate last;
    for (qsizetype k = 0, begin = 0; k < runs; begin = m_runEnd.at(k), ++k) {
        const TessalyDate& entry = m_list.at(begin);
        const QDate day(entry.getYear(), entry.getMonth(), entry.getDay());
        // The lowest qint64 marks a run whose date is not valid. Such a run joins no stretch and
        // is converted by exact().
        julian[k] = day.isValid() ? day.toJulianDay() : std::numeric_limits<qint64>::min();
        if (!day.isValid())
            continue;
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    // A run starts where the one before it ends, and its first entry stands for the whole run.
    const auto exact = [&](qsizetype k) {
        return m_list.at(k == 0 ? 0 : m_runEnd.at(k - 1)).getBornTime();
    };
    if (!first.isValid()) {
        for (qsizetype k = 0; k < runs; ++k)
            m_runDays[k] = exact(k);
        return;
    }

    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Two extra days on either side bring in transitions just outside the list's dates, which the
    // two-day test below has to see.
    const QDateTime from = first.addDays(-2).startOfDay(Qt::UTC);
    const QDateTime to = last.addDays(2).startOfDay(Qt::UTC);
    // Stretch s runs from changes[s - 1] (or the start) to changes[s].
    QList<qint64> changes;
    QList<qint64> offsets; // seconds east of UTC in each stretch
    if (zone.isValid()) {
        offsets.append(zone.offsetFromUtc(from));
        if (zone.hasTransitions()) {
            for (const QTimeZone::OffsetData& t : zone.transitions(from, to)) {
                changes.append(t.atUtc.toSecsSinceEpoch());
                offsets.append(t.offsetFromUtc);
            }
        }
    }
    struct Stretch
    {
        qsizetype firstRun = -1;
        qsizetype lastRun = -1;
        bool usable = true;
    };
    QList<Stretch> stretches(offsets.size());
    QList<qsizetype> stretchOf(runs, -1);
    for (qsizetype k = 0; k < runs && !offsets.isEmpty(); ++k) {
        if (julian.at(k) == std::numeric_limits<qint64>::min())
            continue;
        const qint64 utcMidnight = (julian.at(k) - kUnixEpochJulianDay) * kSecondsPerDay;
        // The number of changes at or before this midnight is the index of its stretch: between
        // the first and the second change it is 1, matching offsets[1].
        const qsizetype s = std::upper_bound(changes.begin(), changes.end(), utcMidnight) - changes.begin();
        const bool nearChange = (s > 0 && changes.at(s - 1) > utcMidnight - 2 * kSecondsPerDay)
            || (s < changes.size() && changes.at(s) < utcMidnight + 2 * kSecondsPerDay);
        if (nearChange)
            continue;
        stretchOf[k] = s;
        Stretch& st = stretches[s];
        // Compares the days, not the positions in the list, so the stretch's earliest and latest
        // days are found even when entries are out of order.
        if (st.firstRun < 0 || julian.at(k) < julian.at(st.firstRun))
            st.firstRun = k;
        if (st.lastRun < 0 || julian.at(k) > julian.at(st.lastRun))
            st.lastRun = k;
    }
    const auto byOffset = [&](qsizetype k, qsizetype s) {
        // With an offset of 28800 seconds, day 10 after the epoch gives (864000 - 28800) / 86400 =
        // 9, because its local midnight still falls on UTC day 9.
        return ((julian.at(k) - kUnixEpochJulianDay) * kSecondsPerDay - offsets.at(s)) / kSecondsPerDay;
    };
    for (qsizetype s = 0; s < stretches.size(); ++s) {
        Stretch& st = stretches[s];
        if (st.firstRun >= 0)
            st.usable = byOffset(st.firstRun, s) == exact(st.firstRun) && byOffset(st.lastRun, s) == exact(st.lastRun);
    }
    for (qsizetype k = 0; k < runs; ++k) {
        const qsizetype s = stretchOf.at(k);
        m_runDays[k] = s >= 0 && stretches.at(s).usable ? byOffset(k, s) : exact(k);
    }
}

double XIRRData::getOneValue(double payment, double rate, qint64 dateDistance)
{
    // At a rate of 0.1, a payment of 110 at a distance of 365 days is worth 100.
    return payment / std::pow(1.0 + rate, double(dateDistance) / kDaysPerYear);
}

double XIRRData::getXNPVByRate(double rate)
{
    ++m_evaluations;
    const double base = 1.0 + rate;
    // Summed in payment order, each term payment / (1 + r)^(days / 365), so
    // the figures match a term-by-term sum exactly.
    double sum = 0.0;
    qsizetype i = 0;
    for (qsizetype k = 0; k < m_runEnd.size(); ++k) {
        const double power = std::pow(base, m_exponents.at(k));
        // The index i carries on from run to run, so each payment is added once.
        for (const qsizetype end = m_runEnd.at(k); i < end; ++i)
            sum += m_list.at(i).getPayment() / power;
    }
    return sum;
}

bool XIRRData::isUndefinedRate(double rate)
{
    if (!std::isfinite(rate))
        return true;
    // Fifty halvings leave the last midpoint within 1e-12 of its end
    // relative to the interval; a genuine rate never lies that close.
    return rate >= kHighRate * (1 - 1e-12) || rate <= kLowRate + 1e-12;
}

double XIRRData::calculatePAL() const
{
    double sum = 0.0;
    for (const TessalyDate& entry : m_list)
        sum += entry.getPayment();
    return sum;
}

double XIRRData::getXirr(const TYStopRequest& stop)
{
    if (!m_hasList) {
        tyLog(QStringLiteral("说明是空list"));
        m_error = TYXirrError::NoList;
        return double(m_error);
    }
    tyLog(QStringLiteral("siZe=%1").arg(m_list.size()));
    // Has to come before the test of the first payment, which needs a list that is not empty.
    if (m_list.size() < 2) {
        tyLog(QStringLiteral("少于一条现金流"));
        UserDefaults::setBool(kFirstEntryInvalid, true);
        UserDefaults::synchronize();
        m_error = TYXirrError::TooFewPayments;
        return double(m_error);
    }
    if (m_list.first().getPayment() > 0.0) {
        tyLog(QStringLiteral("第一条现金流的payment值大于0"));
        UserDefaults::setBool(kFirstEntryInvalid, true);
        UserDefaults::synchronize();
        m_error = TYXirrError::FirstIsWithdrawal;
        return double(m_error);
    }
    for (const qint64 days : std::as_const(m_runDays)) {
        if (days < m_startDays) {
            tyLog(QStringLiteral("第一条现金流的日期不为最早的时间%1").arg(m_startDays));
            m_error = TYXirrError::EarlierPayment;
            return double(m_error);
        }
    }
    tyLog(QStringLiteral("list正常，往下计算"));

    const double givenUp = std::numeric_limits<double>::quiet_NaN();
    if (stop.isAsked())
        return givenUp;
    double low = kLowRate;
    double high = 0.0;
    // For -100 followed by 110 after 365 days the sum at rate 0 is 10, so the search goes upwards
    // and closes in on 0.1. A sum of zero or less sends it below zero.
    if (getXNPVByRate(0.0) > 0.0) {
        low = 0.0;
        high = kHighRate;
    }
    double mid = 0.0;
    for (int i = 0; i < kMaxIterations; ++i) {
        if (stop.isAsked())
            return givenUp;
        mid = (low + high) * 0.5;
        const double value = getXNPVByRate(mid);
        // For -100 and then 100 a year later the midpoints halve from about -0.5 towards 0 and
        // enter the band at the 24th, near -6e-8, which ends the search early.
        if (mid > -kZeroBand && mid < kZeroBand)
            break;
        // Relies on the present value falling as the rate rises, as it does when money goes in
        // first and comes out later: a positive value means the rate is still too low.
        if (value > 0.0)
            low = mid;
        else
            high = mid;
    }
    m_error = TYXirrError::None;
    m_profitData.setProfitValue(calculatePAL());
    m_profitData.setXirr(mid);
    return mid;
}
