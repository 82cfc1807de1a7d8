/*
 * Shows one bar of command buttons as an overlay in the owner's window. show() replaces the
 * current menu, adds the new one to the window and lays it out; a command, a touch beside the bar
 * or the owner's destruction leads to dismiss(). The current menu lives in one guarded static
 * pointer, which show(), current() and dismiss() share. layoutSubviews computes the bar rectangle
 * that drawing and touch handling then rely on.
 */
#include "EditMenu.h"

#include "Button.h"
#include "Label.h"
#include "Screen.h"
#include "Touch.h"
#include "Window.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
QPointer<EditMenu>& shown()
{
    // The guarded pointer becomes null by itself if the menu is destroyed along with its window.
    static QPointer<EditMenu> menu;
    return menu;
}
constexpr double kGap = 8;
constexpr double kItemPadding = 12;
constexpr double kMargin = 6;
} // namespace

EditMenu::EditMenu(View* owner, const QRectF& around, const QList<Item>& items)
    : View(QRectF())
    , m_owner(owner)
    , m_around(around)
    , m_items(items)
{
    setBackgroundColor(QBrush(Qt::NoBrush));
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new Button();
        b->setTitle(items[i].first, Control::Normal);
        b->setTitleColor(Qt::white, Control::Normal);
        b->setTitleColor(QColor(150, 150, 150), Control::Highlighted);
        b->titleLabel()->setFont(Label::systemFont(14));
        b->addTarget(this, [this, i] {
            // The action is copied out and the menu dismissed before it runs, so a menu that the
            // action opens is not closed again here.
            const std::function<void()> action = m_items.value(i).second;
            dismiss();
            if (action)
                action();
        }, Control::TouchUpInside);
        addSubview(b);
        m_buttons.append(b);
    }
    if (owner)
        connect(owner, &QObject::destroyed, this, [] { dismiss(); });
}

EditMenu* EditMenu::show(View* owner, const QRectF& around, const QList<Item>& items)
{
    // The old menu goes even when no new one can be shown and the result is null.
    dismiss();
    auto* window = owner ? qobject_cast<Window*>(owner->window()) : nullptr;
    if (!window || items.isEmpty())
        return nullptr;
    auto* menu = new EditMenu(owner, around, items);
    shown() = menu;
    window->addOverlayLayer(menu);
    menu->layoutSubviews();
    return menu;
}

EditMenu* EditMenu::current()
{
    return shown();
}

void EditMenu::dismiss()
{
    EditMenu* menu = shown();
    if (!menu)
        return;
    // Cleared before the removal, so a nested dismiss() finds nothing to do.
    shown() = nullptr;
    menu->removeFromSuperview();
    menu->deleteLater();
}

QStringList EditMenu::titles() const
{
    QStringList out;
    for (const Item& item : m_items)
        out << item.first;
    return out;
}

QRectF EditMenu::itemRectInWindow(const QString& title) const
{
    // With duplicate titles the first one is returned. The button's frame is relative to the menu,
    // hence the shift by the menu's own origin.
    for (int i = 0; i < m_items.size() && i < m_buttons.size(); ++i)
        if (m_items[i].first == title)
            return m_buttons[i]->frame().translated(frame().topLeft());
    return QRectF();
}

void EditMenu::layoutSubviews()
{
    if (m_buttons.size() != m_items.size())
        return;
    const QFontMetricsF fm(Label::systemFont(14));
    QList<double> widths;
    double total = 0;
    for (const Item& item : m_items) {
        widths << std::ceil(fm.horizontalAdvance(item.first) + 2 * kItemPadding);
        total += widths.last();
    }
    const QRectF area = bounds();
    double x = m_around.center().x() - total / 2;
    // Centred on the target, then kept inside the margins: with a width of 320, a total of 200 and
    // a centre at 40, x goes from -60 to 6. The inner max keeps the upper limit from falling below
    // the lower one, which std::clamp requires, so a bar that is too wide starts at the left
    // margin.
    x = std::clamp(x, kMargin, std::max(kMargin, area.width() - kMargin - total));
    // Above the caret when there is room below the status bar, else below it.
    double y = m_around.top() - kGap - kHeight;
    // For a target whose top is at 30, y is 30 - 8 - 36 = -14, so the bar moves below it.
    if (y < Screen::kStatusBarHeight + kMargin)
        y = m_around.bottom() + kGap;
    // The bottom limit is applied last and wins, even if the bar then covers the target.
    y = std::min(y, area.height() - kHeight - kMargin);
    m_bar = QRectF(x, y, total, kHeight);
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setFrame(QRectF(x, y, widths[i], kHeight));
        x += widths[i];
    }
    update();
}

void EditMenu::draw(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 28, 30, 240));
    p.drawRoundedRect(m_bar, 7, 7);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    // Starts at 1, as separators belong only between buttons. The half point centres the one-point
    // line on a pixel at normal scale.
    for (int i = 1; i < m_buttons.size(); ++i) {
        const double x = m_buttons[i]->frame().left() + 0.5;
        p.drawLine(QPointF(x, m_bar.top() + 8), QPointF(x, m_bar.bottom() - 8));
    }
}

void EditMenu::touchesEnded(const Touch& touch)
{
    // A touch beside the bar only closes it.
    if (!m_bar.contains(touch.locationInView(this)))
        dismiss();
}
