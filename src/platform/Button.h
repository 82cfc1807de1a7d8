/*
 * Declares a control whose look is resolved from its state each time it is asked for or painted.
 * Setters store a value under one state, getters apply the fallback, and stateChanged() brings the
 * label up to date when the state moves. Layout and painting share the insets and the alignment
 * kept here.
 */
#pragma once
#include "Control.h"
#include "EdgeInsets.h"
#include "Image.h"

#include <QColor>
#include <QMap>

class Label;

// A push button of the custom kind: per-state background image, image,
// title and title colours. States fall back to Normal when not set.
class Button : public Control
{
    Q_OBJECT
public:
    // The type changes just the Normal title colour, which buttonWithType() sets for RoundedRect;
    // painting does not depend on it.
    enum Type { Custom = 0, RoundedRect = 1 };

    explicit Button(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    static Button* buttonWithType(int type);
    int buttonType() const { return m_type; }

    // Give one single state here and in the setters below: lookup() asks for Disabled,
    // Highlighted, Selected or Normal, so a value stored under a combination of them is not found.
    void setTitle(const QString& title, int state);
    QString titleForState(int state) const;
    void setTitleColor(const QColor& color, int state);
    QColor titleColorForState(int state) const;
    void setTitleShadowColor(const QColor& color, int state);
    void setImage(const Image& image, int state);
    Image imageForState(int state) const;
    void setBackgroundImage(const Image& image, int state);
    Image backgroundImageForState(int state) const;

    QString currentTitle() const { return titleForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label that draws the title: set its font and shadow offset here.
    Label* titleLabel() const { return m_titleLabel; }
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    // Qt::AlignHCenter (default), Qt::AlignLeft or Qt::AlignRight.
    void setContentHorizontalAlignment(Qt::Alignment a);
    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool on) { m_showsTouch = on; }
    bool adjustsImageWhenHighlighted() const { return m_adjustImage; }
    void setAdjustsImageWhenHighlighted(bool on) { m_adjustImage = on; }

    // The size passed in is ignored; the result depends on the current images, the title and the
    // content insets.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;
    void stateChanged() override;

private:
    // Defined in the source file, so it can be used only from there.
    template <typename T> T lookup(const QMap<int, T>& map, int state) const;
    // A null rectangle when the current state has no image, which leaves the whole content area to
    // the title.
    QRectF imageRect() const;
    void refreshTitle();

    int m_type = Custom;
    QMap<int, QString> m_titles;
    QMap<int, QColor> m_titleColors;
    // Empty until a shadow colour is set; a state that finds none gets a transparent shadow.
    QMap<int, QColor> m_shadowColors;
    QMap<int, Image> m_images;
    QMap<int, Image> m_backgrounds;
    Label* m_titleLabel;
    EdgeInsets m_titleInsets, m_contentInsets, m_imageInsets;
    Qt::Alignment m_hAlign = Qt::AlignHCenter;
    bool m_showsTouch = false;
    // Matters only while no Highlighted image is set.
    bool m_adjustImage = true;
};
