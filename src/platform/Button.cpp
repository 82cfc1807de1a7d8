/*
 * Values set per state are kept in maps, and lookup() picks the one that fits the control's
 * current state. The title is shown by a child label, so a change to it goes through
 * refreshTitle(), which copies text and colours to the label and lays it out again. Images are
 * painted by draw() itself and need only a repaint. imageRect() places the image for both painting
 * and layout, so the title's area starts where the image ends.
 */
#include "Button.h"

#include "Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

Button::Button(const QRectF& frame, QWidget* parent)
    : Control(frame, parent)
    , m_titleLabel(new Label(QRectF(), this))
{
    m_titleLabel->setFont(Label::systemFont(15, true));
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setTextColor(Qt::white);
    // The map needs the colour too: refreshTitle() sets the label's colour from it and would
    // otherwise pass on an invalid one.
    m_titleColors.insert(Normal, Qt::white);
    addSubview(m_titleLabel);
    layoutSubviews();
}

Button* Button::buttonWithType(int type)
{
    // Made without a parent, so the caller has to place it in a view or delete it.
    auto* b = new Button();
    b->m_type = type;
    if (type == RoundedRect) {
        b->m_titleColors.insert(Normal, QColor(50, 79, 133));
        b->refreshTitle();
    }
    return b;
}

// Disabled hides Highlighted: with both set, the Highlighted value is not considered. Disabled and
// Selected with only Selected and Normal values gives the Selected one. With no Normal value
// either, the result is a default-constructed T, such as a null string or an invalid colour.
template <typename T> T Button::lookup(const QMap<int, T>& map, int state) const
{
    // The most specific state that has a value, else Normal.
    if (state & Disabled) {
        if (map.contains(Disabled))
            return map.value(Disabled);
    } else if (state & Highlighted) {
        if (map.contains(Highlighted))
            return map.value(Highlighted);
    }
    if ((state & Selected) && map.contains(Selected))
        return map.value(Selected);
    return map.value(Normal);
}

void Button::setTitle(const QString& title, int state)
{
    m_titles.insert(state, title);
    refreshTitle();
}

QString Button::titleForState(int state) const
{
    return lookup(m_titles, state);
}

void Button::setTitleColor(const QColor& color, int state)
{
    m_titleColors.insert(state, color);
    refreshTitle();
}

QColor Button::titleColorForState(int state) const
{
    return lookup(m_titleColors, state);
}

void Button::setTitleShadowColor(const QColor& color, int state)
{
    m_shadowColors.insert(state, color);
    refreshTitle();
}

void Button::setImage(const Image& image, int state)
{
    m_images.insert(state, image);
    update();
}

Image Button::imageForState(int state) const
{
    return lookup(m_images, state);
}

void Button::setBackgroundImage(const Image& image, int state)
{
    m_backgrounds.insert(state, image);
    update();
}

Image Button::backgroundImageForState(int state) const
{
    return lookup(m_backgrounds, state);
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleInsets = insets;
    layoutSubviews();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentInsets = insets;
    layoutSubviews();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageInsets = insets;
    update();
}

void Button::setContentHorizontalAlignment(Qt::Alignment a)
{
    // Vertical bits are dropped, since layoutSubviews() hands this value to the label as its whole
    // alignment.
    m_hAlign = a & Qt::AlignHorizontal_Mask;
    layoutSubviews();
}

void Button::stateChanged()
{
    refreshTitle();
    update();
}

void Button::refreshTitle()
{
    const int s = state();
    m_titleLabel->setText(titleForState(s));
    QColor color = titleColorForState(s);
    // Without a colour of its own the disabled title fades to half: an alpha of 1.0 becomes 0.5.
    if ((s & Disabled) && !m_titleColors.contains(Disabled))
        color.setAlphaF(color.alphaF() * 0.5f);
    m_titleLabel->setTextColor(color);
    const QColor shadow = lookup(m_shadowColors, s);
    m_titleLabel->setShadowColor(shadow.isValid() ? shadow : QColor(0, 0, 0, 0));
    // The title's width enters into imageRect(), so new text can move the image and with it the
    // label's area.
    layoutSubviews();
}

QSizeF Button::sizeThatFits(const QSizeF&) const
{
    const Image img = currentImage();
    const Image bg = currentBackgroundImage();
    const QSizeF t = m_titleLabel->text().isEmpty() ? QSizeF() : m_titleLabel->sizeThatFits(QSizeF());
    double w = img.size().width() + t.width() + m_contentInsets.left + m_contentInsets.right;
    double h = std::max(img.size().height(), t.height()) + m_contentInsets.top + m_contentInsets.bottom;
    // The background sets a minimum size: content 30 wide on a background 44 wide gives 44.
    w = std::max(w, bg.size().width());
    h = std::max(h, bg.size().height());
    return QSizeF(w, h);
}

QRectF Button::imageRect() const
{
    const Image img = currentImage();
    if (img.isNull())
        return QRectF();
    const QRectF content = m_contentInsets.inset(bounds());
    // Insets larger than the button make the content size negative, so it is raised to zero before
    // it limits the image. Width and height are limited separately.
    const QSizeF s = img.size().boundedTo(content.size().expandedTo(QSizeF(0, 0)));
    const double titleW = m_titleLabel->text().isEmpty() ? 0 : m_titleLabel->sizeThatFits(QSizeF()).width();
    // Image and title are centred as one group: in a content width of 100, an image of 20 and a
    // title of 40 start 20 from the left.
    double x = content.left() + (content.width() - s.width() - titleW) / 2;
    if (m_hAlign & Qt::AlignLeft)
        x = content.left();
    else if (m_hAlign & Qt::AlignRight)
        x = content.right() - s.width() - titleW;
    const double y = content.top() + (content.height() - s.height()) / 2;
    return m_imageInsets.inset(QRectF(QPointF(x, y), s));
}

void Button::layoutSubviews()
{
    if (!m_titleLabel)
        return;
    const QRectF content = m_contentInsets.inset(bounds());
    const QRectF img = imageRect();
    QRectF titleArea = content;
    if (!img.isNull())
        titleArea.setLeft(img.right());
    titleArea = m_titleInsets.inset(titleArea);
    m_titleLabel->setTextAlignment(m_hAlign);
    m_titleLabel->setFrame(titleArea);
}

void Button::draw(QPainter& p)
{
    const int s = state();
    backgroundImageForState(s).draw(p, bounds());
    const Image img = imageForState(s);
    if (!img.isNull()) {
        const QRectF r = imageRect();
        p.save();
        if ((s & Disabled) && !m_images.contains(Disabled))
            p.setOpacity(0.5);
        img.draw(p, r);
        // Restored before the darkening below, so that the half opacity does not carry over to it.
        p.restore();
        // Without a highlighted image a custom button darkens its image.
        if ((s & Highlighted) && m_adjustImage && !m_images.contains(Highlighted)) {
            p.save();
            // This mode keeps the alpha of what is already painted, so fully transparent pixels
            // stay transparent.
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.fillRect(r, QColor(0, 0, 0, 90));
            p.restore();
        }
    }
    if ((s & Highlighted) && m_showsTouch) {
        const QPointF c = bounds().center();
        QRadialGradient g(c, 20);
        // The glow fades to nothing at radius 20, the radius of the circle drawn, so no edge
        // shows.
        g.setColorAt(0, QColor(255, 255, 255, 200));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 20, 20);
    }
}
