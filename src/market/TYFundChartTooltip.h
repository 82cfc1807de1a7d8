#pragma once
#include "charts/CrosshairTooltip.h"

// The crosshair box of the landscape net-value chart: the date and the net
// value with four decimals, where and how the chart places its boxes.
class TYFundChartTooltip : public CrosshairTooltip
{
    Q_OBJECT
public:
    explicit TYFundChartTooltip(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    void showDataPoint(const ChartDataPoint& point, ChartSeries* series, ChartView* chart) override;
};
