/*
 * Lays a date picker and two buttons on a panel that starts with its top at the host's bottom
 * edge, out of sight. Showing and hiding only move that top edge: popOutTo and retract work out a
 * frame and slideTo animates to it. Both buttons retract the panel, and only the done button
 * passes the picker's date on.
 */
#include "TYDatePickerPanel.h"

#include "Button.h"
#include "Images.h"

#include <cmath>

namespace {
Button* panelButton(const QRectF& frame, const QString& title, const QColor& titleColor, const QString& image,
                    const QString& pressed)
{
    auto* button = new Button(frame);
    button->setTitle(title, Control::Normal);
    button->setTitleColor(titleColor, Control::Normal);
    button->setBackgroundImage(Images::named(image), Control::Normal);
    button->setBackgroundImage(Images::named(pressed), Control::Highlighted);
    return button;
}
} // namespace

TYDatePickerPanel::TYDatePickerPanel(View* host, DatePicker::Mode mode, const QDateTime& date)
    : View(QRectF())
    , m_host(host)
{
    const double width = host ? host->bounds().width() : DatePicker::kWidth;
    const double bottom = host ? host->bounds().height() : 0;
    setTag(kTag);
    // The light panel of the current system look.
    setBackgroundColor(QColor(Qt::white));
    m_picker = new DatePicker(QRectF(0, 0, width, 0));
    m_picker->setDatePickerMode(mode);
    // An invalid date is not passed on, which leaves the picker at the date it starts with.
    if (date.isValid())
        m_picker->setDate(date);
    const double pickerHeight = m_picker->frame().height();
    // The extra 50 holds the button row: 10 above, 30 for the buttons and 10 below.
    setFrame(QRectF(0, bottom, width, pickerHeight + 50));

    // Three equal gaps around the two buttons.
    const double gap = std::floor((width - 2 * kButtonWidth) / 3);
    // For a panel 320 wide the gap is (320 - 212) / 3 = 36, so the buttons span 36 to 142 and 178
    // to 284, with 36 left at the right.
    const double y = std::floor(pickerHeight + 10);
    m_cancel = panelButton(QRectF(gap, y, kButtonWidth, kButtonHeight), QStringLiteral("取消"), QColor(51, 51, 51),
                           QStringLiteral("btn_selectdate_gray.png"), QStringLiteral("btn_selectdate_gray_press.png"));
    m_done = panelButton(QRectF(2 * gap + kButtonWidth, y, kButtonWidth, kButtonHeight), QStringLiteral("确定"), QColor(Qt::white),
                         QStringLiteral("btn_selectdate_black.png"), QStringLiteral("btn_selectdate_black_press.png"));
    m_cancel->addTarget(this, [this] { handleCancelPickerTapped(); }, Control::TouchUpInside);
    m_done->addTarget(this, [this] { handleDonePickerTapped(); }, Control::TouchUpInside);
    addSubview(m_picker);
    addSubview(m_cancel);
    addSubview(m_done);
    if (host)
        host->addSubview(this);
}

void TYDatePickerPanel::popOutTo(double y)
{
    QRectF f = frame();
    f.moveTop(y);
    slideTo(f);
}

void TYDatePickerPanel::retract()
{
    QRectF f = frame();
    // Uses the host's present height, so the panel ends below the edge even if the host was
    // resized since. Once the host is gone the panel stays where it is.
    f.moveTop(m_host ? m_host->bounds().height() : f.top());
    slideTo(f);
}

void TYDatePickerPanel::slideTo(const QRectF& frame)
{
    // Views added to the host after the panel lie above it and would cover it, so it is raised
    // before each slide.
    if (m_host)
        m_host->bringSubviewToFront(this);
    View::animate(kSlideDuration, [this, frame] { setFrame(frame); });
}

void TYDatePickerPanel::handleCancelPickerTapped()
{
    retract();
}

void TYDatePickerPanel::handleDonePickerTapped()
{
    // The handler may close the form; the panel goes back first.
    retract();
    // The date is read at the tap, so turning the wheels alone reports nothing.
    if (m_onDone)
        m_onDone(m_picker->date());
}
