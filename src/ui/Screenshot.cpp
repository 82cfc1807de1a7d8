/*
 * Draws the view into an image, shows that in a temporary holder, lays the borrowed views over it
 * and draws the holder as the result. The parent and hidden state of each borrowed view are noted
 * before the move, which changes both.
 */
#include "Screenshot.h"

#include "ImageView.h"
#include "Screen.h"
#include "View.h"
#include "charts/ChartSurface.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace {
QImage renderLayers(QWidget* widget, double scale)
{
    const QSize size = widget->size();
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painting stays in widget units: a 320 by 480 view at scale 2 fills 640
    // by 960 pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    ChartSurface::setLayerRenderingActive(true);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    ChartSurface::setLayerRenderingActive(false);
    return image;
}
} // namespace

Image Screenshot::snapshotWithOpenGLViews(View* view, const QList<View*>& views)
{
    if (!view)
        return Image();
    QCoreApplication::sendPostedEvents();
    const double scale = Screen::scale() > 0 ? Screen::scale() : 1.0;
    const QImage rendered = renderLayers(view, scale);

    ImageView holder{Image(rendered)};
    holder.setFrame(view->bounds());
    struct Borrowed
    {
        QPointer<View> view;
        QPointer<QWidget> parent;
        bool hidden;
    };
    QList<Borrowed> borrowed;
    for (View* v : views) {
        if (!v || v == view || v->isAncestorOf(&holder))
            continue;
        borrowed.append({v, v->parentWidget(), v->isHidden()});
        holder.addSubview(v);
        v->setHidden(false);
    }
    const QImage composed = renderLayers(&holder, 1.0);
    // Must happen before holder is destroyed, as a Qt parent deletes its children. setHidden comes
    // after setParent, which itself hides a widget.
    for (const Borrowed& b : borrowed) {
        if (!b.view)
            continue;
        b.view->setParent(b.parent);
        b.view->setFrame(b.view->frame());
        b.view->setHidden(b.hidden);
    }
    return Image(composed);
}
