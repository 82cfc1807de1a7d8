#pragma once
#include "IndexPath.h"

#include <QString>

class TableView;
class TableViewCell;

// Implemented next to QObject by the screen that fills a table; the table
// holds the QObject through a QPointer and asks it only while it lives.
class TableViewDataSource
{
public:
    enum EditingStyle { EditingStyleNone, EditingStyleDelete, EditingStyleInsert };

    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView*) { return 1; }
    virtual int numberOfRowsInSection(TableView*, int section) = 0;
    // The table takes the cell; return one from dequeueReusableCellWithIdentifier()
    // or a new one.
    virtual TableViewCell* cellForRowAtIndexPath(TableView*, const IndexPath& indexPath) = 0;
    // Rows are not editable unless the data source says so.
    virtual bool canEditRowAtIndexPath(TableView*, const IndexPath&) { return false; }
    virtual void commitEditingStyle(TableView*, EditingStyle, const IndexPath&) {}
    virtual QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&)
    {
        return QStringLiteral("删除");
    }
};
