#pragma once
#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QVariant>
#include <optional>

// Seconds since 1970 of the date and date-time values of a time axis. A
// local date-time needs the zone's offset, and asking the zone costs a system
// call; a K-line chart asks for thousands of days. Between two transitions of
// the zone the offset stays the same, so the converter asks the zone once per
// stretch between transitions and works each day out from its calendar
// fields. Days within two days of a transition, and every day of a stretch
// where the offset did not reproduce the zone's own answer, are converted by
// Qt itself: the result is always the one QDateTime gives.
class ChartTimeConverter
{
public:
    // Invalid values and values of other types give *ok false.
    double seconds(const QVariant& x, bool* ok);
    // The zone's offset (seconds east of UTC) on a local day, where the
    // converter works the day out by it: no transition within two days of
    // it, and the offset gives Qt's own answer. There every time of the day
    // is its calendar fields less the offset. nullopt where Qt converts the
    // day itself (and for an invalid day).
    std::optional<qint64> dayOffset(const QDate& day);

private:
    struct Stretch
    {
        qint64 fromUtc; // seconds, inclusive
        qint64 toUtc;   // seconds, exclusive
        qint64 offset;  // seconds east of UTC
        bool usable;
    };
    double localSeconds(const QDate& day, qint64 msecsOfDay, const QDateTime& exact);
    // The stretch kept for the day that begins at this UTC midnight, if any.
    const Stretch* stretchAround(qint64 utcMidnight) const;

    QList<Stretch> m_stretches;
    QTimeZone m_zone;
    bool m_zoneLoaded = false;
};
