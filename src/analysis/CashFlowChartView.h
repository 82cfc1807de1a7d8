#pragma once
#include "TYCashFlow.h"
#include "View.h"

#include <QList>

// A view holding a list of cash flows, for a chart drawn by hand. No screen
// shows one: the chart screen draws with the chart component.
class CashFlowChartView : public View
{
    Q_OBJECT
public:
    explicit CashFlowChartView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QList<TYCashFlow> cashFlowArray() const { return m_cashFlowArray; }
    void setCashFlowArray(const QList<TYCashFlow>& cashFlows) { m_cashFlowArray = cashFlows; }

private:
    QList<TYCashFlow> m_cashFlowArray;
};
