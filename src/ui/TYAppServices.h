#pragma once
#include <QString>
#include <QVariantMap>

class Application;

// What the application's delegate offers every screen without the screens
// reaching up to the delegate itself: the names of its notifications and
// user-default keys, and the push and share set-up that the home screen and
// the settings run as well as the start-up.
class TYAppServices
{
public:
    // Posted (no object) whenever a check finds the network gone.
    static const QString kNetworkConnectivityWasLostNotification;
    static const QString kLaunchOptionsKey;
    static const QString kDeviceTokenKey;
    static const QString kPushAppIdKey;
    static const QString kPushUserIdKey;
    static const QString kPushChannelIdKey;
    // Set once the server has accepted "MobileSavePushInfo".
    static const QString kPushInfoSavedKey;
    // Posted (no object) after the push handler has stored new chat messages.
    static const QString kNewChatMsgReceivedNotification;
    // Badge, sound and alert.
    static constexpr int kPushNotificationTypes = 7;

    // The push set-up, for the home screen's first load and the settings
    // switch: the channel client set up with the launch options and the
    // application's delegate, and registration for notices of all three types.
    static void initPushService(Application* application, const QVariantMap& launchOptions);
    // What the start-up saved under "APP_LAUNCH_OPTIONS" (empty for a plain launch).
    static QVariantMap savedLaunchOptions();
    // Registers the share client with its targets and the configured keys.
    static void initShareService();
    // p1 of "MobileQueryMessage": {"userId":"<id>","clientType":"0","maxTime":"<time>"}
    // with the time escaped as a JSON string.
    static QString queryMessageParameter(qint64 userId, const QString& maxTime);
};
