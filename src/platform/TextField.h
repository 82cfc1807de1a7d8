#pragma once
#include "Control.h"
#include "Image.h"
#include "Responder.h"
#include "TextEditing.h"

#include <QColor>
#include <QFont>
#include <QPointer>

class QLineEdit;

// A one-line text input. The view draws its background, border, side views
// and clear button; a frameless Qt line editor inside it keeps the caret,
// the selection, the clipboard commands and input-method composition, so it
// edits as a desktop user expects. Every change (typed, pasted, cut, undone,
// committed by an input method) is first offered to the delegate's
// should-change check, then announced with one EditingChanged. The keyboard
// type only chooses the keyboard drawn: a physical keyboard, a paste or an
// input method reaches the field whatever it is, and only the delegate refuses.
class TextField : public Control, public Responder, private TextEditing::Host
{
    Q_OBJECT
public:
    // Control events of editing, next to Control::Event.
    enum EditingEvent {
        EditingDidBegin = 1 << 16,
        EditingChanged = 1 << 17,
        EditingDidEnd = 1 << 18,
        EditingDidEndOnExit = 1 << 19,
    };
    enum ViewMode { ViewModeNever, ViewModeWhileEditing, ViewModeUnlessEditing, ViewModeAlways };
    enum BorderStyle { BorderStyleNone, BorderStyleRoundedRect };
    enum KeyboardType { KeyboardDefault, KeyboardNumberPad, KeyboardDecimalPad, KeyboardPhonePad, KeyboardEmail };
    enum ReturnKeyType { ReturnDefault, ReturnDone, ReturnSend, ReturnSearch, ReturnNext };

    explicit TextField(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~TextField() override;

    // The text as last accepted (during a should-change check, the text before the change).
    QString text() const { return m_rules->text(); }
    // From code: no EditingChanged.
    void setText(const QString& text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const { return m_align; }
    void setTextAlignment(Qt::Alignment a);
    // A text too wide shrinks a pixel at a time down to the minimum size (10
    // px unless set: the least a figure is drawn at, Label::kLegibleFontSize).
    // Still too wide, the field shows it from its first character while not
    // being edited, and around the caret while being edited.
    bool adjustsFontSizeToFitWidth() const { return m_shrink; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumFontSize() const { return m_minSize; }
    void setMinimumFontSize(double size);
    // The font drawn (smaller when shrunk to fit): of the text, or of the
    // placeholder while the field is empty.
    QFont displayedFont() const;
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool on);
    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle s);
    Image background() const { return m_background; }
    void setBackground(const Image& image);
    ViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(ViewMode mode);
    View* leftView() const { return m_leftView; }
    void setLeftView(View* view);
    ViewMode leftViewMode() const { return m_leftMode; }
    void setLeftViewMode(ViewMode mode);
    View* rightView() const { return m_rightView; }
    void setRightView(View* view);
    ViewMode rightViewMode() const { return m_rightMode; }
    void setRightViewMode(ViewMode mode);
    KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType t);
    ReturnKeyType returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(ReturnKeyType t) { m_returnKey = t; }

    // A TextFieldDelegate QObject, or null.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    bool isEditing() const { return m_editing; }

    // Where the text is drawn, and the clear button (empty when not shown).
    QRectF textRect() const;
    QRectF clearButtonRect() const;

    // Typing from code: each character as a key press would give it (one
    // check and one EditingChanged per character), at the caret.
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
    // The edit menu over the caret, as the menu key or a right click opens it.
    void showEditMenu(const QPointF& windowPoint = QPointF());

    // Qt's editor inside the field (caret, selection, composition).
    QLineEdit* editor() const { return m_edit; }

    void layoutSubviews() override;
    // The editor's answers, in the view's coordinates (the caret rectangle
    // the candidate window of an input method follows).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

    bool responderShouldBegin() override;
    void responderDidBegin() override;
    void responderDidEnd() override;

protected:
    void draw(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class TextFieldDelegate* fieldDelegate() const;
    bool shows(ViewMode mode) const;
    void applyLook();
    void placeEditor();
    void showFromStart();
    bool onClearButton(const Touch& touch) const;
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
    bool isSecure() const override { return m_secure; }
    QString pastable(const QString& text) const override;
    QRectF caretRectInWindow() const override;
    View* hostView() const override { return const_cast<TextField*>(this); }

    TextEditing* m_rules;
    QLineEdit* m_edit;
    QString m_placeholder;
    QFont m_font;
    QColor m_color = Qt::black;
    Qt::Alignment m_align = Qt::AlignLeft;
    bool m_shrink = false;
    double m_minSize = 10;
    bool m_secure = false;
    BorderStyle m_border = BorderStyleNone;
    Image m_background;
    ViewMode m_clearMode = ViewModeNever;
    QPointer<View> m_leftView;
    QPointer<View> m_rightView;
    ViewMode m_leftMode = ViewModeNever;
    ViewMode m_rightMode = ViewModeNever;
    KeyboardType m_keyboard = KeyboardDefault;
    ReturnKeyType m_returnKey = ReturnDefault;
    QPointer<QObject> m_delegate;
    bool m_editing = false;
    // A touch on the field while it edits goes on to the editor as mouse input.
    bool m_forwarding = false;
    QPointF m_touchStart;
};
