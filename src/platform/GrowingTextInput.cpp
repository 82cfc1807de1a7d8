/*
 * Wraps a text view and resizes itself to the number of lines the text takes up. Edits arrive
 * through the text view's delegate calls, setters change the text or its metrics, and both lead to
 * refreshHeight(), which compares the wanted height with the frame and tells the delegate before
 * and after a change. Focus calls are passed straight to the inner text view.
 */
#include "GrowingTextInput.h"

#include "FirstResponder.h"
#include "GrowingTextInputDelegate.h"
#include "PlaceholderTextView.h"

#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

GrowingTextInput::GrowingTextInput(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    setBackgroundColor(QBrush(Qt::NoBrush));
    m_textView = new PlaceholderTextView(QRectF(QPointF(0, 0), frame.size()), this);
    m_textView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_textView->setScrollEnabled(false);
    m_textView->setDelegate(this);
    // A frame too low for the minimum lines is raised: 30 given and 36 needed makes both the base
    // and the frame 36, with the top left corner kept.
    m_baseHeight = std::max(frame.height(), heightForLines(m_minLines));
    if (frame.height() != m_baseHeight)
        setFrame(QRectF(frame.topLeft(), QSizeF(frame.width(), m_baseHeight)));
}

GrowingTextInputDelegate* GrowingTextInput::inputDelegate() const
{
    // Null also when the delegate was destroyed or does not implement the interface, so callers
    // test it each time.
    return m_delegate ? dynamic_cast<GrowingTextInputDelegate*>(m_delegate.data()) : nullptr;
}

QString GrowingTextInput::text() const
{
    return m_textView->text();
}

void GrowingTextInput::setText(const QString& text)
{
    m_textView->setText(text);
    refreshHeight();
}

QString GrowingTextInput::placeholder() const
{
    return m_textView->placeholder();
}

void GrowingTextInput::setPlaceholder(const QString& text)
{
    m_textView->setPlaceholder(text);
}

void GrowingTextInput::setFont(const QFont& font)
{
    m_textView->setFont(font);
    // The base height only grows here; a smaller font leaves it as it was.
    m_baseHeight = std::max(m_baseHeight, heightForLines(m_minLines));
    refreshHeight();
}

void GrowingTextInput::setTextColor(const QColor& color)
{
    m_textView->setTextColor(color);
}

void GrowingTextInput::setTextAlignment(Qt::Alignment a)
{
    m_textView->setTextAlignment(a);
}

void GrowingTextInput::setMinNumberOfLines(int lines)
{
    m_minLines = std::max(1, lines);
    // The maximum is pulled up with the minimum, since the clamp in wantedHeight() needs its lower
    // bound not to exceed its upper one.
    m_maxLines = std::max(m_maxLines, m_minLines);
    m_baseHeight = std::max(m_baseHeight, heightForLines(m_minLines));
    refreshHeight();
}

void GrowingTextInput::setMaxNumberOfLines(int lines)
{
    m_maxLines = std::max(m_minLines, lines);
    refreshHeight();
}

void GrowingTextInput::setContentInset(double left, double right)
{
    // Starts from the present insets so that top and bottom are kept.
    EdgeInsets in = m_textView->contentInset();
    in.left = left;
    in.right = right;
    m_textView->setContentInset(in);
    refreshHeight();
}

double GrowingTextInput::heightForLines(int lines) const
{
    // The document's margin applies above and below the text, hence twice.
    const double margin = 2 * m_textView->editor()->document()->documentMargin();
    const EdgeInsets in = m_textView->contentInset();
    return std::ceil(lines * m_textView->lineHeight() + margin + in.top + in.bottom);
}

double GrowingTextInput::wantedHeight() const
{
    const int lines = std::clamp(m_textView->lineCount(), m_minLines, m_maxLines);
    // With a base of 36, a line height of 17.2 and limits of 1 and 3, four lines clamp to 3 and
    // give 36 + 2 * 18 = 72.
    return m_baseHeight + (lines - m_minLines) * std::ceil(m_textView->lineHeight());
}

void GrowingTextInput::refreshHeight()
{
    // Set before the early return: going from three to four lines with a maximum of three leaves
    // the height alone but must turn scrolling on.
    m_textView->setScrollEnabled(m_textView->lineCount() > m_maxLines);
    const double wanted = wantedHeight();
    const double current = frame().height();
    if (wanted == current)
        return;
    GrowingTextInputDelegate* d = inputDelegate();
    if (d)
        d->willChangeHeight(this, wanted);
    QRectF f = frame();
    f.setHeight(wanted);
    setFrame(f);
    m_textView->setFrame(QRectF(QPointF(0, 0), f.size()));
    // Looked up again because the first callback or the resize may have destroyed the delegate.
    if ((d = inputDelegate()))
        d->didChangeHeight(this, wanted);
}

void GrowingTextInput::layoutSubviews()
{
    m_textView->setFrame(QRectF(QPointF(0, 0), frame().size()));
}

bool GrowingTextInput::becomeFirstResponder()
{
    return m_textView->becomeFirstResponder();
}

bool GrowingTextInput::resignFirstResponder()
{
    return m_textView->resignFirstResponder();
}

bool GrowingTextInput::isFirstResponder() const
{
    return m_textView->isFirstResponder();
}

void GrowingTextInput::textViewDidBeginEditing(TextView*)
{
    if (GrowingTextInputDelegate* d = inputDelegate())
        d->textInputDidBeginEditing(this);
}

void GrowingTextInput::textViewDidEndEditing(TextView*)
{
    if (GrowingTextInputDelegate* d = inputDelegate())
        d->textInputDidEndEditing(this);
}

bool GrowingTextInput::shouldChangeTextInRange(TextView*, int, int, const QString& text)
{
    // Only a lone line break counts as the return key; longer text with breaks inside it, such as
    // a paste, goes through.
    if (text == QLatin1String("\n")) {
        GrowingTextInputDelegate* d = inputDelegate();
        if (d && d->textInputShouldReturn(this))
            return false;
        // With the Send key nothing but the delegate acts on return.
        return m_returnKey != ReturnSend;
    }
    return true;
}

void GrowingTextInput::textViewDidChange(TextView*)
{
    // The height is settled first, so the delegate sees the input at its new size.
    refreshHeight();
    if (GrowingTextInputDelegate* d = inputDelegate())
        d->textInputDidChange(this);
}
