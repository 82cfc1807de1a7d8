/*
 * Shows sections of rows in a vertical scroller while holding cells just for the rows on screen.
 * computeLayout asks the data source and delegate for counts and heights and turns them into y
 * positions in m_sections; updateVisibleCells then fetches cells for the rows in view, recycles
 * the ones that left through m_reusePool, and places the section headers. A scroll step runs the
 * second part alone, so positions must have been computed first. The selection and the open delete
 * button are remembered as index paths, because a cell serves different rows over time.
 */
#include "TableView.h"

#include "Control.h"
#include "Log.h"
#include "PanGestureRecognizer.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TapGestureRecognizer.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// How far left a pan must have gone when it ends for the delete button to open: a translation of
// -20 opens it, -19 does not.
constexpr double kSwipeDistance = 20;
// Marks a cell whose signals are already connected. A recycled cell comes back from the data
// source again and again, and connecting each time would run the handlers several times for one
// tap.
const char* const kHooked = "tableViewHooked";
}

TableView::TableView(const QRectF& frame, QWidget* parent)
    : ScrollView(frame, parent)
{
    setBackgroundColor(QColor(Qt::white));
    m_tap = new TapGestureRecognizer(this);
    // Touches still reach the views inside a row while the recognizer watches, so a button there
    // keeps working; handleTap in turn ignores taps that land on a Control.
    m_tap->setCancelsTouchesInView(false);
    m_tap->addTarget(this, [this](GestureRecognizer* r) {
        if (r->state() == GestureRecognizer::Recognized)
            handleTap();
    });
    addGestureRecognizer(m_tap);
}

TableView::~TableView()
{
    // The shelf is created without a parent, so Qt does not delete it along with the table. The
    // headers lying on it are its children and go with it.
    delete m_headerShelf;
}

TableViewDataSource* TableView::source() const
{
    // The object is held as a plain QObject and cast at each use, so callers get null both when
    // none is set and when its class does not implement the interface.
    return m_dataSource ? dynamic_cast<TableViewDataSource*>(m_dataSource.data()) : nullptr;
}

TableViewDelegate* TableView::tableDelegate() const
{
    return m_tableDelegate ? dynamic_cast<TableViewDelegate*>(m_tableDelegate.data()) : nullptr;
}

void TableView::setDataSource(QObject* dataSource)
{
    m_dataSource = dataSource;
    // Clearing m_loaded makes the next layoutSubviews run a full reloadData. Until then didScroll
    // leaves the cells alone, since their positions belong to the previous source.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(QObject* delegate)
{
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle s)
{
    m_separatorStyle = s;
    for (TableViewCell* cell : std::as_const(m_visible))
        cell->setShowsSeparator(s == SeparatorStyleSingleLine);
}

void TableView::setStyle(Style s)
{
    m_style = s;
    placeSectionHeaders();
}

void TableView::setTableHeaderView(View* view)
{
    // A replaced header is deleted by the table, but not when the same view is set again or when
    // the caller has since moved it to another parent.
    if (m_tableHeader && m_tableHeader != view && m_tableHeader->superview() == this)
        m_tableHeader->deleteLater();
    m_tableHeader = view;
    if (view)
        addSubview(view);
    // The header's height shifts the rows below it, so their positions are computed again. Before
    // the first load this can wait, as reloadData does it anyway.
    if (m_loaded) {
        computeLayout();
        updateVisibleCells(false);
    }
}

void TableView::setTableFooterView(View* view)
{
    if (m_tableFooter && m_tableFooter != view && m_tableFooter->superview() == this)
        m_tableFooter->deleteLater();
    m_tableFooter = view;
    if (view)
        addSubview(view);
    if (m_loaded) {
        computeLayout();
        updateVisibleCells(false);
    }
}

int TableView::numberOfRowsInSection(int section) const
{
    const_cast<TableView*>(this)->layoutIfNeeded();
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[size_t(section)].rowY.size());
}

bool TableView::isValidRow(const IndexPath& p) const
{
    return p.section >= 0 && p.section < int(m_sections.size()) && p.row >= 0
        && p.row < int(m_sections[size_t(p.section)].rowY.size());
}

void TableView::reloadData()
{
    // The delete button is found through m_visible, so it is closed before that map is emptied.
    // The cells go to the pool before updateVisibleCells asks for new ones, which lets the data
    // source reuse them at once.
    hideDeleteConfirmation();
    m_selected = IndexPath();
    for (TableViewCell* cell : std::as_const(m_visible))
        enqueue(cell);
    m_visible.clear();
    computeLayout();
    m_loaded = true;
    updateVisibleCells(true);
}

// Runs down the table with a running y and records where each part starts. With a table header of
// 50, a section header of 20, two rows of 44 and a footer of 10, headerY is 50, rowY is 70 and
// 114, footerY is 158 and the content is 168 high. Cells are not touched here, so callers follow
// up with updateVisibleCells.
void TableView::computeLayout()
{
    TableViewDataSource* ds = source();
    TableViewDelegate* dl = tableDelegate();
    // The views of the previous layout are noted before m_sections is cleared; afterwards nothing
    // else would tell which ones the delegate has stopped using.
    QSet<View*> oldViews;
    std::vector<bool> heldHeader;
    heldHeader.reserve(m_sections.size());
    for (const Section& s : m_sections) {
        heldHeader.push_back(s.headerAsked && s.header);
        if (s.header)
            oldViews.insert(s.header);
        if (s.footer)
            oldViews.insert(s.footer);
    }
    m_sections.clear();
    const double width = frame().width();
    double y = 0;
    if (m_tableHeader) {
        m_tableHeader->setFrame(QRectF(0, 0, width, m_tableHeader->frame().height()));
        y += m_tableHeader->frame().height();
    }
    const int sectionCount = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    QSet<View*> newViews;
    for (int s = 0; s < sectionCount; ++s) {
        Section sec;
        double hh = dl ? dl->heightForHeaderInSection(this, s) : -1;
        // Headers are asked for as their sections come into view, so a long
        // table makes only those it shows. A header with no height of its
        // own is measured by its view, so it is asked for now; so is one the
        // table held before, so that a view the delegate keeps stays and one
        // it has replaced goes.
        View* header = nullptr;
        if (!dl || hh < 0 || (size_t(s) < heldHeader.size() && heldHeader[size_t(s)])) {
            header = dl ? dl->viewForHeaderInSection(this, s) : nullptr;
            // Set even when the delegate returns no view, so that takeHeader does not ask again
            // for a section without a header.
            sec.headerAsked = true;
        }
        if (hh < 0)
            hh = header ? header->frame().height() : 0;
        sec.header = header;
        sec.headerY = y;
        sec.headerH = hh;
        y += hh;
        const int rows = std::max(0, ds->numberOfRowsInSection(this, s));
        sec.rowY.reserve(size_t(rows));
        sec.rowH.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            double rh = dl ? dl->heightForRowAtIndexPath(this, IndexPath{s, r}) : -1;
            // Written as a negation so that NaN, which fails any comparison, falls back to
            // m_rowHeight just as a negative height does. A height of 0 is kept, and
            // updateVisibleCells then gives that row no cell.
            if (!(rh >= 0))
                rh = m_rowHeight;
            sec.rowY.push_back(y);
            sec.rowH.push_back(rh);
            y += rh;
        }
        View* footer = dl ? dl->viewForFooterInSection(this, s) : nullptr;
        double fh = dl ? dl->heightForFooterInSection(this, s) : -1;
        if (fh < 0)
            fh = footer ? footer->frame().height() : 0;
        sec.footer = footer;
        sec.footerY = y;
        sec.footerH = fh;
        y += fh;
        if (header)
            newViews.insert(header);
        if (footer)
            newViews.insert(footer);
        m_sections.push_back(std::move(sec));
    }
    if (m_tableFooter) {
        m_tableFooter->setFrame(QRectF(0, y, width, m_tableFooter->frame().height()));
        y += m_tableFooter->frame().height();
    }
    // Goes by the view, not the section number, so a header or footer that moved to another
    // section survives. One that has been put under a foreign parent is left to its new place.
    for (View* v : std::as_const(oldViews)) {
        if (!newViews.contains(v) && holdsHeader(v))
            v->deleteLater();
    }
    setContentSize(QSizeF(width, y));
    // The shortcut in placeSectionHeaders compares scroll position, width and style, none of which
    // need change with a new layout. Clearing the flag makes it place the headers of all sections.
    m_headersPlaced = false;
    placeSupplementaryViews();
}

void TableView::placeSupplementaryViews()
{
    const double width = frame().width();
    // This list holds section numbers, which may mean other sections after a new layout, so it is
    // built afresh. Headers lying on the shelf are not entered.
    m_headersInTable.clear();
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        if (s.header) {
            // Where a header already lies, the placing of the headers decides.
            if (!holdsHeader(s.header))
                addSubview(s.header);
            s.header->setHidden(s.headerH <= 0);
            if (s.header->superview() == this)
                m_headersInTable.append(i);
        }
        if (s.footer) {
            if (s.footer->superview() != this)
                addSubview(s.footer);
            s.footer->setFrame(QRectF(0, s.footerY, width, s.footerH));
            s.footer->setHidden(s.footerH <= 0);
        }
    }
    placeSectionHeaders();
}

// Returns a half-open range of section indexes. The binary searches rely on headerY and footerY
// not decreasing down the table. With headerY 0, 300, 600 and footerY 280, 580, 880, the span from
// 290 to 610 gives {1, 3}, that is sections 1 and 2. A section with just its footer in the span is
// left out.
std::pair<size_t, size_t> TableView::sectionsBetween(double top, double bottom) const
{
    // Sections follow one another down the table: the first whose rows end
    // below top, then every one that begins above bottom.
    const auto first = std::partition_point(m_sections.begin(), m_sections.end(),
                                            [top](const Section& s) { return s.footerY <= top; });
    const auto last = std::partition_point(first, m_sections.end(),
                                           [bottom](const Section& s) { return s.headerY < bottom; });
    return {size_t(first - m_sections.begin()), size_t(last - m_sections.begin())};
}

void TableView::placeSectionHeaders()
{
    const double width = frame().width();
    // Where the visible area starts, below an inset such as a refresh header's.
    const double top = contentOffset().y() + contentInset().top;
    // A pinned header moves only within its own section, so after a scroll
    // only the sections between the last top and this one can have a header
    // to move; a new layout, width or style places them all.
    size_t from = 0, to = m_sections.size();
    if (m_headersPlaced && m_placedWidth == width && m_placedStyle == m_style) {
        // Outside the plain style a header stays at headerY however far the table scrolls, so
        // there is nothing to move.
        if (m_style != StylePlain || m_placedTop == top) {
            to = 0;
        } else {
            const double lo = std::min(m_placedTop, top), hi = std::max(m_placedTop, top);
            // A header comes to rest at footerY - headerH once its section has pushed it up. With
            // headerY 100, headerH 20 and footerY 300 that is 280, so a scroll from 290 to 350
            // need not touch it. These resting places also follow in order down the table, which
            // the search requires.
            const auto first = std::partition_point(m_sections.begin(), m_sections.end(),
                                                    [lo](const Section& s) { return s.footerY - s.headerH <= lo; });
            const auto last = std::partition_point(first, m_sections.end(),
                                                   [hi](const Section& s) { return s.headerY < hi; });
            from = size_t(first - m_sections.begin());
            to = size_t(last - m_sections.begin());
        }
    }
    for (size_t i = from; i < to; ++i)
        placeHeader(i, top, width);
    // Sections coming into view get their headers now.
    const double viewTop = contentOffset().y();
    // Pinning starts below the inset, but what is in view counts from the bare offset, because
    // rows and headers also show in the inset area.
    const auto [inFrom, inTo] = sectionsBetween(viewTop, viewTop + frame().height());
    // The size is tested again on each turn because takeHeader calls the delegate, which may
    // reload the table with fewer sections.
    for (size_t i = inFrom; i < inTo && i < m_sections.size(); ++i) {
        if (!m_sections[i].headerAsked && takeHeader(i))
            placeHeader(i, top, width);
    }
    shelveHeadersOutOfView(std::min(inFrom, m_sections.size()), std::min(inTo, m_sections.size()));
    m_headersPlaced = true;
    m_placedTop = top;
    m_placedWidth = width;
    m_placedStyle = m_style;
    raiseVisibleSectionHeaders();
}

// Tells whether a view is the table's to move or delete: it lies either in the table or on the
// shelf. Null and views without a parent give false. Footers are tested with it as well.
bool TableView::holdsHeader(const View* header) const
{
    const View* holder = header ? header->superview() : nullptr;
    return holder && (holder == this || holder == m_headerShelf);
}

// Keeps under the table just the headers of sections from inFrom up to, but not including, inTo.
// The first pass moves the others to the shelf, the second brings back those that have come into
// view. Going by m_headersInTable keeps the cost to the headers at hand rather than the whole
// table.
void TableView::shelveHeadersOutOfView(size_t inFrom, size_t inTo)
{
    QList<size_t> inTable;
    for (const size_t i : std::as_const(m_headersInTable)) {
        if (i >= m_sections.size())
            continue;
        View* h = m_sections[i].header;
        if (!h || h->superview() != this)
            continue;
        if (i >= inFrom && i < inTo) {
            inTable.append(i);
            continue;
        }
        if (!m_headerShelf) {
            // Outside the table's tree: drawing or grabbing the table walks
            // every view under it, hidden ones included.
            m_headerShelf = new View(QRectF());
            m_headerShelf->setHidden(true);
        }
        m_headerShelf->addSubview(h);
    }
    for (size_t i = inFrom; i < inTo; ++i) {
        View* h = m_sections[i].header;
        if (!h || h->superview() == this)
            continue;
        // A header is fetched from the shelf or from having no parent, but never taken from some
        // other view that holds it.
        if (h->superview() == m_headerShelf || !h->superview())
            addSubview(h);
        if (h->superview() == this)
            inTable.append(i);
    }
    m_headersInTable = inTable;
}

// In the plain style the header follows top within the bounds of its section. With headerY 100,
// headerH 20 and footerY 300, a top of 50 gives y 100, a top of 150 gives 150, and a top of 290
// gives 280, partly pushed out of view.
void TableView::placeHeader(size_t section, double top, double width)
{
    const Section& s = m_sections[section];
    if (!holdsHeader(s.header))
        return;
    double y = s.headerY;
    // Pinned while its section's rows pass under it, then pushed up by
    // the end of the section so the next header takes its place.
    if (m_style == StylePlain)
        y = std::max(s.headerY, std::min(top, s.footerY - s.headerH));
    const QRectF f(0, y, width, s.headerH);
    if (s.header->frame() != f)
        s.header->setFrame(f);
}

// Asks the delegate for a header put off by computeLayout and returns true when a view was added,
// which the caller must then place. The section is marked as asked before the call, so a nested
// pass through here does not ask a second time. A header without height is not requested at all.
bool TableView::takeHeader(size_t section)
{
    Section& s = m_sections[section];
    s.headerAsked = true;
    TableViewDelegate* dl = tableDelegate();
    if (!dl || s.headerH <= 0)
        return false;
    View* header = dl->viewForHeaderInSection(this, int(section));
    // The delegate may have reloaded the table while it was asked.
    if (section >= m_sections.size() || !header)
        return false;
    // Looked up by index again, since a reload inside the delegate call rebuilds m_sections and
    // would leave the reference s dangling.
    m_sections[section].header = header;
    if (header->superview() != this)
        addSubview(header);
    header->setHidden(false);
    m_headersInTable.append(section);
    return true;
}

void TableView::raiseVisibleSectionHeaders()
{
    // Headers lie over the rows. Only those on screen can cover a row that
    // shows, so those are kept above every other shown view, in section
    // order; a header that scrolls into view, or a row added over one, is
    // raised again. Raising every header on every scroll step cost a pass
    // over all the table's views for each one.
    const double viewTop = contentOffset().y();
    const auto [from, to] = sectionsBetween(viewTop, viewTop + frame().height());
    QList<View*> shown;
    for (size_t i = from; i < to; ++i) {
        const Section& s = m_sections[i];
        View* h = s.header;
        if (!h || h->superview() != this || h->QWidget::isHidden())
            continue;
        const QRectF f = h->frame();
        if (f.bottom() > viewTop && f.top() < viewTop + frame().height())
            shown.append(h);
    }
    // Already the topmost shown views, in order?
    const QObjectList& kids = children();
    // Qt keeps child widgets in stacking order with the topmost last, so both lists are compared
    // from their ends. If want drops below 0, each shown header was found in place; with no header
    // shown it starts at -1 and nothing is raised.
    qsizetype want = shown.size() - 1;
    for (qsizetype k = kids.size() - 1; k >= 0 && want >= 0; --k) {
        auto* w = qobject_cast<QWidget*>(kids[k]);
        if (!w || w->isWindow() || w->QWidget::isHidden())
            continue;
        if (w != shown[want])
            break;
        --want;
    }
    if (want < 0)
        return;
    // Raised in section order, so a later header ends up above an earlier one where they meet.
    for (View* h : std::as_const(shown))
        bringSubviewToFront(h);
}

void TableView::layoutSubviews()
{
    // The data source and delegate are called during a layout and may use queries such as
    // numberOfRowsInSection, which request layout themselves. The flag stops such a call from
    // starting a second layout inside the first.
    if (m_inLayout)
        return;
    m_inLayout = true;
    if (!m_loaded) {
        reloadData();
    } else {
        const double width = frame().width();
        // computeLayout sets the content width to the frame width, so a difference means the table
        // was resized sideways. Heights are then asked for again, as they may depend on the width;
        // a change in height alone just brings more or fewer rows into view.
        if (contentSize().width() != width) {
            computeLayout();
            for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
                it.value()->setFrame(rectForRowAtIndexPath(it.key()));
        }
        updateVisibleCells(false);
    }
    m_inLayout = false;
}

void TableView::didScroll()
{
    if (m_loaded)
        updateVisibleCells(false);
    ScrollView::didScroll();
}

// Takes a cell out of use. It stays a hidden child of the table, ready for another row, unless it
// has no reuse identifier: then no dequeue could ask for it, and it is deleted.
void TableView::enqueue(TableViewCell* cell)
{
    if (!cell)
        return;
    // The open delete button belongs to the row, so it is forgotten when that row loses its cell.
    // This must happen while m_visible still maps the row to the cell.
    if (m_deleteRow.isValid() && m_visible.value(m_deleteRow) == cell)
        m_deleteRow = IndexPath();
    if (cell->reuseIdentifier().isEmpty()) {
        cell->removeFromSuperview();
        cell->deleteLater();
        return;
    }
    cell->setHidden(true);
    QList<TableViewCell*>& pool = m_reusePool[cell->reuseIdentifier()];
    // A cell entered twice could be handed out for two rows at once.
    if (!pool.contains(cell))
        pool.append(cell);
}

// Returns null when no cell of this kind is waiting, and the data source then has to make one. The
// cell returned is in neither the pool nor m_visible until updateVisibleCells enters it under its
// row.
TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->isEmpty())
        return nullptr;
    TableViewCell* cell = it->takeLast();
    cell->prepareForReuse();
    cell->setHidden(false);
    return cell;
}

// With refreshAll each visible row gets its cell from the data source anew, which is needed when
// contents or row numbers changed. Without it, rows that stay in view keep their cells and just
// the new ones are asked for.
void TableView::updateVisibleCells(bool refreshAll)
{
    TableViewDataSource* ds = source();
    const double top = contentOffset().y();
    const double bottom = top + frame().height();
    QMap<IndexPath, TableViewCell*> keep;
    QList<IndexPath> wanted;
    // Only the sections on screen are looked at, and in each only its rows
    // from the one at the top: a scroll step costs the rows it shows, not
    // every row of the table.
    const auto [fromSection, toSection] = sectionsBetween(top, bottom);
    for (size_t s = fromSection; s < toSection; ++s) {
        const Section& sec = m_sections[s];
        // Finds the last row starting at or above top. With rowY 0, 44, 88 and top 50 the search
        // stops at index 2, and one less is row 1, which spans 44 to 88. If top lies above the
        // first row the result would be -1, so it is raised to 0.
        const auto after = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), top);
        size_t r = size_t(std::max<std::ptrdiff_t>(0, std::distance(sec.rowY.begin(), after) - 1));
        for (; r < sec.rowY.size(); ++r) {
            const double y = sec.rowY[r];
            const double h = sec.rowH[r];
            if (y >= bottom)
                break;
            if (y + h > top && h > 0)
                wanted.append(IndexPath{int(s), int(r)});
        }
    }
    // Cells that leave are pooled before new rows are asked for, so a scroll step can fill the row
    // coming in with the cell that just went out.
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (!refreshAll && wanted.contains(it.key()))
            keep.insert(it.key(), it.value());
        else
            enqueue(it.value());
    }
    m_visible = keep;
    if (!ds)
        return;
    const double width = frame().width();
    for (const IndexPath& p : std::as_const(wanted)) {
        TableViewCell* cell = m_visible.value(p);
        if (!cell) {
            cell = ds->cellForRowAtIndexPath(this, p);
            if (!cell) {
                // The row stays blank and, not being in m_visible, is asked for again at the next
                // update.
                tyLog(QStringLiteral("table: the data source gave no cell for row %1 of section %2").arg(p.row).arg(p.section));
                continue;
            }
            if (!cell->property(kHooked).toBool()) {
                cell->setProperty(kHooked, true);
                // The handlers hold the cell, not its row, and look the row up when the signal
                // arrives, because by then the cell may show a different one.
                connect(cell, &TableViewCell::deleteConfirmed, this, [this, cell] {
                    const IndexPath ip = indexPathForCell(cell);
                    if (ip.isValid())
                        commitDelete(ip);
                });
                connect(cell, &TableViewCell::deleteControlTapped, this, [this, cell] {
                    const IndexPath ip = indexPathForCell(cell);
                    if (ip.isValid())
                        showDeleteConfirmationForRowAtIndexPath(ip);
                });
            }
            // A data source may return a cell it kept itself instead of dequeuing it. Left in the
            // pool, that cell could be handed out again while it is on screen.
            for (auto& pool : m_reusePool)
                pool.removeAll(cell);
            if (cell->superview() != this)
                addSubview(cell);
            cell->setHidden(false);
            m_visible.insert(p, cell);
            // A recycled cell still carries the state of its former row, so separator, editing and
            // selection are set for the new one.
            cell->setShowsSeparator(m_separatorStyle == SeparatorStyleSingleLine);
            cell->setEditing(m_editing, canEdit(p));
            cell->setSelected(p == m_selected);
        }
        const Section& sec = m_sections[size_t(p.section)];
        // A frame set again, even unchanged, has the table look over all
        // its views for what lies outside it: only a row that moved is set.
        const QRectF frame(0, sec.rowY[size_t(p.row)], width, sec.rowH[size_t(p.row)]);
        if (cell->frame() != frame)
            cell->setFrame(frame);
        cell->layoutIfNeeded();
    }
    placeSectionHeaders();
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const_cast<TableView*>(this)->layoutIfNeeded();
    // Null for a row that is scrolled out of view or does not exist, as cells are held for visible
    // rows only.
    return m_visible.value(indexPath, nullptr);
}

IndexPath TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (it.value() == cell)
            return it.key();
    }
    return IndexPath();
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF& point) const
{
    const_cast<TableView*>(this)->layoutIfNeeded();
    if (point.x() < 0 || point.x() >= frame().width())
        return IndexPath();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& sec = m_sections[size_t(s)];
        // Picks the last row starting at or above the point, then checks that the point lies above
        // that row's lower edge. A point in a header, a footer or a later section fails the check,
        // and the search goes on with the next section.
        const auto it = std::upper_bound(sec.rowY.begin(), sec.rowY.end(), point.y());
        if (it == sec.rowY.begin())
            continue;
        const size_t r = size_t(std::distance(sec.rowY.begin(), it) - 1);
        if (point.y() < sec.rowY[r] + sec.rowH[r])
            return IndexPath{s, int(r)};
    }
    return IndexPath();
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& p) const
{
    if (!isValidRow(p))
        return QRectF();
    const Section& sec = m_sections[size_t(p.section)];
    return QRectF(0, sec.rowY[size_t(p.row)], frame().width(), sec.rowH[size_t(p.row)]);
}

// Gives the header's place in the layout, not where it is pinned at the moment; for that, take the
// frame of headerViewForSection.
QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRectF();
    const Section& sec = m_sections[size_t(section)];
    return QRectF(0, sec.headerY, frame().width(), sec.headerH);
}

View* TableView::headerViewForSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return nullptr;
    // A section not yet in view gets its header when it is asked for.
    auto* self = const_cast<TableView*>(this);
    if (!m_sections[size_t(section)].headerAsked && self->takeHeader(size_t(section)))
        self->placeHeader(size_t(section), contentOffset().y() + contentInset().top, frame().width());
    return m_sections[size_t(section)].header;
}

QList<TableViewCell*> TableView::visibleCells() const
{
    const_cast<TableView*>(this)->layoutIfNeeded();
    return m_visible.values();
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    const_cast<TableView*>(this)->layoutIfNeeded();
    return m_visible.keys();
}

void TableView::beginUpdates()
{
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // Pairs may be nested, and the layout runs when the outermost one ends. An endUpdates without
    // a matching begin does nothing, as the depth does not go below 0.
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        computeLayout();
        updateVisibleCells(true);
    }
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths, RowAnimation)
{
    std::vector<int> before;
    for (const Section& s : m_sections)
        before.push_back(int(s.rowY.size()));
    if (m_updateDepth > 0)
        return; // laid out at endUpdates
    computeLayout();
    // A data source whose counts do not match the insertion is reloaded as a
    // whole rather than trusted row by row.
    std::vector<int> expected = before;
    // With 3 and 2 rows before and two paths in section 0, the data source should now report 5 and
    // 2.
    for (const IndexPath& p : indexPaths) {
        if (p.section >= 0 && p.section < int(expected.size()))
            ++expected[size_t(p.section)];
    }
    std::vector<int> after;
    for (const Section& s : m_sections)
        after.push_back(int(s.rowY.size()));
    if (after != expected)
        tyLog(QStringLiteral("table: inserted rows do not match the data source's counts; reloading"));
    // Rows after an insertion have new numbers, so a cell kept under its old path would show its
    // neighbour's content. Hence each visible row is asked for again.
    updateVisibleCells(true);
}

// The paths are not used: the layout is read from the data source, which must have dropped the
// rows before this call. The selection is cleared because its path may now mean another row.
void TableView::deleteRowsAtIndexPaths(const QList<IndexPath>&, RowAnimation)
{
    if (m_updateDepth > 0)
        return;
    hideDeleteConfirmation();
    m_selected = IndexPath();
    computeLayout();
    // The content may have become shorter than the current scroll position allows, which would
    // leave empty space below the last row.
    setContentOffset(QPointF(contentOffset().x(), std::min(contentOffset().y(), maximumContentOffset().y())));
    updateVisibleCells(true);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& p, ScrollPosition position, bool animated)
{
    layoutIfNeeded();
    const QRectF r = rectForRowAtIndexPath(p);
    if (r.isNull())
        return;
    const double h = frame().height();
    double y = contentOffset().y();
    switch (position) {
    case ScrollPositionTop: y = r.top(); break;
    case ScrollPositionMiddle: y = r.center().y() - h / 2; break;
    case ScrollPositionBottom: y = r.bottom() - h; break;
    // Scrolls no further than needed. With a view 400 high at offset 100, a row from 480 to 524
    // moves the offset to 124, and a row already fully in view leaves it alone.
    case ScrollPositionNone:
        if (r.top() < y)
            y = r.top();
        else if (r.bottom() > y + h)
            y = r.bottom() - h;
        break;
    }
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

// Changes the selection without telling the delegate; handleTap does that for taps by the user. A
// path that is not a row clears the selection. For a row out of view just the path is stored, and
// updateVisibleCells marks the cell once it appears.
void TableView::selectRowAtIndexPath(const IndexPath& p, bool animated, ScrollPosition position)
{
    if (m_selected.isValid() && m_selected != p) {
        if (TableViewCell* old = m_visible.value(m_selected))
            old->setSelected(false, animated);
    }
    m_selected = isValidRow(p) ? p : IndexPath();
    if (TableViewCell* cell = m_visible.value(m_selected))
        cell->setSelected(true, animated);
    if (m_selected.isValid() && position != ScrollPositionNone)
        scrollToRowAtIndexPath(m_selected, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& p, bool animated)
{
    if (TableViewCell* cell = m_visible.value(p))
        cell->setSelected(false, animated);
    if (m_selected == p)
        m_selected = IndexPath();
}

bool TableView::canEdit(const IndexPath& p) const
{
    TableViewDataSource* ds = source();
    // The path is checked first, so the data source is not asked about a row outside the current
    // layout.
    return ds && isValidRow(p) && ds->canEditRowAtIndexPath(const_cast<TableView*>(this), p);
}

void TableView::setEditing(bool editing, bool)
{
    m_editing = editing;
    hideDeleteConfirmation();
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        it.value()->setEditing(editing, canEdit(it.key()));
}

// Fails when the row may not be edited or has no cell on screen. A button open on another row is
// closed first, so one at most is shown.
bool TableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& p)
{
    layoutIfNeeded();
    if (!canEdit(p))
        return false;
    hideDeleteConfirmation();
    TableViewCell* cell = m_visible.value(p);
    if (!cell)
        return false;
    TableViewDataSource* ds = source();
    cell->showDeleteConfirmation(ds->titleForDeleteConfirmationButtonForRowAtIndexPath(this, p));
    m_deleteRow = p;
    return true;
}

// With no button open m_deleteRow matches no visible cell, so this can be called at any time.
void TableView::hideDeleteConfirmation()
{
    if (TableViewCell* cell = m_visible.value(m_deleteRow))
        cell->hideDeleteConfirmation();
    m_deleteRow = IndexPath();
}

void TableView::commitDelete(const IndexPath& p)
{
    // Closed before the data source is told, since it may remove the row in that call and the
    // stored path would then point at a different one.
    hideDeleteConfirmation();
    QPointer<TableView> self(this);
    if (TableViewDataSource* ds = source())
        ds->commitEditingStyle(this, TableViewDataSource::EditingStyleDelete, p);
}

void TableView::handleTap()
{
    const QPointF at = m_tap->locationInView(this);
    // Buttons and fields inside a row handle their own taps.
    if (qobject_cast<Control*>(hitTest(at)))
        return;
    if (m_deleteRow.isValid()) {
        // The first tap elsewhere only takes the delete button away.
        hideDeleteConfirmation();
        return;
    }
    if (!m_allowsSelection || m_editing)
        return;
    const IndexPath p = indexPathForRowAtPoint(at);
    if (!p.isValid())
        return;
    TableViewDelegate* dl = tableDelegate();
    if (m_selected.isValid() && m_selected != p) {
        // Copied because deselectRowAtIndexPath resets m_selected, while the delegate still needs
        // the old path.
        const IndexPath old = m_selected;
        deselectRowAtIndexPath(old, false);
        if (dl)
            dl->didDeselectRowAtIndexPath(this, old);
    }
    selectRowAtIndexPath(p, false, ScrollPositionNone);
    // Fetched again, as the delegate may have been replaced during didDeselectRowAtIndexPath.
    // Tapping the row already selected skips the deselection but reports the selection once more.
    if ((dl = tableDelegate()))
        dl->didSelectRowAtIndexPath(this, p);
}

// Decides whether a pan scrolls the table, by returning true, or is kept as a swipe on a row. A
// mostly vertical pan scrolls, and so does a sideways one when the content is wider than the
// table. The choice is left in m_swipeRow for panEndedUnscrolled.
bool TableView::panShouldScroll(const QPointF& translation)
{
    m_swipeRow = IndexPath();
    const bool horizontal = std::abs(translation.x()) > std::abs(translation.y());
    if (!horizontal || contentSize().width() > frame().width()) {
        hideDeleteConfirmation();
        return true;
    }
    if (m_deleteRow.isValid()) {
        m_swipeRow = IndexPath{-2, -2}; // a swipe that only closes the open button
        return false;
    }
    // Goes back to where the finger came down, as it may have drifted onto the next row: at (80,
    // 203) after moving (-20, 3) it began at (100, 200).
    const QPointF start = panGestureRecognizer()->locationInView(this) - translation;
    const IndexPath p = indexPathForRowAtPoint(start);
    if (m_editing || !canEdit(p))
        return true;
    m_swipeRow = p;
    return false;
}

void TableView::panEndedUnscrolled(const QPointF& translation, const QPointF&)
{
    // The row is copied and reset at once, so it cannot carry over into a later pan. A swipe to
    // the right or one that is too short ends here without effect.
    const IndexPath p = m_swipeRow;
    m_swipeRow = IndexPath();
    if (p == IndexPath{-2, -2}) {
        hideDeleteConfirmation();
        return;
    }
    if (p.isValid() && translation.x() <= -kSwipeDistance)
        showDeleteConfirmationForRowAtIndexPath(p);
}
