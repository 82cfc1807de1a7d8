/*
 * Paints one image chosen at each draw: the current animation frame, else the highlighted image,
 * else the ordinary one. Setters store their value and request a repaint, while a clock timer
 * steps the frame index between startAnimating() and stopAnimating(). Whether that timer is active
 * decides if animation frames are shown at all.
 */
#include "ImageView.h"

#include "Clock.h"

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

void ImageView::setAnimationImages(const QList<Image>& images)
{
    m_animationImages = images;
    if (m_animationImages.isEmpty())
        stopAnimating();
    m_animationFrame = 0;
    update();
}

void ImageView::startAnimating()
{
    if (m_animationImages.isEmpty())
        return;
    // The timer is made at the first start and then reused, so its signal is connected only once.
    if (!m_animationTimer) {
        m_animationTimer = new ClockTimer(this);
        connect(m_animationTimer, &ClockTimer::timeout, this, &ImageView::nextAnimationFrame);
    }
    // The pace is fixed here: 2 seconds over 8 images give 0.25 each. A new duration or list
    // length changes it only at the next start.
    const double perFrame = m_animationDuration > 0 ? m_animationDuration / double(m_animationImages.size()) : 1.0 / 30.0;
    m_animationFrame = 0;
    m_animationPasses = 0;
    m_animationTimer->start(perFrame, true);
    update();
}

void ImageView::stopAnimating()
{
    if (m_animationTimer)
        m_animationTimer->stop();
    m_animationFrame = 0;
    update();
}

bool ImageView::isAnimating() const
{
    return m_animationTimer && m_animationTimer->isActive();
}

Image ImageView::currentAnimationImage() const
{
    if (!isAnimating() || m_animationImages.isEmpty())
        return Image();
    return m_animationImages.value(m_animationFrame % m_animationImages.size());
}

void ImageView::nextAnimationFrame()
{
    if (m_animationImages.isEmpty()) {
        stopAnimating();
        return;
    }
    // Wrapping to the first image completes a pass. With 3 images and a repeat count of 2, the
    // third tick ends the first pass and the sixth stops the animation.
    if (++m_animationFrame >= m_animationImages.size()) {
        m_animationFrame = 0;
        if (m_animationRepeatCount > 0 && ++m_animationPasses >= m_animationRepeatCount) {
            stopAnimating();
            return;
        }
    }
    update();
}

QSizeF ImageView::sizeThatFits(const QSizeF&) const
{
    return m_image.size();
}

void ImageView::draw(QPainter& p)
{
    // The frame is kept in a local because img below may refer to it until the end of the draw.
    const Image frame = currentAnimationImage();
    const Image& img = !frame.isNull() ? frame
        : (m_highlighted && !m_highlightedImage.isNull()) ? m_highlightedImage
                                                          : m_image;
    if (img.isNull())
        return;
    const QRectF b = bounds();
    QSizeF s = img.size();
    QRectF target = b;
    if (m_mode == ScaleAspectFit || m_mode == ScaleAspectFill) {
        // For a 100 x 50 image in 80 x 80 bounds, fitting gives 80 x 40 and filling gives 160 x
        // 80, which starts at x = -40 once centred.
        s.scale(b.size(), m_mode == ScaleAspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(b.center().x() - s.width() / 2, b.center().y() - s.height() / 2), s);
    } else if (m_mode == Center) {
        target = QRectF(QPointF(b.center().x() - s.width() / 2, b.center().y() - s.height() / 2), s);
    }
    p.save();
    // Filled and centred images can be larger than the bounds, so the clip keeps them from
    // painting outside.
    p.setClipRect(b);
    img.draw(p, target);
    p.restore();
}
