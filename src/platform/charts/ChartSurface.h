#pragma once
#include "ChartView.h"

#include <QChartView>
#include <QImage>
#include <QPointer>

class ClockTimer;

// The drawing surface of a chart: where series, axes and the crosshair are
// drawn. Like a hardware render surface, its content is not part of a plain
// rendering of the view tree while layer rendering is active; renderImage()
// reads its content back instead.
class ChartSurface : public QChartView
{
    Q_OBJECT
public:
    // The surface draws drawing and owns it from the start: a chart set later
    // would leave the chart view's own default chart behind, never freed.
    ChartSurface(ChartView* chart, QChart* drawing, QWidget* parent);
    ~ChartSurface() override;

    ChartView* chartView() const { return m_chart; }
    // The surface's pixels (device pixels, RGBA premultiplied), after any pending render.
    QImage renderImage();
    double contentScaleFactor() const { return devicePixelRatioF(); }

    // While active, every surface paints nothing (its area stays blank).
    static void setLayerRenderingActive(bool active);
    static bool layerRenderingActive();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Touch { None, Pending, Panning, Crosshair };
    QPointer<ChartView> m_chart;
    ClockTimer* m_longPress;
    Touch m_touch = Touch::None;
    QPointF m_pressPos;
    QPointF m_lastPos;
};
