#pragma once
#include "Image.h"
#include "View.h"

#include <QList>

class ClockTimer;

// Shows an image: stretched to the bounds (stretchable images keep their
// caps), or fitted, or centred at its own size. Takes no touches by default.
// While animating it cycles through its animation images instead, in clock
// time, and shows its image again once stopped.
class ImageView : public View
{
    Q_OBJECT
public:
    enum ContentMode { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Center = 4 };

    explicit ImageView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    // Framed at the origin with the image's size.
    explicit ImageView(const Image& image, QWidget* parent = nullptr);

    Image image() const { return m_image; }
    void setImage(const Image& image);
    Image highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    int contentMode() const { return m_mode; }
    void setContentMode(int mode);
    QList<Image> animationImages() const { return m_animationImages; }
    void setAnimationImages(const QList<Image>& images);
    // Seconds for one pass through the images (0: a thirtieth of a second each).
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    // Passes before it stops by itself; 0 repeats without end.
    int animationRepeatCount() const { return m_animationRepeatCount; }
    void setAnimationRepeatCount(int count) { m_animationRepeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // The animation image shown now, or null when not animating.
    Image currentAnimationImage() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter) override;

private:
    void nextAnimationFrame();

    Image m_image;
    QList<Image> m_animationImages;
    ClockTimer* m_animationTimer = nullptr;
    double m_animationDuration = 0;
    int m_animationRepeatCount = 0;
    int m_animationFrame = 0;
    int m_animationPasses = 0;
    Image m_highlightedImage;
    bool m_highlighted = false;
    int m_mode = ScaleToFill;
};
