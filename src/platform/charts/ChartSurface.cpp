/*
 * Turns mouse input into chart gestures and lets painting be switched off for all surfaces at
 * once. A left press starts as Pending; moving more than 8 pixels turns it into a pan, holding it
 * for half a second shows the crosshair, and letting go before either reports a tap. Release
 * returns the state to None in every case. The paint switch is one process-wide flag, which
 * renderImage lowers while it draws.
 */
#include "ChartSurface.h"

#include "ChartView.h"
#include "Clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <QWheelEvent>

namespace {
bool g_layerRendering = false;
constexpr double kLongPressSeconds = 0.5;
constexpr double kMoveThreshold = 8.0;
} // namespace

ChartSurface::ChartSurface(ChartView* chart, QChart* drawing, QWidget* parent)
    : QChartView(drawing, parent)
    , m_chart(chart)
    , m_longPress(new ClockTimer(this))
{
    setRubberBand(QChartView::NoRubberBand);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(false);
    // The surface reads the mouse itself (pan, long press, double tap, slice taps).
    viewport()->setProperty("tessalyNativeMouse", true);
    connect(m_longPress, &ClockTimer::timeout, this, [this] {
        m_longPress->stop();
        if (m_touch != Touch::Pending || !m_chart)
            return;
        m_touch = Touch::Crosshair;
        m_chart->showCrosshairAtPixel(m_lastPos);
    });
}

ChartSurface::~ChartSurface() = default;

void ChartSurface::setLayerRenderingActive(bool active)
{
    g_layerRendering = active;
}

bool ChartSurface::layerRenderingActive()
{
    return g_layerRendering;
}

QImage ChartSurface::renderImage()
{
    if (m_chart)
        m_chart->layoutIfNeeded();
    const double scale = devicePixelRatioF();
    // Sized in device pixels: a 400 by 300 surface at ratio 2 gives 800 by 600, while the ratio
    // set on the image keeps the drawing in widget units.
    QImage image((QSizeF(size()) * scale).toSize(), QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // render() ends up in paintEvent, which draws nothing while the flag is set, so the flag is
    // lowered here and then put back for a layer rendering in progress.
    const bool was = g_layerRendering;
    g_layerRendering = false;
    QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    g_layerRendering = was;
    return image;
}

void ChartSurface::paintEvent(QPaintEvent* event)
{
    if (g_layerRendering)
        return;
    QChartView::paintEvent(event);
}

void ChartSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_touch = Touch::Pending;
    m_pressPos = m_lastPos = event->position();
    m_longPress->start(kLongPressSeconds, false);
}

void ChartSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    // The threshold is measured from the press point but the pan from the last position: moves to
    // 5 and then 10 pixels pan by 5, not 10.
    if (m_touch == Touch::Pending && QLineF(pos, m_pressPos).length() > kMoveThreshold) {
        m_longPress->stop();
        m_touch = Touch::Panning;
    }
    if (m_touch == Touch::Panning && m_chart)
        m_chart->panByPixels(pos - m_lastPos);
    else if (m_touch == Touch::Crosshair && m_chart)
        m_chart->showCrosshairAtPixel(pos);
    m_lastPos = pos;
}

void ChartSurface::mouseReleaseEvent(QMouseEvent* event)
{
    m_longPress->stop();
    if (m_touch == Touch::Crosshair && m_chart)
        m_chart->hideCrosshair();
    // A press let go where it was, before it became a long press: a tap (a donut slice's).
    else if (m_touch == Touch::Pending && event->button() == Qt::LeftButton && m_chart)
        m_chart->tapAtPixel(event->position());
    m_touch = Touch::None;
}

void ChartSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    QChartView::mouseDoubleClickEvent(event);
    if (m_chart && m_chart->doubleTapResetsZoom())
        m_chart->resetZoom();
}

void ChartSurface::wheelEvent(QWheelEvent* event)
{
    if (!m_chart)
        return;
    // An ordinary wheel notch is 120 units: one notch zooms by 1.25, two by 1.5625, one back by
    // 0.8.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        m_chart->zoomAtPixel(event->position(), std::pow(1.25, steps));
    event->accept();
}
