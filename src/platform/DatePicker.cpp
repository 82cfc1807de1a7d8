/*
 * Draws three wheels around a fixed middle row and turns a finished touch into steps of one wheel.
 * All wheels are views of the single m_date: stepped() computes the date a number of rows away,
 * textAt() words it for drawing, and turnComponent() stores it and sends value-changed.
 * beginTracking only remembers where the touch started; nothing moves until endTracking compares
 * that point with the end.
 */
#include "DatePicker.h"

#include "Clock.h"
#include "Label.h"
#include "Touch.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

// The height is fixed at kHeight whatever the frame says; only a missing width falls back to
// kWidth. The setDate call in the body trims the seconds from the current time, as the initial
// mode is date and time.
DatePicker::DatePicker(const QRectF& frame, QWidget* parent)
    : Control(QRectF(frame.topLeft(), QSizeF(frame.width() > 0 ? frame.width() : kWidth, kHeight)), parent)
    , m_date(Clock::now())
{
    setBackgroundColor(QColor(Qt::white));
    setDate(m_date);
}

void DatePicker::setDatePickerMode(Mode mode)
{
    // The date is set again so that a switch to date-and-time mode drops its seconds.
    m_mode = mode;
    setDate(m_date);
}

void DatePicker::setDate(const QDateTime& date, bool)
{
    if (!date.isValid())
        return;
    QDateTime d = date;
    if (m_mode == ModeDateAndTime)
        d.setTime(QTime(d.time().hour(), d.time().minute()));
    m_date = d;
    update();
}

int DatePicker::numberOfComponents() const
{
    return 3;
}

QRectF DatePicker::rectForComponent(int c) const
{
    const double w = frame().width();
    // Date: year, month, day. Date and time: day, hour, minute.
    const double widths[2][3] = {{0.40, 0.30, 0.30}, {0.56, 0.22, 0.22}};
    const int m = m_mode == ModeDate ? 0 : 1;
    // The left edge is the sum of the widths before it. At width 320 in date-and-time mode,
    // component 1 starts at 0.56 * 320 = 179.2 and is 70.4 wide.
    double x = 0;
    for (int i = 0; i < c; ++i)
        x += widths[m][i] * w;
    return QRectF(x, 0, widths[m][std::clamp(c, 0, 2)] * w, frame().height());
}

int DatePicker::componentAt(const QPointF& p) const
{
    for (int c = 0; c < 3; ++c) {
        if (rectForComponent(c).contains(p))
            return c;
    }
    return -1;
}

QDateTime DatePicker::stepped(int c, int steps) const
{
    QDateTime d = m_date;
    if (m_mode == ModeDate) {
        if (c == 0)
            return d.addYears(steps);
        // Qt shortens the day to fit the target month, so 31 January plus one month is the last
        // day of February.
        if (c == 1)
            return d.addMonths(steps);
        return d.addDays(steps);
    }
    if (c == 0)
        return d.addDays(steps);
    // Hours and minutes wrap within their day and hour.
    const QTime t = d.time();
    // The second % keeps negative steps in range: hour 0 with -1 step gives (-1 + 24) % 24 = 23,
    // and the day does not change.
    if (c == 1)
        d.setTime(QTime(((t.hour() + steps) % 24 + 24) % 24, t.minute()));
    else
        d.setTime(QTime(t.hour(), ((t.minute() + steps) % 60 + 60) % 60));
    return d;
}

QString DatePicker::textAt(int c, int offset) const
{
    const QDateTime d = stepped(c, offset);
    // dayOfWeek() counts from 1 for Monday, so index 0 is a filler.
    static const char* const kWeek[] = {"", "周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    if (m_mode == ModeDate) {
        if (c == 0)
            return QStringLiteral("%1年").arg(d.date().year());
        if (c == 1)
            return QStringLiteral("%1月").arg(d.date().month());
        return QStringLiteral("%1日").arg(d.date().day());
    }
    if (c == 0)
        return QStringLiteral("%1月%2日 %3")
            .arg(d.date().month())
            .arg(d.date().day())
            .arg(QString::fromUtf8(kWeek[d.date().dayOfWeek()]));
    if (c == 1)
        return QStringLiteral("%1").arg(d.time().hour(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(d.time().minute(), 2, 10, QLatin1Char('0'));
}

QString DatePicker::textForComponent(int component) const
{
    return textAt(component, 0);
}

void DatePicker::turnComponent(int component, int steps)
{
    if (component < 0 || component > 2 || steps == 0)
        return;
    // Stored directly, since stepped() starts from a date that setDate has already trimmed.
    m_date = stepped(component, steps);
    update();
    sendActionsForControlEvents(ValueChanged);
}

bool DatePicker::beginTracking(const Touch& touch)
{
    m_trackStart = touch.locationInView(this);
    return Control::beginTracking(touch);
}

void DatePicker::endTracking(const Touch& touch)
{
    Control::endTracking(touch);
    const QPointF end = touch.locationInView(this);
    // The wheel is the one under the start of the touch, so a drag that strays sideways still
    // turns it.
    const int c = componentAt(m_trackStart);
    if (c < 0)
        return;
    const double dy = end.y() - m_trackStart.y();
    // Half a row, 18 points, separates a drag from a tap. A drag of dy = -80 gives lround(-2.22) =
    // -2, negated to 2 steps forward.
    if (std::abs(dy) >= kRowHeight / 2) {
        // Dragging up brings later values to the middle.
        turnComponent(c, -int(std::lround(dy / kRowHeight)));
        return;
    }
    const double mid = frame().height() / 2;
    // A tap brings the tapped row to the middle. At height 216 the middle row spans 90 to 126, so
    // a tap at y = 50 gives ceil(40 / 36) = 2 steps back. A tap inside the middle row changes
    // nothing.
    if (end.y() < mid - kRowHeight / 2)
        turnComponent(c, -int(std::ceil((mid - kRowHeight / 2 - end.y()) / kRowHeight)));
    else if (end.y() > mid + kRowHeight / 2)
        turnComponent(c, int(std::ceil((end.y() - mid - kRowHeight / 2) / kRowHeight)));
}

void DatePicker::draw(QPainter& painter)
{
    Control::draw(painter);
    const double h = frame().height();
    const double mid = h / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont f = Label::systemFont(20);
    for (int c = 0; c < 3; ++c) {
        const QRectF r = rectForComponent(c);
        for (int off = -2; off <= 2; ++off) {
            const QRectF row(r.x() + 4, mid - kRowHeight / 2 + off * kRowHeight, r.width() - 8, kRowHeight);
            if (row.bottom() < 0 || row.top() > h)
                continue;
            QFont rf = f;
            const QString t = textAt(c, off);
            // Long texts shrink by half points until they fit or the size reaches 9.
            while (QFontMetricsF(rf).horizontalAdvance(t) > row.width() && rf.pointSizeF() > 9)
                rf.setPointSizeF(rf.pointSizeF() - 0.5);
            painter.setFont(rf);
            // Rows fade with distance: one row away the alpha is 185 * 120 / 255 = 87, two rows
            // away 115 * 120 / 255 = 54.
            const int fade = std::max(60, 255 - std::abs(off) * 70);
            painter.setPen(off == 0 ? QColor(0, 0, 0) : QColor(0, 0, 0, fade * 120 / 255));
            painter.drawText(row, Qt::AlignCenter, t);
        }
    }
    painter.setPen(QPen(QColor(200, 199, 204), 1));
    painter.drawLine(QPointF(0, mid - kRowHeight / 2), QPointF(frame().width(), mid - kRowHeight / 2));
    painter.drawLine(QPointF(0, mid + kRowHeight / 2), QPointF(frame().width(), mid + kRowHeight / 2));
}
