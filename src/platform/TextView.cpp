/*
 * Keeps a Qt text editor in step with a separate set of editing rules that owns the accepted text.
 * Keys, composition and commands reach the rules, which call back through the host methods to read
 * the editor, ask the delegate, replace a range and announce the change. Setters store a value and
 * call render(), which copies look and text into the editor and builds links when read-only.
 * Touches become mouse events for the editor only while the view is first responder; otherwise a
 * finished touch opens a link or starts editing.
 */
#include "TextView.h"

#include "Application.h"
#include "EditMenu.h"
#include "FirstResponder.h"
#include "Label.h"
#include "TextBound.h"
#include "TextViewDelegate.h"
#include "Touch.h"
#include "TouchRouter.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace {
// Distance in window coordinates that a touch must exceed before touchesEnded() treats it as a
// drag.
constexpr double kDragDistance = 4;

// Web addresses and phone numbers as the read-only view links them.
const QRegularExpression& linkPattern()
{
    // Group 1 captures a web address and group 2 a phone number; render() tells them apart by
    // whether group 1 is empty, so the order of the groups matters. An address runs until white
    // space, an angle bracket or one of the listed punctuation marks.
    static const QRegularExpression re(
        QStringLiteral(R"((https?://[^\s<>"，。！？、；]+|www\.[^\s<>"，。！？、；]+)|((?:\+?86[- ]?)?(?:1[3-9]\d{9}|0\d{2,3}-?\d{7,8}|400-?\d{3}-?\d{4})))"));
    return re;
}

// Qt's text editor under the view. Key and input-method events pass the
// view's editing rules first; the context menu is the platform's own.
class TextEditor : public QTextEdit
{
public:
    TextEditor(TextEditing* rules, const bool* editable, QWidget* parent)
        : QTextEdit(parent)
        , m_rules(rules)
        , m_editable(editable)
    {
    }
    // These two let the view hand over events it received itself, since the Qt handlers are
    // protected.
    void handleKey(QKeyEvent* e) { keyPressEvent(e); }
    void handleInputMethod(QInputMethodEvent* e) { inputMethodEvent(e); }
    // Reads and clears the mark in one step, so one ignored key accounts for only one arrival at
    // the view.
    bool takePassedUp()
    {
        const bool was = m_passedUp;
        m_passedUp = false;
        return was;
    }
    std::function<void()> onComposition;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Cleared first, so that a mark left by an earlier key can't be taken for this one.
        m_passedUp = false;
        // A read-only editor changes nothing, so its keys go straight to Qt. Otherwise the rules
        // get the key along with a callback that runs Qt's own handling.
        if (!m_rules || !*m_editable)
            QTextEdit::keyPressEvent(e);
        else
            m_rules->keyPress(e, [this, e] { QTextEdit::keyPressEvent(e); });
        // Qt offers an ignored key to the parent widget next, which is the view. The mark tells
        // the view that the editor has already seen this key.
        m_passedUp = !e->isAccepted();
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (!m_rules || !*m_editable)
            QTextEdit::inputMethodEvent(e);
        else
            m_rules->inputMethod(e, [this](QInputMethodEvent* ev) { QTextEdit::inputMethodEvent(ev); });
        // Runs after the event is handled, so listeners that ask for markedText() see the new
        // composition.
        if (onComposition)
            onComposition();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // A mouse click gives the menu a place in window coordinates; the menu key passes a null
        // point instead.
        if (m_rules && *m_editable)
            m_rules->showMenu(e->reason() == QContextMenuEvent::Mouse
                                  ? QPointF(viewport()->mapTo(window(), e->pos()))
                                  : QPointF());
        e->accept();
    }
    // Tells Qt that no clipboard or dragged content can be inserted, leaving paste to the view's
    // own command.
    bool canInsertFromMimeData(const QMimeData*) const override { return false; }

private:
    QPointer<TextEditing> m_rules;
    // Points at the view's own flag and is read on each event, so setEditable() takes effect at
    // once. The view's member must therefore outlive the editor.
    const bool* m_editable;
    bool m_passedUp = false;
};

// The static cast holds because the TextView constructor puts nothing but a TextEditor in m_edit.
TextEditor* textEditor(QTextEdit* e)
{
    return static_cast<TextEditor*>(e);
}
} // namespace

TextView::TextView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_font(Label::systemFont(16))
{
    setBackgroundColor(QColor(Qt::white));
    // Created before the editor, which keeps a pointer to it.
    m_rules = new TextEditing(this, this);
    auto* edit = new TextEditor(m_rules, &m_editable, this);
    m_edit = edit;
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setAcceptRichText(false);
    m_edit->setAcceptDrops(false);
    m_edit->setAutoFillBackground(false);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    m_edit->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // The margin lies inside the document, so it counts in the heights that sizeThatFits()
    // measures, on top of the content inset.
    m_edit->document()->setDocumentMargin(4);
    // A refused change must never be in the history, so it is kept by the
    // editing rules and not by the document.
    m_edit->setUndoRedoEnabled(false);
    // Touches reach the view through the window's router, which hands them
    // on to the editor; Qt focus follows the first responder only.
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_edit->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_edit->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
    // Focus given to the view lands on the editor, where the caret and composition live.
    setFocusProxy(m_edit);
    setCursor(Qt::IBeamCursor);
    edit->onComposition = [this] { emit markedTextChanged(); };
    render();
    // View's constructor set the frame before the editor existed; the editor
    // and its line width follow it from the start.
    TextView::layoutSubviews();
}

// The editor also holds a pointer to m_editable and a callback that captures the view, so it has
// to be deleted while the view's members still exist.
TextView::~TextView()
{
    // The editor goes before the rules it calls.
    delete m_edit;
    m_edit = nullptr;
}

// The delegate is stored as a plain QObject, so this casts across to the interface. The result is
// null when none is set, when the object has been destroyed or when it doesn't implement the
// interface; callers check for that.
TextViewDelegate* TextView::viewDelegate() const
{
    return m_delegate ? dynamic_cast<TextViewDelegate*>(m_delegate.data()) : nullptr;
}

QString TextView::text() const
{
    return m_rules->text();
}

void TextView::setText(const QString& text)
{
    // The rules must take the text before render(), which reads it back from them. Replacing the
    // editor's text puts its caret at the start, so an editable view then moves it to the end.
    m_rules->reset(text);
    render();
    if (m_editable)
        m_edit->moveCursor(QTextCursor::End);
    emit textChanged();
}

void TextView::setFont(const QFont& font)
{
    m_font = font;
    render();
}

void TextView::setTextColor(const QColor& color)
{
    m_color = color;
    render();
}

void TextView::setTextAlignment(Qt::Alignment a)
{
    m_align = a;
    render();
}

void TextView::setEditable(bool on)
{
    // Set before resigning and rendering, because both run code that reads the flag. render() then
    // switches between the whole text and the shortened, possibly linked one.
    m_editable = on;
    if (!on && isFirstResponder())
        resignFirstResponder();
    setCursor(on ? Qt::IBeamCursor : Qt::ArrowCursor);
    render();
}

void TextView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
}

void TextView::setDataDetectorTypes(int types)
{
    m_detectors = types;
    render();
}

void TextView::setContentInset(const EdgeInsets& inset)
{
    m_inset = inset;
    setNeedsLayout();
}

// Brings the editor in line with the stored look and text, and may be called after any setter.
// Plain text is replaced only when it differs, so a change of colour or font while editing leaves
// caret and selection alone.
void TextView::render()
{
    m_edit->setFont(m_font);
    QPalette pal = m_edit->palette();
    // Setting all three groups keeps the colours the same when the window is inactive or the
    // widget disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, m_color);
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::HighlightedText, m_color);
        pal.setColor(group, QPalette::Highlight, QColor(0, 122, 255, 90));
    }
    m_edit->setPalette(pal);
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setAlignment(m_align);
    m_edit->document()->setDefaultTextOption(option);
    // A read-only view lays out a reading's worth of what it was given; an
    // editable one holds its whole text, which the user edits.
    const QString text = m_editable ? m_rules->text() : TextBound::elided(m_rules->text(), TextBound::kReadingLength);
    // Builds HTML from escaped pieces, so markup in the text shows as typed. For "Call
    // 400-123-4567 now" the match starts at 5 and ends at 17: "Call " is copied, the number
    // becomes a link to "tel:4001234567", last moves to 17 and " now" is added after the loop.
    if (!m_editable && m_detectors != DetectNone) {
        QString html;
        qsizetype last = 0;
        auto it = linkPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const bool web = !m.captured(1).isEmpty();
            // A match of a kind not asked for is skipped without moving last, so it is copied
            // later as ordinary text.
            if ((web && !(m_detectors & DetectLinks)) || (!web && !(m_detectors & DetectPhoneNumbers)))
                continue;
            html += text.mid(last, m.capturedStart() - last).toHtmlEscaped();
            QString href = m.captured(0);
            if (!web)
                href = QStringLiteral("tel:") + QString(href).remove(QRegularExpression(QStringLiteral("[- ]")));
            else if (href.startsWith(QLatin1String("www.")))
                href.prepend(QStringLiteral("http://"));
            html += QStringLiteral("<a href=\"%1\" style=\"color:#2a7ae2\">%2</a>")
                        .arg(href.toHtmlEscaped(), m.captured(0).toHtmlEscaped());
            last = m.capturedEnd();
        }
        html += text.mid(last).toHtmlEscaped();
        // Done after escaping, or the tags themselves would be escaped. The pre-wrap style around
        // the result keeps runs of spaces.
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        m_edit->setHtml(QStringLiteral("<div style=\"white-space: pre-wrap\">%1</div>").arg(html));
        m_showsLinks = true;
    } else if (m_showsLinks || m_edit->toPlainText() != text) {
        // Linked text can read the same as the plain text, so m_showsLinks forces the replacement
        // that removes the old anchors.
        m_edit->setPlainText(text);
        m_showsLinks = false;
    }
    m_edit->setReadOnly(!m_editable);
    update();
}

// ---- editing

QString TextView::editorText() const
{
    return m_edit->toPlainText();
}

int TextView::editorAnchor() const
{
    return m_edit->textCursor().anchor();
}

int TextView::editorPosition() const
{
    return m_edit->textCursor().position();
}

void TextView::setEditorSelection(int anchor, int position)
{
    // Qt's count includes the final paragraph separator: "abc" counts 4, so the last caret
    // position is 3, and an empty document gives 0. Both ends are clamped to that range.
    const int end = std::max(0, m_edit->document()->characterCount() - 1);
    QTextCursor c = m_edit->textCursor();
    c.setPosition(std::clamp(anchor, 0, end));
    c.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(c);
}

void TextView::editorReplace(int location, int length, const QString& text)
{
    // Works through a cursor of its own, not the user's selection. Inserting replaces the selected
    // range, and an empty text just deletes it. The range must lie within the document.
    QTextCursor c(m_edit->document());
    c.setPosition(location);
    c.setPosition(location + length, QTextCursor::KeepAnchor);
    c.insertText(text);
}

bool TextView::shouldChange(int location, int length, const QString& replacement)
{
    if (TextViewDelegate* d = viewDelegate())
        return d->shouldChangeTextInRange(this, location, length, replacement);
    return true;
}

void TextView::didChange()
{
    // A slot on textChanged() may delete the view, so the guard is checked before any member is
    // used again.
    QPointer<TextView> self(this);
    emit textChanged();
    if (!self)
        return;
    if (TextViewDelegate* d = viewDelegate())
        d->textViewDidChange(this);
}

bool TextView::ensureEditing()
{
    return m_editable && (isFirstResponder() || becomeFirstResponder());
}

void TextView::returnPressed()
{
    // Return is an ordinary newline here, inserted by the same call as typed text.
    m_rules->insertAtCaret(QStringLiteral("\n"), false);
}

QString TextView::pastable(const QString& text) const
{
    QString t = text;
    // Pairs go first: "a\r\nb" becomes "a\nb", whereas replacing single "\r" first would leave two
    // newlines.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QRectF TextView::caretRectInWindow() const
{
    const QRect r = m_edit->cursorRect();
    return QRectF(QPointF(m_edit->viewport()->mapTo(window(), r.topLeft())), QSizeF(r.size()));
}

// Qt keeps the composed text in the layout of the caret's block and not in the document, which is
// why editorText() doesn't include it.
QString TextView::markedText() const
{
    const QTextLayout* layout = m_edit->textCursor().block().layout();
    return layout ? layout->preeditAreaText() : QString();
}

void TextView::layoutSubviews()
{
    const QRectF b(QPointF(0, 0), frame().size());
    const QRectF r = m_inset.inset(b);
    // The offset shifts the editor itself: with a top inset of 8 and a vertical offset of 20 its
    // top is at -12.
    m_edit->setGeometry(QRectF(r.topLeft() - contentOffset(), r.size()).toRect());
    // Kept at 1 or more, because Qt takes a width of -1 to mean no wrapping.
    m_edit->document()->setTextWidth(std::max(1.0, r.width()));
}

QSizeF TextView::sizeThatFits(const QSizeF& size) const
{
    // Measures a copy, so the shown document keeps its own line width. With a width of 300 and
    // side insets of 10 the text wraps at 280; the insets are added back to the height, which is
    // rounded up so the last line isn't cut.
    const double width = std::max(1.0, size.width() - m_inset.left - m_inset.right);
    QTextDocument* doc = m_edit->document()->clone();
    doc->setTextWidth(width);
    const double h = doc->size().height() + m_inset.top + m_inset.bottom;
    delete doc;
    return QSizeF(size.width(), std::ceil(h));
}

double TextView::lineHeight() const
{
    return QFontMetricsF(m_font).lineSpacing();
}

int TextView::lineCount() const
{
    const double width = std::max(1.0, frame().width() - m_inset.left - m_inset.right);
    QTextDocument* doc = m_edit->document()->clone();
    doc->setTextWidth(width);
    // Asking for the size makes Qt finish the layout; before that, blocks may not have their lines
    // yet. An empty block counts as one line.
    doc->documentLayout()->documentSize();
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    delete doc;
    return std::max(1, lines);
}

// Reads the anchors back from the document, so it reports just what render() linked. Equal
// neighbours are merged, which keeps a link split over several fragments from appearing twice.
QList<QUrl> TextView::links() const
{
    QList<QUrl> out;
    for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                const QUrl u(f.anchorHref());
                if (out.isEmpty() || out.last() != u)
                    out.append(u);
            }
        }
    }
    return out;
}

QUrl TextView::linkAt(const QPointF& point) const
{
    const QPointF inEdit = point - QPointF(m_inset.left, m_inset.top);
    const QString href = m_edit->anchorAt(inEdit.toPoint());
    return href.isEmpty() ? QUrl() : QUrl(href);
}

bool TextView::becomeFirstResponder()
{
    return m_editable && FirstResponder::become(this);
}

bool TextView::resignFirstResponder()
{
    return FirstResponder::resign(this);
}

bool TextView::isFirstResponder() const
{
    return FirstResponder::isFirstResponder(this);
}

bool TextView::responderShouldBegin()
{
    if (!m_editable)
        return false;
    TextViewDelegate* d = viewDelegate();
    return !d || d->textViewShouldBeginEditing(this);
}

void TextView::responderDidBegin()
{
    // Focus and caret are set before the delegate is told, so the delegate can place the caret
    // itself.
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->moveCursor(QTextCursor::End);
    if (TextViewDelegate* d = viewDelegate())
        d->textViewDidBeginEditing(this);
}

void TextView::responderDidEnd()
{
    // Stops the rest of a touch in progress from reaching the editor. The menu is dismissed only
    // if this view owns it, and the delegate hears last, once selection and focus are gone.
    m_forwarding = false;
    if (EditMenu* menu = EditMenu::current(); menu && menu->owner() == this)
        EditMenu::dismiss();
    QTextCursor c = m_edit->textCursor();
    c.clearSelection();
    m_edit->setTextCursor(c);
    m_edit->clearFocus();
    if (TextViewDelegate* d = viewDelegate())
        d->textViewDidEndEditing(this);
}

// ---- touches: read-only, a tap opens a link; editable, the editor gets the mouse

void TextView::forwardMouse(int type, const QPointF& windowPoint)
{
    const auto t = QEvent::Type(type);
    QWidget* target = m_edit->viewport();
    const QPointF local = target->mapFrom(window(), windowPoint);
    // Qt expects a move to name no button but report the left one as held, which makes it a drag;
    // a release names the button and reports none held.
    const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(t, local, target->mapToGlobal(local), button, held, QGuiApplication::keyboardModifiers());
    TouchRouter::sendNative(target, &e);
}

void TextView::touchesBegan(const Touch& touch)
{
    // Remembered even when the view isn't editing yet, because touchesEnded() may replay the drag
    // from here.
    m_touchStart = touch.locationInWindow();
    m_forwarding = false;
    if (!m_editable || !isFirstResponder())
        return;
    // A third tap selects the whole paragraph directly. Forwarding stays off, so the end of the
    // touch leaves that selection in place.
    if (touch.tapCount() >= 3) {
        QTextCursor c = m_edit->cursorForPosition(m_edit->viewport()->mapFrom(window(), touch.locationInWindow().toPoint()));
        c.movePosition(QTextCursor::StartOfBlock);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        m_edit->setTextCursor(c);
        return;
    }
    m_forwarding = true;
    forwardMouse(touch.tapCount() == 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                 touch.locationInWindow());
}

void TextView::touchesMoved(const Touch& touch)
{
    if (m_forwarding)
        forwardMouse(QEvent::MouseMove, touch.locationInWindow());
}

void TextView::touchesEnded(const Touch& touch)
{
    // A read-only view only looks for a link. An editable one finishes a forwarded touch, or else
    // tries to start editing.
    if (!m_editable) {
        const QUrl url = linkAt(touch.locationInView(this));
        if (url.isValid() && !url.isEmpty())
            Application::sharedApplication()->openURL(url);
        return;
    }
    if (m_forwarding) {
        m_forwarding = false;
        forwardMouse(QEvent::MouseButtonRelease, touch.locationInWindow());
        return;
    }
    // Starting to edit puts the caret at the end. A touch from (10,10) to (13,14) covers 5, more
    // than 4, so it is replayed as press, move and release; one to (12,12) covers about 2.8 and
    // leaves the caret there.
    if (isFirstResponder() || !becomeFirstResponder())
        return;
    // A drag that gave the view the keyboard selects what it went over.
    if (QLineF(m_touchStart, touch.locationInWindow()).length() > kDragDistance) {
        forwardMouse(QEvent::MouseButtonPress, m_touchStart);
        forwardMouse(QEvent::MouseMove, touch.locationInWindow());
        forwardMouse(QEvent::MouseButtonRelease, touch.locationInWindow());
    }
}

void TextView::touchesCancelled(const Touch& touch)
{
    // The release ends the press sent earlier; without it the editor would go on selecting as if
    // the button were down.
    if (m_forwarding) {
        m_forwarding = false;
        forwardMouse(QEvent::MouseButtonRelease, touch.locationInWindow());
    }
}

// ---- typing

void TextView::insertText(const QString& text)
{
    if (!m_editable || text.isEmpty())
        return;
    m_rules->insertAtCaret(text, false);
}

void TextView::deleteBackward()
{
    if (m_editable)
        m_rules->deleteBackward();
}

void TextView::selectAll()
{
    m_rules->selectAll();
}

void TextView::cut()
{
    if (m_editable)
        m_rules->cut();
}

// Like selectAll(), this needs no editable check, since it leaves the text as it is.
void TextView::copy()
{
    m_rules->copy();
}

void TextView::paste()
{
    if (m_editable)
        m_rules->paste();
}

void TextView::undo()
{
    if (m_editable)
        m_rules->undo();
}

void TextView::redo()
{
    if (m_editable)
        m_rules->redo();
}

void TextView::showEditMenu(const QPointF& windowPoint)
{
    if (m_editable && ensureEditing())
        m_rules->showMenu(windowPoint);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    auto* edit = textEditor(m_edit);
    // A key the editor has just ignored arrives here through Qt's parent chain. Ignoring it again
    // passes it further up; handing it back would process it twice.
    if (edit->takePassedUp() || !m_editable) {
        event->ignore();
        return;
    }
    if (!isFirstResponder() && !becomeFirstResponder()) {
        event->ignore();
        return;
    }
    edit->handleKey(event);
    // The key was delivered directly this time, so its mark is dropped, or the next direct key
    // would be taken for one passed up.
    edit->takePassedUp();
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Composition can start editing too; if the view can't become first responder, the event is
    // left for others.
    if (!m_editable || (!isFirstResponder() && !becomeFirstResponder())) {
        event->ignore();
        return;
    }
    textEditor(m_edit)->handleInputMethod(event);
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QVariant v = m_edit->inputMethodQuery(query);
    // Rectangles come in the editor's coordinates and are moved by its position in the view. Other
    // answers, such as text or positions, pass unchanged.
    if (v.typeId() == QMetaType::QRect)
        return v.toRect().translated(m_edit->pos());
    if (v.typeId() == QMetaType::QRectF)
        return v.toRectF().translated(m_edit->pos());
    return v;
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu opens only once the view is editing, since its commands act on the editor's
    // selection.
    if (!m_editable || !ensureEditing()) {
        event->ignore();
        return;
    }
    event->accept();
    m_rules->showMenu(event->reason() == QContextMenuEvent::Mouse ? QPointF(mapTo(window(), event->pos())) : QPointF());
}
