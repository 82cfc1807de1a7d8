#pragma once
#include <QString>

class TableView;
class ViewController;

// The view a screen under the status and navigation bars is built on: the
// area the navigation container lays out for it, resizing with it.
namespace TYContentArea {

// Makes controller's view that area, filled by a table that resizes with it,
// and gives the table back. An objectName, when given, names the table.
TableView* installTable(ViewController* controller, const QString& objectName = QString());

} // namespace TYContentArea
