/*
 * Builds a modal choice list as an overlay on the key window and reports the chosen index to its
 * delegate. The constructor fills the title list and makes one button per title in the same order,
 * so an index means the same in both lists and in the delegate call. Both show methods ignore
 * their arguments and go through present(). Button taps and taps outside the panel end in
 * dismissWithClickedButtonIndex(), which removes the sheet and schedules its deletion, so a sheet
 * serves for one showing.
 */
#include "ActionSheet.h"

#include "ActionSheetDelegate.h"
#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "Touch.h"
#include "Window.h"

#include <QPainter>

namespace {
constexpr double kButtonHeight = 44;
constexpr double kGap = 8;
constexpr double kSide = 10;
} // namespace

ActionSheet::ActionSheet(const QString& title, QObject* delegate, const QString& cancelButtonTitle,
                         const QString& destructiveButtonTitle, const QStringList& otherButtonTitles)
    : View(QRectF())
    , m_title(title)
    , m_delegate(delegate)
    , m_titleLabel(new Label())
{
    if (!destructiveButtonTitle.isEmpty()) {
        m_destructiveIndex = 0;
        m_titles << destructiveButtonTitle;
    }
    m_titles << otherButtonTitles;
    if (!cancelButtonTitle.isEmpty()) {
        // Taken before the append, so it is the index of the title added next: with a destructive
        // button and two others it is 3.
        m_cancelIndex = int(m_titles.size());
        m_titles << cancelButtonTitle;
    }
    m_titleLabel->setFont(Label::systemFont(13));
    m_titleLabel->setTextColor(QColor(170, 170, 170));
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setText(title);
    addSubview(m_titleLabel);
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* b = new Button();
        b->setTitle(m_titles[i], Control::Normal);
        const QColor ink = i == m_destructiveIndex ? QColor(255, 70, 60) : QColor(120, 180, 255);
        b->setTitleColor(ink, Control::Normal);
        b->setTitleColor(Qt::white, Control::Highlighted);
        b->titleLabel()->setFont(Label::systemFont(19, i == m_cancelIndex));
        b->setBackgroundColor(QColor(44, 44, 46));
        b->addTarget(this, [this, i] { dismissWithClickedButtonIndex(i, true); }, Control::TouchUpInside);
        addSubview(b);
        m_buttons.append(b);
    }
}

void ActionSheet::showInView(View*)
{
    present();
}

void ActionSheet::showFromBarButtonItem(BarButtonItem*, bool)
{
    present();
}

void ActionSheet::present()
{
    Window* w = Window::keyWindow();
    if (!w) {
        // With no key window the sheet deletes itself and the delegate hears nothing.
        tyLog(QStringLiteral("action sheet without a window"));
        deleteLater();
        return;
    }
    m_shown = true;
    w->addOverlayLayer(this);
    layoutSubviews();
}

void ActionSheet::layoutSubviews()
{
    // Until each title has its button, m_cancelIndex can point past the end of m_buttons.
    if (m_buttons.size() != m_titles.size())
        return;
    const QRectF b = bounds();
    const double inner = b.width() - 2 * kSide;
    const double th = m_title.isEmpty() ? 0 : m_titleLabel->sizeThatFits(QSizeF(inner - 20, 0)).height() + 16;
    const int others = int(m_buttons.size()) - (m_cancelIndex >= 0 ? 1 : 0);
    // Without a title, two buttons and cancel give 0 + 88 + 52 + 8 = 148; the panel is 140 high
    // and ends 8 above the bottom edge.
    const double h = th + others * kButtonHeight + (m_cancelIndex >= 0 ? kGap + kButtonHeight : 0) + kGap;
    m_panel = QRectF(kSide, b.bottom() - h, inner, h - kGap);
    double y = m_panel.top();
    m_titleLabel->setFrame(QRectF(kSide + 10, y + 8, inner - 20, std::max(0.0, th - 16)));
    y += th;
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i == m_cancelIndex)
            continue;
        // One unit less than the row step leaves a thin line between buttons.
        m_buttons[i]->setFrame(QRectF(kSide, y, inner, kButtonHeight - 1));
        y += kButtonHeight;
    }
    if (m_cancelIndex >= 0)
        m_buttons[m_cancelIndex]->setFrame(QRectF(kSide, y + kGap, inner, kButtonHeight));
    update();
}

void ActionSheet::draw(QPainter& p)
{
    p.fillRect(bounds(), QColor(0, 0, 0, 110));
    if (!m_title.isEmpty())
        p.fillRect(QRectF(m_panel.left(), m_panel.top(), m_panel.width(), m_titleLabel->frame().height() + 16),
                   QColor(44, 44, 46));
}

void ActionSheet::touchesEnded(const Touch& touch)
{
    if (!m_panel.contains(touch.locationInView(this)) && m_cancelIndex >= 0)
        dismissWithClickedButtonIndex(m_cancelIndex, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool)
{
    if (m_done)
        return;
    // Set before the delegate runs, so a dismiss from inside its callback returns at once.
    m_done = true;
    // The delegate may delete the sheet; members are touched afterwards only if it still exists.
    QPointer<ActionSheet> self(this);
    if (auto* d = dynamic_cast<ActionSheetDelegate*>(m_delegate.data()))
        d->clickedButtonAtIndex(this, index);
    if (!self)
        return;
    m_shown = false;
    removeFromSuperview();
    deleteLater();
}
