#include "TYPalBarChartTooltip.h"

#include "Label.h"
#include "Screen.h"
#include "TYFigureText.h"

TYPalBarChartTooltip::TYPalBarChartTooltip(const QRectF& frame, QWidget* parent)
    : CrosshairTooltip(frame, parent)
{
    // The base box's own label would draw the default "x,\ny" text under ours.
    label()->setHidden(true);
    m_infoLabel = new Label(QRectF(), this);
    m_infoLabel->setTextAlignment(Qt::AlignHCenter);
}

void TYPalBarChartTooltip::layoutTooltipView()
{
    applyDefaultStyle();
    if (StyleNode* s = style()) {
        m_infoLabel->setFont(s->font(QStringLiteral("defaultFont"), Label::systemFont(12)));
        m_infoLabel->setTextColor(s->color(QStringLiteral("defaultTextColor"), Qt::black));
        const QColor labelBackground = s->color(QStringLiteral("defaultLabelBackgroundColor"), Qt::transparent);
        m_infoLabel->setBackgroundColor(labelBackground.alpha() > 0 ? QBrush(labelBackground) : QBrush(Qt::NoBrush));
    }
    m_infoLabel->setFrame(QRectF(10, 5, 80, 10));
    m_infoLabel->setAdjustsFontSizeToFitWidth(true);
    // The rate is never cut: too long, it loses its decimals, then reads "--".
    m_infoLabel->setShowsFigure(true);
    setBorderWidth(1);
    setFrame(QRectF(Screen::applicationFrame().width() - 110, 5, 100, 20));
}

void TYPalBarChartTooltip::showDataPoint(const ChartDataPoint& point, ChartSeries*, ChartView*)
{
    // The rate as the page holds it, as read: in single precision 12345678.91
    // would read 12345679.00.
    const double drawn = point.yValue().toDouble();
    const double rate = m_rate ? m_rate(point.index(), drawn) : drawn;
    const QString day = point.xValue().toString();
    m_infoLabel->setFigure(QStringLiteral("%1: %2").arg(day, TYFigureText::percent(rate, 2)),
                           QStringLiteral("%1: %2").arg(day, TYFigureText::percent(rate, 0)));
}

void TYPalBarChartTooltip::placeAtPosition(const QPointF&, View*)
{
    layoutTooltipView();
}
