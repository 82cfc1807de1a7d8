#pragma once
#include "ScrollView.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

class TYLegendView;

// The legend of the holdings donut: one item per holding side by side,
// scrolled sideways. Only the items in view exist, reused as the strip
// scrolls as a table reuses its cells: a book of ten thousand holdings
// lays out, draws and scrolls what one of three does.
class TYLegendStrip : public ScrollView
{
    Q_OBJECT
public:
    struct Entry
    {
        QColor colour;
        QString name;
        // The figure as it is to be read; the item fits it to its room.
        QString figure;
        // The same written without decimals, for want of room (null: the
        // figure's text without its decimals).
        QString figureWithoutDecimals = QString();
    };

    explicit TYLegendStrip(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // Replaces every item: entry i at (i × itemWidth, 0), as high as the
    // strip; the content is as wide as the items, and shows from the first.
    void setEntries(QList<Entry> entries, double itemWidth);
    const QList<Entry>& entries() const { return m_entries; }
    double itemWidth() const { return m_itemWidth; }

    // The item that shows entry index, or null while it is out of view.
    TYLegendView* itemForEntry(int index) const;
    // The items in view, left to right.
    QList<TYLegendView*> visibleItems() const;

protected:
    void didScroll() override;

private:
    void layoutItems();
    // Hides every item in view and keeps it for reuse.
    void retireAll();

    QList<Entry> m_entries;
    double m_itemWidth = 0;
    QHash<int, TYLegendView*> m_shown;
    QList<TYLegendView*> m_spare;
};
