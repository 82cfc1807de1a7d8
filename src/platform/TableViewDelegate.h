#pragma once
#include "IndexPath.h"
#include "ScrollViewDelegate.h"

class TableView;
class View;

// Implemented next to QObject by the screen that follows a table. A height of
// -1 means "not given": the table's row height, or the header view's height.
class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual double heightForRowAtIndexPath(TableView*, const IndexPath&) { return -1; }
    virtual double heightForHeaderInSection(TableView*, int) { return -1; }
    virtual double heightForFooterInSection(TableView*, int) { return -1; }
    // A header or footer view handed over belongs to the table from then on;
    // one the delegate stops returning is released at the next reload.
    virtual View* viewForHeaderInSection(TableView*, int) { return nullptr; }
    virtual View* viewForFooterInSection(TableView*, int) { return nullptr; }
    virtual void didSelectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView*, const IndexPath&) {}
};
