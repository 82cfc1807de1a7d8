#pragma once

// A closed range on an axis, in the axis's own units (category positions,
// numbers, or seconds since 1970 on a date-time axis).
class ChartRange
{
public:
    ChartRange() = default;
    ChartRange(double minimum, double maximum)
        : m_min(minimum)
        , m_max(maximum)
        , m_valid(true)
    {
    }
    bool isValid() const { return m_valid; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double span() const { return m_max - m_min; }
    ChartRange united(const ChartRange& other) const
    {
        if (!m_valid)
            return other;
        if (!other.m_valid)
            return *this;
        return ChartRange(m_min < other.m_min ? m_min : other.m_min, m_max > other.m_max ? m_max : other.m_max);
    }
    bool operator==(const ChartRange& o) const
    {
        return m_valid == o.m_valid && (!m_valid || (m_min == o.m_min && m_max == o.m_max));
    }

private:
    double m_min = 0;
    double m_max = 0;
    bool m_valid = false;
};
