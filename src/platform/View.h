#pragma once
#include <QBrush>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

class GestureRecognizer;
class Touch;

// A rectangle on the screen, the base of every visible piece of a screen.
// Geometry is in points (one point is one pixel here). A view's own
// coordinates are its bounds: the origin is the content offset (0, 0 unless a
// scrolling view moves it), so subviews are laid out at frame - offset.
// Touches reach views through the window's hit test, never through Qt's own
// mouse delivery (see touchesBegan and friends).
class View : public QWidget
{
    Q_OBJECT
public:
    enum Autoresizing {
        FlexibleNone = 0,
        FlexibleLeftMargin = 1,
        FlexibleWidth = 2,
        FlexibleRightMargin = 4,
        FlexibleTopMargin = 8,
        FlexibleHeight = 16,
        FlexibleBottomMargin = 32,
    };

    explicit View(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~View() override;

    // ---- geometry
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return QRectF(m_boundsOrigin, m_frame.size()); }
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF& c);
    // The bounds origin; scrolling views move it (animatable).
    QPointF contentOffset() const { return m_boundsOrigin; }
    virtual void setContentOffset(const QPointF& offset);
    // Turn of the view's own drawing about its centre, in radians (animatable).
    double rotation() const { return m_rotation; }
    void setRotation(double radians);
    int autoresizingMask() const { return m_autoresizing; }
    void setAutoresizingMask(int mask) { m_autoresizing = mask; }
    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();

    // ---- hierarchy
    void addSubview(View* view);
    void insertSubviewBelow(View* view, View* sibling);
    void insertSubviewAbove(View* view, View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    View* superview() const;
    // Back to front.
    QList<View*> subviews() const;
    bool isDescendantOfView(const View* view) const;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);

    // ---- appearance
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool on) { m_interaction = on; }
    QBrush backgroundColor() const { return m_background; }
    // A colour, Color::clear() or Color::patternImage().
    void setBackgroundColor(const QBrush& brush);
    // Subviews placed outside the bounds (a badge above its button) are
    // shown in full when this is false; the default is true (clipped).
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);
    void setNeedsDisplay() { update(); }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // ---- touches
    // The deepest visible, interactive view under point (own coordinates).
    virtual View* hitTest(const QPointF& point);
    virtual bool pointInside(const QPointF& point) const;
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);
    // A view may keep a recogniser of an ancestor from acting on its touch.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer);
    // The view takes ownership.
    void addGestureRecognizer(GestureRecognizer* recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    QList<GestureRecognizer*> gestureRecognizers() const;

    // ---- coordinates
    QPointF convertPointToView(const QPointF& point, const View* view) const;
    QRectF convertRectToView(const QRectF& rect, const View* view) const;
    QPointF convertToWindow(const QPointF& point) const;
    QPointF convertFromWindow(const QPointF& windowPoint) const;
    // Visible on screen: neither it nor an ancestor hidden or transparent.
    bool isShownOnScreen() const;

    // ---- animation: changes of frame, alpha, rotation and content offset made
    // inside changes are animated over duration (clock seconds).
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    // Subclasses draw here, in own coordinates, rotation already applied.
    virtual void draw(QPainter& painter);
    void childEvent(QChildEvent* event) override;
    // painter.fillRect(area, brush), the same pixels, kept on the calling thread.
    static void fillInBands(QPainter& painter, const QRectF& area, const QBrush& brush);

private:
    friend class ViewAccess;
    void applyGeometry(const QRectF& presented);
    void applyVisibility();
    void applyOpacity(double alpha);
    void autoresize(const QSizeF& oldSize, const QSizeF& newSize);
    void relayoutChildren();
    void updateOverflow();
    // Widget pixels = own coordinates + this offset.
    QPointF widgetOffset() const;
    QMarginsF m_overflow;

    QRectF m_frame;
    QRectF m_presentedFrame;
    QPointF m_boundsOrigin;
    double m_rotation = 0;
    double m_presentedRotation = 0;
    double m_alpha = 1.0;
    double m_presentedAlpha = 1.0;
    bool m_hidden = false;
    bool m_interaction = true;
    bool m_clips = true;
    bool m_layoutPending = false;
    int m_tag = 0;
    int m_autoresizing = FlexibleNone;
    QBrush m_background = QBrush(Qt::NoBrush);
    QList<QPointer<GestureRecognizer>> m_recognizers;
    // Animation generations per property: a plain set stops an animation.
    quint64 m_frameGen = 0, m_alphaGen = 0, m_rotationGen = 0, m_offsetGen = 0;
};
