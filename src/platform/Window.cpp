/*
 * Keeps the app's screens as stacked layers in one fixed-size widget, swaps the root screen, turns
 * the layout with the device and animates modal screens in and out. The screen layers are not
 * stored as a list: they are read by walking from m_root along m_presented, while overlays sit in
 * m_overlays. restack() turns both into widget order and has to follow a change to either. For a
 * modal screen, attachPresented puts the view in its final place before runPresentTransition
 * animates it, and m_running holds the animation until its finish callback clears it.
 */
#include "Window.h"

#include "Animation.h"
#include "Application.h"
#include "Clock.h"
#include "Device.h"
#include "InterfaceOrientation.h"
#include "Keyboard.h"
#include "Screen.h"
#include "StatusBar.h"
#include "TouchRouter.h"
#include "TransitionView.h"
#include "View.h"
#include "ViewController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {
// A guarded pointer, so keyWindow() gives null once the key window is destroyed, as it does before
// the first makeKeyAndVisible.
QPointer<Window>& key()
{
    static QPointer<Window> w;
    return w;
}
constexpr double kPresentDuration = 0.4;
} // namespace

Window::Window(QWidget* parent)
    : QWidget(parent)
    , m_statusBar(new StatusBar(this))
{
    TouchRouter::install();
    setFixedSize(int(Screen::kWidth), int(Screen::kHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setWindowTitle(Application::displayName());
    m_statusBar->setFrame(QRectF(0, 0, Screen::kWidth, Screen::kStatusBarHeight));
    m_statusBar->setStyle(Application::sharedApplication()->statusBarStyle());
    m_statusBar->show();
    m_keyboard = new Keyboard(this);
    connect(Device::currentDevice(), &Device::orientationChanged, this, &Window::deviceOrientationDidChange);
}

Window::~Window()
{
    // Only a root that this window owns is deleted, which is the case setRootViewController
    // creates for a controller without a parent. Doing it here, not leaving it to Qt's child
    // cleanup, means the controller goes while the window and its layers still exist.
    if (m_root && m_root->parent() == this)
        m_root->setParent(nullptr), delete m_root.data();
}

ViewController* Window::rootViewController() const
{
    return m_root;
}

Window* Window::keyWindow()
{
    return key();
}

void Window::makeKeyAndVisible()
{
    key() = this;
    // Read before show(), so the appearance calls go out only when the window turns from hidden to
    // visible. A root set while the window was hidden gets them here.
    const bool wasVisible = isVisible();
    show();
    if (!wasVisible && m_root && !m_root->isAppearingOrAppeared()) {
        m_root->sendViewWillAppear(false);
        m_root->sendViewDidAppear(false);
    }
}

void Window::setRootViewController(ViewController* controller)
{
    if (m_root == controller)
        return;
    ViewController* old = m_root;
    if (old) {
        if (isVisible() && old->isAppearingOrAppeared())
            old->sendViewWillDisappear(false);
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        if (isVisible())
            old->sendViewDidDisappear(false);
    }
    m_root = controller;
    if (!controller)
        return;
    if (!controller->parent())
        controller->setParent(this);
    View* v = controller->view();
    v->setParent(this);
    v->setFrame(QRectF(0, 0, width(), height()));
    v->setHidden(false);
    v->show();
    restack();
    // In a hidden window these calls wait for makeKeyAndVisible.
    if (isVisible()) {
        controller->sendViewWillAppear(false);
        controller->sendViewDidAppear(false);
    }
}

QList<ViewController*> Window::layerControllers() const
{
    // Back to front: if root A presents B and B presents C, the list is A, B, C and C is the
    // topmost. Without a root it is empty.
    QList<ViewController*> out;
    for (ViewController* c = m_root; c; c = c->m_presented)
        out.append(c);
    return out;
}

ViewController* Window::topmostController() const
{
    const QList<ViewController*> layers = layerControllers();
    return layers.isEmpty() ? nullptr : layers.last();
}

void Window::addOverlayLayer(View* layer)
{
    if (!layer)
        return;
    layer->setParent(this);
    layer->setFrame(QRectF(0, 0, width(), height()));
    layer->setAutoresizingMask(0);
    layer->setHidden(false);
    layer->show();
    // Held weakly: an overlay deleted elsewhere leaves a null entry, which restack() drops.
    m_overlays.append(layer);
    restack();
}

QList<View*> Window::overlayLayers() const
{
    QList<View*> out;
    for (const auto& v : m_overlays)
        if (v && v->parentWidget() == this)
            out.append(v);
    return out;
}

void Window::restack()
{
    // Each raise() puts a widget in front of its siblings, so the calls run from back to front and
    // the last one ends on top.
    for (ViewController* c : layerControllers())
        if (c->isViewLoaded() && c->view()->parentWidget() == this)
            c->view()->raise();
    m_keyboard->raise();
    // Runs backwards so that removeAt does not shift entries still to be checked. The loop after
    // it relies on this pruning, since it uses the entries without a null test.
    for (int i = m_overlays.size() - 1; i >= 0; --i)
        if (!m_overlays[i] || m_overlays[i]->parentWidget() != this)
            m_overlays.removeAt(i);
    for (const auto& v : m_overlays)
        v->raise();
    m_statusBar->raise();
}

View* Window::hitTest(const QPointF& windowPoint) const
{
    const QObjectList kids = children();
    // Qt keeps child widgets in stacking order, so walking in reverse asks the front layer first.
    // A layer that returns null lets the point through to the one behind.
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto* v = qobject_cast<View*>(*it);
        if (!v || v->parentWidget() != this)
            continue;
        // Converts to the view's own coordinates, scroll included: point (100, 300) on a view at
        // (0, 20) scrolled by (0, 50) becomes (100, 330).
        const QPointF local = windowPoint - v->frame().topLeft() + v->contentOffset();
        if (View* hit = v->hitTest(local))
            return hit;
    }
    return nullptr;
}

QImage Window::snapshot()
{
    // Delivers events still queued, such as pending layout requests, so that the picture includes
    // their effect.
    QCoreApplication::sendPostedEvents();
    return grab().toImage();
}

QImage Window::screenshot()
{
    const QImage shown = snapshot();
    if (!InterfaceOrientation::isLandscape(m_orientation))
        return shown;
    QImage out(int(Screen::kWidth), int(Screen::kHeight), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Turns about the centre of the canvas: a 480 x 320 picture drawn from (-240, -160) fills the
    // 320 x 480 image exactly after a quarter turn.
    p.translate(out.width() / 2.0, out.height() / 2.0);
    p.rotate(m_orientation == InterfaceOrientation::LandscapeRight ? 90 : -90);
    p.drawImage(QPointF(-shown.width() / 2.0, -shown.height() / 2.0), shown);
    return out;
}

// ---- rotation

int Window::orientationFor(ViewController* c) const
{
    if (!c)
        return m_orientation;
    // Changes as little as possible: the current orientation stays if the screen allows it, then
    // the device's is tried, then the fixed list below. A landscape-only screen opened with window
    // and device in portrait therefore gets LandscapeRight. If the mask matches nothing, the
    // current orientation stays.
    const int mask = c->supportedInterfaceOrientations();
    if (mask & InterfaceOrientation::maskOf(m_orientation))
        return m_orientation;
    const int fromDevice = InterfaceOrientation::fromDevice(Device::currentDevice()->orientation());
    if (fromDevice && (mask & InterfaceOrientation::maskOf(fromDevice)))
        return fromDevice;
    for (int o : {int(InterfaceOrientation::Portrait), int(InterfaceOrientation::LandscapeRight),
                  int(InterfaceOrientation::LandscapeLeft), int(InterfaceOrientation::PortraitUpsideDown)})
        if (mask & InterfaceOrientation::maskOf(o))
            return o;
    return m_orientation;
}

void Window::deviceOrientationDidChange(int deviceOrientation)
{
    const int wanted = InterfaceOrientation::fromDevice(deviceOrientation);
    ViewController* top = topmostController();
    // Zero means the device position has no matching interface orientation, so the window stays as
    // it is.
    if (!wanted || !top || wanted == m_orientation)
        return;
    if (top->shouldAutorotate() && (top->supportedInterfaceOrientations() & InterfaceOrientation::maskOf(wanted)))
        setInterfaceOrientation(wanted);
}

void Window::setInterfaceOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    // Taken before m_orientation is overwritten. Going from one landscape to the other keeps the
    // window size, so only a change between portrait and landscape resizes it.
    const bool wasLandscape = InterfaceOrientation::isLandscape(m_orientation);
    m_orientation = orientation;
    if (wasLandscape != InterfaceOrientation::isLandscape(orientation)) {
        if (InterfaceOrientation::isLandscape(orientation))
            setFixedSize(int(Screen::kHeight), int(Screen::kWidth));
        else
            setFixedSize(int(Screen::kWidth), int(Screen::kHeight));
    }
    // From here on frames are computed from width() and height(), so this has to follow the
    // resize.
    m_statusBar->setFrame(QRectF(0, 0, width(), Screen::kStatusBarHeight));
    for (ViewController* c : layerControllers())
        layoutLayer(c);
    for (const auto& v : m_overlays)
        if (v)
            v->setFrame(QRectF(0, 0, width(), height()));
}

void Window::layoutLayer(ViewController* c)
{
    if (!c->isViewLoaded() || c->view()->parentWidget() != this)
        return;
    // A screen that cannot show the current orientation keeps its own frame.
    if (c->supportedInterfaceOrientations() & InterfaceOrientation::maskOf(m_orientation))
        c->view()->setFrame(QRectF(0, 0, width(), height()));
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // Desktop stand-in for turning the phone: Ctrl+1..6.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_1 && event->key() <= Qt::Key_6) {
        // The digit is the device orientation value itself: Ctrl+3 passes 3.
        Device::currentDevice()->setOrientation(event->key() - Qt::Key_0);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- modal transitions

void Window::finishTransitions()
{
    if (m_running)
        m_running->finish();
    m_running = nullptr;
}

void Window::attachPresented(ViewController* presented)
{
    // Comes first because it may resize the window, and the frame below is taken from the new
    // size.
    setInterfaceOrientation(orientationFor(presented));
    View* v = presented->view();
    v->setParent(this);
    v->setFrame(QRectF(0, 0, width(), height()));
    v->setHidden(false);
    v->show();
    // What it shows is in place before the transition starts.
    presented->placeChildViewsForAppearance();
    restack();
}

void Window::runPresentTransition(ViewController* presented, ViewController* host, bool animated,
                                  std::function<void()> done)
{
    // The animation can outlast the window or either controller, so the callback holds them weakly
    // and tests each before use.
    QPointer<ViewController> hostGuard(host), guard(presented);
    QPointer<Window> self(this);
    auto finish = [self, hostGuard, guard, done](bool) {
        if (self)
            self->m_running = nullptr;
        // The covered screen is not drawn nor touched while covered.
        if (hostGuard && guard && hostGuard->isViewLoaded())
            hostGuard->view()->setHidden(true);
        if (done)
            done();
    };
    // attachPresented has already set the final frame, so only the ending is left. done then runs
    // before this call returns.
    if (!animated || Clock::instantAnimations()) {
        finish(true);
        return;
    }
    View* v = presented->view();
    const QRectF full(0, 0, width(), height());
    const int style = presented->modalTransitionStyle();
    if (style == ViewController::FlipHorizontal && host->isViewLoaded()) {
        const QImage from = host->view()->grab().toImage();
        runFlip(from, v->grab().toImage(), finish);
        return;
    }
    // Two captures: the first, with zero duration, sets the starting state, and the second records
    // the change to animate. A cover in portrait is put at y = 480 and then slides to 0. Styles
    // other than flip and dissolve also take this slide.
    Animation::beginCapture();
    if (style == ViewController::CrossDissolve) {
        v->setAlpha(0);
        Animation::endCapture(0, {});
        Animation::beginCapture();
        v->setAlpha(1);
    } else {
        v->setFrame(full.translated(0, height()));
        Animation::endCapture(0, {});
        Animation::beginCapture();
        v->setFrame(full);
    }
    m_running = Animation::endCapture(kPresentDuration, finish);
}

void Window::runFlip(const QImage& from, const QImage& to, std::function<void(bool)> finish)
{
    auto* flip = new TransitionView(from, to, QRectF(0, 0, width(), height()));
    // The flip covers the live views while it runs, so they can already be in their final state
    // beneath it.
    addOverlayLayer(flip);
    QPointer<TransitionView> flipGuard(flip);
    m_running = Animation::run(kPresentDuration, flip, [flipGuard](double t) {
        if (flipGuard)
            flipGuard->setProgress(t);
    }, [flipGuard, finish](bool f) {
        if (flipGuard)
            flipGuard->deleteLater();
        finish(f);
    });
}

void Window::runDismissTransition(ViewController* presented, ViewController* host, bool animated,
                                  std::function<void()> done)
{
    // runPresentTransition hid the host when it was covered, so it must be shown again before the
    // layer above moves away.
    if (host->isViewLoaded()) {
        host->view()->setHidden(false);
    }
    // The screen underneath decides the orientation again.
    setInterfaceOrientation(orientationFor(host));
    // Needed even so: setInterfaceOrientation returns early, without laying out any layer, when
    // the orientation does not change.
    layoutLayer(host);
    QPointer<Window> self(this);
    auto finish = [self, done](bool) {
        if (self) {
            self->m_running = nullptr;
        }
        if (done)
            done();
        // done may change the layers or destroy the window, so self is tested again and the
        // stacking is settled last.
        if (self)
            self->restack();
    };
    if (!animated || Clock::instantAnimations() || !presented->isViewLoaded()) {
        finish(true);
        return;
    }
    View* v = presented->view();
    const QRectF full(0, 0, width(), height());
    const int style = presented->modalTransitionStyle();
    if (style == ViewController::FlipHorizontal && host->isViewLoaded()) {
        const QImage from = v->grab().toImage();
        // Hidden once its picture is taken, so that the host is what shows when the flip is
        // removed.
        v->setHidden(true);
        runFlip(from, host->view()->grab().toImage(), finish);
        return;
    }
    // One capture is enough here, because the view already stands at its starting state. It slides
    // down from its current frame by one window height.
    Animation::beginCapture();
    if (style == ViewController::CrossDissolve)
        v->setAlpha(0);
    else
        v->setFrame(v->frame().translated(0, height()));
    m_running = Animation::endCapture(kPresentDuration, finish);
}
