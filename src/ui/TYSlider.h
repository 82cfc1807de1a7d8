#pragma once
#include "Button.h"
#include "Control.h"

#include <QPointer>
#include <QVariantMap>

class ImageView;
class Label;

// A small vertical slider that picks a share quantity: the user drags the
// knob up the track, the amount above it counts up in steps, and on release
// a non-zero amount goes to the delegate and the slider returns to rest.
// The control takes the size of its background image wherever it is placed.
class TYSlider : public Control
{
    Q_OBJECT
public:
    // Only the origin of frame is used.
    explicit TYSlider(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    ImageView* cursor() const { return m_cursor; }
    ImageView* rangeView() const { return m_rangeView; }
    Label* amountLabel() const { return m_amountLabel; }
    ImageView* backgroundImageView() const { return m_backgroundImageView; }
    int maxValue() const { return m_maxValue; }
    void setMaxValue(int value) { m_maxValue = value; }
    int stepValue() const { return m_stepValue; }
    void setStepValue(int value) { m_stepValue = value; }
    int currentValue() const { return m_currentValue; }
    QRectF rangFrame() const { return m_rangFrame; }

    // A TYSliderDelegate QObject, or null; not owned.
    QObject* delegate() const { return m_delegate; }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    Button* trigger() const { return m_trigger; }
    void setTrigger(Button* trigger) { m_trigger = trigger; }
    QVariantMap stock() const { return m_stock; }
    void setStock(const QVariantMap& stock) { m_stock = stock; }

    // At rest: amount 0, knob at the bottom of the track, bar empty.
    void setOriginalSliderStatus();
    // Shows an amount as if the knob had been dragged to it.
    void updateSliderViewWithCurrentValue(double amount);

    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void cancelTracking(const Touch& touch) override;

    // The slider sends its own control events, judged against the track
    // rather than the whole control.
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    void updateCursorPosition(const QPointF& point);
    void updateLabel(int fillHeight);
    void updateRangeViewPosition(int fillHeight);
    double knobHeight() const;
    double height() const { return frame().height(); }

    ImageView* m_backgroundImageView = nullptr;
    ImageView* m_cursor = nullptr;
    ImageView* m_rangeView = nullptr;
    Label* m_amountLabel = nullptr;
    QPointer<QObject> m_delegate;
    QPointer<Button> m_trigger;
    QVariantMap m_stock;
    QRectF m_rangFrame;
    int m_maxValue = 0;
    int m_stepValue = 0;
    int m_currentValue = 0;
    bool m_sliding = false;
};
