#pragma once
#include "EdgeInsets.h"
#include "Responder.h"
#include "TextEditing.h"
#include "View.h"

#include <QColor>
#include <QFont>
#include <QPointer>

class QTextEdit;

// Several lines of text, editable or not. Editable, a frameless Qt text
// editor inside it keeps caret, selection, clipboard commands and
// input-method composition, and every change passes the delegate's
// should-change check before it stays. A read-only view can turn web
// addresses and phone numbers into links that open through the application;
// its text is shown as it is, never read as markup, as far as a reader reads
// (TextBound::kReadingLength characters, ending in "…" when cut).
class TextView : public View, public Responder, private TextEditing::Host
{
    Q_OBJECT
public:
    enum DataDetector { DetectNone = 0, DetectPhoneNumbers = 1, DetectLinks = 2 };

    explicit TextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~TextView() override;

    // The text as last accepted (during a should-change check, the text
    // before the change); a read-only view keeps all of what it was given.
    QString text() const;
    // From code: no textViewDidChange.
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const { return m_align; }
    void setTextAlignment(Qt::Alignment a);
    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    int dataDetectorTypes() const { return m_detectors; }
    void setDataDetectorTypes(int types);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);
    int returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(int type) { m_returnKey = type; }

    // A TextViewDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // Width as given, height of the whole text at that width.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    // The links found in the text, in order (http..., tel:...).
    QList<QUrl> links() const;
    // The link at a point of the view, or an empty URL.
    QUrl linkAt(const QPointF& point) const;
    // Typing from code, as key presses give it: one checked change.
    void insertText(const QString& text);
    void deleteBackward();
    // The editing commands, as the shortcuts and the edit menu give them.
    void selectAll();
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();
    bool canUndo() const { return m_rules->canUndo(); }
    bool canRedo() const { return m_rules->canRedo(); }
    QString selectedText() const { return m_rules->selectedText(); }
    void showEditMenu(const QPointF& windowPoint = QPointF());
    // Text an input method is composing (not yet in text()).
    QString markedText() const;
    // Number of laid-out lines at the current width.
    int lineCount() const;
    double lineHeight() const;

    QTextEdit* editor() const { return m_edit; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    void layoutSubviews() override;
    // The editor's answers, in the view's coordinates (the caret rectangle
    // the candidate window of an input method follows).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool responderShouldBegin() override;
    void responderDidBegin() override;
    void responderDidEnd() override;

signals:
    void textChanged();
    // Composition by an input method began, moved on or ended.
    void markedTextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class TextViewDelegate* viewDelegate() const;
    void render();
    void forwardMouse(int type, const QPointF& windowPoint);

    // TextEditing::Host
    QString editorText() const override;
    int editorAnchor() const override;
    int editorPosition() const override;
    void setEditorSelection(int anchor, int position) override;
    void editorReplace(int location, int length, const QString& text) override;
    bool shouldChange(int location, int length, const QString& replacement) override;
    void didChange() override;
    bool ensureEditing() override;
    void returnPressed() override;
    QString pastable(const QString& text) const override;
    QRectF caretRectInWindow() const override;
    View* hostView() const override { return const_cast<TextView*>(this); }

    TextEditing* m_rules;
    QTextEdit* m_edit;
    QFont m_font;
    QColor m_color = Qt::black;
    Qt::Alignment m_align = Qt::AlignLeft;
    EdgeInsets m_inset;
    QPointer<QObject> m_delegate;
    int m_detectors = DetectNone;
    int m_returnKey = 0;
    bool m_editable = true;
    bool m_scrollEnabled = true;
    // The editor shows the read-only view's linked text, not the plain text.
    bool m_showsLinks = false;
    bool m_forwarding = false;
    QPointF m_touchStart;
};
