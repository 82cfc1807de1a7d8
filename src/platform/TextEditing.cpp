/*
 * Stands between an editor, reached through Host, and the code that may refuse its changes, and
 * keeps the undo history. Commands such as paste, cut and undo go through apply(), which asks
 * first and then edits. Keys and input methods let the editor act first; settle() then finds the
 * change by comparing with m_text, asks, and takes it back if refused. m_text is the last accepted
 * text and trails the editor only until settle() runs. Asking runs the host's code, which may call
 * reset(), so m_generation is compared afterwards.
 */
#include "TextEditing.h"

#include "EditMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextCharFormat>
#include <algorithm>

namespace {
// Enough to undo a long session of editing one field, bounded so that a
// field fed for hours keeps no unbounded history.
constexpr int kUndoLimit = 200;
} // namespace

TextEditing::TextEditing(Host* host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

// For text set from code. The new generation tells an apply() or settle() that is waiting for the
// host's answer to give up. The history goes because its locations refer to the old text. The
// editor is not touched here.
void TextEditing::reset(const QString& text)
{
    ++m_generation;
    m_composing = false;
    m_text = text;
    m_undo.clear();
    m_redo.clear();
}

// Reduces two texts to one replaced stretch by taking the shared end first and then the shared
// start. The caret settles what the texts alone leave open: from "aa" to "aaa" with the caret at
// 1, the shared end is 2 long and the insertion is at 0; with the caret at 3 it is at 2.
TextEditing::Change TextEditing::diff(const QString& before, const QString& after, int caret, int selectionStart,
                                      int selectionEnd)
{
    const int nb = int(before.size());
    const int na = int(after.size());
    caret = std::clamp(caret, 0, na);
    // An empty selection, or one that does not fit the old text, plays no part.
    const bool selected = selectionStart >= 0 && selectionEnd > selectionStart && selectionEnd <= nb;
    // The part both share at the end may not reach left of the caret: what the
    // caret has just passed is what was typed.
    int maxSuffix = std::min(nb, na - caret);
    // A replaced selection counts as changed in full, here and for the prefix below. Typing "a"
    // over a selected "ab" is reported as two characters replaced by "a", not as "b" deleted.
    if (selected)
        maxSuffix = std::min(maxSuffix, nb - selectionEnd);
    int suffix = 0;
    while (suffix < maxSuffix && before.at(nb - 1 - suffix) == after.at(na - 1 - suffix))
        ++suffix;
    // The shared start may not run into the shared end, or the lengths below would turn negative.
    int maxPrefix = std::min(nb, na) - suffix;
    if (selected)
        maxPrefix = std::min(maxPrefix, selectionStart);
    int prefix = 0;
    while (prefix < maxPrefix && before.at(prefix) == after.at(prefix))
        ++prefix;
    // Never split a surrogate pair between the kept and the changed part.
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && before.at(nb - suffix).isLowSurrogate())
        --suffix;
    Change c;
    c.location = prefix;
    c.length = nb - prefix - suffix;
    c.replacement = after.mid(prefix, na - prefix - suffix);
    return c;
}

bool TextEditing::hasSelection() const
{
    return m_host->editorAnchor() != m_host->editorPosition();
}

QString TextEditing::selectedText() const
{
    const int a = m_host->editorAnchor();
    const int p = m_host->editorPosition();
    return m_host->editorText().mid(std::min(a, p), std::abs(a - p));
}

// The one way to change the text from here. It returns false if the location is out of range, the
// host refuses, or the text is reset while it is asked; the editor is then left as it was.
bool TextEditing::apply(int location, int length, const QString& replacement, Kind kind)
{
    if (location < 0 || length < 0 || location > m_text.size())
        return false;
    // A length past the end is cut to it, while a location past the end is refused above.
    length = std::min(length, int(m_text.size()) - location);
    const QString removed = m_text.mid(location, length);
    // Nothing would change, so the host is neither asked nor told and no undo step is made; only
    // the caret moves.
    if (removed == replacement) {
        const int caret = location + int(replacement.size());
        m_host->setEditorSelection(caret, caret);
        return true;
    }
    // Unchecked skips only the question: the change is still recorded and reported.
    if (kind != Unchecked) {
        const quint64 generation = m_generation;
        const bool ok = m_host->shouldChange(location, length, replacement);
        if (generation != m_generation || !ok)
            return false; // refused, or the text was set from code while asking
    }
    const int before = int(m_text.size());
    // A change made from here ends any composition (the editor cancels it).
    m_composing = false;
    m_host->editorReplace(location, length, replacement);
    const QString now = m_host->editorText();
    // Read back from the editor, which may not hold exactly what it was given. If 10 characters
    // lose 2 and the editor now has 11, then 11 - (10 - 2) = 3 went in.
    const int insertedLength = std::max(0, int(now.size()) - (before - length));
    const QString inserted = now.mid(location, insertedLength);
    m_text = now;
    const int caret = location + int(inserted.size());
    m_host->setEditorSelection(caret, caret);
    // Before didChange(), so that a host which resets the text from there also clears this step.
    record(location, removed, inserted, kind);
    m_host->didChange();
    return true;
}

// Runs only once a change has gone through, so a refused undo or redo leaves its step where it
// was.
void TextEditing::record(int location, const QString& removed, const QString& inserted, Kind kind)
{
    if (kind == Undo) {
        if (!m_undo.isEmpty())
            m_redo.append(m_undo.takeLast());
        return;
    }
    if (kind == Redo) {
        if (!m_redo.isEmpty())
            m_undo.append(m_redo.takeLast());
        return;
    }
    // The steps that were undone refer to a text that this new edit has replaced.
    m_redo.clear();
    const bool typed = kind == Typed;
    // Characters typed one after another undo together, as in any editor.
    if (typed && removed.isEmpty() && !m_undo.isEmpty()) {
        Step& last = m_undo.last();
        // "a" typed at 3 and then "b" at 4: 3 + 1 = 4, so "b" joins the step. Typing after the
        // caret has moved elsewhere starts a new one.
        if (last.typed && last.location + last.inserted.size() == location) {
            last.inserted += inserted;
            return;
        }
    }
    m_undo.append(Step{location, removed, inserted, typed});
    while (m_undo.size() > kUndoLimit)
        m_undo.removeFirst();
}

bool TextEditing::replace(int location, int length, const QString& replacement, bool typed)
{
    return apply(location, length, replacement, typed ? Typed : Edit);
}

void TextEditing::replaceUnchecked(int location, int length, const QString& replacement)
{
    apply(location, length, replacement, Unchecked);
}

bool TextEditing::insertAtCaret(const QString& text, bool typed)
{
    const int a = m_host->editorAnchor();
    const int p = m_host->editorPosition();
    return replace(std::min(a, p), std::abs(a - p), text, typed);
}

bool TextEditing::deleteBackward()
{
    const int a = m_host->editorAnchor();
    const int p = m_host->editorPosition();
    if (a != p)
        return replace(std::min(a, p), std::abs(a - p), QString());
    if (p <= 0 || p > m_text.size())
        return false;
    // A surrogate pair goes as a whole; removing one unit would leave half a character.
    const int n = (p >= 2 && m_text.at(p - 1).isLowSurrogate() && m_text.at(p - 2).isHighSurrogate()) ? 2 : 1;
    return replace(p - n, n, QString());
}

void TextEditing::undo()
{
    if (m_undo.isEmpty())
        return;
    // A copy, because apply() moves the step to the other list, and a reset while the host is
    // asked would clear it.
    const Step s = m_undo.last();
    // The step in reverse: for "ab" inserted at 3, two characters at 3 are replaced by what stood
    // there before.
    apply(s.location, int(s.inserted.size()), s.removed, Undo);
}

void TextEditing::redo()
{
    if (m_redo.isEmpty())
        return;
    const Step s = m_redo.last();
    apply(s.location, int(s.removed.size()), s.inserted, Redo);
}

void TextEditing::cut()
{
    if (m_host->isSecure() || !hasSelection())
        return;
    // Taken first, as the selection is gone after the change. The clipboard is written only once
    // the host has agreed, so a refused cut leaves it alone.
    const QString taken = selectedText();
    const int a = m_host->editorAnchor();
    const int p = m_host->editorPosition();
    if (apply(std::min(a, p), std::abs(a - p), QString(), Edit))
        QGuiApplication::clipboard()->setText(taken);
}

void TextEditing::copy()
{
    // A secure field's text never leaves it.
    if (m_host->isSecure() || !hasSelection())
        return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void TextEditing::paste()
{
    // The host decides what of the clipboard its field can take; menuItems() uses the same test to
    // offer the command.
    const QString clip = m_host->pastable(QGuiApplication::clipboard()->text());
    const int a = m_host->editorAnchor();
    const int p = m_host->editorPosition();
    if (clip.isEmpty() && a == p)
        return;
    apply(std::min(a, p), std::abs(a - p), clip, Edit);
}

void TextEditing::selectAll()
{
    m_host->setEditorSelection(0, int(m_host->editorText().size()));
}

// Judges a change the editor has already made. The anchor and position are those from before it,
// needed both to find what was replaced and to put the selection back.
void TextEditing::settle(bool typed, int anchorBefore, int positionBefore)
{
    const QString now = m_host->editorText();
    if (now == m_text)
        return;
    const Change c = diff(m_text, now, m_host->editorPosition(), std::min(anchorBefore, positionBefore),
                          std::max(anchorBefore, positionBefore));
    const QString removed = m_text.mid(c.location, c.length);
    const quint64 generation = m_generation;
    const bool ok = m_host->shouldChange(c.location, c.length, c.replacement);
    // m_text already holds the new text here, and undoing the old change would damage it.
    if (generation != m_generation)
        return; // the text was set from code while asking
    if (!ok) {
        // The change in reverse; the editor then matches m_text again, which was never updated.
        m_host->editorReplace(c.location, int(c.replacement.size()), removed);
        m_host->setEditorSelection(anchorBefore, positionBefore);
        return;
    }
    m_text = now;
    record(c.location, removed, c.replacement, typed ? Typed : Edit);
    m_host->didChange();
}

void TextEditing::keyPress(QKeyEvent* event, const std::function<void()>& native)
{
    EditMenu::dismiss();
    // An ignored key event goes on to the parent widget.
    if (!m_host->ensureEditing()) {
        event->ignore();
        return;
    }
    event->accept();
    m_composing = false;
    // Caught before the editor sees them, so that undo uses this history and cut and paste are
    // asked about before they change anything.
    if (event->matches(QKeySequence::Undo))
        return undo();
    if (event->matches(QKeySequence::Redo))
        return redo();
    if (event->matches(QKeySequence::Paste))
        return paste();
    if (event->matches(QKeySequence::Cut))
        return cut();
    if (event->matches(QKeySequence::Copy))
        return copy();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return m_host->returnPressed();
    case Qt::Key_Menu:
        return showMenu();
    default:
        break;
    }
    // Read before native() runs, since the editor moves the caret as it handles the key.
    const int anchor = m_host->editorAnchor();
    const int position = m_host->editorPosition();
    const QString t = event->text();
    // Only printable characters without Ctrl or Meta join into one undo step; a Backspace makes a
    // step of its own.
    const bool typed = !t.isEmpty() && t.at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    native();
    settle(typed, anchor, position);
}

void TextEditing::inputMethod(QInputMethodEvent* event, const std::function<void(QInputMethodEvent*)>& native)
{
    EditMenu::dismiss();
    if (!m_host->ensureEditing()) {
        event->ignore();
        return;
    }
    // Kept from the start of the composition, because settle() runs only at its end and the editor
    // may have moved the caret by then.
    if (!m_composing) {
        m_composeAnchor = m_host->editorAnchor();
        m_composePosition = m_host->editorPosition();
    }
    bool formatted = false;
    for (const auto& a : event->attributes())
        formatted = formatted || a.type == QInputMethodEvent::TextFormat;
    const QString preedit = event->preeditString();
    if (!preedit.isEmpty() && !formatted) {
        // Composing text is underlined even when the input method gives no look for it.
        QList<QInputMethodEvent::Attribute> attributes = event->attributes();
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline));
        // The event's attributes cannot be changed, so a copy goes to the editor. It must carry
        // the commit string along, and its accepted state is handed back.
        QInputMethodEvent styled(preedit, attributes);
        styled.setCommitString(event->commitString(), event->replacementStart(), event->replacementLength());
        native(&styled);
        event->setAccepted(styled.isAccepted());
    } else {
        native(event);
    }
    // While text is being composed the host is not asked. Text committed along with a new preedit
    // is settled when the composition ends.
    m_composing = !preedit.isEmpty();
    if (!m_composing)
        settle(false, m_composeAnchor, m_composePosition);
}

QList<QPair<QString, std::function<void()>>> TextEditing::menuItems()
{
    QList<QPair<QString, std::function<void()>>> items;
    // The menu can outlive this object, so its actions check for it when they run.
    QPointer<TextEditing> self(this);
    auto act = [self](void (TextEditing::*fn)()) {
        return std::function<void()>([self, fn] {
            if (self)
                (self.data()->*fn)();
        });
    };
    const bool selection = hasSelection();
    if (selection && !m_host->isSecure()) {
        items.append({QStringLiteral("剪切"), act(&TextEditing::cut)});
        items.append({QStringLiteral("拷贝"), act(&TextEditing::copy)});
    }
    if (!m_host->pastable(QGuiApplication::clipboard()->text()).isEmpty())
        items.append({QStringLiteral("粘贴"), act(&TextEditing::paste)});
    // Not offered when the whole text is selected already.
    if (!m_text.isEmpty() && selectedText().size() < m_text.size())
        items.append({QStringLiteral("全选"), act(&TextEditing::selectAll)});
    if (canUndo())
        items.append({QStringLiteral("撤销"), act(&TextEditing::undo)});
    if (canRedo())
        items.append({QStringLiteral("重做"), act(&TextEditing::redo)});
    return items;
}

QStringList TextEditing::menuTitles() const
{
    QStringList out;
    // The cast is needed because the actions call methods that change this object; they are built
    // here but not run.
    for (const auto& item : const_cast<TextEditing*>(this)->menuItems())
        out << item.first;
    return out;
}

void TextEditing::showMenu(const QPointF& windowPoint)
{
    const auto items = menuItems();
    if (items.isEmpty())
        return;
    // A point of (0, 0) means none was given, as for the menu key, and the menu goes to the caret.
    const QRectF around = windowPoint.isNull() ? m_host->caretRectInWindow() : QRectF(windowPoint, QSizeF(1, 1));
    EditMenu::show(m_host->hostView(), around, items);
}
