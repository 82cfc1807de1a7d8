#pragma once

class DropDownList;

// Implemented next to QObject by the screen that opened a drop-down list.
class DropDownListDelegate
{
public:
    virtual ~DropDownListDelegate() = default;
    // A choice was made: the anchor button shows it and the list has closed.
    virtual void dropDownDidFinish(DropDownList*) {}
};
