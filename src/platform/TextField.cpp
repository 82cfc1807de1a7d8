/*
 * Puts a one-line Qt editor inside a touch control and keeps the two in step. The control holds
 * the look, the side views, the clear button and the editing state; the editor holds the caret,
 * the selection and the visible text. Keys and input-method events go through the editor's
 * overrides to the shared editing rules, which call back into the host methods here to read or
 * replace the editor's text, ask the delegate and announce a change. Setters store a value, then
 * recompute the look or the geometry from the stored fields. Touches are turned into mouse events
 * for the editor, but only once the field is editing.
 */
#include "TextField.h"

#include "EditMenu.h"
#include "FirstResponder.h"
#include "Label.h"
#include "TextFieldDelegate.h"
#include "Touch.h"
#include "TouchRouter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <cmath>

namespace {
// Inset of the text at both sides; a background image adds 4 more, so the text then starts at 8.
constexpr double kPad = 4;
constexpr double kClearSize = 19;
// Room QLineEdit keeps around its text (margins and caret).
constexpr double kEditorSlack = 6;
// A touch must travel further than this, from start to end, to count as a drag in touchesEnded.
constexpr double kDragDistance = 4;

// Qt's line editor under the field. Key and input-method events pass the
// field's editing rules first; the context menu is the platform's own.
class LineEditor : public QLineEdit
{
public:
    LineEditor(TextEditing* rules, QWidget* parent)
        : QLineEdit(parent)
        , m_rules(rules)
    {
    }
    // These open the protected handlers to the field. The call is virtual and lands in the
    // overrides below, so a key handed over by the field still passes the rules.
    void handleKey(QKeyEvent* e) { keyPressEvent(e); }
    void handleInputMethod(QInputMethodEvent* e) { inputMethodEvent(e); }
    // True once after a key the editor left to its parents, so that the field
    // does not hand that same key back to it.
    bool takePassedUp()
    {
        // Reading clears the flag, so one passed-up key holds back one key only.
        const bool was = m_passedUp;
        m_passedUp = false;
        return was;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Reset before the early return for Tab, which would otherwise leave the answer for an
        // earlier key standing.
        m_passedUp = false;
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            // Focus moves between inputs through the first responder only.
            e->accept();
            return;
        }
        // The lambda names QLineEdit's handler explicitly; a virtual call from there would come
        // back into this override and recurse.
        if (!m_rules)
            QLineEdit::keyPressEvent(e);
        else
            m_rules->keyPress(e, [this, e] { QLineEdit::keyPressEvent(e); });
        // Qt offers an ignored key to the parent widget, which is the field. The flag lets
        // TextField::keyPressEvent see that the editor has already tried it.
        m_passedUp = !e->isAccepted();
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (!m_rules)
            return QLineEdit::inputMethodEvent(e);
        m_rules->inputMethod(e, [this](QInputMethodEvent* ev) { QLineEdit::inputMethodEvent(ev); });
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (m_rules)
            m_rules->showMenu(e->reason() == QContextMenuEvent::Mouse ? QPointF(mapTo(window(), e->pos())) : QPointF());
        // Accepted even without rules: an ignored event would go on to the field, whose own
        // handler opens the menu too.
        e->accept();
    }
    // Keeps Qt's focus chain from moving the focus out of the editor.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Turns null by itself when the rules are destroyed, which is why each override tests it
    // before use.
    QPointer<TextEditing> m_rules;
    bool m_passedUp = false;
};

// The cast is unchecked. It holds because the constructor creates m_edit as a LineEditor; an
// editor of another class there would break it.
LineEditor* lineEditor(QLineEdit* e)
{
    return static_cast<LineEditor*>(e);
}
} // namespace

TextField::TextField(const QRectF& frame, QWidget* parent)
    : Control(frame, parent)
    , m_font(Label::systemFont(17))
{
    // The rules come first because the editor takes them in its constructor, and the look and
    // placement come last because both work on m_edit.
    m_rules = new TextEditing(this, this);
    m_edit = new LineEditor(m_rules, this);
    m_edit->setFrame(false);
    m_edit->setAutoFillBackground(false);
    m_edit->setAcceptDrops(false);
    m_edit->setDragEnabled(false);
    // Touches reach the field through the window's router, which hands them
    // on to the editor; Qt focus follows the first responder only.
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    // NoFocus stops clicks and Tab from giving focus, while the explicit setFocus in
    // responderDidBegin still works.
    m_edit->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    setCursor(Qt::IBeamCursor);
    applyLook();
    placeEditor();
}

TextField::~TextField()
{
    // The editor goes before the rules it calls.
    delete m_edit;
    m_edit = nullptr;
}

TextFieldDelegate* TextField::fieldDelegate() const
{
    // Null both when there is no delegate and when it does not implement this interface. Callers
    // that ask permission take null as consent.
    return m_delegate ? dynamic_cast<TextFieldDelegate*>(m_delegate.data()) : nullptr;
}

// Rebuilds the editor's settings from the stored fields, so setters may call it in any order.
// didChange calls it too, since the font size depends on the text.
void TextField::applyLook()
{
    QPalette pal = m_edit->palette();
    // The three groups get equal colours, so the text and the selection look the same when the
    // window is inactive or the field disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Window, Qt::transparent);
        pal.setColor(group, QPalette::Text, m_color);
        pal.setColor(group, QPalette::HighlightedText, m_color);
        pal.setColor(group, QPalette::Highlight, QColor(0, 122, 255, 90));
        pal.setColor(group, QPalette::PlaceholderText, QColor(178, 178, 178));
    }
    m_edit->setPalette(pal);
    // Only the horizontal part of the alignment counts; the text stays centred vertically.
    m_edit->setAlignment((m_align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    m_edit->setEchoMode(m_secure ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setPlaceholderText(m_placeholder);
    m_edit->setFont(displayedFont());
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (m_keyboard == KeyboardNumberPad)
        hints = Qt::ImhDigitsOnly;
    else if (m_keyboard == KeyboardDecimalPad)
        hints = Qt::ImhFormattedNumbersOnly;
    else if (m_keyboard == KeyboardPhonePad)
        hints = Qt::ImhDialableCharactersOnly;
    else if (m_keyboard == KeyboardEmail)
        hints = Qt::ImhEmailCharactersOnly;
    // Added to the keyboard's hint, not put in its place, so a secure number pad still asks for
    // digits.
    if (m_secure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    m_edit->setInputMethodHints(hints);
    update();
}

// Needed after whatever changes textRect: the side views, the clear button, the background, the
// editing state, or text turning empty or non-empty.
void TextField::placeEditor()
{
    if (!m_edit)
        return;
    m_edit->setGeometry(textRect().toRect());
    // A narrower text area shrinks the text (or the placeholder) further.
    m_edit->setFont(displayedFont());
}

// Sets both copies of the text, the rules' accepted one and the editor's visible one; they must
// agree, since later edits are judged against the accepted text. EditingChanged is not sent from
// here.
void TextField::setText(const QString& text)
{
    m_rules->reset(text);
    m_edit->setText(text);
    applyLook();
    placeEditor();
    showFromStart();
}

void TextField::showFromStart()
{
    // The editor scrolls its text to keep the caret in sight, and the caret
    // sits after the text: a figure wider than the field, not being edited,
    // lost its first digits at the left edge, where a cut "8" reads as a "3".
    // Taking the keyboard puts the caret after the text again.
    if (!m_editing)
        m_edit->home(false);
}

void TextField::setPlaceholder(const QString& text)
{
    m_placeholder = text;
    applyLook();
}

void TextField::setFont(const QFont& font)
{
    m_font = font;
    applyLook();
}

void TextField::setTextColor(const QColor& color)
{
    m_color = color;
    applyLook();
}

void TextField::setTextAlignment(Qt::Alignment a)
{
    m_align = a;
    applyLook();
}

void TextField::setAdjustsFontSizeToFitWidth(bool on)
{
    m_shrink = on;
    applyLook();
}

// The lower limit, in pixels, for the shrinking in displayedFont. A font already at or below it is
// left as it is.
void TextField::setMinimumFontSize(double size)
{
    m_minSize = size;
    applyLook();
}

void TextField::setSecureTextEntry(bool on)
{
    m_secure = on;
    applyLook();
}

// This only advises the input method. Which characters are accepted is up to the should-change
// check.
void TextField::setKeyboardType(KeyboardType t)
{
    m_keyboard = t;
    applyLook();
}

// The border takes no part in textRect, so a repaint is enough; a background image widens the
// insets and has to place the editor again.
void TextField::setBorderStyle(BorderStyle s)
{
    m_border = s;
    update();
}

void TextField::setBackground(const Image& image)
{
    m_background = image;
    placeEditor();
    update();
}

void TextField::setClearButtonMode(ViewMode mode)
{
    m_clearMode = mode;
    setNeedsLayout();
    placeEditor();
    update();
}

void TextField::setLeftView(View* view)
{
    // The old view is hidden but stays a subview. The superview test leaves alone a view that has
    // since moved to another parent.
    if (m_leftView && m_leftView != view && m_leftView->superview() == this)
        m_leftView->setHidden(true);
    m_leftView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
    placeEditor();
}

void TextField::setRightView(View* view)
{
    if (m_rightView && m_rightView != view && m_rightView->superview() == this)
        m_rightView->setHidden(true);
    m_rightView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
    placeEditor();
}

void TextField::setLeftViewMode(ViewMode mode)
{
    m_leftMode = mode;
    setNeedsLayout();
    placeEditor();
}

void TextField::setRightViewMode(ViewMode mode)
{
    m_rightMode = mode;
    setNeedsLayout();
    placeEditor();
}

bool TextField::shows(ViewMode mode) const
{
    // The side views and the clear button share this decision. It depends on m_editing, so both
    // responder callbacks must lay out and place the editor again.
    switch (mode) {
    case ViewModeNever: return false;
    case ViewModeAlways: return true;
    case ViewModeWhileEditing: return m_editing;
    case ViewModeUnlessEditing: return !m_editing;
    }
    return false;
}

void TextField::layoutSubviews()
{
    const QSizeF s = frame().size();
    if (m_leftView) {
        const QSizeF l = m_leftView->frame().size();
        // Keeps the view's own size and centres it: 20 high in a field 44 high gives y = 12. A
        // taller view gets a negative y and overhangs both edges equally.
        m_leftView->setFrame(QRectF(0, (s.height() - l.height()) / 2, l.width(), l.height()));
        m_leftView->setHidden(!shows(m_leftMode));
    }
    if (m_rightView) {
        const QSizeF r = m_rightView->frame().size();
        m_rightView->setFrame(QRectF(s.width() - r.width(), (s.height() - r.height()) / 2, r.width(), r.height()));
        m_rightView->setHidden(!shows(m_rightMode));
    }
    placeEditor();
}

// An empty rectangle means there is no button; drawing, hit testing and textRect rely on that. In
// a 200 by 44 field without a right view the button starts at x = 200 - 19 - 6 = 175 and y = 12.5.
QRectF TextField::clearButtonRect() const
{
    if (!shows(m_clearMode) || text().isEmpty())
        return QRectF();
    double right = frame().width();
    if (m_rightView && shows(m_rightMode))
        right -= m_rightView->frame().width();
    return QRectF(right - kClearSize - 6, (frame().height() - kClearSize) / 2, kClearSize, kClearSize);
}

QRectF TextField::textRect() const
{
    // A visible side view takes the place of the inset and is not added to it: a left view 30 wide
    // starts the text at 30, not 34.
    double left = kPad + (m_background.isNull() ? 0 : 4);
    double right = frame().width() - kPad - (m_background.isNull() ? 0 : 4);
    if (m_leftView && shows(m_leftMode))
        left = std::max(left, m_leftView->frame().width());
    if (m_rightView && shows(m_rightMode))
        right = std::min(right, frame().width() - m_rightView->frame().width());
    // With the button at 175 in a plain field 200 wide, the right edge moves from 196 to 171,
    // which leaves 167 for the text.
    const QRectF clear = clearButtonRect();
    if (!clear.isEmpty())
        right = std::min(right, clear.left() - 4);
    // The width stops at zero when the side views leave no room.
    return QRectF(left, 0, std::max(0.0, right - left), frame().height());
}

QFont TextField::displayedFont() const
{
    QFont f = m_font;
    // Secure text is measured as a row of bullets, one per character, because that is what has to
    // fit.
    const QString t = text();
    // An empty field shows its placeholder, which must fit as the text would.
    const QString shown = t.isEmpty() ? m_placeholder : m_secure ? QString(t.size(), QChar(0x25CF)) : t;
    if (!m_shrink || shown.isEmpty())
        return f;
    const double width = textRect().width() - kEditorSlack;
    // In pixels, as a label shrinks: the phone's sizes are pixel sizes, and a
    // point is a third larger here, so that a field stepping in points stopped
    // at 13 px with "899100000000.00" still too wide where 12 px fits it.
    int px = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF()));
    // Steps down a pixel at a time until the text fits or the minimum is reached, where it may
    // still be too wide. The first test measures the font as set, so one that fits is returned
    // unchanged.
    while (px > m_minSize && QFontMetricsF(f).horizontalAdvance(shown) > width) {
        --px;
        f.setPixelSize(px);
    }
    return f;
}

bool TextField::becomeFirstResponder()
{
    // Qt focus is not taken here; responderDidBegin does that.
    return FirstResponder::become(this);
}

bool TextField::resignFirstResponder()
{
    return FirstResponder::resign(this);
}

bool TextField::isFirstResponder() const
{
    return FirstResponder::isFirstResponder(this);
}

bool TextField::responderShouldBegin()
{
    // A disabled field refuses without asking the delegate.
    if (!isEnabled())
        return false;
    TextFieldDelegate* d = fieldDelegate();
    return !d || d->textFieldShouldBeginEditing(this);
}

void TextField::responderDidBegin()
{
    // Set before the layout, which depends on it, and before the delegate and the actions, which
    // then find the field already editing.
    m_editing = true;
    m_edit->setFocus(Qt::OtherFocusReason);
    // Taking the keyboard puts the caret after the text, as on the phone.
    m_edit->end(false);
    setNeedsLayout();
    placeEditor();
    update();
    if (TextFieldDelegate* d = fieldDelegate())
        d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(EditingDidBegin);
}

void TextField::responderDidEnd()
{
    // Cleared first: showFromStart does nothing while the field is editing, and textRect must
    // already leave out what shows only then.
    m_editing = false;
    // Drops a drag in progress, so later moves of that touch no longer reach the editor.
    m_forwarding = false;
    // A menu opened by another input stays up.
    if (EditMenu* menu = EditMenu::current(); menu && menu->owner() == this)
        EditMenu::dismiss();
    m_edit->deselect();
    m_edit->clearFocus();
    setNeedsLayout();
    placeEditor();
    showFromStart();
    update();
    if (TextFieldDelegate* d = fieldDelegate())
        d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(EditingDidEnd);
}

// ---- editing

QString TextField::editorText() const
{
    return m_edit->text();
}

int TextField::editorPosition() const
{
    return m_edit->cursorPosition();
}

// Qt gives the selection's ends in order, not which one is fixed, so the anchor is the end where
// the caret is not. With 1 to 4 selected, a caret at 1 gives anchor 4. Without a selection, anchor
// and caret are equal.
int TextField::editorAnchor() const
{
    if (!m_edit->hasSelectedText())
        return m_edit->cursorPosition();
    const int start = m_edit->selectionStart();
    const int end = m_edit->selectionEnd();
    return m_edit->cursorPosition() == start ? end : start;
}

void TextField::setEditorSelection(int anchor, int position)
{
    const int n = int(m_edit->text().size());
    // Positions may come from a longer text, so they are held within the present one.
    anchor = std::clamp(anchor, 0, n);
    position = std::clamp(position, 0, n);
    // The length carries the direction: anchor 4 and position 1 become setSelection(4, -3), which
    // leaves the caret at 1.
    if (anchor == position)
        m_edit->setCursorPosition(position);
    else
        m_edit->setSelection(anchor, position - anchor);
}

void TextField::editorReplace(int location, int length, const QString& text)
{
    QString t = m_edit->text();
    t.replace(location, length, text);
    // QLineEdit::setText drops the selection and puts the caret at the end, so a caller that needs
    // another caret must set it afterwards with setEditorSelection.
    m_edit->setText(t);
}

bool TextField::shouldChange(int location, int length, const QString& replacement)
{
    if (TextFieldDelegate* d = fieldDelegate())
        return d->shouldChangeCharactersInRange(this, location, length, replacement);
    return true;
}

void TextField::didChange()
{
    // Done before the announcement, as one character can change the font size or bring up the
    // clear button.
    applyLook();
    placeEditor();
    sendActionsForControlEvents(EditingChanged);
}

bool TextField::ensureEditing()
{
    return m_editing || becomeFirstResponder();
}

void TextField::returnPressed()
{
    // Return does not end editing here; it sends the action unless the delegate says no.
    TextFieldDelegate* d = fieldDelegate();
    if (!d || d->textFieldShouldReturn(this))
        sendActionsForControlEvents(EditingDidEndOnExit);
}

QString TextField::pastable(const QString& text) const
{
    // One line: breaks at the ends go, breaks inside become spaces, other
    // control characters are dropped.
    QString t = text;
    // Only line breaks are trimmed at the ends; a tab there becomes a space below.
    while (!t.isEmpty() && (t.front() == QLatin1Char('\n') || t.front() == QLatin1Char('\r')))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == QLatin1Char('\n') || t.back() == QLatin1Char('\r')))
        t.chop(1);
    // Pairs go first so that each gives one space: "12\r\n34" becomes "12 34", where the loop
    // below would make two.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    QString out;
    out.reserve(t.size());
    for (const QChar c : t) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QLatin1Char('\t'))
            out.append(QLatin1Char(' '));
        else if (c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

QRectF TextField::caretRectInWindow() const
{
    const QRect r = m_edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return QRectF(QPointF(m_edit->mapTo(window(), r.topLeft())), QSizeF(r.size()));
}

void TextField::insertText(const QString& text)
{
    // One change per character, as typing on the phone would give.
    for (const QChar c : text) {
        // Line breaks are skipped here, unlike in a paste, where they become spaces.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || !c.isPrint())
            continue;
        // A refused character does not stop the rest: "12a3" under a delegate that refuses letters
        // gives "123".
        if (!m_rules->insertAtCaret(QString(c), true))
            continue;
    }
}

void TextField::deleteBackward()
{
    m_rules->deleteBackward();
}

void TextField::selectAll()
{
    m_rules->selectAll();
}

// The editing commands go to the rules and not to QLineEdit's slots of the same names, which would
// change the text without the should-change check.
void TextField::cut()
{
    m_rules->cut();
}

void TextField::copy()
{
    m_rules->copy();
}

void TextField::paste()
{
    m_rules->paste();
}

void TextField::undo()
{
    m_rules->undo();
}

void TextField::redo()
{
    m_rules->redo();
}

void TextField::showEditMenu(const QPointF& windowPoint)
{
    m_rules->showMenu(windowPoint);
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    auto* edit = lineEditor(m_edit);
    // A key arrives either from the editor, which ignored it, or directly. Without this test the
    // first kind would be handled twice.
    if (edit->takePassedUp()) {
        event->ignore(); // the editor had it and left it to the views above
        return;
    }
    // A key can start editing; if that is refused, it goes on to the parent.
    if (!m_editing && !becomeFirstResponder()) {
        event->ignore();
        return;
    }
    edit->handleKey(event);
    // Clears what this direct call may have set; otherwise the next key to reach the field would
    // be taken for one already tried.
    edit->takePassedUp();
}

void TextField::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_editing && !becomeFirstResponder()) {
        event->ignore();
        return;
    }
    lineEditor(m_edit)->handleInputMethod(event);
}

QVariant TextField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The editor answers in its own coordinates, so rectangles are moved into the field's; other
    // answers pass unchanged.
    const QVariant v = m_edit->inputMethodQuery(query);
    if (v.typeId() == QMetaType::QRect)
        return v.toRect().translated(m_edit->pos());
    if (v.typeId() == QMetaType::QRectF)
        return v.toRectF().translated(m_edit->pos());
    return v;
}

void TextField::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu acts on the caret and selection, so the field must be editing first.
    if (!m_editing && !becomeFirstResponder()) {
        event->ignore();
        return;
    }
    event->accept();
    m_rules->showMenu(event->reason() == QContextMenuEvent::Mouse ? QPointF(mapTo(window(), event->pos())) : QPointF());
}

// ---- touches: the field keeps Control's tracking, the editor gets the mouse

bool TextField::onClearButton(const Touch& touch) const
{
    const QRectF clear = clearButtonRect();
    // The touch area is 6 larger on each side than the drawn button, 31 by 31 instead of 19 by 19.
    return !clear.isEmpty() && clear.adjusted(-6, -6, 6, 6).contains(touch.locationInView(this));
}

void TextField::forwardMouse(int type, const QPointF& windowPoint)
{
    const auto t = QEvent::Type(type);
    const QPointF local = m_edit->mapFrom(window(), windowPoint);
    // Qt's convention: a move names no button but has the left one held, and a release names the
    // left one with none held.
    const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(t, local, m_edit->mapToGlobal(local), button, held, QGuiApplication::keyboardModifiers());
    // Sent directly, because the editor is transparent to mouse events and Qt's own delivery
    // passes it by.
    TouchRouter::sendNative(m_edit, &e);
}

void TextField::touchesBegan(const Touch& touch)
{
    Control::touchesBegan(touch);
    m_touchStart = touch.locationInWindow();
    m_forwarding = false;
    // Before editing, a touch can only start it, and a touch on the clear button must not move the
    // caret.
    if (!m_editing || onClearButton(touch))
        return;
    // Forwarding stays off here, so a drag after the third tap does not change the full selection.
    if (touch.tapCount() >= 3) {
        m_edit->selectAll();
        return;
    }
    m_forwarding = true;
    forwardMouse(touch.tapCount() == 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                 touch.locationInWindow());
}

void TextField::touchesMoved(const Touch& touch)
{
    Control::touchesMoved(touch);
    if (m_forwarding)
        forwardMouse(QEvent::MouseMove, touch.locationInWindow());
}

void TextField::touchesEnded(const Touch& touch)
{
    const bool forwarding = m_forwarding;
    m_forwarding = false;
    // The editor gets its release before Control ends the touch, which can change the text or the
    // editing state.
    if (forwarding)
        forwardMouse(QEvent::MouseButtonRelease, touch.locationInWindow());
    const bool wasEditing = m_editing;
    // The base call can lead to delegate or action code that deletes the field; the guard is
    // tested before members are used again.
    QPointer<TextField> self(this);
    Control::touchesEnded(touch);
    // Goes on only when this very touch started the editing.
    if (!self || wasEditing || !m_editing)
        return;
    // A drag that gave the field the keyboard selects what it went over.
    if (QLineF(m_touchStart, touch.locationInWindow()).length() > kDragDistance) {
        // Nothing was forwarded before editing began, so the whole drag is replayed. From (10, 10)
        // to (13, 14) is 5 and selects; to (12, 12) is about 2.8 and leaves the caret after the
        // text.
        forwardMouse(QEvent::MouseButtonPress, m_touchStart);
        forwardMouse(QEvent::MouseMove, touch.locationInWindow());
        forwardMouse(QEvent::MouseButtonRelease, touch.locationInWindow());
    }
}

void TextField::touchesCancelled(const Touch& touch)
{
    // The editor had a press, so it needs a release, or it would go on as if the button were held.
    if (m_forwarding) {
        m_forwarding = false;
        forwardMouse(QEvent::MouseButtonRelease, touch.locationInWindow());
    }
    Control::touchesCancelled(touch);
}

void TextField::endTracking(const Touch& touch)
{
    Control::endTracking(touch);
    // A finger lifted outside the field does nothing.
    if (!isTouchInside())
        return;
    // Tested before the general tap, so clearing does not go on to becomeFirstResponder below.
    if (onClearButton(touch)) {
        TextFieldDelegate* d = fieldDelegate();
        if (!d || d->textFieldShouldClear(this))
            m_rules->replaceUnchecked(0, int(text().size()), QString());
        return;
    }
    becomeFirstResponder();
}

void TextField::draw(QPainter& painter)
{
    // Only the surroundings are painted here. The text comes from the child editor, whose
    // transparent base lets them show through.
    Control::draw(painter);
    const QRectF b(QPointF(0, 0), frame().size());
    painter.setRenderHint(QPainter::Antialiasing);
    // A background image replaces the border.
    if (!m_background.isNull()) {
        m_background.draw(painter, b);
    } else if (m_border == BorderStyleRoundedRect) {
        painter.setPen(QPen(QColor(204, 204, 204), 1));
        painter.setBrush(Qt::white);
        // The half-pixel inset keeps the 1-wide line inside the bounds.
        painter.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    const QRectF clear = clearButtonRect();
    if (!clear.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(178, 178, 178));
        painter.drawEllipse(clear);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Leaves a 7 by 7 square for the cross in the middle of the 19-wide disc.
        const QRectF x = clear.adjusted(6, 6, -6, -6);
        painter.drawLine(x.topLeft(), x.bottomRight());
        painter.drawLine(x.topRight(), x.bottomLeft());
    }
}
