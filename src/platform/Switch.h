#pragma once
#include "Control.h"

// An on/off switch of fixed size; a tap flips it and sends value-changed.
class Switch : public Control
{
    Q_OBJECT
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;

    explicit Switch(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    // From code: no value-changed.
    void setOn(bool on, bool animated = false);

    void endTracking(const Touch& touch) override;

protected:
    void draw(QPainter& painter) override;

private:
    bool m_on = false;
};
