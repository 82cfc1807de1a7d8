#pragma once
#include "View.h"

// A red disc with a white count, sized to its frame; placed by the screen
// over a button (even outside the button's bounds).
class NumberBadge : public View
{
    Q_OBJECT
public:
    explicit NumberBadge(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);
    // What the badge shows: the count, "99+" above 99.
    QString displayText() const;

protected:
    void draw(QPainter& painter) override;

private:
    int m_value = 0;
};
