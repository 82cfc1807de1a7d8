#pragma once
#include "TextField.h"

#include <QString>

class Label;
class Notification;
class PlaceholderTextView;
class ProgressHUD;
class TYCashFlowCell;
class TableView;
class View;

// The pieces every entry form is made of: titled rows with a control at the
// right, the right-aligned input fields, the date row (a date label with its
// arrow), the remark footer, the table that makes room for the keyboard and
// the text-only overlays. The trade forms and the cash-flow form share them.
namespace TYFormPieces {

constexpr double kRowHeight = 44;
constexpr double kFieldHeight = 29;
constexpr double kDateLabelWidth = 140;
constexpr double kDateLabelHeight = 30;

// Sets up a form row for its title: grey title in the standard label, no
// highlight, no accessory mark, the divider at its bottom, and dateLabel
// cleared and moved to the value column of a view viewWidth wide.
void configRowCell(TYCashFlowCell* cell, const QString& title, double viewWidth);

// A right-aligned input of width x 29 on the stretched "inputbox.png", with
// a clear button while editing and a font that shrinks to fit. What is typed
// shows in the light text of the form's values: the box is near black.
TextField* makeInputField(double width, double fontSize, TextField::KeyboardType keyboard, const QString& placeholder);

// The date row's label (140 x 30, light, right-aligned) and its container:
// the label with the "icon_arrow.png" arrow 17 points past its right end.
Label* makeDateLabel(const QString& text);
View* wrapDateContainer(Label* dateLabel);

// The footer under the rows: a patterned band of the status bar's width and
// the given height, holding the remark view at (10, 10), 100 high. The remark
// view is handed back through remark; its delegate is delegate.
View* wrapRemarkFooter(double height, const QString& placeholder, QObject* delegate, PlaceholderTextView** remark);

// A text-only overlay on view.
ProgressHUD* showTextHud(View* view, const QString& text);

// The table ends at the keyboard's top while the keyboard is up and gets its
// height back when it goes: notification is the keyboard's did-show or
// did-hide, whose starting frame gives the keyboard's height. The input being
// edited is scrolled into what stays visible.
void fitTableToKeyboard(TableView* table, View* host, const Notification& notification, bool shown,
                        double duration = 0);

// Scrolls table, animated, so that the input holding the keyboard lies
// inside its visible part; nothing when that input is not in the table or
// already shows whole.
void keepFirstResponderInSight(TableView* table);

// Keeps each field in sight when editing moves to it while the keyboard is
// already up (a move of focus brings no keyboard notice): the field may lie
// half under the keyboard where it was tapped.
void keepInSightWhileEditing(TableView* table, const QList<TextField*>& fields);

} // namespace TYFormPieces
