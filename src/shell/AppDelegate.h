#pragma once
#include "ApplicationDelegate.h"
#include "PushChannelDelegate.h"
#include "RemoteNotificationDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYSideMenuOwner.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Notification;
class Reachability;
class View;
class Window;

// The application's delegate: start-up (analytics, network status, database,
// appearance, the side menu and the first screen), a launch from a push
// notice, the network status flag every screen reads, and the push side:
// the device token, the channel binding told once to the server, and the
// notices and chat pushes that arrive while the application runs.
class AppDelegate : public QObject,
                    public ApplicationDelegate,
                    public TYSideMenuOwner,
                    public RemoteNotificationDelegate,
                    public PushChannelDelegate,
                    public TYHttpServiceDelegate
{
    Q_OBJECT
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

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    bool didFinishLaunchingWithOptions(Application* application, const QVariantMap& launchOptions) override;
    bool openURL(Application* application, const QUrl& url, const QString& sourceApplication,
                 const QVariant& annotation) override;
    void applicationWillTerminate(Application* application) override;

    Window* window() const;
    Reachability* internetReach() const;
    // The values of the last push payload's "chatType" and "targetId".
    QString chatType() const { return m_chatType; }
    QString targetId() const { return m_targetId; }

    void reachabilityChanged(const Notification& notification);
    // Stores "kNETWORKSTATUS" from the notifier's status; posts the lost
    // notification first when there is no network.
    void checkStatus(Reachability* notifier);
    void postNetWorkConnectionWasLostNotification();

    // ---- push
    void didRegisterForRemoteNotificationsWithDeviceToken(Application* application, const QByteArray& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(Application* application, const QString& error) override;
    void didReceiveRemoteNotification(Application* application, const QVariantMap& payload) override;
    void pushChannelDidFinishMethod(const QString& method, const QVariantMap& response) override;
    // Writes the three ids; an absent one removes its key.
    void storePushInfo(const QString& appId, const QString& userId, const QString& channelId);
    // "MobileSavePushInfo", unless the server has accepted it already.
    void sendPushInfo();
    // "MobileQueryMessage" for the signed-in user, while the network is up.
    void queryMessageUponPush();
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;
    void postNewChatMsgReceivedNotification();
    // The push overlays show on the topmost screen's view (over the side menu
    // a sign-in presented); these hide every one of them, or the topmost.
    void hideHud();
    void hideHudForError(View* view);
    View* pushHudView() const;

protected:
    QObject* sideMenuOwnerObject() override { return this; }

private:
    void configAppearance();
    void handleLaunchPayload(Application* application, const QVariantMap& payload);
    // Reads "chatType" and "targetId" into the delegate; the chat type's number.
    qint64 readPushKinds(const QVariantMap& payload);
    static void storeNotice(const QVariantMap& payload);
    void handleQueryMessageReply(const QString& returnCode);
    // A text overlay on the push view, gone after the seconds.
    void showPushOverlay(const QString& text, double seconds);

    QPointer<Window> m_window;
    QPointer<Reachability> m_internetReach;
    QString m_chatType;
    QString m_targetId;
};
