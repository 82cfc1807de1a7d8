/*
 * Builds colours from components held in range, and tiling brushes from images.
 */
#include "Color.h"

#include "Image.h"

#include <QPixmap>
#include <algorithm>

QColor Color::rgb(int r, int g, int b, double alpha)
{
    QColor c(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QBrush Color::patternImage(const Image& image)
{
    // A null image gives a brush that paints nothing.
    if (image.isNull())
        return QBrush(Qt::NoBrush);
    return QBrush(QPixmap::fromImage(image.toImage()));
}
