/*
 * Keeps a side menu beneath a content view and reveals it by sliding the content to the right,
 * between 0 and kMenuWidth. Each child sits in a holder view, and only the content's holder moves.
 * Button moves and drags share m_showing, the wanted end state, and m_moveGeneration, which tells
 * a finishing animation whether a newer move has taken over. Child views are built late: the
 * content's when the container appears, the menu's when first revealed.
 */
#include "RevealController.h"

#include "PanGestureRecognizer.h"
#include "Screen.h"
#include "View.h"

#include <algorithm>
#include <cmath>

RevealController::RevealController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void RevealController::loadView()
{
    auto* root = new View(Screen::bounds());
    root->setBackgroundColor(QColor(30, 30, 30));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_menuHolder = new View(root->bounds());
    m_menuHolder->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Added before the content holder and so lying under it. It stays hidden until a move or a
    // drag uncovers it.
    m_menuHolder->setHidden(true);
    root->addSubview(m_menuHolder);
    m_contentHolder = new View(root->bounds());
    m_contentHolder->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_contentHolder);
    setView(root);
    // Views already built get their places; the others are built when they
    // are first shown (the content when the container appears, the menu when
    // it is first revealed).
    installMenuView(false);
    installContentView();
}

void RevealController::placeChildViewsForAppearance()
{
    // Loads the container's own view first, because installContentView() does nothing without the
    // holder that loadView() creates.
    view();
    installContentView();
}

void RevealController::installMenuView(bool build)
{
    // Without build, only a view that is already loaded is placed, as calling view() on the menu
    // would load it.
    if (!m_menuHolder || !m_menu || (!build && !m_menu->isViewLoaded()))
        return;
    View* v = m_menu->view();
    if (v->superview() == m_menuHolder)
        return;
    v->setFrame(m_menuHolder->bounds());
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_menuHolder->addSubview(v);
}

void RevealController::installContentView()
{
    // An unloaded content view is left alone until the container is appearing, so setting the
    // content early costs no view building.
    if (!m_contentHolder || !m_content || (!m_content->isViewLoaded() && !isAppearingOrAppeared()))
        return;
    View* v = m_content->view();
    v->setFrame(m_contentHolder->bounds());
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Placed first: a view without a parent that is unhidden becomes a window of its own.
    if (v->superview() != m_contentHolder)
        m_contentHolder->addSubview(v);
    else
        m_contentHolder->bringSubviewToFront(v);
    v->setHidden(false);
}

void RevealController::setSideMenuController(ViewController* menu)
{
    if (menu == m_menu)
        return;
    if (m_menu && m_menu->isViewLoaded())
        m_menu->view()->removeFromSuperview();
    m_menu = menu;
    if (menu) {
        addChildViewController(menu);
        // With the menu open, the new view is built at once, since no later reveal would fill the
        // holder; otherwise it waits for one.
        installMenuView(m_showing);
    }
}

void RevealController::setContentViewController(ViewController* content)
{
    // Null is ignored: the content can be replaced but not cleared.
    if (!content || content == m_content)
        return;
    ViewController* old = m_content;
    // Earlier contents remain children with their views hidden in the holder, so switching back
    // finds them there and only brings the view to the front.
    if (!childViewControllers().contains(content))
        addChildViewController(content);
    // Appearance calls only while the container itself is on screen.
    const bool onScreen = isAppearingOrAppeared();
    if (onScreen && old)
        old->sendViewWillDisappear(false);
    if (onScreen)
        content->sendViewWillAppear(false);
    // Must change before installContentView(), which places whatever m_content names. It falls
    // between the "will" and "did" calls, so both controllers hear of the switch around the actual
    // swap.
    m_content = content;
    if (old && old->isViewLoaded())
        old->view()->setHidden(true);
    installContentView();
    if (onScreen && old)
        old->sendViewDidDisappear(false);
    if (onScreen)
        content->sendViewDidAppear(false);
}

QList<ViewController*> RevealController::childViewControllersForAppearance() const
{
    if (m_content)
        return {m_content.data()};
    return {};
}

bool RevealController::shouldAutorotate() const
{
    return m_content ? m_content->shouldAutorotate() : ViewController::shouldAutorotate();
}

int RevealController::supportedInterfaceOrientations() const
{
    return m_content ? m_content->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

void RevealController::showMenu(double duration)
{
    // Set before the move, because the completion in placeContent() reads it to decide whether to
    // hide the menu.
    m_showing = true;
    placeContent(kMenuWidth, duration);
}

void RevealController::hideMenu(double duration)
{
    m_showing = false;
    placeContent(0, duration);
}

void RevealController::placeContent(double x, double duration)
{
    view(); // the holders exist from here on
    // Each move takes a new number. If a hide gets 5 and a show follows with 6 before it ends, the
    // hide's completion finds 6 and leaves the menu visible.
    const quint64 generation = ++m_moveGeneration;
    if (x > 0) {
        installMenuView(true);
        m_menuHolder->setHidden(false);
    }
    QRectF target = m_contentHolder->frame();
    target.moveLeft(x);
    // The completion may run after the controller is gone; the QPointer is then null and nothing
    // is touched.
    QPointer<RevealController> self(this);
    View::animate(duration, [this, target] { m_contentHolder->setFrame(target); },
                  [self, generation](bool) {
                      // Only the last move decides whether the menu stays visible under the content.
                      if (self && generation == self->m_moveGeneration && !self->m_showing)
                          self->m_menuHolder->setHidden(true);
                  });
}

void RevealController::dragContentView(GestureRecognizer* recognizer)
{
    auto* pan = qobject_cast<PanGestureRecognizer*>(recognizer);
    if (!pan)
        return;
    view();
    switch (pan->state()) {
    case GestureRecognizer::Began:
        // Outdates the completion of a hide still in progress, which would otherwise hide the menu
        // during the drag.
        ++m_moveGeneration;
        // The pan's translation is added to this, so a drag can start from the open or closed
        // position. From 0, a pull of -40 is clamped to 0.
        m_dragStartX = m_contentHolder->frame().x();
        installMenuView(true);
        m_menuHolder->setHidden(false);
        break;
    case GestureRecognizer::Changed: {
        const double x = std::clamp(m_dragStartX + pan->translationInView(view()).x(), 0.0, kMenuWidth);
        QRectF f = m_contentHolder->frame();
        f.moveLeft(x);
        m_contentHolder->setFrame(f);
        break;
    }
    case GestureRecognizer::Ended:
    case GestureRecognizer::Cancelled: {
        const double x = m_contentHolder->frame().x();
        // With the content a quarter open, a speed of 400 opens the menu, while 100 is slow and
        // closes it. Exactly 300 counts as slow, and exactly half open closes. A cancelled drag
        // settles by the same rule.
        const double vx = pan->velocityInView(view()).x();
        // A flick decides by its direction; a slow release by where the content is.
        const bool open = std::abs(vx) > 300 ? vx > 0 : x > kMenuWidth / 2;
        // The share of the way still to go, which scales the duration: released three quarters
        // open, opening takes 0.05 and closing 0.15. At the end position it is 0, yet the call is
        // still needed to set m_showing and, when closed, hide the menu.
        const double remaining = std::abs((open ? kMenuWidth : 0) - x) / kMenuWidth;
        if (open)
            showMenu(0.2 * remaining);
        else
            hideMenu(0.2 * remaining);
        break;
    }
    default:
        break;
    }
}
