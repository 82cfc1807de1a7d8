#pragma once
#include "ChartAxis.h"
#include "NumberCast.h"

#include <QDateTime>

// A time axis; its units are seconds since 1970. Points take a date or
// date-time x value; a point whose x is not a valid date is left out.
class DateTimeAxis : public ChartAxis
{
    Q_OBJECT
public:
    explicit DateTimeAxis(QObject* parent = nullptr)
        : ChartAxis(DateTime, parent)
    {
        setLabelFormat(QStringLiteral("MM-dd"));
    }
    void setDefaultRange(const QDateTime& from, const QDateTime& to)
    {
        if (from.isValid() && to.isValid())
            ChartAxis::setDefaultRange(ChartRange(from.toMSecsSinceEpoch() / 1000.0, to.toMSecsSinceEpoch() / 1000.0));
    }
    using ChartAxis::setDefaultRange;
    // Extra room after the newest date, e.g. one day.
    void setRangePaddingHighDays(double days) { setRangePaddingHigh(days * 86400.0); }
    static QDateTime toDateTime(double seconds)
    {
        return QDateTime::fromMSecsSinceEpoch(NumberCast::clamped<qint64>(seconds * 1000.0));
    }
};
