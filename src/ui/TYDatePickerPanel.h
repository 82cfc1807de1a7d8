#pragma once
#include "DatePicker.h"
#include "View.h"

#include <QDateTime>
#include <QPointer>
#include <functional>

class Button;

// The date panel of the entry forms: a picker with "取消" and "确定" under it,
// waiting just below the bottom of the form's view until a date row calls it
// up. "取消" sends it back; "确定" hands the picked moment to the done
// handler and sends it back. The picker keeps its value between openings.
class TYDatePickerPanel : public View
{
    Q_OBJECT
public:
    static constexpr int kTag = 9999;
    static constexpr double kSlideDuration = 0.5;
    static constexpr double kButtonWidth = 106;
    static constexpr double kButtonHeight = 30;

    // Made as wide as host, picker height + 50 high, at host's bottom edge,
    // and added on top of host.
    TYDatePickerPanel(View* host, DatePicker::Mode mode, const QDateTime& date);

    DatePicker* datePicker() const { return m_picker; }
    Button* cancelButton() const { return m_cancel; }
    Button* doneButton() const { return m_done; }

    void setDoneHandler(std::function<void(const QDateTime&)> handler) { m_onDone = std::move(handler); }

    // Slides the panel's top to y of the host (the date row's bottom edge).
    void popOutTo(double y);
    // Slides it back below the host's bottom edge.
    void retract();
    // Slides the panel to frame (showDataPickerAnimationWithFrame:).
    void slideTo(const QRectF& frame);

    void handleCancelPickerTapped();
    void handleDonePickerTapped();

private:
    QPointer<View> m_host;
    DatePicker* m_picker;
    Button* m_cancel;
    Button* m_done;
    std::function<void(const QDateTime&)> m_onDone;
};
