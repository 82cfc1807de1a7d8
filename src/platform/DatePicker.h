#pragma once
#include "Control.h"

#include <QDateTime>

// Wheels for a date, or a day with hour and minute. A tap above a wheel's
// middle row turns it back one step, below it forward one; a vertical drag
// turns it a step per row. Every turn by the user sends value-changed.
class DatePicker : public Control
{
    Q_OBJECT
public:
    enum Mode { ModeDate, ModeDateAndTime };
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 36;

    explicit DatePicker(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    Mode datePickerMode() const { return m_mode; }
    void setDatePickerMode(Mode mode);
    QDateTime date() const { return m_date; }
    // From code: no value-changed. Seconds are dropped in date-and-time mode.
    void setDate(const QDateTime& date, bool animated = false);

    int numberOfComponents() const;
    QRectF rectForComponent(int component) const;
    // Turns a wheel by steps rows, as the user's finger would.
    void turnComponent(int component, int steps);
    // The texts of a wheel's middle row, for tests and accessibility.
    QString textForComponent(int component) const;

    bool beginTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

protected:
    void draw(QPainter& painter) override;

private:
    QString textAt(int component, int offset) const;
    QDateTime stepped(int component, int steps) const;
    int componentAt(const QPointF& point) const;

    Mode m_mode = ModeDateAndTime;
    QDateTime m_date;
    QPointF m_trackStart;
};
