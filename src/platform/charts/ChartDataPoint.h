#pragma once
#include <QMap>
#include <QString>
#include <QVariant>

// One point a data source hands to the chart: an x value (a category text, a
// date or a number) and either one y value or several named values
// ("Open", "High", "Low", "Close" for a candle; "High", "Low" for a band).
class ChartDataPoint
{
public:
    ChartDataPoint() = default;
    ChartDataPoint(const QVariant& x, const QVariant& y)
        : m_x(x)
        , m_y(y)
    {
    }
    static ChartDataPoint multiValue(const QVariant& x, const QMap<QString, double>& values)
    {
        ChartDataPoint p(x, QVariant());
        p.m_values = values;
        return p;
    }

    QVariant xValue() const { return m_x; }
    void setXValue(const QVariant& x) { m_x = x; }
    QVariant yValue() const { return m_y; }
    void setYValue(const QVariant& y) { m_y = y; }
    QMap<QString, double> values() const { return m_values; }
    double value(const QString& key, double otherwise = 0) const { return m_values.value(key, otherwise); }
    bool hasValue(const QString& key) const { return m_values.contains(key); }
    void setValue(const QString& key, double v) { m_values.insert(key, v); }
    bool isMultiValue() const { return !m_values.isEmpty(); }
    bool isNull() const { return m_x.isNull() && m_y.isNull() && m_values.isEmpty(); }

    // Set by the chart: the point's index in its series as the data source numbers it.
    int index() const { return m_index; }
    void setIndex(int i) { m_index = i; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool s) { m_selected = s; }

private:
    QVariant m_x;
    QVariant m_y;
    QMap<QString, double> m_values;
    int m_index = -1;
    bool m_selected = false;
};
