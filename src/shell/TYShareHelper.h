#pragma once
#include "Image.h"

#include <QString>
#include <functional>

class QObject;

// The share routine every sharing screen runs: the screenshot and the
// screen's text go to the share client's menu, and the result comes back as
// the screen's own "shared" or "failed" overlay. Results that arrive after
// the screen is gone are only logged.
class TYShareHelper
{
public:
    static void showShareWidgetWithImage(const Image& image, const QString& title, QObject* screen,
                                         std::function<void()> showSuccess, std::function<void()> showFail);
};
