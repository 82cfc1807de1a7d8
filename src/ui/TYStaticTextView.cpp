/*
 * Read-only text view that reports the width its text needs, so that a container can shrink around
 * it.
 */
#include "TYStaticTextView.h"

#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <memory>

TYStaticTextView::TYStaticTextView(const QRectF& frame, QWidget* parent)
    : TextView(frame, parent)
{
    setEditable(false);
    setFocusPolicy(Qt::NoFocus);
}

QSizeF TYStaticTextView::sizeThatFits(const QSizeF& size) const
{
    const QSizeF full = TextView::sizeThatFits(size);
    const EdgeInsets in = contentInset();
    // At least 1, because QTextDocument takes a text width of -1 as no limit and would stop
    // wrapping.
    const double room = std::max(1.0, size.width() - in.left - in.right);
    // Measured on a copy, so the editor's own layout keeps its width.
    std::unique_ptr<QTextDocument> doc(editor()->document()->clone());
    doc->setTextWidth(room);
    // With insets of 8 on each side and an ideal width of 61.3, this gives 62 + 16 = 78. Rounding
    // up keeps the last glyph from wrapping.
    const double used = std::ceil(doc->idealWidth()) + in.left + in.right;
    return QSizeF(std::min(size.width(), used), full.height());
}
