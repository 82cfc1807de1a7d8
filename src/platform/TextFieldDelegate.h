#pragma once

class TextField;

// Implemented next to QObject by whoever follows a text field.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual void textFieldDidEndEditing(TextField*) {}
    virtual bool textFieldShouldReturn(TextField*) { return true; }
    virtual bool textFieldShouldClear(TextField*) { return true; }
};
