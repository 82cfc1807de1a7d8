/*
 * Fills the crosshair box with a point's date and net value, then shrinks the box to fit the text.
 */
#include "TYFundChartTooltip.h"

#include "Label.h"
#include "TYFigureText.h"
#include "TessalyWidget.h"

#include <QDateTime>

TYFundChartTooltip::TYFundChartTooltip(const QRectF& frame, QWidget* parent)
    : CrosshairTooltip(frame, parent)
{
}

void TYFundChartTooltip::showDataPoint(const ChartDataPoint& point, ChartSeries*, ChartView*)
{
    applyDefaultStyle();
    // A point without a y value reads as 0 and shows as 0.0000.
    const float netValue = point.yValue().toFloat();
    label()->setText(QStringLiteral("%1,\n%2").arg(
        TessalyWidget::stringFromDate(point.xValue().toDateTime(), QStringLiteral("yyyy-MM-dd")),
        TYFigureText::fixed(double(netValue), 4)));
    // The box keeps the component's own margins around its text.
    const QSizeF fit = label()->sizeThatFits(QSizeF(200, 200));
    label()->setFrame(QRectF(6, 4, fit.width(), fit.height()));
    // Twice the label's offsets are added: text of 80 by 30 gives a box of 92 by 38.
    setFrame(QRectF(frame().topLeft(), QSizeF(fit.width() + 12, fit.height() + 8)));
}
