#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantMap>

class Application;

// The application delegate's side of remote notifications, implemented next
// to ApplicationDelegate. Every callback is optional.
class RemoteNotificationDelegate
{
public:
    virtual ~RemoteNotificationDelegate() = default;
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application* application, const QByteArray& token)
    {
        (void)application;
        (void)token;
    }
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application* application, const QString& error)
    {
        (void)application;
        (void)error;
    }
    // A notification that arrives while the application runs.
    virtual void didReceiveRemoteNotification(Application* application, const QVariantMap& payload)
    {
        (void)application;
        (void)payload;
    }
};
