#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The application's registration for remote notifications and the local
// stand-in of the service that delivers them. Callbacks go to the
// application delegate when it implements RemoteNotificationDelegate, on the
// main loop.
//
// Delivering a payload by hand: while the app runs, drop a JSON object file
// into inboxPath() (it is read, delivered and removed within a second); at
// launch, name a JSON object file in TESSALY_PUSH_LAUNCH and pass
// launchOptionsFromEnvironment() to the launch.
class RemoteNotifications
{
public:
    enum Type { None = 0, Badge = 1, Sound = 2, Alert = 4 };
    // The launch options key that holds the payload of a launch by a notification.
    static const char* const kLaunchOptionsRemoteNotificationKey;

    // Types 0 turn notifications off; the device token arrives either way.
    static void registerForRemoteNotificationTypes(int types);
    static int enabledRemoteNotificationTypes();
    // This device's token: stable for the user's profile.
    static QByteArray deviceToken();

    // ---- the stand-in
    // Hands a payload to the running application (on the main loop).
    static void deliver(const QVariantMap& payload);
    static QVariantMap launchOptionsWithPayload(const QVariantMap& payload);
    // Empty without TESSALY_PUSH_LAUNCH or when its file is no JSON object (logged).
    static QVariantMap launchOptionsFromEnvironment();
    static QString inboxPath();
    // Where payloads go that do not parse or that nothing in the running
    // application receives; they are logged and kept there.
    static QString setAsidePath();
    static void startInbox();
    static void stopInbox();
    // Checks the inbox once; the number of payloads delivered.
    static int pollInbox();
    // The next registrations fail with this error (empty: they succeed).
    static void setRegistrationError(const QString& error);
};
