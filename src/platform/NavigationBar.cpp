/*
 * Paints the bar and lays out what the current navigation item offers. setItem keeps that item and
 * a fallback back item, listens to the item's changed signal and runs layoutSubviews, which puts
 * the side items at the edges first and gives the title the room left around the centre. Views
 * placed in one pass are remembered in m_shown so that the next pass can hide them. The title
 * label holds copies of the shared appearance, while draw reads the appearance at each paint.
 */
#include "NavigationBar.h"

#include "BarButtonItem.h"
#include "Label.h"
#include "NavigationItem.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr double kMargin = 5;
constexpr double kGap = 5;
} // namespace

NavigationBar::Appearance& NavigationBar::appearance()
{
    static Appearance a{Image(), QColor(0, 0, 0, 0), QColor(Qt::white), Label::systemFont(18, true)};
    return a;
}

void NavigationBar::appearanceChanged()
{
    // The label has its own copy of colour and font, so both are pushed again; the background
    // needs only a repaint.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* bar = qobject_cast<NavigationBar*>(w)) {
            bar->m_title->setTextColor(appearance().titleTextColor);
            bar->m_title->setFont(appearance().titleFont);
            bar->update();
        }
}

NavigationBar::NavigationBar(QWidget* parent)
    : View(QRectF(), parent)
    , m_title(new Label())
{
    m_title->setTextAlignment(Qt::AlignHCenter);
    m_title->setTextColor(appearance().titleTextColor);
    m_title->setFont(appearance().titleFont);
    m_title->setAdjustsFontSizeToFitWidth(true);
    m_title->setShadowColor(QColor(0, 0, 0, 0));
    addSubview(m_title);
}

void NavigationBar::setItem(NavigationItem* item, BarButtonItem* backItem)
{
    // Otherwise the previous item would still lay out this bar, and setting the same item twice
    // would connect it twice.
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    m_back = backItem;
    if (item)
        connect(item, &NavigationItem::changed, this, &NavigationBar::layoutSubviews);
    layoutSubviews();
}

void NavigationBar::place(View* v, bool show)
{
    if (!v)
        return;
    if (v->superview() != this)
        addSubview(v);
    v->setHidden(!show);
    if (show)
        m_shown.append(v);
}

void NavigationBar::layoutSubviews()
{
    if (!m_title)
        return;
    // A view that has moved to another superview since the last pass is left alone.
    for (const auto& v : m_shown)
        if (v && v->superview() == this)
            v->setHidden(true);
    m_shown.clear();

    const double w = bounds().width(), h = bounds().height();
    double left = kMargin, right = w - kMargin;
    if (!m_item) {
        m_title->setText(QString());
        return;
    }
    BarButtonItem* leftItem = m_item->leftBarButtonItem();
    if (!leftItem && !m_item->hidesBackButton())
        leftItem = m_back;
    if (leftItem && leftItem->customView()) {
        View* v = leftItem->customView();
        place(v, true);
        const QSizeF s = v->frame().size();
        v->setFrame(QRectF(left, (h - s.height()) / 2, s.width(), s.height()));
        left += s.width() + kGap;
    }
    for (BarButtonItem* item : m_item->rightBarButtonItems()) {
        View* v = item->customView();
        if (!v)
            continue;
        place(v, true);
        const QSizeF s = v->frame().size();
        right -= s.width();
        v->setFrame(QRectF(right, (h - s.height()) / 2, s.width(), s.height()));
        right -= kGap;
    }
    // The title stays centred on the bar, narrowed to stay clear of the items.
    const double half = std::max(0.0, std::min(w / 2 - left, right - w / 2));
    if (View* tv = m_item->titleView()) {
        m_title->setHidden(true);
        place(tv, true);
        const QSizeF s = tv->frame().size();
        tv->setFrame(QRectF((w - s.width()) / 2, (h - s.height()) / 2, s.width(), s.height()));
    } else {
        m_title->setHidden(false);
        m_title->setText(m_item->title());
        // With w = 320, a left item 50 wide and no right item, left is 60 and right 315, so half =
        // min(100, 155) = 100 and the title spans 60 to 260. Items reaching past the centre give a
        // width of 0, not a negative one.
        m_title->setFrame(QRectF(w / 2 - half, 0, 2 * half, h));
    }
}

void NavigationBar::draw(QPainter& p)
{
    const Image& bg = appearance().backgroundImage;
    if (!bg.isNull()) {
        bg.draw(p, bounds());
        return;
    }
    QLinearGradient g(0, 0, 0, bounds().height());
    g.setColorAt(0, QColor(60, 60, 62));
    g.setColorAt(1, QColor(30, 30, 32));
    p.fillRect(bounds(), g);
}
