/*
 * Turns a vertical drag into an amount and reports it on release. The touch handlers gate the
 * tracking methods through m_sliding; each tracked move clamps the knob, measures the gap below it
 * as a fill height, and derives both the label and the bar from that one number. Release hands
 * m_currentValue to the delegate and goes back to rest. The knob's height enters every conversion
 * between points and amounts, so a new knob image changes the scale.
 */
#include "TYSlider.h"

#include "Button.h"
#include "CFormat.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "TYSliderDelegate.h"
#include "Touch.h"

#include <cmath>

namespace {
// The track, in the control's own coordinates: the knob's centre stays
// within it and its bottom is where the bar starts.
constexpr double kTrackX = 20;
constexpr double kTrackTop = 32;
constexpr double kTrackWidth = 28;
constexpr double kTrackHeight = 132;
constexpr double kTrackBottom = kTrackTop + kTrackHeight;
// At rest the knob's bottom edge lies this far above the control's bottom.
constexpr double kBottomGap = 8;
// The bar grows in steps of this many points; each step is one amount step.
constexpr int kStepPoints = 4;
// The amount a full bar stands for: the initial m_maxValue, and the scale
// updateSliderViewWithCurrentValue() draws by.
constexpr double kFullAmount = 2500;
}

TYSlider::TYSlider(const QRectF& frame, QWidget* parent)
    : Control(frame, parent)
{
    const Image background = Images::named(QStringLiteral("bg_sleectnum.png"));
    // The size must be set before setOriginalSliderStatus(), which places the knob from height().
    setFrame(QRectF(frame.topLeft(), background.size()));
    setBackgroundColor(Color::clear());
    m_backgroundImageView = new ImageView(background);
    addSubview(m_backgroundImageView);
    m_maxValue = int(kFullAmount);
    m_rangFrame = QRectF(kTrackX, kTrackTop, kTrackWidth, kTrackHeight);
    // Runs before the label exists, which is why setOriginalSliderStatus() tests m_amountLabel.
    setOriginalSliderStatus();

    const double w = background.size().width();
    const double h = background.size().height();
    m_amountLabel = new Label(QRectF(8, 5, std::max(0.0, w - 16), std::max(0.0, h - 153)));
    m_amountLabel->setTextAlignment(Qt::AlignHCenter);
    m_amountLabel->setBackgroundColor(Color::clear());
    m_amountLabel->setFont(Label::systemFont(15, true));
    m_amountLabel->setTextColor(Color::lightText());
    m_amountLabel->setShadowColor(Color::lightTextShadow());
    m_amountLabel->setShadowOffset(QPointF(0, 1));
    m_amountLabel->setAdjustsFontSizeToFitWidth(true);
    m_amountLabel->setText(QStringLiteral("0"));
    addSubview(m_amountLabel);
}

double TYSlider::knobHeight() const
{
    return m_cursor ? m_cursor->frame().height() : 0;
}

void TYSlider::setOriginalSliderStatus()
{
    m_currentValue = 0;
    if (m_amountLabel)
        m_amountLabel->setText(QStringLiteral("0"));
    // The views are made on the first call only; later calls, after each reported release, just
    // move them back.
    if (!m_cursor) {
        m_cursor = new ImageView(Images::named(QStringLiteral("btn_select.png")));
        addSubview(m_cursor);
    }
    const QSizeF knob = m_cursor->image().size();
    m_cursor->setFrame(QRectF(kTrackX, height() - knob.height() - kBottomGap, knob.width(), knob.height()));
    if (!m_rangeView) {
        m_rangeView = new ImageView(QRectF());
        m_rangeView->setImage(Images::named(QStringLiteral("img_select.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 2, 0}));
        addSubview(m_rangeView);
    }
    m_rangeView->setFrame(QRectF(kTrackX, m_cursor->frame().bottom(), kTrackWidth, 0));
}

void TYSlider::updateSliderViewWithCurrentValue(double amount)
{
    m_amountLabel->setText(CFormat::asprintf("%.0f", amount));
    const double ch = knobHeight();
    // The bar can use the track less the knob's own height. With a knob 32 high, 1250 gives (132 -
    // 32) * 1250 / 2500 = 50 points, and the knob sits directly on top of the bar.
    const double bar = (kTrackHeight - ch) * amount / kFullAmount;
    const double barTop = height() - kBottomGap - bar;
    m_rangeView->setFrame(QRectF(kTrackX, barTop, kTrackWidth, bar));
    m_cursor->setFrame(QRectF(kTrackX, barTop - ch, m_cursor->frame().width(), ch));
    m_currentValue = int(amount);
}

void TYSlider::updateCursorPosition(const QPointF& point)
{
    const double ch = knobHeight();
    double y = point.y();
    // The limits apply to the knob's centre, so its edges stay on the track: a knob 32 high moves
    // between 48 and 148, wherever the finger goes.
    if (y <= kTrackTop + ch / 2)
        y = kTrackTop + ch / 2;
    if (y >= kTrackBottom - ch / 2)
        y = kTrackBottom - ch / 2;
    y = std::round(y);
    QRectF knob = m_cursor->frame();
    knob.moveCenter(QPointF(knob.center().x(), y));
    m_cursor->setFrame(knob);
    // Zero when the knob's bottom is at its rest line, growing as the knob rises; never negative,
    // even if the clamped knob ends below that line.
    const int fill = std::max(0, int((height() - kBottomGap) - std::trunc(knob.bottom())));
    updateLabel(fill);
    updateRangeViewPosition(fill);
}

void TYSlider::updateLabel(int fillHeight)
{
    // Integer division drops a partial step. With a knob 32 high and a maximum of 2500, a step is
    // worth 2500 / 100 * 4 = 100, so a fill of 43 points gives 10 steps, or 1000.
    const int steps = fillHeight / kStepPoints;
    // The per-step amount is worked out in single precision, as the label
    // has always shown it; the label rounds and currentValue truncates.
    const float factor = float(m_maxValue) / float(kTrackHeight - knobHeight()) * float(kStepPoints);
    const double amount = double(steps) * double(factor);
    m_amountLabel->setText(CFormat::asprintf("%.0f", amount));
    // A knob as tall as the track makes the factor infinite, and converting a non-finite double to
    // int is undefined, hence the 0.
    m_currentValue = std::isfinite(amount) ? int(std::trunc(amount)) : 0;
}

void TYSlider::updateRangeViewPosition(int fillHeight)
{
    // Truncated just as in updateCursorPosition(), so top plus fill ends at the rest line: in a
    // control 172 high, a knob bottom of 100.5 gives top 100, fill 64 and end 164.
    m_rangeView->setFrame(QRectF(kTrackX, std::trunc(m_cursor->frame().bottom()), kTrackWidth, fillHeight));
}

bool TYSlider::beginTracking(const Touch& touch)
{
    sendActionsForControlEvents(TouchDown);
    return Control::beginTracking(touch);
}

bool TYSlider::continueTracking(const Touch& touch)
{
    const QPointF at = touch.locationInView(this);
    // The track decides only which event is sent; a drag outside it still moves the knob. The
    // event goes out first, so its handlers see the previous amount.
    sendActionsForControlEvents(m_rangFrame.contains(at) ? TouchDragInside : TouchDragOutside);
    updateCursorPosition(at);
    return true;
}

void TYSlider::endTracking(const Touch& touch)
{
    // Either the control event's handlers or the delegate may delete the slider, so self is tested
    // after each of them before a member is touched.
    QPointer<TYSlider> self(this);
    sendActionsForControlEvents(m_rangFrame.contains(touch.locationInView(this)) ? TouchUpInside : TouchUpOutside);
    if (!self || m_currentValue == 0)
        return;
    // The cast gives null both for a delegate that has gone and for a QObject that is no
    // TYSliderDelegate; the slider still returns to rest.
    if (auto* receiver = dynamic_cast<TYSliderDelegate*>(m_delegate.data()))
        receiver->sliderDidSelectValue(m_currentValue, m_trigger, m_stock);
    if (self)
        setOriginalSliderStatus();
}

void TYSlider::cancelTracking(const Touch&)
{
    sendActionsForControlEvents(TouchCancel);
}

void TYSlider::touchesBegan(const Touch& touch)
{
    if (!isEnabled())
        return;
    m_sliding = beginTracking(touch);
}

void TYSlider::touchesMoved(const Touch& touch)
{
    if (m_sliding)
        m_sliding = continueTracking(touch);
}

void TYSlider::touchesEnded(const Touch& touch)
{
    if (!m_sliding)
        return;
    // Cleared before endTracking(), whose callbacks may delete the slider; no member may be
    // written after it.
    m_sliding = false;
    endTracking(touch);
}

void TYSlider::touchesCancelled(const Touch& touch)
{
    if (!m_sliding)
        return;
    m_sliding = false;
    cancelTracking(touch);
}
