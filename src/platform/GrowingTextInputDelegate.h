#pragma once

class GrowingTextInput;

// Implemented next to QObject by the screen around a growing text input.
class GrowingTextInputDelegate
{
public:
    virtual ~GrowingTextInputDelegate() = default;
    virtual void textInputDidBeginEditing(GrowingTextInput*) {}
    virtual void textInputDidEndEditing(GrowingTextInput*) {}
    // The return key: true when the delegate took it (no line break is typed).
    virtual bool textInputShouldReturn(GrowingTextInput*) { return false; }
    virtual void textInputDidChange(GrowingTextInput*) {}
    virtual void willChangeHeight(GrowingTextInput*, double /*height*/) {}
    virtual void didChangeHeight(GrowingTextInput*, double /*height*/) {}
};
