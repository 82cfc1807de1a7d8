/*
 * Sets out the callbacks through which the application tells its delegate about launch, state
 * changes, URLs and its end.
 */
#pragma once
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

class Application;

// The application's delegate (AppDelegate). Every callback but the launch has
// a default that does nothing.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    // The result becomes that of Application::launch(), but false does not keep the application
    // from becoming active.
    virtual bool didFinishLaunchingWithOptions(Application* application, const QVariantMap& launchOptions) = 0;
    // Returns whether the URL was handled; Application::handleOpenURL() passes that on.
    virtual bool openURL(Application* application, const QUrl& url, const QString& sourceApplication,
                         const QVariant& annotation);
    virtual void applicationWillTerminate(Application*) {}
    virtual void applicationWillResignActive(Application*) {}
    virtual void applicationDidEnterBackground(Application*) {}
    virtual void applicationWillEnterForeground(Application*) {}
    virtual void applicationDidBecomeActive(Application*) {}
};
