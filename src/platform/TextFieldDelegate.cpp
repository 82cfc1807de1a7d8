/*
 * Supplies the default answer to a proposed text change: accept it.
 */
#include "TextFieldDelegate.h"

bool TextFieldDelegate::shouldChangeCharactersInRange(TextField*, int, int, const QString&)
{
    return true;
}
