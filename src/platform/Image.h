#pragma once
#include "EdgeInsets.h"

#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;

// A picture with its size in points. One pixel is one point on this platform
// (the window's scale is 1). A stretchable image keeps its caps and stretches
// the middle when drawn larger.
class Image
{
public:
    Image() = default;
    explicit Image(const QImage& image, const QString& name = QString());

    bool isNull() const { return m_image.isNull(); }
    // Zero for a null image.
    QSizeF size() const;
    const QImage& toImage() const { return m_image; }
    QString name() const { return m_name; }

    EdgeInsets capInsets() const { return m_caps; }
    Image resizableImageWithCapInsets(const EdgeInsets& caps) const;
    // The older form: a one-point stretchable middle after the caps.
    Image stretchableImageWithLeftCapWidth(int leftCap, int topCap) const;

    // Draws the image filling target, as a nine-part grid when it has caps.
    void draw(QPainter& painter, const QRectF& target) const;

private:
    QImage m_image;
    QString m_name;
    EdgeInsets m_caps;
};
