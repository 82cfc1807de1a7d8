#pragma once
#include "GestureRecognizer.h"

// Recognises a tap (or a run of taps) that does not wander off.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QObject* parent = nullptr);
    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = taps < 1 ? 1 : taps; }
    int numberOfTouchesRequired() const { return 1; }
    void setNumberOfTouchesRequired(int) {}

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    QPointF m_start;
    bool m_failed = false;
    int m_taps = 1;
};
