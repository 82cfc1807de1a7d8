#pragma once
#include "GestureRecognizer.h"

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

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    QPointF m_start;
    QPointF m_last;
    QPointF m_velocity;
    double m_lastTime = 0;
};
