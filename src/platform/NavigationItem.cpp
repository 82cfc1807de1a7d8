/*
 * Holds the title, title view and bar items of one screen and emits changed whenever a setter
 * alters them or an adopted bar item reports a change of its own. New bar items pass through adopt
 * and dropped ones through release. Everything is held by weak pointers, so the getters cope with
 * items deleted elsewhere.
 */
#include "NavigationItem.h"

#include "BarButtonItem.h"
#include "View.h"

NavigationItem::NavigationItem(QObject* parent)
    : QObject(parent)
{
}

NavigationItem::~NavigationItem()
{
    // The bar makes the title view its own subview, so it is not a child of this object and has to
    // be deleted here; null is harmless.
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString& title)
{
    m_title = title;
    emit changed();
}

View* NavigationItem::titleView() const
{
    return m_titleView;
}

void NavigationItem::setTitleView(View* view)
{
    if (m_titleView == view)
        return;
    if (m_titleView)
        m_titleView->deleteLater();
    m_titleView = view;
    emit changed();
}

void NavigationItem::adopt(BarButtonItem* item)
{
    if (!item)
        return;
    // An item that already has a parent keeps that owner.
    if (!item->parent())
        item->setParent(this);
    // Unique, because an item kept across setRightBarButtonItems is adopted again and would
    // otherwise signal twice.
    connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

void NavigationItem::release(BarButtonItem* item)
{
    if (!item)
        return;
    // The item is not deleted: if this object is its parent, it lives on until this object goes.
    disconnect(item, nullptr, this, nullptr);
    // The bar no longer shows it.
    if (item->customView())
        item->customView()->setHidden(true);
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item)
{
    if (m_left == item)
        return;
    release(m_left);
    m_left = item;
    adopt(item);
    emit changed();
}

BarButtonItem* NavigationItem::leftBarButtonItem() const
{
    return m_left;
}

BarButtonItem* NavigationItem::rightBarButtonItem() const
{
    for (const auto& i : m_right)
        if (i)
            return i;
    return nullptr;
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

QList<BarButtonItem*> NavigationItem::rightBarButtonItems() const
{
    QList<BarButtonItem*> out;
    for (const auto& i : m_right)
        if (i)
            out.append(i);
    return out;
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items)
{
    // Items present in both lists are not released, so their views are not hidden.
    for (const auto& old : m_right)
        if (old && !items.contains(old.data()))
            release(old);
    m_right.clear();
    for (BarButtonItem* i : items) {
        adopt(i);
        m_right.append(i);
    }
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBack = hides;
    emit changed();
}
