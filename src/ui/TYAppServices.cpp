/*
 * Connects the app to its push and share services and builds the parameter of a message query. The
 * push setup passes on the launch options, then the delegate, and registers for notifications
 * last. The share setup reads its keys from Endpoints.
 */
#include "TYAppServices.h"

#include "Application.h"
#include "ApplicationDelegate.h"
#include "Endpoints.h"
#include "PushChannel.h"
#include "RemoteNotifications.h"
#include "ShareClient.h"
#include "UserDefaults.h"

#include <QObject>

const QString TYAppServices::kNetworkConnectivityWasLostNotification =
    QStringLiteral("TYNetworkConnectivityWasLostNotification");
// Also the key savedLaunchOptions reads from the user defaults, so a changed text would no longer
// find options stored before.
const QString TYAppServices::kLaunchOptionsKey = QStringLiteral("APP_LAUNCH_OPTIONS");
const QString TYAppServices::kDeviceTokenKey = QStringLiteral("kTY_DEVICE_TOKEN");
const QString TYAppServices::kPushAppIdKey = QStringLiteral("kTY_PUSH_APP_ID");
const QString TYAppServices::kPushUserIdKey = QStringLiteral("kTY_PUSH_USER_ID");
const QString TYAppServices::kPushChannelIdKey = QStringLiteral("kTY_PUSH_CHANNEL_ID");
const QString TYAppServices::kPushInfoSavedKey = QStringLiteral("kTY_PUSHINFO_SAVED");
const QString TYAppServices::kNewChatMsgReceivedNotification = QStringLiteral("TYNewChatMsgReceivedNotification");

void TYAppServices::initPushService(Application* application, const QVariantMap& launchOptions)
{
    PushChannel::setupWithLaunchOptions(launchOptions);
    // The cast gives null when the delegate is no QObject, and a missing application gives null
    // too, so the channel then has no delegate.
    PushChannel::setDelegate(application ? dynamic_cast<QObject*>(application->delegate()) : nullptr);
    RemoteNotifications::registerForRemoteNotificationTypes(kPushNotificationTypes);
}

QVariantMap TYAppServices::savedLaunchOptions()
{
    // Gives an empty map when nothing was saved.
    return UserDefaults::value(kLaunchOptionsKey).toMap();
}

void TYAppServices::initShareService()
{
    ShareClient::registerApp(Endpoints::value(QStringLiteral("shareApiKey")),
                             {QStringLiteral("sinaweibo"), QStringLiteral("qqweibo"), QStringLiteral("qqdenglu"),
                              QStringLiteral("kaixin"), QStringLiteral("renren"), QStringLiteral("weixin_session"),
                              QStringLiteral("weixin_timeline"), QStringLiteral("qqfriend"), QStringLiteral("email"),
                              QStringLiteral("sms")});
    ShareClient::connectWeChat(Endpoints::value(QStringLiteral("wechatAppId")));
    ShareClient::connectWeibo(Endpoints::value(QStringLiteral("weiboAppKey")));
    ShareClient::connectQQ(Endpoints::value(QStringLiteral("qqAppId")));
}

QString TYAppServices::queryMessageParameter(qint64 userId, const QString& maxTime)
{
    // The stored time goes in as one JSON string whatever it holds, so it
    // cannot end the string early or add members to the request.
    QString time;
    time.reserve(maxTime.size());
    for (const QChar c : maxTime) {
        if (c == u'"' || c == u'\\') {
            time += u'\\';
            time += c;
        } else if (c.unicode() < 0x20) {
            time += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            time += c;
        }
    }
    // The time goes in last, so a %1 inside it stays plain text and is not replaced by a later
    // arg. All three values are sent as strings, as in "clientType":"0".
    return QStringLiteral("{\"userId\":\"%1\",\"clientType\":\"%2\",\"maxTime\":\"%3\"}").arg(userId).arg(0).arg(time);
}
