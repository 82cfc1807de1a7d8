/*
 * Pairs a picture with its cap insets and paints it into a rectangle, either stretched whole or as
 * a three-by-three grid whose corners resist stretching. The resizing methods return a copy with
 * new caps and leave the original alone, and draw() later reads those caps to choose between the
 * two ways.
 */
#include "Image.h"

#include <QPainter>
#include <algorithm>

Image::Image(const QImage& image, const QString& name)
    : m_image(image)
    , m_name(name)
{
}

QSizeF Image::size() const
{
    if (m_image.isNull())
        return QSizeF(0, 0);
    return QSizeF(m_image.width(), m_image.height());
}

Image Image::resizableImageWithCapInsets(const EdgeInsets& caps) const
{
    Image copy = *this;
    copy.m_caps = caps;
    return copy;
}

Image Image::stretchableImageWithLeftCapWidth(int leftCap, int topCap) const
{
    EdgeInsets caps;
    caps.left = std::max(0, leftCap);
    caps.top = std::max(0, topCap);
    // The far cap takes all but one point of the rest: width 21 with a left cap of 10 gives 21 -
    // 10 - 1 = 10. A cap of 0 sets no far cap, so that axis stretches whole.
    if (leftCap > 0)
        caps.right = std::max(0.0, size().width() - leftCap - 1);
    if (topCap > 0)
        caps.bottom = std::max(0.0, size().height() - topCap - 1);
    return resizableImageWithCapInsets(caps);
}

void Image::draw(QPainter& painter, const QRectF& target) const
{
    if (m_image.isNull() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_caps.isZero()) {
        painter.drawImage(target, m_image);
        painter.restore();
        return;
    }
    const double w = m_image.width(), h = m_image.height();
    // Caps larger than the image or the target are shrunk to fit.
    const double l = std::min(m_caps.left, w), r = std::min(m_caps.right, w - l);
    // The near cap is served first and the far one gets at most the rest, so no source cell has a
    // negative size.
    const double t = std::min(m_caps.top, h), b = std::min(m_caps.bottom, h - t);
    // Half the target is the limit, so opposite caps can meet but not overlap: caps of 10 in a
    // target 12 wide both become 6, and the middle column is skipped below.
    const double tl = std::min(l, target.width() / 2), tr = std::min(r, target.width() / 2);
    const double tt = std::min(t, target.height() / 2), tb = std::min(b, target.height() / 2);
    const double sx[4] = {0, l, w - r, w};
    const double sy[4] = {0, t, h - b, h};
    const double dx[4] = {target.left(), target.left() + tl, target.right() - tr, target.right()};
    const double dy[4] = {target.top(), target.top() + tt, target.bottom() - tb, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            const QRectF dst(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
                continue;
            painter.drawImage(dst, m_image, src);
        }
    }
    painter.restore();
}
