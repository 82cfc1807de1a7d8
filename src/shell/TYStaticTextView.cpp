/*
 * Sets up a frameless read-only text view that turns focus away through its policy, its responder
 * call and its focus handler.
 */
#include "TYStaticTextView.h"

#include <QFocusEvent>

TYStaticTextView::TYStaticTextView(const QRectF& frame, QWidget* parent)
    : QTextEdit(parent)
{
    setGeometry(frame.toRect());
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFrameShape(QFrame::NoFrame);
}

bool TYStaticTextView::becomeFirstResponder()
{
    // canBecomeFirstResponder() is false, so the && stops there and setFocus() never runs.
    return canBecomeFirstResponder() && (setFocus(), hasFocus());
}

void TYStaticTextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // Focus given from outside (setFocus) is handed back at once.
    clearFocus();
}
