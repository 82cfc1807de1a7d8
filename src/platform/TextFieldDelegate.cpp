#include "TextFieldDelegate.h"

#include "TextField.h"

bool TextFieldDelegate::shouldChangeCharactersInRange(TextField* field, int location, int length,
                                                      const QString& replacement)
{
    return !field || field->keyboardAccepts(location, length, replacement);
}
