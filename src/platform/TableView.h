#pragma once
#include "IndexPath.h"
#include "ScrollView.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <utility>
#include <vector>

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class TapGestureRecognizer;

// A list of rows in sections, filled by a data source and followed by a
// delegate. Only the rows on screen have cells; cells that scroll away wait
// under their reuse identifier for dequeueReusableCellWithIdentifier().
// A plain table keeps the header of the section at its top in place while
// that section's rows scroll under it; a grouped one scrolls its headers
// with the rows.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum Style { StylePlain, StyleGrouped };
    enum SeparatorStyle { SeparatorStyleNone, SeparatorStyleSingleLine };
    enum ScrollPosition { ScrollPositionNone, ScrollPositionTop, ScrollPositionMiddle, ScrollPositionBottom };
    enum RowAnimation { RowAnimationNone, RowAnimationFade, RowAnimationBottom, RowAnimationMiddle };

    explicit TableView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~TableView() override;

    // QObjects implementing TableViewDataSource / TableViewDelegate; a
    // delegate is also the table's scroll delegate.
    void setDataSource(QObject* dataSource);
    QObject* dataSource() const { return m_dataSource; }
    void setDelegate(QObject* delegate);

    Style style() const { return m_style; }
    void setStyle(Style s);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h) { m_rowHeight = h; }
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle s);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }

    // Shown above the first section and below the last; the table takes them.
    View* tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(View* view);
    View* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(View* view);

    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;

    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    // The cell of a row on screen, or null.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    IndexPath indexPathForCell(const TableViewCell* cell) const;
    // Invalid when no row lies at point (table coordinates, offset included).
    IndexPath indexPathForRowAtPoint(const QPointF& point) const;
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    // In row order.
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    View* headerViewForSection(int section) const;

    void beginUpdates();
    void endUpdates();
    // The data source already counts the new rows.
    void insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths, RowAnimation animation = RowAnimationNone);
    void deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths, RowAnimation animation = RowAnimationNone);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

    IndexPath indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);
    // The row whose delete button shows, or invalid.
    IndexPath indexPathShowingDeleteConfirmation() const { return m_deleteRow; }
    // What a swipe across an editable row does, for screens driven by code.
    bool showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath);
    void hideDeleteConfirmation();

    void layoutSubviews() override;

protected:
    void didScroll() override;
    bool panShouldScroll(const QPointF& translation) override;
    void panEndedUnscrolled(const QPointF& translation, const QPointF& velocity) override;

private:
    struct Section
    {
        double headerY = 0, headerH = 0;
        double footerY = 0, footerH = 0;
        std::vector<double> rowY;
        std::vector<double> rowH;
        QPointer<View> header;
        QPointer<View> footer;
        // Whether the delegate was asked for the header yet: it is asked
        // when the section first comes into view, not at every reload.
        bool headerAsked = false;
    };
    TableViewDataSource* source() const;
    TableViewDelegate* tableDelegate() const;
    void computeLayout();
    void placeSupplementaryViews();
    void placeSectionHeaders();
    // Asks the delegate for the header of a section not asked yet and puts
    // it in the table; true when a view came.
    bool takeHeader(size_t section);
    void placeHeader(size_t section, double top, double width);
    // Headers out of view wait on a hidden shelf the table owns, so that
    // drawing the table and moving its views never walk past them.
    void shelveHeadersOutOfView(size_t inFrom, size_t inTo);
    bool holdsHeader(const View* header) const;
    void raiseVisibleSectionHeaders();
    // The sections [first, last) whose rows can lie between top and bottom.
    std::pair<size_t, size_t> sectionsBetween(double top, double bottom) const;
    void updateVisibleCells(bool refreshAll);
    void enqueue(TableViewCell* cell);
    void handleTap();
    void commitDelete(const IndexPath& indexPath);
    bool canEdit(const IndexPath& indexPath) const;
    bool isValidRow(const IndexPath& indexPath) const;

    QPointer<QObject> m_dataSource;
    QPointer<QObject> m_tableDelegate;
    std::vector<Section> m_sections;
    QMap<IndexPath, TableViewCell*> m_visible;
    QHash<QString, QList<TableViewCell*>> m_reusePool;
    QPointer<View> m_tableHeader;
    QPointer<View> m_tableFooter;
    TapGestureRecognizer* m_tap = nullptr;
    IndexPath m_selected;
    IndexPath m_deleteRow;
    IndexPath m_swipeRow;
    double m_rowHeight = 44;
    int m_updateDepth = 0;
    Style m_style = StylePlain;
    SeparatorStyle m_separatorStyle = SeparatorStyleSingleLine;
    bool m_allowsSelection = true;
    bool m_editing = false;
    bool m_loaded = false;
    bool m_inLayout = false;
    // Where the section headers were last placed; a header is moved again
    // only where that changed.
    bool m_headersPlaced = false;
    View* m_headerShelf = nullptr;
    // Sections whose headers lie in the table itself, not on the shelf.
    QList<size_t> m_headersInTable;
    double m_placedTop = 0;
    double m_placedWidth = 0;
    Style m_placedStyle = StylePlain;
};
