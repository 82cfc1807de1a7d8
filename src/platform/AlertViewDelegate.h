#pragma once

class AlertView;

// Implemented next to QObject by the receiver of an alert's button taps.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView* alertView, int buttonIndex) = 0;
};
