#pragma once
#include "TextView.h"

// Read-only text that never becomes the first responder, so it never brings
// up the keyboard, also when tapped. The web addresses and phone numbers it
// is told to detect open through the application when tapped; any markup in
// the text is shown as the characters typed.
class TYStaticTextView : public TextView
{
    Q_OBJECT
public:
    explicit TYStaticTextView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool canBecomeFirstResponder() const override { return false; }
    bool responderShouldBegin() override { return false; }

    // The width the text really takes (never more than size's width) and
    // the height of the whole text at that width: a short line gets a
    // narrow view, as a bubble around it needs.
    QSizeF sizeThatFits(const QSizeF& size) const override;
};
