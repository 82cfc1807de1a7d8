#pragma once
#include "GestureRecognizer.h"

#include <functional>

// Recognises a drag once the finger has moved 10 points.
class PanGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit PanGestureRecognizer(QObject* parent = nullptr);
    // Movement since the gesture began, in the coordinate space of v (views
    // are not scaled here, so every view gives the same value).
    QPointF translationInView(const View* v) const;
    void setTranslation(const QPointF& translation, const View* v);
    // Points per clock second over the last move.
    QPointF velocityInView(const View* v) const;

    // While when() answers true, the pan fails instead of beginning when a
    // scroll view between the touched view and the pan's own view is already
    // being dragged sideways: a pager or a wide chart inside the pan's view
    // keeps its swipe. Recognisers of inner views see each move first.
    void setYieldsToInnerScrollViews(std::function<bool()> when) { m_yieldWhen = std::move(when); }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    bool innerScrollViewTookSwipe(const Touch& touch) const;

    std::function<bool()> m_yieldWhen;
    QPointF m_start;
    QPointF m_last;
    QPointF m_velocity;
    double m_lastTime = 0;
};
