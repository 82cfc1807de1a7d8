#pragma once
#include <QString>

class TextField;

// Implemented next to QObject by whoever follows a text field.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual void textFieldDidEndEditing(TextField*) {}
    // Asked before every change of the text, typed, pasted, cut, undone or
    // committed by an input method: the range of the current text (still
    // what text() gives) and what replaces it; false keeps the change out.
    // Left as it is, every change is taken: the keyboard type filters nothing.
    virtual bool shouldChangeCharactersInRange(TextField* field, int location, int length, const QString& replacement);
    virtual bool textFieldShouldReturn(TextField*) { return true; }
    virtual bool textFieldShouldClear(TextField*) { return true; }
};
