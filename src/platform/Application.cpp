#include "Application.h"

#include "ApplicationDelegate.h"
#include "Bundle.h"
#include "Log.h"
#include "StatusBar.h"
#include "Window.h"

#include <QDesktopServices>
#include <QGuiApplication>

Application::Application(QObject* parent)
    : QObject(parent)
{
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::onQtStateChanged);
        connect(gui, &QCoreApplication::aboutToQuit, this, &Application::terminate);
    }
}

Application* Application::sharedApplication()
{
    static QPointer<Application> app;
    if (!app)
        app = new Application(QCoreApplication::instance());
    return app;
}

bool Application::launch(std::function<ApplicationDelegate*()> makeDelegate, const QVariantMap& launchOptions)
{
    if (!makeDelegate || m_delegate)
        return false;
    m_delegate = makeDelegate();
    if (!m_delegate)
        return false;
    if (auto* obj = dynamic_cast<QObject*>(m_delegate); obj && !obj->parent())
        obj->setParent(this);
    else if (!obj)
        m_ownedDelegate.reset(m_delegate);
    m_launchOptions = launchOptions;
    const bool ok = m_delegate->didFinishLaunchingWithOptions(this, launchOptions);
    setApplicationState(Active);
    return ok;
}

bool Application::handleOpenURL(const QUrl& url, const QString& sourceApplication, const QVariant& annotation)
{
    if (!m_delegate || !url.isValid())
        return false;
    return m_delegate->openURL(this, url, sourceApplication, annotation);
}

bool Application::openURL(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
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
    m_state = state;
    if (!m_delegate)
        return;
    if (state == Active) {
        if (old == Background)
            m_delegate->applicationWillEnterForeground(this);
        m_delegate->applicationDidBecomeActive(this);
    } else if (state == Inactive) {
        if (old == Active)
            m_delegate->applicationWillResignActive(this);
        else if (old == Background)
            m_delegate->applicationWillEnterForeground(this);
    } else {
        if (old == Active)
            m_delegate->applicationWillResignActive(this);
        m_delegate->applicationDidEnterBackground(this);
    }
}

void Application::onQtStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: setApplicationState(Active); break;
    case Qt::ApplicationInactive: setApplicationState(Inactive); break;
    default: setApplicationState(Background); break;
    }
}

void Application::terminate()
{
    if (m_terminated)
        return;
    if (m_delegate)
        m_delegate->applicationWillTerminate(this);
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
