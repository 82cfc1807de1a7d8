#pragma once
#include "charts/CrosshairTooltip.h"

// The return chart's crosshair box: the point's date label and its rate.
class TYPFLineChartCrosshairTooltip : public CrosshairTooltip
{
    Q_OBJECT
public:
    explicit TYPFLineChartCrosshairTooltip(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    void showDataPoint(const ChartDataPoint& point, ChartSeries* series, ChartView* chart) override;
};
