#pragma once
#include "ChartSeries.h"

#include "Label.h"

#include <QFont>

// A ring of slices, one per point (its y value). Radii are in points; the
// selected position is the angle in radians (0 = pointing right, growing
// clockwise) that a newly selected slice turns to.
class DonutSeries : public ChartSeries
{
    Q_OBJECT
public:
    explicit DonutSeries(QObject* parent = nullptr)
        : ChartSeries(StyleNode::DonutSeries, parent)
    {
    }
    double outerRadius() const { return m_outer; }
    void setOuterRadius(double r) { m_outer = r; }
    double innerRadius() const { return m_inner; }
    void setInnerRadius(double r) { m_inner = r; }
    // printf format applied to each slice's share of the whole in per cent.
    QString labelFormatString() const { return m_labelFormat; }
    void setLabelFormatString(const QString& f) { m_labelFormat = f; }
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& f) { m_labelFont = f; }
    QVariant selectedPosition() const { return m_selectedPosition; }
    void setSelectedPosition(const QVariant& radians) { m_selectedPosition = radians; }
    // Current turn of the ring in radians: where the first slice starts,
    // clockwise from 12 o'clock.
    double rotation() const { return m_rotation; }
    void setRotation(double radians) { m_rotation = radians; }

private:
    double m_outer = 100;
    double m_inner = 50;
    QString m_labelFormat = QStringLiteral("%.0f%%");
    QFont m_labelFont = Label::systemFont(12);
    QVariant m_selectedPosition;
    double m_rotation = 0;
};
