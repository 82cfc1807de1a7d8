/*
 * Builds a message box, centres it in a dimmed layer and reports the chosen button once. The
 * constructor makes the labels and one button per title, show() puts the view on the key window,
 * and layoutSubviews() computes m_box, which draw() then paints behind the subviews. A tap goes
 * through tapped() to dismissWithClickedButtonIndex(), which tells the delegate, takes the view
 * down and schedules its deletion.
 */
#include "AlertView.h"

#include "AlertViewDelegate.h"
#include "Button.h"
#include "Color.h"
#include "Label.h"
#include "Log.h"
#include "Window.h"

#include <QPainter>

namespace {
constexpr double kWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kMargin = 16;
} // namespace

AlertView::AlertView(const QString& title, const QString& message, QObject* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : View(QRectF())
    , m_title(title)
    , m_message(message)
    , m_delegate(delegate)
    , m_titleLabel(new Label())
    , m_messageLabel(new Label())
{
    // Cancel goes in first so that its index is 0. With an empty cancel title m_cancelIndex stays
    // -1 and the other buttons count from 0.
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = 0;
        m_titles << cancelButtonTitle;
    }
    m_titles << otherButtonTitles;
    m_titleLabel->setFont(Label::systemFont(17, true));
    m_titleLabel->setTextColor(Color::lightText());
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setText(title);
    m_messageLabel->setFont(Label::systemFont(15));
    m_messageLabel->setTextColor(Color::lightText());
    m_messageLabel->setTextAlignment(Qt::AlignHCenter);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setText(message);
    addSubview(m_titleLabel);
    addSubview(m_messageLabel);
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* b = new Button();
        b->setTitle(m_titles[i], Control::Normal);
        b->setTitleColor(QColor(120, 180, 255), Control::Normal);
        b->setTitleColor(QColor(255, 255, 255), Control::Highlighted);
        b->titleLabel()->setFont(Label::systemFont(17, i == m_cancelIndex));
        b->addTarget(this, [this, i] { tapped(i); }, Control::TouchUpInside);
        addSubview(b);
        m_buttons.append(b);
    }
}

void AlertView::show()
{
    Window* w = Window::keyWindow();
    if (!w) {
        tyLog(QStringLiteral("alert without a window: %1").arg(m_title));
        // No window takes the view here, so it disposes of itself. The caller's pointer is good
        // only until the event loop next handles deletions.
        deleteLater();
        return;
    }
    m_shown = true;
    w->addOverlayLayer(this);
    layoutSubviews();
}

void AlertView::layoutSubviews()
{
    // Holds off while the constructor still has buttons to make; a partial list would give a wrong
    // row count.
    if (m_buttons.size() != m_titles.size())
        return;
    const QRectF b = bounds();
    const double inner = kWidth - 2 * kMargin;
    const double th = m_title.isEmpty() ? 0 : m_titleLabel->sizeThatFits(QSizeF(inner, 0)).height();
    const double mh = m_message.isEmpty() ? 0 : m_messageLabel->sizeThatFits(QSizeF(inner, 0)).height();
    // Exactly two buttons share one row, with or without a cancel button among them. Any other
    // count is stacked, one row each.
    const bool sideBySide = m_buttons.size() == 2;
    const int rows = sideBySide ? 1 : int(m_buttons.size());
    // The gap of 8 counts only between two texts that both take up height. A title of 20 and a
    // message of 40 over two buttons give 16 + 20 + 8 + 40 + 16 + 44 = 144; three buttons give
    // 232.
    const double h = kMargin + th + (th > 0 && mh > 0 ? 8 : 0) + mh + kMargin + rows * kButtonHeight;
    m_box = QRectF(b.center().x() - kWidth / 2, b.center().y() - h / 2, kWidth, h);
    double y = m_box.top() + kMargin;
    m_titleLabel->setFrame(QRectF(m_box.left() + kMargin, y, inner, th));
    y += th + (th > 0 && mh > 0 ? 8 : 0);
    m_messageLabel->setFrame(QRectF(m_box.left() + kMargin, y, inner, mh));
    y += mh + kMargin;
    if (sideBySide) {
        // Cancel on the left, as the phone places it.
        m_buttons[0]->setFrame(QRectF(m_box.left(), y, kWidth / 2, kButtonHeight));
        m_buttons[1]->setFrame(QRectF(m_box.left() + kWidth / 2, y, kWidth / 2, kButtonHeight));
    } else {
        // Other buttons first, cancel at the bottom.
        int row = 0;
        // With cancel, A and B, A takes row 0 and B row 1, which leaves row at 2 for cancel.
        for (int i = 0; i < m_buttons.size(); ++i)
            if (i != m_cancelIndex)
                m_buttons[i]->setFrame(QRectF(m_box.left(), y + kButtonHeight * row++, kWidth, kButtonHeight));
        if (m_cancelIndex >= 0)
            m_buttons[m_cancelIndex]->setFrame(QRectF(m_box.left(), y + kButtonHeight * row, kWidth, kButtonHeight));
    }
    update();
}

void AlertView::draw(QPainter& p)
{
    p.fillRect(bounds(), QColor(0, 0, 0, 110));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(38, 38, 40, 245));
    p.drawRoundedRect(m_box, 8, 8);
    p.setPen(QColor(80, 80, 84));
    for (Button* b : m_buttons) {
        const QRectF f = b->frame();
        p.drawLine(f.topLeft(), f.topRight());
        // Only the right button of a pair starts away from the box's left edge, so this draws the
        // divider between the two.
        if (f.left() > m_box.left() + 1)
            p.drawLine(f.topLeft(), f.bottomLeft());
    }
}

void AlertView::tapped(int index)
{
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (m_done)
        return;
    // Set before the delegate is called, so a dismissal made from inside its callback returns at
    // once and the choice is reported only once.
    m_done = true;
    // The delegate may delete the alert during its callback; this pointer then turns null, and no
    // member may be touched after that.
    QPointer<AlertView> self(this);
    // A destroyed or missing delegate casts to null, and the dismissal goes on without it.
    if (auto* d = dynamic_cast<AlertViewDelegate*>(m_delegate.data()))
        d->clickedButtonAtIndex(this, index);
    if (!self)
        return;
    m_shown = false;
    removeFromSuperview();
    emit dismissed(index);
    deleteLater();
}
