/*
 * Manages one screen's view, its place in a tree of child controllers, and the presenting of one
 * controller over another. The view is made on first use by view(), and children hang on m_parent
 * and m_children. Presentation links join the topmost presented controller to the new one and are
 * found again by walking up the parents. Presenting and dismissing send the will notices first,
 * let the window run its transition, and send the did notices when that ends. Each notice sets the
 * appearance state, calls the controller's own hook, then goes on to its children.
 */
#include "ViewController.h"

#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "Screen.h"
#include "View.h"
#include "Window.h"

#include <QCoreApplication>

ViewController::ViewController(const QString& nibName, QObject* parent)
    : QObject(parent)
    , m_nibName(nibName)
{
}

ViewController::~ViewController()
{
    // A presented controller can outlive this one and must not keep a link to it. The check leaves
    // a link to some other presenter alone.
    if (m_presented && m_presented->m_presenting == this)
        m_presented->m_presenting = nullptr;
    // The subclass is already gone here, but tearing the view down can still
    // post notices (a focused field hides the keyboard); the centre would only
    // forget this observer once QObject's destructor runs, too late.
    if (QCoreApplication::instance())
        NotificationCenter::defaultCenter()->removeObserver(this);
    // Deletes nothing if the view already went with its parent widget, because the guarded pointer
    // is then null.
    delete m_view.data();
    // A view that got a parent widget is deleted by that parent; only those never placed are left
    // to delete here.
    for (const QPointer<View>& v : std::as_const(m_unplaced))
        if (v && !v->parentWidget())
            delete v.data();
}

// Registers a view so that the destructor deletes it if it never gets a parent, and returns it so
// the call can wrap an expression. Null passes through unrecorded.
View* ViewController::keepUntilPlaced(View* view)
{
    if (view)
        m_unplaced.append(view);
    return view;
}

// Loads the view on first use. An override of loadView() must not call view() before setView(),
// because m_view is still null then and loading would start over.
View* ViewController::view()
{
    if (!m_view) {
        loadView();
        // Covers a loadView() that set no view, so viewDidLoad() always finds one.
        if (!m_view)
            setView(new View(Screen::applicationFrame()));
        // Runs after m_view is set, so the hook can call view() without loading again.
        viewDidLoad();
    }
    return m_view;
}

// Only the pointer changes: the former view is neither deleted nor taken out of its superview
// here.
void ViewController::setView(View* view)
{
    if (m_view == view)
        return;
    m_view = view;
}

void ViewController::setTitle(const QString& title)
{
    m_title = title;
    // Creates the navigation item if there is none yet, so item and title agree from the start.
    navigationItem()->setTitle(title);
}

NavigationItem* ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

// Finds the nearest navigation controller above this one. The search tests parents only, so a
// navigation controller does not find itself.
NavigationController* ViewController::navigationController() const
{
    for (const ViewController* c = this; c; c = c->m_parent)
        if (auto* nav = qobject_cast<NavigationController*>(c->m_parent.data()))
            return nav;
    return nullptr;
}

QList<ViewController*> ViewController::childViewControllers() const
{
    QList<ViewController*> out;
    for (const auto& c : m_children)
        if (c)
            out.append(c);
    return out;
}

// Links the controllers only; placing the child's view is not done here. Null, itself and a child
// already here are ignored.
void ViewController::addChildViewController(ViewController* child)
{
    if (!child || child == this || child->m_parent == this)
        return;
    // Leaving the old parent comes first, so the child is never in two lists and hears of the
    // removal before the new parent is announced.
    if (child->m_parent)
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->m_parent = this;
    // Makes this controller the QObject owner, so the child is deleted along with it.
    child->setParent(this);
    m_children.append(child);
}

void ViewController::removeFromParentViewController()
{
    if (!m_parent)
        return;
    // Kept in a local because m_parent is cleared below. The QObject parent is not changed here,
    // so the old parent still deletes the child unless it is given another owner.
    ViewController* parent = m_parent;
    for (int i = parent->m_children.size() - 1; i >= 0; --i)
        if (!parent->m_children[i] || parent->m_children[i] == this)
            parent->m_children.removeAt(i);
    m_parent = nullptr;
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(ViewController*) {}
void ViewController::didMoveToParentViewController(ViewController*) {}

ViewController* ViewController::rootAncestor()
{
    ViewController* c = this;
    while (c->m_parent)
        c = c->m_parent;
    return c;
}

Window* ViewController::window() const
{
    // Looks at m_view rather than calling view(), so asking for the window does not load the view.
    if (m_view)
        if (auto* w = qobject_cast<Window*>(m_view->window()))
            return w;
    return nullptr;
}

// ---- presentation

ViewController* ViewController::presentedViewController() const
{
    // Presentation links are set on the outermost controller, so a child has to look through its
    // ancestors to find them.
    for (const ViewController* c = this; c; c = c->m_parent)
        if (c->m_presented)
            return c->m_presented;
    return nullptr;
}

ViewController* ViewController::presentingViewController() const
{
    for (const ViewController* c = this; c; c = c->m_parent)
        if (c->m_presenting)
            return c->m_presenting;
    return nullptr;
}

// Presents over whatever is on top. If A already presents B, asking A to present C makes B the
// host of C. A controller that is already presented or has a parent controller is refused, and
// then completion is not called; the same holds when there is no window.
void ViewController::presentViewController(ViewController* controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller == this || controller->m_presenting || controller->m_parent)
        return;
    ViewController* host = rootAncestor();
    while (host->m_presented)
        host = host->m_presented;
    Window* w = host->window();
    if (!w)
        w = Window::keyWindow();
    if (!w) {
        tyLog(QStringLiteral("present: no window on screen"));
        return;
    }
    // Comes before the links change, so whatever this call runs still sees the old state.
    w->finishTransitions();
    host->m_presented = controller;
    controller->m_presenting = host;
    // A controller nobody owns is taken over by the host and marked, and dismissal later deletes
    // it. One with an owner survives its dismissal.
    if (!controller->parent()) {
        controller->setParent(host);
        controller->m_ownedByPresenter = true;
    }
    // Read before the notices change the state. A host that was not on screen gets no disappear
    // notices.
    const bool hostVisible = host->isAppearingOrAppeared();
    w->attachPresented(controller);
    if (hostVisible)
        host->sendViewWillDisappear(animated);
    controller->sendViewWillAppear(animated);
    // The transition may end later, when either controller could be gone, so the end step checks
    // both.
    QPointer<ViewController> hostGuard(host), presented(controller);
    w->runPresentTransition(controller, host, animated, [hostGuard, presented, hostVisible, animated, completion] {
        if (hostVisible && hostGuard)
            hostGuard->sendViewDidDisappear(animated);
        if (presented)
            presented->sendViewDidAppear(animated);
        if (completion)
            completion();
    });
}

// Walks up from this controller to find what to dismiss. At each level something it presents comes
// before the level itself, so the call works both on the presenter and on the presented
// controller. If nothing is found, completion is not called.
void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    ViewController* target = nullptr;
    for (ViewController* c = this; c; c = c->m_parent) {
        if (c->m_presented) {
            target = c->m_presented;
            break;
        }
        if (c->m_presenting) {
            target = c;
            break;
        }
    }
    if (!target || !target->m_presenting)
        return;
    // Whatever the target itself presents goes first, at once.
    while (target->m_presented)
        target->dismissViewController(false);
    ViewController* host = target->m_presenting;
    Window* w = target->window();
    if (!w)
        w = Window::keyWindow();
    if (w)
        w->finishTransitions();
    // Taken before the notices alter the state, so the will and did notices go out as a pair or
    // not at all.
    const bool targetVisible = target->isAppearingOrAppeared();
    if (targetVisible)
        target->sendViewWillDisappear(animated);
    if (targetVisible)
        host->sendViewWillAppear(animated);
    QPointer<ViewController> hostGuard(host), gone(target);
    auto finish = [hostGuard, gone, targetVisible, animated, completion] {
        // The links are cleared before the notices and completion run, so those can already
        // present something new. The comparison spares a different controller that the host may
        // present by then.
        if (hostGuard && hostGuard->m_presented == gone)
            hostGuard->m_presented = nullptr;
        if (gone) {
            gone->m_presenting = nullptr;
            if (gone->m_view)
                gone->m_view->removeFromSuperview();
        }
        if (targetVisible && gone)
            gone->sendViewDidDisappear(animated);
        if (targetVisible && hostGuard)
            hostGuard->sendViewDidAppear(animated);
        if (completion)
            completion();
        // Comes last and is deferred, because code of this controller may still be on the call
        // stack.
        if (gone && gone->m_ownedByPresenter)
            gone->deleteLater();
    };
    if (w)
        w->runDismissTransition(target, host, animated, finish);
    else
        finish();
}

// ---- rotation

bool ViewController::shouldAutorotate() const
{
    return true;
}

int ViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientation::MaskPortrait;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    // The orientation is turned into its mask bit and tested against the supported set, so an
    // override of the set also changes this answer.
    return (supportedInterfaceOrientations() & InterfaceOrientation::maskOf(orientation)) != 0;
}

int ViewController::interfaceOrientation() const
{
    if (Window* w = window())
        return w->interfaceOrientation();
    // With no view loaded, or a view outside a Window, the answer is portrait.
    return InterfaceOrientation::Portrait;
}

// ---- lifecycle

void ViewController::loadView()
{
    auto* v = new View(Screen::bounds());
    // Lets the view follow its superview's size through View::autoresize().
    v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(v);
}

void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

// The list the send methods pass notices to; it holds every living child here.
QList<ViewController*> ViewController::childViewControllersForAppearance() const
{
    return childViewControllers();
}

namespace {
// Copies the list into guarded pointers, because a notice may delete controllers or change the
// child list while the loop runs.
QList<QPointer<ViewController>> guarded(const QList<ViewController*>& list)
{
    QList<QPointer<ViewController>> out;
    for (ViewController* c : list)
        out.append(c);
    return out;
}
} // namespace

// Sets the state before the hook, so the hook already sees Appearing, and tells the parent before
// its children. The children are listed after the hook, so one added inside viewWillAppear() is
// told as well.
void ViewController::sendViewWillAppear(bool animated)
{
    QPointer<ViewController> self(this);
    m_appearance = Appearing;
    viewWillAppear(animated);
    // The hook may delete this controller; touching a member after that would use freed memory.
    if (!self)
        return;
    // Runs between the controller's own hook and the children's notices, and is followed by the
    // same check.
    placeChildViewsForAppearance();
    if (!self)
        return;
    for (const QPointer<ViewController>& c : guarded(childViewControllersForAppearance()))
        if (c)
            c->sendViewWillAppear(animated);
}

void ViewController::sendViewDidAppear(bool animated)
{
    QPointer<ViewController> self(this);
    m_appearance = Appeared;
    viewDidAppear(animated);
    if (!self)
        return;
    for (const QPointer<ViewController>& c : guarded(childViewControllersForAppearance()))
        if (c)
            c->sendViewDidAppear(animated);
}

void ViewController::sendViewWillDisappear(bool animated)
{
    QPointer<ViewController> self(this);
    m_appearance = Disappearing;
    viewWillDisappear(animated);
    if (!self)
        return;
    for (const QPointer<ViewController>& c : guarded(childViewControllersForAppearance()))
        if (c)
            c->sendViewWillDisappear(animated);
}

void ViewController::sendViewDidDisappear(bool animated)
{
    QPointer<ViewController> self(this);
    // The state changes before the hook and the children, so code run from them already finds this
    // controller off screen.
    m_appearance = Disappeared;
    viewDidDisappear(animated);
    if (!self)
        return;
    for (const QPointer<ViewController>& c : guarded(childViewControllersForAppearance()))
        if (c)
            c->sendViewDidDisappear(animated);
}
