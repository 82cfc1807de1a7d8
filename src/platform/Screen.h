#pragma once
#include <QRectF>

// The phone's screen metrics. Bounds and application frame are always given
// in portrait, whatever the interface orientation.
class Screen
{
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 480;
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kNavigationBarHeight = 44;

    static QRectF bounds() { return QRectF(0, 0, kWidth, kHeight); }
    static QRectF applicationFrame() { return QRectF(0, kStatusBarHeight, kWidth, kHeight - kStatusBarHeight); }
    static double scale() { return 1.0; }
};
