/*
 * Builds a root view as large as the screen less its status and navigation bars, fills it with a
 * table and makes it the controller's view. Both stretch in width and height, so the table keeps
 * filling the root.
 */
#include "TYContentArea.h"

#include "Screen.h"
#include "TableView.h"
#include "View.h"
#include "ViewController.h"

namespace TYContentArea {

TableView* installTable(ViewController* controller, const QString& objectName)
{
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    auto* table = new TableView(root->bounds());
    if (!objectName.isEmpty())
        table->setObjectName(objectName);
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(table);
    controller->setView(root);
    return table;
}

} // namespace TYContentArea
