#include "TYPFLineChartCrosshairTooltip.h"

#include "CFormat.h"
#include "Label.h"
#include "TYFigureText.h"

TYPFLineChartCrosshairTooltip::TYPFLineChartCrosshairTooltip(const QRectF& frame, QWidget* parent)
    : CrosshairTooltip(frame, parent)
{
}

void TYPFLineChartCrosshairTooltip::showDataPoint(const ChartDataPoint& point, ChartSeries*, ChartView*)
{
    applyDefaultStyle();
    // In double precision: 999999999999.4 in single precision would read
    // 999999995904.00%.
    const double rate = point.yValue().toDouble();
    label()->setText(QStringLiteral("%1: %2").arg(point.xValue().toString(), TYFigureText::percent(rate, 2)));
    // The box grows with its one line of text.
    const QSizeF fit = label()->sizeThatFits(QSizeF(200, 200));
    label()->setFrame(QRectF(6, 4, fit.width(), fit.height()));
    setFrame(QRectF(frame().topLeft(), QSizeF(fit.width() + 12, fit.height() + 8)));
}
