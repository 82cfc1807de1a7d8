#pragma once
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "View.h"

#include <QPointer>
#include <QStringList>

class Button;
class TableView;

// A list that drops from under a button. Picking an entry makes it the
// button's title, closes the list and tells the delegate. A closed list
// removes itself.
class DropDownList : public View, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 36;
    static constexpr double kDuration = 0.2;

    DropDownList(Button* anchor, double height, const QStringList& items, QObject* delegate);

    // Opens below the anchor, in the anchor's superview.
    void show();
    // Closes without a choice; the delegate is not told.
    void close();
    bool isOpen() const { return m_open; }
    Button* anchor() const { return m_anchor; }
    QStringList items() const { return m_items; }
    TableView* tableView() const { return m_table; }
    // What a tap on a row does.
    void pick(int row);

    int numberOfRowsInSection(TableView*, int) override { return int(m_items.size()); }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* table, const IndexPath& indexPath) override;

private:
    QPointer<Button> m_anchor;
    QPointer<QObject> m_delegate;
    QStringList m_items;
    TableView* m_table;
    double m_height;
    bool m_open = false;
};
