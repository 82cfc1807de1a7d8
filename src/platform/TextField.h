#pragma once
#include "Control.h"
#include "Image.h"
#include "Responder.h"

#include <QColor>
#include <QFont>
#include <QPointer>

// A one-line text input drawn by the view itself. Typing sends
// EditingChanged once per character; the keyboard type is only a hint (no
// key is refused for it).
class TextField : public Control, public Responder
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

    QString text() const { return m_text; }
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
    bool adjustsFontSizeToFitWidth() const { return m_shrink; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumFontSize() const { return m_minSize; }
    void setMinimumFontSize(double size) { m_minSize = size; update(); }
    // The font drawn (smaller when shrunk to fit).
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
    void setKeyboardType(KeyboardType t) { m_keyboard = t; }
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

    // Typing: what a key press or the input method gives.
    void insertText(const QString& text);
    void deleteBackward();

    void layoutSubviews() override;
    void endTracking(const Touch& touch) override;

    bool responderShouldBegin() override;
    void responderDidBegin() override;
    void responderDidEnd() override;

protected:
    void draw(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    class TextFieldDelegate* fieldDelegate() const;
    bool shows(ViewMode mode) const;
    QString displayText() const;

    QString m_text;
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
};
