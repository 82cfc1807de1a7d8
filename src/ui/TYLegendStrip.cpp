/*
 * Keeps a horizontally scrolled row of equally wide items in which only the entries under the
 * visible width have a view on show. Both setEntries and didScroll end in layoutItems, which works
 * out the visible index range, moves views that left it from m_shown to m_spare, and fills the
 * gaps from m_spare before creating new views. A view is listed in one of the two containers at a
 * time and stays a subview while spare, merely hidden.
 */
#include "TYLegendStrip.h"

#include "Label.h"
#include "TYLegendView.h"

#include <algorithm>
#include <cmath>

TYLegendStrip::TYLegendStrip(const QRectF& frame, QWidget* parent)
    : ScrollView(frame, parent)
{
}

void TYLegendStrip::setEntries(QList<Entry> entries, double itemWidth)
{
    m_entries = std::move(entries);
    // Items keep their views but not what they showed; an item laid out for
    // another width is of no use.
    retireAll();
    // retireAll has just moved the shown views into m_spare, so this deletes them all and leaves
    // no dangling pointer in m_shown.
    if (itemWidth != m_itemWidth) {
        qDeleteAll(m_spare);
        m_spare.clear();
    }
    m_itemWidth = itemWidth;
    setContentSize(QSizeF(m_entries.size() * m_itemWidth, frame().height()));
    setContentOffset(QPointF(0, 0));
    layoutItems();
}

TYLegendView* TYLegendStrip::itemForEntry(int index) const
{
    return m_shown.value(index, nullptr);
}

QList<TYLegendView*> TYLegendStrip::visibleItems() const
{
    QList<int> indices = m_shown.keys();
    // QHash gives its keys in no particular order, so the sort is what makes the result run left
    // to right.
    std::sort(indices.begin(), indices.end());
    QList<TYLegendView*> items;
    for (int i : std::as_const(indices))
        items.append(m_shown.value(i));
    return items;
}

void TYLegendStrip::didScroll()
{
    layoutItems();
    ScrollView::didScroll();
}

void TYLegendStrip::retireAll()
{
    for (TYLegendView* item : std::as_const(m_shown)) {
        item->setHidden(true);
        m_spare.append(item);
    }
    m_shown.clear();
}

void TYLegendStrip::layoutItems()
{
    if (m_itemWidth <= 0 || m_entries.isEmpty()) {
        retireAll();
        return;
    }
    // The entries any point of the visible width falls on, a bounce past
    // either end included.
    const double left = contentOffset().x();
    const double right = left + frame().width();
    const int last = int(m_entries.size()) - 1;
    // With items 100 wide, an offset of 250 and a frame of 300, first is floor(2.5) = 2 and end is
    // ceil(5.5) - 1 = 5. At offset 200 the right edge is exactly 500, so end is 4 and the item
    // that would only touch the edge is left out. An offset of -50 gives -1, clamped to 0.
    const int first = std::clamp(int(std::floor(left / m_itemWidth)), 0, last);
    const int end = std::clamp(int(std::ceil(right / m_itemWidth)) - 1, 0, last);

    // Views that went out of range are released before the gaps are filled, so the loop below can
    // reuse them in the same pass.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it.key() < first || it.key() > end) {
            it.value()->setHidden(true);
            m_spare.append(it.value());
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    const double height = frame().height();
    for (int i = first; i <= end; ++i) {
        // An entry already on show is not refreshed, which is why setEntries has to retire the old
        // items before it lays out new ones.
        if (m_shown.contains(i))
            continue;
        const QRectF at(i * m_itemWidth, 0, m_itemWidth, height);
        TYLegendView* item = nullptr;
        if (!m_spare.isEmpty()) {
            item = m_spare.takeLast();
            item->setFrame(at);
            item->setHidden(false);
        } else {
            item = new TYLegendView(at);
            addSubview(item);
        }
        const Entry& entry = m_entries.at(i);
        item->indicatorView()->setBackgroundColor(entry.colour.isValid() ? entry.colour : QColor(Qt::black));
        item->nameLabel()->setText(entry.name);
        if (entry.figureWithoutDecimals.isNull())
            item->palLabel()->setText(entry.figure);
        else
            item->palLabel()->setFigure(entry.figure, entry.figureWithoutDecimals);
        // This must follow the texts, as it measures the figure to divide the width.
        item->fitTexts();
        m_shown.insert(i, item);
    }
}
