#pragma once
#include "Label.h"
#include "charts/CrosshairTooltip.h"

#include <QPointer>
#include <functional>


// The cash-flow chart's crosshair box: date, direction and amount of the
// column under the finger, always in the plot's top left corner so it never
// hides the columns the finger is on.
class TYCashFlowChatTooltip : public CrosshairTooltip
{
    Q_OBJECT
public:
    explicit TYCashFlowChatTooltip(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    Label* infoLabel() const { return m_infoLabel; }

    void showDataPoint(const ChartDataPoint& point, ChartSeries* series, ChartView* chart) override;
    void placeAtPosition(const QPointF& position, View* canvas) override;
    void layoutTooltipView();

    // The text for a column at date text d with value v (deposits negative).
    static QString textForPoint(const QString& date, float value);
    // Where a column is drawn at another height than its amount: the amount
    // of column index, drawn at the given value.
    void setAmountForColumn(std::function<float(int index, float drawn)> amount) { m_amount = std::move(amount); }

private:
    QPointer<Label> m_infoLabel;
    std::function<float(int, float)> m_amount;
};
