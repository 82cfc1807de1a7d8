/*
 * Each item holds one view, either handed in or built here as a button around a title, and deletes
 * it in the destructor. The enabled flag starts from the view when that is a control, and
 * setEnabled() keeps both in step before changed() is emitted.
 */
#include "BarButtonItem.h"

#include "Button.h"
#include "Images.h"
#include "Label.h"

BarButtonItem::BarButtonItem(View* customView, QObject* parent)
    : QObject(parent)
    , m_view(customView)
{
    if (auto* c = qobject_cast<Control*>(customView))
        m_enabled = c->isEnabled();
}

BarButtonItem::BarButtonItem(const QString& title, QObject* receiver, std::function<void()> action, QObject* parent)
    : QObject(parent)
    , m_title(title)
{
    auto* b = new Button();
    b->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav.png")), Control::Normal);
    b->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    b->titleLabel()->setFont(Label::systemFont(13, true));
    b->setTitle(title, Control::Normal);
    const QSizeF text = b->titleLabel()->sizeThatFits(QSizeF());
    // Ten units on each side of the text, but at least 44 wide: a text of 60 gives 80, one of 20
    // gives 44.
    b->setFrame(QRectF(0, 0, std::max(44.0, text.width() + 20), 30));
    if (receiver && action)
        b->addTarget(receiver, std::move(action), Control::TouchUpInside);
    m_view = b;
}

BarButtonItem::~BarButtonItem()
{
    // Null when the view has already been destroyed elsewhere, for instance by a parent widget;
    // deleting null does nothing.
    delete m_view.data();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (auto* c = qobject_cast<Control*>(m_view.data()))
        c->setEnabled(enabled);
    emit changed();
}
