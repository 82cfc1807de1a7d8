/*
 * Shows date, direction and amount of the touched chart point in one label at a fixed place.
 * showDataPoint turns the point into text through textForPoint, and layoutTooltipView sets style
 * and frames without needing the point.
 */
#include "TYCashFlowChatTooltip.h"

#include "Label.h"
#include "TYFigureText.h"
#include "charts/ChartDataPoint.h"

#include <QDateTime>
#include <cmath>

TYCashFlowChatTooltip::TYCashFlowChatTooltip(const QRectF& frame, QWidget* parent)
    : CrosshairTooltip(frame, parent)
{
    m_infoLabel = new Label(QRectF());
    m_infoLabel->setTextAlignment(Qt::AlignHCenter);
    addSubview(m_infoLabel);
    // The component's own label would draw a second text under ours.
    label()->setHidden(true);
}

QString TYCashFlowChatTooltip::textForPoint(const QString& date, float value)
{
    // Money in stands below the line; an amount that rounds to nothing is
    // neither way, and one the figure rule cannot show is a dash.
    const bool in = value < 0 && TYFigureText::tone(double(value), 0) != TYFigureText::Tone::Zero;
    return QStringLiteral("%1 %2 : %3")
        .arg(date, in ? QStringLiteral("投入") : QStringLiteral("取出"), TYFigureText::fixed(std::fabs(double(value)), 0));
}

void TYCashFlowChatTooltip::showDataPoint(const ChartDataPoint& point, ChartSeries*, ChartView*)
{
    const QVariant x = point.xValue();
    const QString date = x.metaType().id() == QMetaType::QDateTime
        ? x.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))
        : x.toString();
    // The drawn value is a fallback: if m_amount is set, it receives the point's index and drawn
    // value, and its result is shown instead.
    const float drawn = point.yValue().toFloat();
    if (m_infoLabel)
        m_infoLabel->setText(textForPoint(date, m_amount ? m_amount(point.index(), drawn) : drawn));
}

// Ignores the position, so the box does not follow the finger.
void TYCashFlowChatTooltip::placeAtPosition(const QPointF&, View*)
{
    layoutTooltipView();
}

void TYCashFlowChatTooltip::layoutTooltipView()
{
    StyleNode* s = style();
    if (m_infoLabel) {
        // Fits the 160 by 20 box set below, leaving 10 at each side and 5 above and below; change
        // both together.
        m_infoLabel->setFrame(QRectF(10, 5, 140, 10));
        if (s) {
            m_infoLabel->setFont(s->font(QStringLiteral("defaultFont"), Label::systemFont(12)));
            m_infoLabel->setTextColor(s->color(QStringLiteral("defaultTextColor"), Qt::black));
            const QColor labelBackground = s->color(QStringLiteral("defaultLabelBackgroundColor"), Qt::transparent);
            // A fully transparent colour becomes no brush at all.
            m_infoLabel->setBackgroundColor(labelBackground.alpha() > 0 ? QBrush(labelBackground) : QBrush(Qt::NoBrush));
        }
        m_infoLabel->setAdjustsFontSizeToFitWidth(true);
        // The amount is never cut.
        m_infoLabel->setShowsFigure(true);
    }
    if (s) {
        setCornerRadius(s->real(QStringLiteral("defaultCornerRadius"), 0));
        setBorderColor(s->color(QStringLiteral("defaultBorderColor"), Qt::gray));
        setBoxColor(s->color(QStringLiteral("defaultBackgroundColor"), Qt::white));
    }
    setBorderWidth(1);
    setFrame(QRectF(50, 5, 160, 20));
}
