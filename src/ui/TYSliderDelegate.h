#pragma once
#include <QVariantMap>

class Button;

// Implemented next to QObject by the screen that shows a TYSlider; the
// slider holds the QObject through a QPointer and tells it only while it lives.
class TYSliderDelegate
{
public:
    virtual ~TYSliderDelegate() = default;
    // The amount picked (never 0), the add button that opened the slider and
    // the suggestion ({"name", "symbol"}) it was opened for.
    virtual void sliderDidSelectValue(int amount, Button* trigger, const QVariantMap& stock)
    {
        Q_UNUSED(amount);
        Q_UNUSED(trigger);
        Q_UNUSED(stock);
    }
};
