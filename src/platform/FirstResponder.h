#pragma once
#include <QRectF>
#include <QString>

class View;

// The one view that holds the keyboard, and the simulated keyboard itself.
// The keyboard has a fixed height; it rises when a view becomes first
// responder with none before it and goes when the last one resigns. Moving
// focus from one view to another keeps it up and posts nothing.
class FirstResponder
{
public:
    static constexpr double kKeyboardHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    static const QString kWillChangeFrameNotification;
    static const QString kDidShowNotification;
    static const QString kDidHideNotification;
    // userInfo keys: QRectF frames in screen coordinates, duration in seconds.
    static const QString kFrameBeginKey;
    static const QString kFrameEndKey;
    static const QString kAnimationDurationKey;

    // Null when no view holds the keyboard.
    static View* current();
    static bool isFirstResponder(const View* view);
    // view must implement Responder; false when it cannot or will not.
    static bool become(View* view);
    // Only the current first responder can resign.
    static bool resign(View* view);
    static bool isKeyboardVisible();
    static QRectF keyboardShownFrame();
    static QRectF keyboardHiddenFrame();
};
