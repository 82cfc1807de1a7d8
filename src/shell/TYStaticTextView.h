#pragma once
#include <QTextEdit>

// A read-only text view that never becomes the first responder, so it never
// takes the keyboard focus or brings up the keyboard, also when tapped.
class TYStaticTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit TYStaticTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    bool canBecomeFirstResponder() const { return false; }
    // Always false: the view refuses.
    bool becomeFirstResponder();
    bool isFirstResponder() const { return hasFocus(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
};
