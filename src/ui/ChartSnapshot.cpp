/*
 * Turns a chart's drawing surface into an image and lays it over a rendering of the views around
 * it. The chart overload works out where the surface sits and passes on to the general one, which
 * reads the surface back through the first overload and shows the result in a temporary image
 * view.
 */
#include "ChartSnapshot.h"

#include "ImageView.h"
#include "Screen.h"
#include "Screenshot.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"

#include <QPainter>
#include <cmath>

Image ChartSnapshot::snapshot(ChartSurface* surface)
{
    if (!surface)
        return Image();
    // The surface's pixels, as its render buffer holds them.
    const QImage pixels = surface->renderImage();
    if (pixels.isNull())
        return Image();
    const double s = surface->contentScaleFactor() > 0 ? surface->contentScaleFactor() : 1.0;
    // Cut to whole points: 641 pixels at scale 2 give 320 points, and so an output 640 pixels
    // wide.
    const QSize points(int(std::floor(pixels.width() / s)), int(std::floor(pixels.height() / s)));
    QImage out((QSizeF(points) * s).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(s);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Copies the pixels with their alpha instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QImage source = pixels;
    source.setDevicePixelRatio(s);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(points)), source);
    painter.end();
    return Image(out);
}

Image ChartSnapshot::snapshot(ChartView* chart)
{
    if (!chart)
        return Image();
    ChartSurface* surface = chart->drawingSurface();
    // At the surface's x and the canvas's y, as the chart lays them out.
    return snapshot(chart, surface, QPointF(surface->geometry().x(), chart->canvas()->frame().y()));
}

Image ChartSnapshot::snapshot(View* base, ChartSurface* surface, const QPointF& at)
{
    const Image drawing = snapshot(surface);
    auto* overlay = new ImageView(drawing);
    overlay->setFrame(QRectF(at, drawing.size()));
    const Image shot = Screenshot::snapshotWithOpenGLViews(base, {overlay});
    // The overlay has no owner and is needed only until the shot is taken.
    delete overlay;
    return shot;
}
