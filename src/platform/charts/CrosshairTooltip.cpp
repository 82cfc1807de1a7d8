#include "CrosshairTooltip.h"

#include "StyleNode.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>

CrosshairTooltip::CrosshairTooltip(QWidget* parent)
    : CrosshairTooltip(QRect(), parent)
{
}

CrosshairTooltip::CrosshairTooltip(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(Qt::AlignCenter);
    hide();
}

void CrosshairTooltip::setStyle(StyleNode* style)
{
    m_style = style;
}

void CrosshairTooltip::applyDefaultStyle()
{
    if (!m_style)
        return;
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, m_style->color("defaultTextColor", Qt::black));
    m_label->setPalette(pal);
    m_label->setFont(m_style->font("defaultFont", font()));
    const QColor labelBg = m_style->color("defaultLabelBackgroundColor", Qt::transparent);
    m_label->setAutoFillBackground(labelBg.alpha() > 0);
    pal.setColor(QPalette::Window, labelBg);
    m_label->setPalette(pal);
    m_radius = m_style->real("defaultCornerRadius", 0);
    m_borderWidth = m_style->real("defaultBorderWidth", 1);
    m_borderColor = m_style->color("defaultBorderColor", Qt::gray);
    m_background = m_style->color("defaultBackgroundColor", Qt::white);
    update();
}

void CrosshairTooltip::showDataPoint(const ChartDataPoint& point, ChartSeries*, ChartView*)
{
    applyDefaultStyle();
    const QVariant x = point.xValue();
    QString xText = x.metaType().id() == QMetaType::QDateTime ? x.toDateTime().toString(QStringLiteral("yyyy-MM-dd"))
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
    m_label->adjustSize();
    m_label->move(6, 4);
    resize(m_label->width() + 12, m_label->height() + 8);
}

void CrosshairTooltip::placeAtPosition(const QPointF& position, QWidget* canvas)
{
    QPoint p = position.toPoint() + QPoint(12, -height() - 12);
    if (canvas) {
        p.setX(qBound(0, p.x(), qMax(0, canvas->width() - width())));
        p.setY(qBound(0, p.y(), qMax(0, canvas->height() - height())));
    }
    move(p);
}

void CrosshairTooltip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2);
    painter.setBrush(m_background.isValid() ? QBrush(m_background) : QBrush(Qt::NoBrush));
    painter.setPen(m_borderWidth > 0 && m_borderColor.isValid() ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(r, m_radius, m_radius);
}
