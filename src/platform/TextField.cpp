#include "TextField.h"

#include "FirstResponder.h"
#include "Label.h"
#include "TextFieldDelegate.h"
#include "Touch.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr double kPad = 4;
constexpr double kClearSize = 19;
}

TextField::TextField(const QRectF& frame, QWidget* parent)
    : Control(frame, parent)
    , m_font(Label::systemFont(17))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
}

TextFieldDelegate* TextField::fieldDelegate() const
{
    return m_delegate ? dynamic_cast<TextFieldDelegate*>(m_delegate.data()) : nullptr;
}

void TextField::setText(const QString& text)
{
    m_text = text;
    update();
}

void TextField::setPlaceholder(const QString& text)
{
    m_placeholder = text;
    update();
}

void TextField::setFont(const QFont& font)
{
    m_font = font;
    update();
}

void TextField::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

void TextField::setTextAlignment(Qt::Alignment a)
{
    m_align = a;
    update();
}

void TextField::setAdjustsFontSizeToFitWidth(bool on)
{
    m_shrink = on;
    update();
}

void TextField::setSecureTextEntry(bool on)
{
    m_secure = on;
    update();
}

void TextField::setBorderStyle(BorderStyle s)
{
    m_border = s;
    update();
}

void TextField::setBackground(const Image& image)
{
    m_background = image;
    update();
}

void TextField::setClearButtonMode(ViewMode mode)
{
    m_clearMode = mode;
    setNeedsLayout();
    update();
}

void TextField::setLeftView(View* view)
{
    if (m_leftView && m_leftView != view && m_leftView->superview() == this)
        m_leftView->setHidden(true);
    m_leftView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setRightView(View* view)
{
    if (m_rightView && m_rightView != view && m_rightView->superview() == this)
        m_rightView->setHidden(true);
    m_rightView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(ViewMode mode)
{
    m_leftMode = mode;
    setNeedsLayout();
}

void TextField::setRightViewMode(ViewMode mode)
{
    m_rightMode = mode;
    setNeedsLayout();
}

bool TextField::shows(ViewMode mode) const
{
    switch (mode) {
    case ViewModeNever: return false;
    case ViewModeAlways: return true;
    case ViewModeWhileEditing: return m_editing;
    case ViewModeUnlessEditing: return !m_editing;
    }
    return false;
}

void TextField::layoutSubviews()
{
    const QSizeF s = frame().size();
    if (m_leftView) {
        const QSizeF l = m_leftView->frame().size();
        m_leftView->setFrame(QRectF(0, (s.height() - l.height()) / 2, l.width(), l.height()));
        m_leftView->setHidden(!shows(m_leftMode));
    }
    if (m_rightView) {
        const QSizeF r = m_rightView->frame().size();
        m_rightView->setFrame(QRectF(s.width() - r.width(), (s.height() - r.height()) / 2, r.width(), r.height()));
        m_rightView->setHidden(!shows(m_rightMode));
    }
}

QRectF TextField::clearButtonRect() const
{
    if (!shows(m_clearMode) || m_text.isEmpty())
        return QRectF();
    double right = frame().width();
    if (m_rightView && shows(m_rightMode))
        right -= m_rightView->frame().width();
    return QRectF(right - kClearSize - 6, (frame().height() - kClearSize) / 2, kClearSize, kClearSize);
}

QRectF TextField::textRect() const
{
    double left = kPad + (m_background.isNull() ? 0 : 4);
    double right = frame().width() - kPad - (m_background.isNull() ? 0 : 4);
    if (m_leftView && shows(m_leftMode))
        left = std::max(left, m_leftView->frame().width());
    if (m_rightView && shows(m_rightMode))
        right = std::min(right, frame().width() - m_rightView->frame().width());
    const QRectF clear = clearButtonRect();
    if (!clear.isEmpty())
        right = std::min(right, clear.left() - 4);
    return QRectF(left, 0, std::max(0.0, right - left), frame().height());
}

QString TextField::displayText() const
{
    return m_secure ? QString(m_text.size(), QChar(0x2022)) : m_text;
}

QFont TextField::displayedFont() const
{
    QFont f = m_font;
    if (!m_shrink || m_text.isEmpty())
        return f;
    const double width = textRect().width();
    const QString shown = displayText();
    double size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
    while (size > m_minSize && QFontMetricsF(f).horizontalAdvance(shown) > width) {
        size -= 0.5;
        f.setPointSizeF(size);
    }
    return f;
}

bool TextField::becomeFirstResponder()
{
    return FirstResponder::become(this);
}

bool TextField::resignFirstResponder()
{
    return FirstResponder::resign(this);
}

bool TextField::isFirstResponder() const
{
    return FirstResponder::isFirstResponder(this);
}

bool TextField::responderShouldBegin()
{
    if (!isEnabled())
        return false;
    TextFieldDelegate* d = fieldDelegate();
    return !d || d->textFieldShouldBeginEditing(this);
}

void TextField::responderDidBegin()
{
    m_editing = true;
    setFocus(Qt::OtherFocusReason);
    setNeedsLayout();
    update();
    if (TextFieldDelegate* d = fieldDelegate())
        d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(EditingDidBegin);
}

void TextField::responderDidEnd()
{
    m_editing = false;
    clearFocus();
    setNeedsLayout();
    update();
    if (TextFieldDelegate* d = fieldDelegate())
        d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(EditingDidEnd);
}

void TextField::insertText(const QString& text)
{
    if (text.isEmpty())
        return;
    // One change per character, as typing on the phone would give.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || !c.isPrint())
            continue;
        m_text.append(c);
        update();
        sendActionsForControlEvents(EditingChanged);
    }
}

void TextField::deleteBackward()
{
    if (m_text.isEmpty())
        return;
    m_text.chop(1);
    update();
    sendActionsForControlEvents(EditingChanged);
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    if (!m_editing && !becomeFirstResponder()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        deleteBackward();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        TextFieldDelegate* d = fieldDelegate();
        if (!d || d->textFieldShouldReturn(this))
            sendActionsForControlEvents(EditingDidEndOnExit);
        return;
    }
    default:
        break;
    }
    if (!event->text().isEmpty())
        insertText(event->text());
    else
        event->ignore();
}

void TextField::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        insertText(event->commitString());
    event->accept();
}

QVariant TextField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return true;
    if (query == Qt::ImSurroundingText)
        return m_text;
    return Control::inputMethodQuery(query);
}

void TextField::endTracking(const Touch& touch)
{
    Control::endTracking(touch);
    if (!isTouchInside())
        return;
    const QRectF clear = clearButtonRect();
    if (!clear.isEmpty() && clear.adjusted(-6, -6, 6, 6).contains(touch.locationInView(this))) {
        TextFieldDelegate* d = fieldDelegate();
        if (!d || d->textFieldShouldClear(this)) {
            m_text.clear();
            update();
            sendActionsForControlEvents(EditingChanged);
        }
        return;
    }
    becomeFirstResponder();
}

void TextField::draw(QPainter& painter)
{
    Control::draw(painter);
    const QRectF b(QPointF(0, 0), frame().size());
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_background.isNull()) {
        m_background.draw(painter, b);
    } else if (m_border == BorderStyleRoundedRect) {
        painter.setPen(QPen(QColor(204, 204, 204), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    const QRectF tr = textRect();
    const bool empty = m_text.isEmpty();
    const QFont f = empty ? m_font : displayedFont();
    painter.setFont(f);
    const QString shown = empty ? m_placeholder : displayText();
    QColor c = empty ? QColor(m_color.red(), m_color.green(), m_color.blue(), 0) : m_color;
    if (empty)
        c = QColor(178, 178, 178);
    painter.setPen(c);
    const QString elided = QFontMetricsF(f).elidedText(shown, Qt::ElideRight, tr.width());
    painter.drawText(tr, int(m_align | Qt::AlignVCenter), elided);
    if (m_editing) {
        // The caret after the text.
        const QFontMetricsF fm(f);
        const double w = empty ? 0 : fm.horizontalAdvance(elided);
        double x = tr.left() + w;
        if (m_align & Qt::AlignRight)
            x = tr.right();
        else if (m_align & Qt::AlignHCenter)
            x = tr.center().x() + w / 2;
        painter.fillRect(QRectF(x + 1, tr.center().y() - fm.height() / 2, 2, fm.height()), QColor(0, 122, 255));
    }
    const QRectF clear = clearButtonRect();
    if (!clear.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(178, 178, 178));
        painter.drawEllipse(clear);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF x = clear.adjusted(6, 6, -6, -6);
        painter.drawLine(x.topLeft(), x.bottomRight());
        painter.drawLine(x.topRight(), x.bottomLeft());
    }
}
