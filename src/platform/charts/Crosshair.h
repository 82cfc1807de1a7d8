#pragma once
#include "ChartDataPoint.h"
#include "ChartSeries.h"
#include "CrosshairTooltip.h"
#include "StyleNode.h"

#include <QObject>
#include <QPointF>
#include <QPointer>


// The chart's crosshair: shown by a long press (and moved by dragging while
// pressed) on series that enable it; it hands the nearest point to its tooltip.
class Crosshair : public QObject
{
    Q_OBJECT
public:
    explicit Crosshair(QObject* parent = nullptr);

    CrosshairTooltip* tooltip() const { return m_tooltip; }
    // The crosshair takes the tooltip; the previous one is deleted.
    void setTooltip(CrosshairTooltip* tooltip);
    StyleNode* style() const { return m_style; }

    bool isShown() const { return m_shown; }
    ChartSeries* series() const { return m_series; }
    ChartDataPoint dataPoint() const { return m_point; }
    // Drawing-surface pixel of the point it marks.
    QPointF pixel() const { return m_pixel; }

signals:
    void tooltipChanged();

private:
    friend class ChartView;
    QPointer<CrosshairTooltip> m_tooltip;
    QPointer<StyleNode> m_style;
    bool m_shown = false;
    QPointer<ChartSeries> m_series;
    ChartDataPoint m_point;
    QPointF m_pixel;
};
