#pragma once
#include "Label.h"
#include "charts/CrosshairTooltip.h"

#include <QPointer>


// The crosshair box of the landscape candle chart: the candle's date and its
// four prices, always in the top-left corner of the canvas so that the
// finger never covers it.
class TYStockChartTooltip : public CrosshairTooltip
{
    Q_OBJECT
public:
    explicit TYStockChartTooltip(QWidget* parent = nullptr);

    Label* openPriceLabel() const { return m_openPriceLabel; }
    Label* closePriceLabel() const { return m_closePriceLabel; }
    Label* highPriceLabel() const { return m_highPriceLabel; }
    Label* lowPriceLabel() const { return m_lowPriceLabel; }

    void showDataPoint(const ChartDataPoint& point, ChartSeries* series, ChartView* chart) override;
    void placeAtPosition(const QPointF& position, View* canvas) override;
    void layoutTooltipView();

private:
    void configSubViews();

    QPointer<Label> m_openPriceLabel;
    QPointer<Label> m_closePriceLabel;
    QPointer<Label> m_highPriceLabel;
    QPointer<Label> m_lowPriceLabel;
};
