#pragma once
#include "Image.h"
#include "View.h"

// Shows an image: stretched to the bounds (stretchable images keep their
// caps), or fitted, or centred at its own size. Takes no touches by default.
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
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter) override;

private:
    Image m_image;
    Image m_highlightedImage;
    bool m_highlighted = false;
    int m_mode = ScaleToFill;
};
