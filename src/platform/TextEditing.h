#pragma once
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>

class QContextMenuEvent;
class QInputMethodEvent;
class QKeyEvent;
class QWidget;
class View;

// The editing rules the platform's text inputs lay over Qt's own editors.
// Every change, typed, pasted, cut, committed by an input method, undone or
// redone, is offered to the input's should-change check with its range and
// replacement while text() still gives the text before it; an accepted change
// is recorded for undo and announced once, a refused one leaves the text, the
// caret and the selection as they were. Qt's editors keep the caret,
// selection, drawing and input-method composition; the undo history lives here
// because a refused change must never reach it.
class TextEditing : public QObject
{
    Q_OBJECT
public:
    // What the text input gives of itself and its editor.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The editor's text now, changes not yet checked included.
        virtual QString editorText() const = 0;
        virtual int editorAnchor() const = 0;
        virtual int editorPosition() const = 0;
        virtual void setEditorSelection(int anchor, int position) = 0;
        // Replaces a range of the editor's text as it is, unchecked.
        virtual void editorReplace(int location, int length, const QString& text) = 0;
        virtual bool shouldChange(int location, int length, const QString& replacement) = 0;
        virtual void didChange() = 0;
        // Makes the input the first responder if it is not; false when refused.
        virtual bool ensureEditing() = 0;
        virtual void returnPressed() = 0;
        virtual bool isSecure() const { return false; }
        // What a paste may bring in (a one-line input turns line breaks into spaces).
        virtual QString pastable(const QString& text) const { return text; }
        // The caret, in window points, for the edit menu.
        virtual QRectF caretRectInWindow() const = 0;
        virtual View* hostView() const = 0;
    };

    struct Change
    {
        int location = 0;
        int length = 0;
        QString replacement;
        bool operator==(const Change& o) const
        {
            return location == o.location && length == o.length && replacement == o.replacement;
        }
    };

    TextEditing(Host* host, QObject* parent);

    // The text as last accepted.
    QString text() const { return m_text; }
    // Text set from code: no check, no announcement, no undo history.
    void reset(const QString& text);

    // A checked change made from here (typing through code, paste, cut, undo).
    bool replace(int location, int length, const QString& replacement, bool typed = false);
    // The clear button: the delegate already agreed, so no should-change.
    void replaceUnchecked(int location, int length, const QString& replacement);
    bool insertAtCaret(const QString& text, bool typed);
    bool deleteBackward();

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    bool hasSelection() const;
    QString selectedText() const;

    // Events the editor receives; native hands them to Qt's editor.
    void keyPress(QKeyEvent* event, const std::function<void()>& native);
    void inputMethod(QInputMethodEvent* event, const std::function<void(QInputMethodEvent*)>& native);
    // The edit menu at a window point (the caret when null).
    void showMenu(const QPointF& windowPoint = QPointF());
    // The titles the edit menu would show now, in order.
    QStringList menuTitles() const;

    // The change between two texts, placed where the texts alone leave it
    // open: ending at the caret after it ("11" -> "111" with the caret at 2
    // inserts at 1) and covering the selection before it, which an edit
    // replaces ("138" all selected -> "1" replaces all three).
    static Change diff(const QString& before, const QString& after, int caret, int selectionStart = -1,
                       int selectionEnd = -1);

private:
    struct Step
    {
        int location;
        QString removed;
        QString inserted;
        bool typed;
    };
    enum Kind { Edit, Typed, Undo, Redo, Unchecked };
    bool apply(int location, int length, const QString& replacement, Kind kind);
    void record(int location, const QString& removed, const QString& inserted, Kind kind);
    void settle(bool typed, int anchorBefore, int positionBefore);
    QList<QPair<QString, std::function<void()>>> menuItems();

    Host* m_host;
    QString m_text;
    QList<Step> m_undo;
    QList<Step> m_redo;
    quint64 m_generation = 0;
    // While an input method composes, what Qt's editor already did (taking
    // out the selection the composition replaces) waits for the commit, so
    // that the commit is one change. The selection from before is kept for a
    // refused commit.
    bool m_composing = false;
    int m_composeAnchor = 0;
    int m_composePosition = 0;
};
