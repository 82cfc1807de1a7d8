#pragma once
#include <QRectF>

// Insets in points (top, left, bottom, right), as cap insets of stretchable
// images and as title insets of buttons.
struct EdgeInsets
{
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QRectF inset(const QRectF& r) const { return r.adjusted(left, top, -right, -bottom); }
    bool operator==(const EdgeInsets& o) const = default;
};
