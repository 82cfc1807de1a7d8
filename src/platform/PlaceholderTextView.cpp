/*
 * Lays a grey label over the text view and shows it only while there is neither text nor text
 * being composed. Both change signals lead to refresh, which sets the label's font and visibility,
 * and layoutSubviews also places it. The label takes no touches, so a tap on the hint reaches the
 * text view.
 */
#include "PlaceholderTextView.h"

#include "Label.h"

PlaceholderTextView::PlaceholderTextView(const QRectF& frame, QWidget* parent)
    : TextView(frame, parent)
{
    m_placeholder = new Label(QRectF(), this);
    m_placeholder->setTextColor(QColor(178, 178, 178));
    m_placeholder->setNumberOfLines(0);
    m_placeholder->setBackgroundColor(QBrush(Qt::NoBrush));
    m_placeholder->setUserInteractionEnabled(false);
    connect(this, &TextView::textChanged, this, &PlaceholderTextView::refresh);
    // Text being composed stands where the hint would be.
    connect(this, &TextView::markedTextChanged, this, &PlaceholderTextView::refresh);
    // Places the hint and sets its visibility before any text signal has come.
    PlaceholderTextView::layoutSubviews();
}

QString PlaceholderTextView::placeholder() const
{
    return m_placeholder->text();
}

void PlaceholderTextView::setPlaceholder(const QString& text)
{
    m_placeholder->setText(text);
    // A new hint may wrap to a different height, so its frame has to be worked out again.
    setNeedsLayout();
}

QColor PlaceholderTextView::placeholderColor() const
{
    return m_placeholder->textColor();
}

void PlaceholderTextView::setPlaceholderColor(const QColor& color)
{
    m_placeholder->setTextColor(color);
}

bool PlaceholderTextView::isPlaceholderShown() const
{
    return !m_placeholder->isHidden();
}

void PlaceholderTextView::refresh()
{
    m_placeholder->setFont(font());
    m_placeholder->setHidden(!text().isEmpty() || !markedText().isEmpty());
}

void PlaceholderTextView::layoutSubviews()
{
    TextView::layoutSubviews();
    refresh();
    // Lined up with the first line of text.
    const EdgeInsets in = contentInset();
    // A frame 200 wide without insets leaves 190, which is 5 free on each side; the floor of 0
    // covers a frame still empty.
    const double w = std::max(0.0, frame().width() - in.left - in.right - 10);
    const QSizeF fit = m_placeholder->sizeThatFits(QSizeF(w, frame().height()));
    // A long hint is cut at the bottom of the frame instead of running past it.
    m_placeholder->setFrame(QRectF(in.left + 5, in.top + 4, w, std::min(fit.height(), frame().height() - in.top - 4)));
}
