/*
 * Keeps a stack of view controllers and shows the last live one in a container view below the
 * navigation bar. Push, pop and setViewControllers first end a running slide, then change m_stack,
 * and once the view is loaded they normally go through transition, which installs the new top,
 * sends the appearance calls, refreshes the bar and either slides or finishes at once. Before the
 * view is loaded only the stack changes. Controllers that leave the stack are passed along as
 * discarded and are detached and deleted only when the transition ends.
 */
#include "NavigationController.h"

#include "Animation.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "Screen.h"
#include "TouchRouter.h"

namespace {
constexpr double kPushDuration = 0.35;
}

NavigationController::NavigationController(ViewController* root, QObject* parent)
    : ViewController(QString(), parent)
{
    if (root)
        adopt(root);
}

// Appends without looking for duplicates, so callers check first. A controller whose m_parent is
// already this one, as when setViewControllers refills the stack, is not removed from its parent.
// As a QObject child it is destroyed with the stack if it is still here then.
void NavigationController::adopt(ViewController* c)
{
    if (c->m_parent && c->m_parent != this)
        c->removeFromParentViewController();
    c->m_parent = this;
    c->setParent(this);
    m_stack.append(c);
}

QList<ViewController*> NavigationController::viewControllers() const
{
    QList<ViewController*> out;
    // The entries are weak pointers, so a controller deleted elsewhere leaves a null behind; it is
    // skipped, and positions here can differ from those in m_stack.
    for (const auto& c : m_stack)
        if (c)
            out.append(c);
    return out;
}

ViewController* NavigationController::topViewController() const
{
    for (int i = m_stack.size() - 1; i >= 0; --i)
        if (m_stack[i])
            return m_stack[i];
    return nullptr;
}

ViewController* NavigationController::visibleViewController() const
{
    ViewController* top = topViewController();
    if (ViewController* p = presentedViewController())
        return p;
    return top;
}

QList<ViewController*> NavigationController::childViewControllersForAppearance() const
{
    ViewController* top = topViewController();
    return top ? QList<ViewController*>{top} : QList<ViewController*>{};
}

bool NavigationController::shouldAutorotate() const
{
    ViewController* top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

int NavigationController::supportedInterfaceOrientations() const
{
    ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : int(InterfaceOrientation::MaskPortrait);
}

QRectF NavigationController::contentFrame() const
{
    // In the container's own coordinates, hence the same whether the bar is hidden or not, apart
    // from its height; empty until loadView has made the container.
    const QRectF b = m_container ? m_container->bounds() : QRectF();
    return b;
}

void NavigationController::loadView()
{
    auto* root = new View(Screen::bounds());
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->setBackgroundColor(QColor(Qt::black));
    const double w = Screen::kWidth, h = Screen::kHeight;
    const double top = Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
    m_container = new View(QRectF(0, top, w, h - top));
    m_container->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_container);
    m_statusBackdrop = new ImageView(QRectF(0, 0, w, Screen::kStatusBarHeight));
    m_statusBackdrop->setAutoresizingMask(View::FlexibleWidth);
    m_statusBackdrop->setBackgroundColor(QColor(20, 20, 22));
    root->addSubview(m_statusBackdrop);
    m_bar = new NavigationBar();
    m_bar->setFrame(QRectF(0, Screen::kStatusBarHeight, w, Screen::kNavigationBarHeight));
    m_bar->setAutoresizingMask(View::FlexibleWidth);
    root->addSubview(m_bar);
    setView(root);
    // The top screen's view is built when the stack is first shown; one that
    // was asked for already only needs its place.
    if (ViewController* t = topViewController(); t && t->isViewLoaded())
        install(t);
    updateBar();
}

void NavigationController::placeChildViewsForAppearance()
{
    ViewController* top = topViewController();
    if (!top)
        return;
    // Makes sure m_container exists before it is compared and used below.
    view();
    // A view already in the container is not installed again, so its frame stays as it is.
    if (!top->isViewLoaded() || top->view()->superview() != m_container)
        install(top);
}

NavigationBar* NavigationController::navigationBar()
{
    view();
    return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // Loads the view first, since the bar, the backdrop and the container are used below without a
    // null check.
    view();
    m_barHidden = hidden;
    m_bar->setHidden(hidden);
    m_statusBackdrop->setHidden(hidden);
    const double top = hidden ? 0 : Screen::kStatusBarHeight + Screen::kNavigationBarHeight;
    const QRectF b = view()->bounds();
    // With a view 480 high and the bars ending at 64, the container is 416 high at y 64 when they
    // show, and 480 high at y 0 when they are hidden.
    m_container->setFrame(QRectF(0, top, b.width(), b.height() - top));
}

void NavigationController::install(ViewController* c)
{
    // Builds the screen's view if this is its first use.
    View* v = c->view();
    if (v->superview() != m_container)
        m_container->addSubview(v);
    v->setFrame(contentFrame());
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // A screen covered by an earlier push was hidden when that slide ended, so a pop has to show
    // it again.
    v->setHidden(false);
}

void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    const QList<ViewController*> stack = viewControllers();
    ViewController* top = stack.isEmpty() ? nullptr : stack.last();
    // The back item exists only while there is a screen to go back to. It is deleted later, not at
    // once, because a tap on its own button can lead here through backTapped.
    if (m_backItem && stack.size() < 2) {
        m_backItem->deleteLater();
        m_backItem = nullptr;
    }
    // One back item serves every depth: going from two screens to three keeps the same button.
    if (stack.size() >= 2 && !m_backItem) {
        // A screen without a left item of its own gets a plain back button.
        auto* b = new Button();
        b->setBackgroundImage(Images::named(QStringLiteral("btn_back.png")), Control::Normal);
        b->setBackgroundImage(Images::named(QStringLiteral("btn_back_press.png")), Control::Highlighted);
        b->titleLabel()->setFont(Label::systemFont(13, true));
        b->setTitle(QStringLiteral("返回"), Control::Normal);
        b->setTitleEdgeInsets(EdgeInsets{0, 5, 0, 0});
        // The button takes the size of the pressed image, or 50 by 30 when that image is empty.
        const QSizeF s = Images::named(QStringLiteral("btn_back_press.png")).size();
        b->setFrame(QRectF(QPointF(0, 0), s.isEmpty() ? QSizeF(50, 30) : s));
        b->addTarget(this, [this] { backTapped(); }, Control::TouchUpInside);
        m_backItem = new BarButtonItem(b, this);
    }
    m_bar->setItem(top ? top->navigationItem() : nullptr, m_backItem);
}

void NavigationController::backTapped()
{
    popViewController(true);
}

void NavigationController::holdTouches()
{
    View* v = view();
    // Only the first slide saves the state. A second one overlapping it would save the false set
    // here, and the view would stay without touches afterwards.
    if (m_slides++ == 0) {
        m_touchesWereOn = v->isUserInteractionEnabled();
        v->setUserInteractionEnabled(false);
    }
    // A finger already down on the bar or a screen would otherwise lift
    // during the slide onto a button that is leaving or already replaced.
    TouchRouter::cancelTouchesIn(v);
}

void NavigationController::releaseTouches()
{
    // With two slides counted, the first release only lowers the count to 1; the second restores
    // the saved state. A release with none counted does nothing.
    if (m_slides == 0 || --m_slides > 0)
        return;
    // Uses m_view, not view(), so that no view is built just to restore the flag.
    if (m_view)
        m_view->setUserInteractionEnabled(m_touchesWereOn);
}

void NavigationController::finishTransition()
{
    if (m_running)
        m_running->finish();
    m_running = nullptr;
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    if (!controller || controller == this || viewControllers().contains(controller))
        return;
    // Must come before the top is read: ending a slide sends viewDidAppear, and that handler may
    // change the stack.
    finishTransition();
    ViewController* from = topViewController();
    adopt(controller);
    if (!isViewLoaded())
        return;
    transition(from, controller, true, animated, {});
}

ViewController* NavigationController::popViewController(bool animated)
{
    const QList<ViewController*> stack = viewControllers();
    if (stack.size() < 2)
        return nullptr;
    finishTransition();
    ViewController* from = stack.last();
    ViewController* to = stack[stack.size() - 2];
    // Taken off the stack before the transition, because updateBar picks the title and the back
    // button from what is left.
    m_stack.removeAll(from);
    if (!isViewLoaded()) {
        from->m_parent = nullptr;
        from->deleteLater();
        return from;
    }
    // Passing the popped controller as discarded keeps it alive for its slide and its last
    // appearance calls.
    transition(from, to, false, animated, {from});
    return from;
}

QList<ViewController*> NavigationController::popToRootViewController(bool animated)
{
    const QList<ViewController*> stack = viewControllers();
    if (stack.size() < 2)
        return {};
    QList<ViewController*> popped = stack.mid(1);
    QList<ViewController*> keep{stack.first()};
    // From A, B, C this leaves A and discards B and C, so C slides away straight to A and B gets
    // no appearance calls.
    setViewControllers(keep, animated);
    return popped;
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated)
{
    finishTransition();
    ViewController* from = topViewController();
    QList<QPointer<ViewController>> discarded;
    for (ViewController* old : viewControllers())
        if (!controllers.contains(old))
            discarded.append(old);
    // Refilled in the order given, without nulls and repeats: A, B replaced by B, B, C gives B, C
    // with A discarded.
    m_stack.clear();
    for (ViewController* c : controllers)
        if (c && !viewControllers().contains(c))
            adopt(c);
    ViewController* to = topViewController();
    if (!isViewLoaded()) {
        for (const auto& d : discarded)
            if (d) {
                d->m_parent = nullptr;
                d->deleteLater();
            }
        return;
    }
    // The visible screen stays, so there is no slide and no appearance call; the bar is still
    // refreshed because the back button may come or go.
    if (from == to) {
        updateBar();
        for (const auto& d : discarded)
            if (d) {
                if (d->m_view)
                    d->m_view->removeFromSuperview();
                d->m_parent = nullptr;
                d->deleteLater();
            }
        return;
    }
    // Slides as a push when the old top stays in the stack or there was none. A, B to A, B, C is a
    // push; A, B to A, C is a pop, since B is dropped.
    const bool push = !from || !discarded.contains(from);
    transition(from, to, push, animated, discarded);
}

void NavigationController::transition(ViewController* from, ViewController* to, bool push, bool animated,
                                      const QList<QPointer<ViewController>>& discarded)
{
    // Read once and copied into finish, so that the calls sent at the end match those sent at the
    // start even if the stack leaves the screen meanwhile.
    const bool visible = isAppearingOrAppeared();
    // A stack off screen builds its new top's view only when it is shown.
    if (to && (visible || to->isViewLoaded()))
        install(to);
    if (visible) {
        if (from)
            from->sendViewWillDisappear(animated);
        if (to)
            to->sendViewWillAppear(animated);
    }
    updateBar();

    QPointer<ViewController> fromGuard(from), toGuard(to);
    QPointer<NavigationController> self(this);
    // Runs at once or after the slide, so it holds weak pointers: the stack or a screen may be
    // deleted in between.
    auto finish = [self, fromGuard, toGuard, visible, animated, discarded](bool) {
        if (!self)
            return;
        // Cleared before the appearance calls, so that a handler that starts another transition
        // does not try to finish this one.
        self->m_running = nullptr;
        if (fromGuard && fromGuard->m_view && fromGuard != toGuard) {
            if (fromGuard->m_view->superview() == self->m_container)
                fromGuard->m_view->setHidden(true);
            // The slide left this view shifted sideways; it goes back to its normal place for its
            // next showing.
            fromGuard->m_view->setFrame(self->contentFrame());
        }
        for (const auto& d : discarded)
            if (d && d->m_view)
                d->m_view->removeFromSuperview();
        if (visible && fromGuard && fromGuard != toGuard)
            fromGuard->sendViewDidDisappear(animated);
        for (const auto& d : discarded)
            if (d && d != toGuard) {
                d->m_parent = nullptr;
                d->deleteLater();
            }
        // Comes last, when the old screens are already cleared away, because this handler may
        // start the next transition.
        if (visible && toGuard)
            toGuard->sendViewDidAppear(animated);
    };
    if (!animated || !visible || !from || !to || Clock::instantAnimations()) {
        finish(true);
        return;
    }
    const double w = contentFrame().width();
    const QRectF base = contentFrame();
    View* fromView = from->view();
    View* toView = to->view();
    // With w = 320, a push brings the new view from 320 to 0 while the old one moves to about
    // -107. A pop runs the other way, with the leaving view in front so that it uncovers the one
    // below.
    if (push) {
        toView->setFrame(base.translated(w, 0));
        m_container->bringSubviewToFront(toView);
    } else {
        toView->setFrame(base.translated(-w / 3, 0));
        m_container->bringSubviewToFront(fromView);
    }
    // The starting frames are set before the capture begins, so only the moves to the end frames
    // belong to the slide.
    Animation::beginCapture();
    toView->setFrame(base);
    fromView->setFrame(push ? base.translated(-w / 3, 0) : base.translated(w, 0));
    m_running = Animation::endCapture(kPushDuration, [self, finish](bool done) {
        // Before the appearance calls: the arriving screen may start the
        // next slide from viewDidAppear.
        if (self)
            self->releaseTouches();
        finish(done);
    });
    // Held once the slide is on record, so that a handler answering the
    // cancelled touch and moving the stack first brings this slide to its end.
    holdTouches();
}
