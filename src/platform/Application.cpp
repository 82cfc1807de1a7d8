/*
 * Runs the application's life around a single delegate: launch() installs it, and state changes,
 * incoming URLs and the end are then passed on to it. Qt's state signal and setApplicationState()
 * share one path, which turns a jump between states into the callbacks that belong to it. Callers
 * go through delegate() because a delegate that is a QObject can be destroyed elsewhere. Badge and
 * status bar style are stored here and shown on the key window if there is one.
 */
#include "Application.h"

#include "ApplicationDelegate.h"
#include "Bundle.h"
#include "Images.h"
#include "Log.h"
#include "StatusBar.h"
#include "Window.h"

#include <QDesktopServices>
#include <QGuiApplication>

Application::Application(QObject* parent)
    : QObject(parent)
{
    // Without a QGuiApplication, as in a console program, nothing is connected and the state
    // changes only through direct calls.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::onQtStateChanged);
        connect(gui, &QCoreApplication::aboutToQuit, this, &Application::terminate);
    }
}

Application* Application::sharedApplication()
{
    // The object is a child of the Qt application and dies with it. The QPointer notices, and the
    // next call makes a new one.
    static QPointer<Application> app;
    if (!app)
        app = new Application(QCoreApplication::instance());
    return app;
}

ApplicationDelegate* Application::delegate() const
{
    // m_delegate itself would dangle once its QObject is gone; only m_delegateObject shows that.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

bool Application::launch(std::function<ApplicationDelegate*()> makeDelegate, const QVariantMap& launchOptions)
{
    // Refuses while a live delegate is installed, so a second launch cannot replace it.
    if (!makeDelegate || delegate())
        return false;
    m_ownedDelegate.reset();
    m_delegate = makeDelegate();
    m_delegateObject = nullptr;
    m_delegateIsObject = false;
    if (!m_delegate)
        return false;
    // Decides the ownership. A QObject without a parent becomes a child of this object, one with a
    // parent stays with that parent, and anything else goes to m_ownedDelegate. Putting a QObject
    // in there as well could delete it twice.
    auto* obj = dynamic_cast<QObject*>(m_delegate);
    if (obj) {
        m_delegateObject = obj;
        m_delegateIsObject = true;
        if (!obj->parent())
            obj->setParent(this);
    } else {
        m_ownedDelegate.reset(m_delegate);
    }
    m_launchOptions = launchOptions;
    Images::beginLaunch();
    const bool ok = m_delegate->didFinishLaunchingWithOptions(this, launchOptions);
    Images::endLaunch();
    // The launch ends with the application becoming active, whatever the
    // window system reported before there was a delegate.
    m_state = Inactive;
    setApplicationState(Active);
    return ok;
}

bool Application::handleOpenURL(const QUrl& url, const QString& sourceApplication, const QVariant& annotation)
{
    ApplicationDelegate* d = delegate();
    if (!d || !url.isValid())
        return false;
    return d->openURL(this, url, sourceApplication, annotation);
}

bool Application::openURL(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // Query and user info are left out because they can carry tokens or passwords.
    tyLog(QStringLiteral("open url %1").arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    if (m_opener)
        return m_opener(url);
    return QDesktopServices::openUrl(url);
}

void Application::setURLOpener(std::function<bool(const QUrl&)> opener)
{
    m_opener = std::move(opener);
}

void Application::setApplicationIconBadgeNumber(int number)
{
    m_badge = number;
    // A badge of 3 titles the window "Name (3)"; 0 or less brings back the plain name.
    if (Window* w = Window::keyWindow()) {
        const QString badge = badgeText();
        w->setWindowTitle(badge.isEmpty() ? displayName() : QStringLiteral("%1 (%2)").arg(displayName(), badge));
    }
}

QString Application::badgeText() const
{
    return m_badge > 0 ? QString::number(m_badge) : QString();
}

void Application::setApplicationState(State state)
{
    if (state == m_state || m_terminated)
        return;
    const State old = m_state;
    // Stored before the callbacks, so a delegate that asks for the state gets the new one. It is
    // also kept when there is no delegate to tell.
    m_state = state;
    ApplicationDelegate* d = delegate();
    if (!d)
        return;
    // Going from Background straight to Active calls applicationWillEnterForeground() and then
    // applicationDidBecomeActive(). By way of Inactive the same two come one per step, since
    // leaving Inactive for Active calls only the second.
    if (state == Active) {
        if (old == Background)
            d->applicationWillEnterForeground(this);
        d->applicationDidBecomeActive(this);
    } else if (state == Inactive) {
        if (old == Active)
            d->applicationWillResignActive(this);
        else if (old == Background)
            d->applicationWillEnterForeground(this);
    } else {
        // A jump from Active skips Inactive, so the resign callback is made up for here.
        if (old == Active)
            d->applicationWillResignActive(this);
        d->applicationDidEnterBackground(this);
    }
}

void Application::onQtStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: setApplicationState(Active); break;
    case Qt::ApplicationInactive: setApplicationState(Inactive); break;
    // Covers Qt's hidden and suspended states.
    default: setApplicationState(Background); break;
    }
}

void Application::terminate()
{
    if (m_terminated)
        return;
    if (ApplicationDelegate* d = delegate())
        d->applicationWillTerminate(this);
    // From here on setApplicationState() ignores every change, so no state callback follows the
    // end.
    m_terminated = true;
}

void Application::setStatusBarStyle(int style)
{
    m_statusBarStyle = style;
    if (Window* w = Window::keyWindow())
        w->statusBar()->setStyle(style);
}

QString Application::displayName()
{
    return Bundle::displayName();
}

QString Application::version()
{
    return Bundle::version();
}
