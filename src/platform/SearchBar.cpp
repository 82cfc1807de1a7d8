/*
 * Builds a search bar from a text field, a cancel button and an optional scope row, and turns
 * their events into delegate calls and Qt signals. The bar is its field's delegate, so the start
 * and end of editing and the return key arrive here and are passed on. The delegate is looked up
 * at each event, and the signals go out whether or not there is one. Changes to the cancel button
 * or scope row set a flag and ask for layout, and layoutSubviews() works out the frames from the
 * flags.
 */
#include "SearchBar.h"

#include "Button.h"
#include "Label.h"
#include "SearchBarDelegate.h"
#include "SegmentedControl.h"
#include "TextField.h"

#include <QPainter>

namespace {
constexpr double kCancelWidth = 60;
}

SearchBar::SearchBar(const QRectF& frame, QWidget* parent)
    : View(frame.isNull() ? QRectF(0, 0, 320, kBarHeight) : frame, parent)
{
    setBackgroundColor(QColor(201, 201, 206));
    m_field = new TextField(QRectF(), this);
    m_field->setBorderStyle(TextField::BorderStyleRoundedRect);
    m_field->setFont(Label::systemFont(14));
    m_field->setClearButtonMode(TextField::ViewModeWhileEditing);
    m_field->setReturnKeyType(TextField::ReturnSearch);
    m_field->setDelegate(this);
    m_field->addTarget(this, [this] {
        // Read once, so the signal carries the same text the delegate was given even if the
        // delegate changes the field.
        const QString t = m_field->text();
        if (SearchBarDelegate* d = barDelegate())
            d->textDidChange(this, t);
        emit textEdited(t);
    }, TextField::EditingChanged);
    m_cancel = new Button(QRectF(), this);
    m_cancel->setTitle(QStringLiteral("取消"), Control::Normal);
    m_cancel->setTitleColor(Qt::white, Control::Normal);
    m_cancel->titleLabel()->setFont(Label::systemFont(15));
    m_cancel->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_cancel->setHidden(true);
    // The bar only reports the tap; clearing the text, hiding the button and closing the keyboard
    // are up to the listener.
    m_cancel->addTarget(this, [this] {
        if (SearchBarDelegate* d = barDelegate())
            d->searchBarCancelButtonClicked(this);
        emit cancelClicked();
    }, Control::TouchUpInside);
    // View's constructor set the frame before the field existed.
    layoutSubviews();
}

SearchBarDelegate* SearchBar::barDelegate() const
{
    return m_delegate ? dynamic_cast<SearchBarDelegate*>(m_delegate.data()) : nullptr;
}

QString SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::setText(const QString& text)
{
    m_field->setText(text);
}

QString SearchBar::placeholder() const
{
    return m_field->placeholder();
}

void SearchBar::setPlaceholder(const QString& text)
{
    m_field->setPlaceholder(text);
}

void SearchBar::setTintColor(const QColor& c)
{
    m_tint = c;
    if (m_scopeBar)
        m_scopeBar->setTintColor(c);
    update();
}

void SearchBar::setBackgroundImage(const Image& image)
{
    m_background = image;
    update();
}

void SearchBar::setScopeButtonTitles(const QStringList& titles)
{
    m_scopes = titles;
    // The selection survives new titles where it can: index 2 with only two titles left becomes 1,
    // and an empty list resets it to 0.
    m_scopeIndex = titles.isEmpty() ? 0 : std::clamp(m_scopeIndex, 0, int(titles.size()) - 1);
    rebuildScopeBar();
}

void SearchBar::rebuildScopeBar()
{
    if (m_scopeBar) {
        m_scopeBar->removeFromSuperview();
        // Deletion waits for the event loop, since new titles may be set from inside this
        // control's own value-changed action.
        m_scopeBar->deleteLater();
        m_scopeBar = nullptr;
    }
    if (m_scopes.isEmpty())
        return;
    m_scopeBar = new SegmentedControl(m_scopes);
    m_scopeBar->setTintColor(m_tint);
    // Selected before the target is added, so building the row cannot reach the delegate.
    m_scopeBar->setSelectedSegmentIndex(m_scopeIndex);
    m_scopeBar->addTarget(this, [this] {
        m_scopeIndex = m_scopeBar->selectedSegmentIndex();
        if (SearchBarDelegate* d = barDelegate())
            d->selectedScopeButtonIndexDidChange(this, m_scopeIndex);
        emit scopeChanged(m_scopeIndex);
    }, Control::ValueChanged);
    addSubview(m_scopeBar);
    m_scopeBar->setHidden(!m_showsScopeBar);
    setNeedsLayout();
}

int SearchBar::selectedScopeButtonIndex() const
{
    return m_scopeIndex;
}

void SearchBar::setSelectedScopeButtonIndex(int index)
{
    if (m_scopes.isEmpty())
        return;
    // With three scopes, 5 becomes 2 and -1 becomes 0. Without scopes the call is ignored, as
    // there is no valid range to clamp to.
    m_scopeIndex = std::clamp(index, 0, int(m_scopes.size()) - 1);
    if (m_scopeBar)
        m_scopeBar->setSelectedSegmentIndex(m_scopeIndex);
}

void SearchBar::setShowsScopeBar(bool on)
{
    m_showsScopeBar = on;
    if (m_scopeBar)
        m_scopeBar->setHidden(!on);
    setNeedsLayout();
}

void SearchBar::setShowsCancelButton(bool on, bool)
{
    m_showsCancel = on;
    m_cancel->setHidden(!on);
    setNeedsLayout();
    // Laid out before returning, so the field already has its new width when the caller goes on.
    layoutIfNeeded();
}

bool SearchBar::becomeFirstResponder()
{
    return m_field->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    return m_field->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const
{
    return m_field->isFirstResponder();
}

QSizeF SearchBar::sizeThatFits(const QSizeF& size) const
{
    // The row needs both the flag and titles to count: the height is 88 with it and 44 without. A
    // width of zero or less falls back to the current one.
    const bool scopes = m_showsScopeBar && !m_scopes.isEmpty();
    return QSizeF(size.width() > 0 ? size.width() : frame().width(), kBarHeight + (scopes ? kScopeBarHeight : 0));
}

// At width 320 the field spans 8 to 312, or 8 to 254 with the cancel button, which then takes 256
// to 316. The field's width is held at 0 or more for very narrow bars. The scope row is placed
// even while hidden, so it is in position when shown.
void SearchBar::layoutSubviews()
{
    const double w = frame().width();
    const double right = m_showsCancel ? w - kCancelWidth - 6 : w - 8;
    m_field->setFrame(QRectF(8, 8, std::max(0.0, right - 8), kBarHeight - 16));
    m_cancel->setFrame(QRectF(w - kCancelWidth - 4, 7, kCancelWidth, kBarHeight - 14));
    if (m_scopeBar)
        m_scopeBar->setFrame(QRectF(8, kBarHeight + 7, w - 16, kScopeBarHeight - 14));
}

void SearchBar::draw(QPainter& painter)
{
    View::draw(painter);
    // Drawn after the base class, so the image covers the background colour; a null image leaves
    // the colour visible.
    if (!m_background.isNull())
        m_background.draw(painter, QRectF(QPointF(0, 0), frame().size()));
}

bool SearchBar::textFieldShouldBeginEditing(TextField*)
{
    SearchBarDelegate* d = barDelegate();
    // Without a delegate, editing may begin.
    return !d || d->searchBarShouldBeginEditing(this);
}

void SearchBar::textFieldDidBeginEditing(TextField*)
{
    // The signal goes out before the delegate call, the reverse of text, scope and cancel events.
    // A search controller connected to it has therefore begun its search by the time the delegate
    // hears.
    emit editingBegan();
    if (SearchBarDelegate* d = barDelegate())
        d->searchBarTextDidBeginEditing(this);
}

void SearchBar::textFieldDidEndEditing(TextField*)
{
    if (SearchBarDelegate* d = barDelegate())
        d->searchBarTextDidEndEditing(this);
}

bool SearchBar::textFieldShouldReturn(TextField*)
{
    if (SearchBarDelegate* d = barDelegate())
        d->searchBarSearchButtonClicked(this);
    // Nothing here gives up the keyboard; a delegate that wants it closed calls
    // resignFirstResponder().
    return false;
}
