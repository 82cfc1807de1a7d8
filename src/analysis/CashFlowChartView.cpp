/*
 * Only passes frame and parent on; the list starts empty.
 */
#include "CashFlowChartView.h"

CashFlowChartView::CashFlowChartView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
}
