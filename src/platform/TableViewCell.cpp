/*
 * Builds one table row, lays out its parts, paints its marks and runs the slide that uncovers the
 * delete button. Setters store a value and ask for layout or a repaint; layoutSubviews() and
 * draw() then work out the geometry, sharing accessoryRect() so that the space kept free and the
 * painted mark agree. The slide moves the row's content offset rather than each child, and the
 * delete button's frame lies in the same shifted coordinates. Taps on the edit control and the
 * delete button leave as signals, and the cell itself deletes no row.
 */
#include "TableViewCell.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kMargin = 15;
constexpr double kAccessoryGap = 10;
// Both the button's width and the distance the row slides, so that the slide uncovers exactly the
// button.
constexpr double kDeleteWidth = 72;
constexpr double kEditControlWidth = 38;
constexpr double kSlideDuration = 0.25;
}

TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : View(QRectF(0, 0, 320, 44), parent)
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(QColor(Qt::white));
    m_contentView = new View(bounds(), this);
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_textLabel = new Label(QRectF(), m_contentView);
    m_textLabel->setBackgroundColor(QBrush(Qt::NoBrush));
    if (style == StyleSubtitle)
        m_textLabel->setFont(Label::systemFont(18, true));
    else
        m_textLabel->setFont(Label::systemFont(18));
    // The style is fixed at construction, and layoutSubviews() counts on this label being there
    // for every style but the default.
    if (style != StyleDefault) {
        m_detailLabel = new Label(QRectF(), m_contentView);
        m_detailLabel->setBackgroundColor(QBrush(Qt::NoBrush));
        if (style == StyleSubtitle) {
            m_detailLabel->setFont(Label::systemFont(12));
            m_detailLabel->setTextColor(QColor(128, 128, 128));
        } else {
            m_detailLabel->setFont(Label::systemFont(17));
            m_detailLabel->setTextColor(QColor(142, 142, 147));
            m_detailLabel->setTextAlignment(style == StyleValue1 ? Qt::AlignRight : Qt::AlignLeft);
        }
    }
}

// Taking the view reserves no room yet: the text moves aside only in a layout that finds an image
// in it.
ImageView* TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView(QRectF());
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessoryType = type;
    setNeedsLayout();
    update();
}

void TableViewCell::setAccessoryView(View* view)
{
    if (view == m_accessoryView)
        return;
    // A view that has since moved to another parent is no longer this cell's to hide.
    if (m_accessoryView && m_accessoryView->superview() == this)
        m_accessoryView->setHidden(true);
    m_accessoryView = view;
    if (view) {
        addSubview(view);
        view->setHidden(false);
    }
    setNeedsLayout();
}

// A replaced view is deleted if it is still this cell's child; one that was moved elsewhere is
// left alone. The new one goes just under the content view, so the texts stay on top of it.
void TableViewCell::setSelectedBackgroundView(View* view)
{
    if (m_selectedBackground && m_selectedBackground != view && m_selectedBackground->superview() == this)
        m_selectedBackground->deleteLater();
    m_selectedBackground = view;
    if (view) {
        insertSubviewBelow(view, m_contentView);
        view->setHidden(!m_selected);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(View* view)
{
    if (m_backgroundView && m_backgroundView != view && m_backgroundView->superview() == this)
        m_backgroundView->deleteLater();
    m_backgroundView = view;
    if (view) {
        addSubview(view);
        // At the very back, so that the selected background, when shown, covers it.
        sendSubviewToBack(view);
    }
    setNeedsLayout();
}

// The second argument is ignored here and the change shows at once. Without a selected background
// view the repaint matters, as draw() then fills the row itself.
void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    if (m_selectedBackground)
        m_selectedBackground->setHidden(!selected || m_selectionStyle == SelectionStyleNone);
    update();
}

void TableViewCell::setEditing(bool editing, bool editable)
{
    // A row that may not be edited behaves as if the table were not editing: no minus, no shift,
    // and its accessory stays.
    m_editing = editing && editable;
    if (!m_editing)
        hideDeleteConfirmation();
    // Made the first time the row is edited, then kept and only hidden. The minus itself is
    // painted by draw(); this button takes the taps.
    if (m_editing && !m_editControl) {
        m_editControl = new Button(QRectF(0, 0, kEditControlWidth, 44));
        addSubview(m_editControl);
        m_editControl->addTarget(this, [this] { emit deleteControlTapped(); }, Control::TouchUpInside);
    }
    if (m_editControl)
        m_editControl->setHidden(!m_editing);
    setNeedsLayout();
    update();
}

void TableViewCell::showDeleteConfirmation(const QString& title)
{
    // A button still going out from an earlier hide would lie in the same place as the new one.
    dropLeavingDeleteButton();
    if (!m_deleteButton) {
        m_deleteButton = new Button(QRectF());
        addSubview(m_deleteButton);
        m_deleteButton->setBackgroundColor(QColor(255, 59, 48));
        m_deleteButton->setTitleColor(Qt::white, Control::Normal);
        m_deleteButton->titleLabel()->setFont(Label::systemFont(17));
        m_deleteButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_deleteButton->addTarget(this, [this] { emit deleteConfirmed(); }, Control::TouchUpInside);
        // Starts at the row's end as the row shows now and keeps to it while
        // the row slides, so that a tap right after the swipe finds it there.
        const QRectF end = deleteButtonFrame();
        // On a row 320 wide at rest this is 320 + 0 - 72 = 248. When the slide ends the frame is
        // at 320 and the offset is 72, which again shows at 248. If the row is caught 30 points
        // out while sliding back, 320 + 30 - 72 = 278 also shows at 248.
        m_deleteButton->setFrame(end.translated(contentOffset().x() - kDeleteWidth, 0));
    }
    m_deleteButton->setTitle(title, Control::Normal);
    bringSubviewToFront(m_deleteButton);
    // Offset and frame must change in the same animation: their movements cancel out, which holds
    // the button still on screen.
    View::animate(kSlideDuration, [this] {
        setContentOffset(QPointF(kDeleteWidth, 0));
        m_deleteButton->setFrame(deleteButtonFrame());
    });
}

// Without animation everything is reset at once, even the offset of a row whose button is already
// on its way out. With animation the button is handed to m_leavingDeleteButton and removed when
// the slide ends.
void TableViewCell::hideDeleteConfirmation(bool animated)
{
    if (!animated) {
        dropLeavingDeleteButton();
        if (m_deleteButton) {
            m_deleteButton->removeFromSuperview();
            // Deleted later, not here, because this can be reached from a listener of
            // deleteConfirmed, while the button's own tap is still being handled.
            m_deleteButton->deleteLater();
            m_deleteButton = nullptr;
        }
        setContentOffset(QPointF());
        return;
    }
    // Keeps setEditing(false) on an ordinary row from starting a slide.
    if (!m_deleteButton)
        return;
    // The button goes out right of the content as the row slides back, and
    // is gone once the row is back in place.
    QPointer<Button> leaving = m_deleteButton;
    // Cleared before the slide, so that showsDeleteConfirmation() is false at once and layout and
    // hit testing no longer deal with the button.
    m_deleteButton = nullptr;
    dropLeavingDeleteButton();
    m_leavingDeleteButton = leaving;
    // A tap on the button while it goes out must not confirm the deletion.
    leaving->setUserInteractionEnabled(false);
    leaving->setFrame(deleteButtonFrame());
    QPointer<TableViewCell> self(this);
    View::animate(kSlideDuration, [this] { setContentOffset(QPointF()); }, [self, leaving](bool) {
        // By the time the slide ends the cell may be gone, or another button may have taken this
        // one's place; only the button this slide began with is dropped.
        if (self && leaving && self->m_leavingDeleteButton == leaving)
            self->dropLeavingDeleteButton();
    });
}

void TableViewCell::dropLeavingDeleteButton()
{
    if (m_leavingDeleteButton) {
        m_leavingDeleteButton->removeFromSuperview();
        m_leavingDeleteButton->deleteLater();
    }
    m_leavingDeleteButton = nullptr;
}

// Resets only the delete button and the selection. Texts, image and accessory stay as the last row
// left them, so whoever fills the cell must set each of them again.
void TableViewCell::prepareForReuse()
{
    hideDeleteConfirmation(false);
    setSelected(false);
}

// A custom view wins over the accessory type. On a 320 by 44 row the built-in mark gets x = 320 -
// 10 - 12 = 298 and y = (44 - 14) / 2 = 15. With neither, the result is an empty strip at the
// right edge.
QRectF TableViewCell::accessoryRect() const
{
    const QRectF b(QPointF(0, 0), frame().size());
    if (m_accessoryView) {
        const QSizeF s = m_accessoryView->frame().size();
        return QRectF(b.width() - kAccessoryGap - s.width(), (b.height() - s.height()) / 2, s.width(), s.height());
    }
    if (m_accessoryType != AccessoryNone)
        return QRectF(b.width() - kAccessoryGap - 12, (b.height() - 14) / 2, 12, 14);
    return QRectF(b.width(), 0, 0, b.height());
}

void TableViewCell::layoutSubviews()
{
    const QSizeF size = frame().size();
    const double editShift = m_editing ? kEditControlWidth : 0;
    if (m_editControl)
        m_editControl->setFrame(QRectF(0, 0, kEditControlWidth, size.height()));
    const QRectF acc = accessoryRect();
    const bool accessoryShown = m_accessoryView || m_accessoryType != AccessoryNone;
    // With a built-in mark on a 320 wide row the content ends at 298 - 5 = 293. While editing the
    // accessory gives up its room: the content then runs from 38 to 320.
    const double contentRight = accessoryShown && !m_editing ? acc.x() - 5 : size.width();
    m_contentView->setFrame(QRectF(editShift, 0, std::max(0.0, contentRight - editShift), size.height()));
    if (m_accessoryView) {
        m_accessoryView->setFrame(acc);
        // Set from the editing state at each layout, so a value set elsewhere lasts only until the
        // next one.
        m_accessoryView->setHidden(m_editing);
    }
    if (m_backgroundView)
        m_backgroundView->setFrame(QRectF(QPointF(0, 0), size));
    if (m_selectedBackground)
        m_selectedBackground->setFrame(QRectF(QPointF(0, 0), size));

    const double w = m_contentView->frame().width();
    const double h = size.height();
    double x = kMargin;
    if (m_imageView && !m_imageView->image().isNull()) {
        const QSizeF is = m_imageView->image().size();
        m_imageView->setFrame(QRectF(kMargin, (h - is.height()) / 2, is.width(), is.height()));
        // An image 40 wide moves the text to 15 + 40 + 15 = 70. The image keeps its own size and
        // is not scaled to the row.
        x = kMargin + is.width() + kMargin;
    }
    // Never negative, even where margins and image need more than the content's width.
    const double textW = std::max(0.0, w - x - kMargin);
    switch (m_style) {
    case StyleDefault:
        m_textLabel->setFrame(QRectF(x, 0, textW, h));
        break;
    case StyleSubtitle:
        // At a height of 44 the title's box runs from 3.52 to 25.52 and the detail's from 24.64 to
        // 40.48, so the two overlap slightly.
        m_textLabel->setFrame(QRectF(x, h * 0.08, textW, h * 0.5));
        m_detailLabel->setFrame(QRectF(x, h * 0.56, textW, h * 0.36));
        break;
    case StyleValue1: {
        // With no detail text the title may use the whole row, as a phone's
        // value-1 cell sizes its labels to their texts.
        const bool detailShown = m_detailLabel && !m_detailLabel->text().isEmpty();
        m_textLabel->setFrame(QRectF(x, 0, detailShown ? textW * 0.5 : textW, h));
        m_detailLabel->setFrame(QRectF(x + textW * 0.5, 0, textW * 0.5, h));
        break;
    }
    case StyleValue2:
        // With 290 points for text the title gets 87, and the detail starts at 15 + 87 + 6 = 108
        // and is 197 wide, ending at the same right margin as in the other styles.
        m_textLabel->setFrame(QRectF(x, 0, textW * 0.3, h));
        m_detailLabel->setFrame(QRectF(x + textW * 0.3 + 6, 0, textW * 0.7 - 6, h));
        break;
    }
    // Set only when it changed: setting it again would stop the button's
    // keeping to the row's end while the row slides.
    if (m_deleteButton && m_deleteButton->frame() != deleteButtonFrame())
        m_deleteButton->setFrame(deleteButtonFrame());
}

QRectF TableViewCell::deleteButtonFrame() const
{
    return QRectF(frame().width(), 0, kDeleteWidth, frame().height());
}

// The point includes the content offset, so taking the offset away gives the place on screen. On a
// 320 wide row slid by 72, a tap seen at 250 arrives as 322, and 322 - 72 = 250 lies past 248,
// which makes it the button's.
View* TableViewCell::hitTest(const QPointF& point)
{
    View* hit = View::hitTest(point);
    // While the row slides aside, the button is drawn at the row's end but
    // its frame already lies where the slide ends; the row's end as shown is
    // the button's from the start.
    if (hit && m_deleteButton && point.x() - contentOffset().x() >= frame().width() - kDeleteWidth)
        return m_deleteButton;
    return hit;
}

void TableViewCell::draw(QPainter& painter)
{
    View::draw(painter);
    const QRectF b(QPointF(0, 0), frame().size());
    painter.setRenderHint(QPainter::Antialiasing);
    // Only where no selected background view does this job.
    if (m_selected && m_selectionStyle != SelectionStyleNone && !m_selectedBackground)
        painter.fillRect(b, m_selectionStyle == SelectionStyleBlue ? QColor(0, 122, 255) : QColor(217, 217, 217));
    if (m_editing) {
        // The red minus that offers the delete button.
        const QRectF c(10, (b.height() - 20) / 2, 20, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 59, 48));
        painter.drawEllipse(c);
        painter.fillRect(QRectF(c.x() + 5, c.center().y() - 1, 10, 2), Qt::white);
    }
    // The same conditions under which layoutSubviews() leaves room for the mark; change both
    // together.
    if (!m_accessoryView && !m_editing && m_accessoryType != AccessoryNone) {
        const QRectF a = accessoryRect();
        painter.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath p;
        if (m_accessoryType == AccessoryDisclosureIndicator) {
            p.moveTo(a.x() + 3, a.y());
            p.lineTo(a.x() + 9, a.center().y());
            p.lineTo(a.x() + 3, a.bottom());
        } else {
            painter.setPen(QPen(QColor(0, 122, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.moveTo(a.x(), a.center().y());
            p.lineTo(a.x() + 4, a.bottom() - 2);
            p.lineTo(a.right(), a.y());
        }
        painter.drawPath(p);
    }
    // Inset at the left by the plain text margin, whatever image or edit control the row has, and
    // running to the right edge.
    if (m_separator)
        painter.fillRect(QRectF(kMargin, b.height() - 1, b.width() - kMargin, 1), QColor(200, 199, 204));
}
