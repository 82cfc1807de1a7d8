#include "ImageView.h"

#include <QPainter>

ImageView::ImageView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image, QWidget* parent)
    : View(QRectF(QPointF(0, 0), image.size()), parent)
    , m_image(image)
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image& image)
{
    m_image = image;
    update();
}

void ImageView::setHighlightedImage(const Image& image)
{
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

void ImageView::setContentMode(int mode)
{
    m_mode = mode;
    update();
}

QSizeF ImageView::sizeThatFits(const QSizeF&) const
{
    return m_image.size();
}

void ImageView::draw(QPainter& p)
{
    const Image& img = (m_highlighted && !m_highlightedImage.isNull()) ? m_highlightedImage : m_image;
    if (img.isNull())
        return;
    const QRectF b = bounds();
    QSizeF s = img.size();
    QRectF target = b;
    if (m_mode == ScaleAspectFit || m_mode == ScaleAspectFill) {
        s.scale(b.size(), m_mode == ScaleAspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(b.center().x() - s.width() / 2, b.center().y() - s.height() / 2), s);
    } else if (m_mode == Center) {
        target = QRectF(QPointF(b.center().x() - s.width() / 2, b.center().y() - s.height() / 2), s);
    }
    p.save();
    p.setClipRect(b);
    img.draw(p, target);
    p.restore();
}
