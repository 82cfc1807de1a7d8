#pragma once
#include "charts/CrosshairTooltip.h"

#include <QPointer>
#include <functional>

class Label;

// The period rates chart's crosshair box: the period and its rate, always in
// the chart's top right corner, wherever the finger is.
class TYPalBarChartTooltip : public CrosshairTooltip
{
    Q_OBJECT
public:
    explicit TYPalBarChartTooltip(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    Label* infoLabel() const { return m_infoLabel; }

    void layoutTooltipView();
    void showDataPoint(const ChartDataPoint& point, ChartSeries* series, ChartView* chart) override;
    void placeAtPosition(const QPointF& position, View* canvas) override;
    // Where a column is drawn at another height than its rate: the rate of
    // column index, drawn at the given value.
    void setRateForColumn(std::function<double(int index, double drawn)> rate) { m_rate = std::move(rate); }

private:
    QPointer<Label> m_infoLabel;
    std::function<double(int, double)> m_rate;
};
