#pragma once
#include "EdgeInsets.h"
#include "View.h"

#include <QPointer>
#include <functional>

class Animation;
class GestureRecognizer;
class PanGestureRecognizer;
class ScrollViewDelegate;

// A view whose content is larger than its frame and is moved by dragging.
// The content offset is the bounds origin; subviews are laid out in content
// coordinates. Paging settles on whole multiples of the frame's size. A
// sideways drag that a scroll view inside takes (it is wider than its
// bounds) moves that one alone.
class ScrollView : public View
{
    Q_OBJECT
public:
    explicit ScrollView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ScrollView() override;

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);

    // Tells the delegate it scrolled whenever the offset changes.
    void setContentOffset(const QPointF& offset) override;
    // Animated over 0.3 s when animated is true.
    void setContentOffset(const QPointF& offset, bool animated);
    // Animated over duration clock seconds; the delegate hears did-scroll at
    // the end and did-end-scrolling-animation.
    void setContentOffset(const QPointF& offset, double duration, std::function<void(bool)> completion = {});

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsH = on; update(); }
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsV = on; update(); }

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // A ScrollViewDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    PanGestureRecognizer* panGestureRecognizer() const { return m_pan; }

    // The offsets the content may rest at (insets included).
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

protected:
    ScrollViewDelegate* scrollDelegate() const;
    // Hooks for subclasses, called around the scroll delegate's calls.
    virtual void didScroll();
    virtual void panBegan(const QPointF& /*locationInSelf*/) {}
    // A subclass may take a drag for itself (a swipe on a row); return true
    // when it did, and the view does not scroll for it.
    virtual bool panShouldScroll(const QPointF& /*translation*/) { return true; }
    virtual void panMovedUnscrolled(const QPointF& /*translation*/) {}
    virtual void panEndedUnscrolled(const QPointF& /*translation*/, const QPointF& /*velocity*/) {}

private:
    void handlePan(GestureRecognizer* recognizer);
    void endDrag(const QPointF& velocity);
    QPointF clampOffset(const QPointF& offset) const;
    QPointF rubberBand(const QPointF& offset) const;
    QPointF pagedTarget(const QPointF& velocity) const;
    void decelerateTo(const QPointF& target);
    void stopAnimation();

    QSizeF m_contentSize;
    EdgeInsets m_inset;
    QPointer<QObject> m_delegate;
    PanGestureRecognizer* m_pan = nullptr;
    QPointer<Animation> m_animation;
    QPointF m_dragStartOffset;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_showsH = true;
    bool m_showsV = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_panScrolls = true;
    bool m_panDecided = false;
};
