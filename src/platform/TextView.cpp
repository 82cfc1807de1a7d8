#include "TextView.h"

#include "Application.h"
#include "FirstResponder.h"
#include "Label.h"
#include "TextViewDelegate.h"
#include "Touch.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace {
// Web addresses and phone numbers as the read-only view links them.
const QRegularExpression& linkPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((https?://[^\s<>"，。！？、；]+|www\.[^\s<>"，。！？、；]+)|((?:\+?86[- ]?)?(?:1[3-9]\d{9}|0\d{2,3}-?\d{7,8}|400-?\d{3}-?\d{4})))"));
    return re;
}
}

TextView::TextView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_font(Label::systemFont(16))
{
    setBackgroundColor(QColor(Qt::white));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_edit = new QTextEdit(this);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setAcceptRichText(false);
    m_edit->setAutoFillBackground(false);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    m_edit->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    m_edit->document()->setDocumentMargin(4);
    // Touches reach the view through the window's router, not Qt's mouse.
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_edit->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_edit->setFocusPolicy(Qt::NoFocus);
    connect(m_edit, &QTextEdit::textChanged, this, [this] {
        if (!m_rendering)
            textEdited();
    });
    render();
}

TextViewDelegate* TextView::viewDelegate() const
{
    return m_delegate ? dynamic_cast<TextViewDelegate*>(m_delegate.data()) : nullptr;
}

QString TextView::text() const
{
    return m_editable ? m_edit->toPlainText() : m_plain;
}

void TextView::setText(const QString& text)
{
    m_plain = text;
    render();
    emit textChanged();
}

void TextView::setFont(const QFont& font)
{
    m_font = font;
    render();
}

void TextView::setTextColor(const QColor& color)
{
    m_color = color;
    render();
}

void TextView::setTextAlignment(Qt::Alignment a)
{
    m_align = a;
    render();
}

void TextView::setEditable(bool on)
{
    if (!on && m_editable)
        m_plain = m_edit->toPlainText();
    m_editable = on;
    if (!on && isFirstResponder())
        resignFirstResponder();
    render();
}

void TextView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
}

void TextView::setDataDetectorTypes(int types)
{
    m_detectors = types;
    render();
}

void TextView::setContentInset(const EdgeInsets& inset)
{
    m_inset = inset;
    setNeedsLayout();
}

void TextView::render()
{
    m_rendering = true;
    m_edit->setFont(m_font);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, m_color);
    pal.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(pal);
    const QString text = m_editable ? (m_edit->toPlainText() == m_plain ? m_plain : m_plain) : m_plain;
    if (!m_editable && m_detectors != DetectNone) {
        QString html;
        qsizetype last = 0;
        auto it = linkPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const bool web = !m.captured(1).isEmpty();
            if ((web && !(m_detectors & DetectLinks)) || (!web && !(m_detectors & DetectPhoneNumbers)))
                continue;
            html += text.mid(last, m.capturedStart() - last).toHtmlEscaped();
            QString href = m.captured(0);
            if (!web)
                href = QStringLiteral("tel:") + QString(href).remove(QRegularExpression(QStringLiteral("[- ]")));
            else if (href.startsWith(QLatin1String("www.")))
                href.prepend(QStringLiteral("http://"));
            html += QStringLiteral("<a href=\"%1\" style=\"color:#2a7ae2\">%2</a>")
                        .arg(href.toHtmlEscaped(), m.captured(0).toHtmlEscaped());
            last = m.capturedEnd();
        }
        html += text.mid(last).toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        m_edit->setHtml(QStringLiteral("<div style=\"white-space: pre-wrap\">%1</div>").arg(html));
    } else {
        m_edit->setPlainText(text);
    }
    m_edit->setAlignment(m_align);
    m_edit->setReadOnly(!m_editable);
    m_rendering = false;
    update();
}

void TextView::textEdited()
{
    m_plain = m_edit->toPlainText();
    emit textChanged();
    if (TextViewDelegate* d = viewDelegate())
        d->textViewDidChange(this);
}

void TextView::layoutSubviews()
{
    const QRectF b(QPointF(0, 0), frame().size());
    const QRectF r = m_inset.inset(b);
    m_edit->setGeometry(QRectF(r.topLeft() - contentOffset(), r.size()).toRect());
    m_edit->document()->setTextWidth(std::max(1.0, r.width()));
}

QSizeF TextView::sizeThatFits(const QSizeF& size) const
{
    const double width = std::max(1.0, size.width() - m_inset.left - m_inset.right);
    QTextDocument* doc = m_edit->document()->clone();
    doc->setTextWidth(width);
    const double h = doc->size().height() + m_inset.top + m_inset.bottom;
    delete doc;
    return QSizeF(size.width(), std::ceil(h));
}

double TextView::lineHeight() const
{
    return QFontMetricsF(m_font).lineSpacing();
}

int TextView::lineCount() const
{
    const double width = std::max(1.0, frame().width() - m_inset.left - m_inset.right);
    QTextDocument* doc = m_edit->document()->clone();
    doc->setTextWidth(width);
    doc->documentLayout()->documentSize();
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    delete doc;
    return std::max(1, lines);
}

QList<QUrl> TextView::links() const
{
    QList<QUrl> out;
    for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                const QUrl u(f.anchorHref());
                if (out.isEmpty() || out.last() != u)
                    out.append(u);
            }
        }
    }
    return out;
}

QUrl TextView::linkAt(const QPointF& point) const
{
    const QPointF inEdit = point - QPointF(m_inset.left, m_inset.top);
    const QString href = m_edit->anchorAt(inEdit.toPoint());
    return href.isEmpty() ? QUrl() : QUrl(href);
}

bool TextView::becomeFirstResponder()
{
    return m_editable && FirstResponder::become(this);
}

bool TextView::resignFirstResponder()
{
    return FirstResponder::resign(this);
}

bool TextView::isFirstResponder() const
{
    return FirstResponder::isFirstResponder(this);
}

bool TextView::responderShouldBegin()
{
    if (!m_editable)
        return false;
    TextViewDelegate* d = viewDelegate();
    return !d || d->textViewShouldBeginEditing(this);
}

void TextView::responderDidBegin()
{
    setFocus(Qt::OtherFocusReason);
    m_edit->moveCursor(QTextCursor::End);
    if (TextViewDelegate* d = viewDelegate())
        d->textViewDidBeginEditing(this);
}

void TextView::responderDidEnd()
{
    clearFocus();
    if (TextViewDelegate* d = viewDelegate())
        d->textViewDidEndEditing(this);
}

void TextView::touchesEnded(const Touch& touch)
{
    const QPointF at = touch.locationInView(this);
    if (!m_editable) {
        const QUrl url = linkAt(at);
        if (url.isValid() && !url.isEmpty())
            Application::sharedApplication()->openURL(url);
        return;
    }
    becomeFirstResponder();
}

void TextView::insertText(const QString& text)
{
    if (!m_editable || text.isEmpty())
        return;
    QTextCursor c = m_edit->textCursor();
    if (TextViewDelegate* d = viewDelegate()) {
        if (!d->shouldChangeTextInRange(this, c.selectionStart(), c.selectionEnd() - c.selectionStart(), text))
            return;
    }
    c.insertText(text);
    m_edit->setTextCursor(c);
}

void TextView::deleteBackward()
{
    if (!m_editable)
        return;
    QTextCursor c = m_edit->textCursor();
    if (!c.hasSelection() && c.position() == 0)
        return;
    const int start = c.hasSelection() ? c.selectionStart() : c.position() - 1;
    const int length = c.hasSelection() ? c.selectionEnd() - c.selectionStart() : 1;
    if (TextViewDelegate* d = viewDelegate()) {
        if (!d->shouldChangeTextInRange(this, start, length, QString()))
            return;
    }
    c.deletePreviousChar();
    m_edit->setTextCursor(c);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    if (!isFirstResponder() && !becomeFirstResponder()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        deleteBackward();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insertText(QStringLiteral("\n"));
        return;
    default:
        break;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint())
        insertText(event->text());
    else
        event->ignore();
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        insertText(event->commitString());
    event->accept();
}
