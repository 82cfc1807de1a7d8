/*
 * Fills, sizes, places and paints the crosshair's text box. showDataPoint() re-reads the style,
 * writes the text and fits the frame around it; placeAtPosition() needs that size, so it has to
 * run afterwards. draw() paints just the box from the cached style values, while the child label
 * carries the text.
 */
#include "CrosshairTooltip.h"

#include "Label.h"

#include <QDateTime>
#include <QPainter>

CrosshairTooltip::CrosshairTooltip(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_label(new Label(QRectF(), this))
{
    setUserInteractionEnabled(false);
    m_label->setTextAlignment(Qt::AlignHCenter);
    m_label->setNumberOfLines(0);
    setHidden(true);
}

void CrosshairTooltip::setStyle(StyleNode* style)
{
    m_style = style;
}

void CrosshairTooltip::applyDefaultStyle()
{
    // The style is held by a QPointer, so this also covers a node that has been deleted; the box
    // then keeps its last look.
    if (!m_style)
        return;
    m_label->setTextColor(m_style->color("defaultTextColor", Qt::black));
    m_label->setFont(m_style->font("defaultFont", Label::systemFont(12)));
    const QColor labelBg = m_style->color("defaultLabelBackgroundColor", Qt::transparent);
    m_label->setBackgroundColor(labelBg.alpha() > 0 ? QBrush(labelBg) : QBrush(Qt::NoBrush));
    m_radius = m_style->real("defaultCornerRadius", 0);
    m_borderWidth = m_style->real("defaultBorderWidth", 1);
    m_borderColor = m_style->color("defaultBorderColor", Qt::gray);
    m_box = m_style->color("defaultBackgroundColor", Qt::white);
    update();
}

void CrosshairTooltip::showDataPoint(const ChartDataPoint& point, ChartSeries*, ChartView*)
{
    applyDefaultStyle();
    const QVariant x = point.xValue();
    const QString xText = x.metaType().id() == QMetaType::QDateTime
        ? x.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))
        : x.toString();
    QString yText;
    if (point.isMultiValue()) {
        QStringList parts;
        const auto values = point.values();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            parts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value(), 0, 'f', 2);
        yText = parts.join(QLatin1Char('\n'));
    } else {
        yText = QString::number(point.yValue().toDouble(), 'f', 2);
    }
    m_label->setText(xText + QStringLiteral(",\n") + yText);
    const QSizeF fit = m_label->sizeThatFits(QSizeF(200, 200));
    m_label->setFrame(QRectF(6, 4, fit.width(), fit.height()));
    // The label sits at (6, 4), so 12 and 8 leave equal margins on opposite sides: a text of 80 x
    // 30 gives a box of 92 x 38.
    setFrame(QRectF(frame().topLeft(), QSizeF(fit.width() + 12, fit.height() + 8)));
}

void CrosshairTooltip::placeAtPosition(const QPointF& position, View* canvas)
{
    // Above and to the right: a box 38 high for the position (100, 100) starts at (112, 50).
    QPointF p = position + QPointF(12, -frame().height() - 12);
    if (canvas) {
        // For a box wider than the canvas the upper limit would be negative; qMax raises it to 0,
        // as qBound needs a minimum no greater than its maximum.
        p.setX(qBound(0.0, p.x(), qMax(0.0, canvas->frame().width() - frame().width())));
        p.setY(qBound(0.0, p.y(), qMax(0.0, canvas->frame().height() - frame().height())));
    }
    setFrame(QRectF(p, frame().size()));
}

void CrosshairTooltip::draw(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double b = m_borderWidth;
    // A pen straddles its path, so the rectangle shrinks by half the border width to keep the
    // whole stroke inside the widget.
    const QRectF r = bounds().adjusted(b / 2, b / 2, -b / 2, -b / 2);
    painter.setBrush(m_box.isValid() ? QBrush(m_box) : QBrush(Qt::NoBrush));
    painter.setPen(b > 0 && m_borderColor.isValid() ? QPen(m_borderColor, b) : QPen(Qt::NoPen));
    painter.drawRoundedRect(r, m_radius, m_radius);
}
