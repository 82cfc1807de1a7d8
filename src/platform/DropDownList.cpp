/*
 * Shows a table of strings under an anchor button by animating the list's height from zero, and
 * reverses that to close. The list is its own table's data source and delegate, so a tapped row
 * arrives in didSelectRowAtIndexPath and goes on to pick(). m_open gates show(), close() and
 * pick(), and the list deletes itself once the closing animation has finished.
 */
#include "DropDownList.h"

#include "Button.h"
#include "DropDownListDelegate.h"
#include "Label.h"
#include "TableView.h"
#include "TableViewCell.h"

DropDownList::DropDownList(Button* anchor, double height, const QStringList& items, QObject* delegate)
    : View(QRectF())
    , m_anchor(anchor)
    , m_delegate(delegate)
    , m_items(items)
    , m_height(std::max(0.0, height))
{
    setBackgroundColor(QColor(39, 39, 39));
    m_table = new TableView(QRectF(), this);
    m_table->setBackgroundColor(QColor(39, 39, 39));
    m_table->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_table->setRowHeight(kRowHeight);
    m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
}

void DropDownList::show()
{
    View* host = m_anchor ? m_anchor->superview() : nullptr;
    if (!host || m_open)
        return;
    const QRectF a = m_anchor->frame();
    // Starts with no height at the anchor's bottom edge, in the coordinates of the superview they
    // share.
    setFrame(QRectF(a.left(), a.bottom(), a.width(), 0));
    // The table follows the list's height as it opens; made full height
    // here, it would grow past the list and its last rows could never be
    // scrolled into view.
    m_table->setFrame(QRectF(0, 0, a.width(), 0));
    host->addSubview(this);
    m_open = true;
    View::animate(kDuration, [this, a] { setFrame(QRectF(a.left(), a.bottom(), a.width(), m_height)); });
}

void DropDownList::close()
{
    if (!m_open)
        return;
    // Cleared before the animation starts, so a second close() or a tap on a row while the list
    // shrinks does nothing.
    m_open = false;
    const QRectF f = frame();
    QPointer<DropDownList> self(this);
    View::animate(
        kDuration, [this, f] { setFrame(QRectF(f.left(), f.top(), f.width(), 0)); },
        [self](bool) {
            // The list may be destroyed before the animation ends, for example together with its
            // superview.
            if (self) {
                self->removeFromSuperview();
                self->deleteLater();
            }
        });
}

TableViewCell* DropDownList::cellForRowAtIndexPath(TableView* table, const IndexPath& p)
{
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("drop down cell"));
    // The styling is done once per cell; a reused cell only gets a new text.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::StyleDefault, QStringLiteral("drop down cell"));
        cell->setBackgroundColor(QBrush(Qt::NoBrush));
        cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
        cell->textLabel()->setTextColor(QColor(239, 239, 239));
        cell->textLabel()->setTextAlignment(Qt::AlignHCenter);
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    }
    cell->textLabel()->setText(m_items.value(p.row));
    return cell;
}

void DropDownList::didSelectRowAtIndexPath(TableView*, const IndexPath& p)
{
    pick(p.row);
}

void DropDownList::pick(int row)
{
    if (!m_open || row < 0 || row >= m_items.size())
        return;
    if (m_anchor)
        m_anchor->setTitle(m_items[row], Control::Normal);
    // Closing comes first so that the delegate finds isOpen() false. The list pointer stays valid
    // during the call, because deletion goes through deleteLater.
    close();
    // The delegate is held as a QObject so that its destruction can be noticed, and has to be cast
    // across to the interface. One that is gone or does not implement it is skipped.
    if (auto* d = m_delegate ? dynamic_cast<DropDownListDelegate*>(m_delegate.data()) : nullptr)
        d->dropDownDidFinish(this);
}
