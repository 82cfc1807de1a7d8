#pragma once

class ActionSheet;

// Implemented next to QObject by the receiver of an action sheet's choice.
class ActionSheetDelegate
{
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) = 0;
};
