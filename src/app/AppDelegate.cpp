/*
 * Launches the app and routes push notifications. Launch stores the launch options, starts the
 * reachability notifier and the database preparation, builds the window, and shows the main
 * container or the sign-in screen depending on whether a token is stored. A push payload is then
 * split on its chatType: 1 or more is chat, anything lower is a notice saved through
 * TYMessageService. The ids from a channel bind go into UserDefaults and from there to the server;
 * that reply and the chat query's reply both arrive in serviceDidReceiveResponseForService, which
 * tells them apart by operation name.
 */
#include "AppDelegate.h"

#include "Analytics.h"
#include "Application.h"
#include "Clock.h"
#include "Color.h"
#include "Device.h"
#include "Endpoints.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "PushChannel.h"
#include "Reachability.h"
#include "RemoteNotifications.h"
#include "RevealController.h"
#include "ShareClient.h"
#include "SideMenuController.h"
#include "TYChatService.h"
#include "TYChatViewController.h"
#include "TYConfiguration.h"
#include "TYConversion.h"
#include "TYDataBaseManager.h"
#include "TYHttpService.h"
#include "TYJsonValue.h"
#include "TYLoginController.h"
#include "TYMessageService.h"
#include "TYMessageViewController.h"
#include "TYNavViewController.h"
#include "TYPushEntity.h"
#include "TYRemoteMessage.h"
#include "TYSyncService.h"
#include "TessalyComposition.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Each name is used twice: sent with the request, and compared with the operation handed back with
// the reply. Both uses have to stay the same string, or the reply is ignored.
const QString kSavePushInfoOperation = QStringLiteral("MobileSavePushInfo");
const QString kQueryMessageOperation = QStringLiteral("MobileQueryMessage");

// The container on screen: the last one met from the window's root along
// the presented screens (after a sign-in, the account screen's).
RevealController* containerOnScreen(Window* window)
{
    // The side bar hook passes a guarded pointer, which reads as null once the window has been
    // deleted.
    if (!window)
        return nullptr;
    RevealController* found = nullptr;
    for (ViewController* c = window->rootViewController(); c; c = c->presentedViewController())
        if (auto* r = qobject_cast<RevealController*>(c))
            found = r;
    return found;
}
} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
    TessalyComposition::install();
}

AppDelegate::~AppDelegate()
{
    // TessalyWidget holds the hook and the notification centre holds a lambda that captures this
    // object, so both are withdrawn before the window and the delegate go. A reachability change
    // arriving later would otherwise call into a destroyed object.
    TessalyWidget::setSideBarVisibleHook({});
    NotificationCenter::defaultCenter()->removeObserver(this);
    delete m_window.data();
}

Window* AppDelegate::window() const
{
    return m_window;
}

Reachability* AppDelegate::internetReach() const
{
    return m_internetReach;
}

bool AppDelegate::didFinishLaunchingWithOptions(Application* application, const QVariantMap& launchOptions)
{
    Analytics::startWithAppkey(Endpoints::value(QStringLiteral("analyticsAppKey")), 1, QString(""));
    Analytics::checkUpdate();

    // The observer is added before startNotifier below, so a change reported right after the start
    // is not missed.
    NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(Reachability::kChangedNotification),
                                                     nullptr,
                                                     [this](const Notification& n) { reachabilityChanged(n); });
    m_internetReach = Reachability::reachabilityForInternetConnection(this);
    m_internetReach->startNotifier();

    // A launch without options removes the stored ones, so the key describes this launch and never
    // an earlier one.
    if (launchOptions.isEmpty())
        UserDefaults::remove(kLaunchOptionsKey);
    else
        UserDefaults::setValue(kLaunchOptionsKey, launchOptions);
    UserDefaults::synchronize();

    // The first-launch copy and the scripts go on on a thread of their own
    // while the window and the first screen are made: a first launch spends
    // them waiting for the disk. The first use of the database waits for
    // them. The defaults are settings of their own, which neither step reads.
    TYDataBaseManager::prepareInBackground();
    TessalyWidget::initialUserDefaults();
    // No chat screen can be open yet; a flag left set by an exit with the chat
    // open would make every later chat push be ignored.
    TessalyWidget::setChatViewActiveStatus(false);

    m_window = new Window();
    configAppearance();

    configRevealController();
    // The hook outlives this method, so it captures a guarded pointer rather than the raw window.
    // With the window gone, or no container on screen, it answers false.
    QPointer<Window> window(m_window);
    TessalyWidget::setSideBarVisibleHook([window] {
        RevealController* c = containerOnScreen(window);
        return c && c->isMenuShowing();
    });

    // The notifier reads the system's network status on its own thread while
    // the database and the window are made; the status is stored here, before
    // any screen's view loads and reads it or listens for its loss. The
    // defaults above store "1" only where no status is stored yet, which this
    // then overwrites, so the stored value ends as when checked first.
    Label::loadSystemFont();
    checkStatus(m_internetReach);

    const QString token = TYConfiguration::getToken();
    // Whether a token is stored, never the token itself.
    tyLog(QStringLiteral("token=%1").arg(token.isNull() ? QStringLiteral("(none)") : QStringLiteral("(stored)")));
    // The test is for a null token, not an empty one: an empty but non-null string would still
    // open the main container.
    if (!token.isNull())
        m_window->setRootViewController(revealController());
    else
        m_window->setRootViewController(new TYNavViewController(new TYLoginController()));
    m_window->makeKeyAndVisible();

    // Handled last because handleLaunchPayload selects a menu row or presents on the root
    // controller, which must be in place by then. Without a payload, value() gives an invalid
    // QVariant, which fails the type test below.
    const QVariant payload =
        launchOptions.value(QString::fromLatin1(RemoteNotifications::kLaunchOptionsRemoteNotificationKey));
    if (payload.typeId() == QMetaType::QVariantMap)
        handleLaunchPayload(application, payload.toMap());
    return true;
}

void AppDelegate::configAppearance()
{
    // The shared look is edited in place through this reference; appearanceChanged is called once,
    // after the last field is set.
    NavigationBar::Appearance& look = NavigationBar::appearance();
    look.backgroundImage = Images::named(QStringLiteral("bg_bar.png")).resizableImageWithCapInsets(EdgeInsets {0, 2, 0, 2});
    look.barButtonTint = Color::clear();
    if (Device::systemVersion().toDouble() >= 7.0)
        look.titleTextColor = QColor(Qt::white);
    NavigationBar::appearanceChanged();
    Application::sharedApplication()->setStatusBarStyle(1);
}

// Reads chatType twice, as text for m_chatType and as the integer returned, which callers compare
// with 1. Both members are overwritten by each payload, so m_targetId belongs to the payload read
// last.
qint64 AppDelegate::readPushKinds(const QVariantMap& payload)
{
    m_chatType = TYJsonValue::member<QString>(payload, QStringLiteral("chatType"));
    m_targetId = TYJsonValue::member<QString>(payload, QStringLiteral("targetId"));
    return TYJsonValue::member<qint64>(payload, QStringLiteral("chatType"));
}

void AppDelegate::storeNotice(const QVariantMap& payload)
{
    // The alert text sits in the nested "aps" map, while title, url and send_time are at the top
    // level of the payload. A payload without "aps" gives an empty map here, not a failure.
    const QString alert = TYJsonValue::member<QString>(payload.value(QStringLiteral("aps")).toMap(), QStringLiteral("alert"));
    // Turns a missing field into an empty, non-null string for the title, the url and the time;
    // the body is passed on as it was read.
    auto orEmpty = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    TYRemoteMessage message;
    message.setTitle(orEmpty(TYJsonValue::member<QString>(payload, QStringLiteral("title"))));
    message.setBody(alert);
    message.setUrl(orEmpty(TYJsonValue::member<QString>(payload, QStringLiteral("url"))));
    message.setMsgDateString(orEmpty(TYJsonValue::member<QString>(payload, QStringLiteral("send_time"))));
    TYMessageService::addRemoteMessage(message);
}

void AppDelegate::handleLaunchPayload(Application* application, const QVariantMap& payload)
{
    const qint64 chatType = readPushKinds(payload);
    // A chatType of 0 or below is a notice: it is stored and a menu row is selected. A chatType of
    // 1 or more skips this block and opens the chat screen instead.
    if (chatType < 1) {
        if (application)
            application->setApplicationIconBadgeNumber(application->applicationIconBadgeNumber() - 1);
        // Stored before the menu row is selected, so a screen opened by that selection can already
        // find the notice.
        storeNotice(payload);
        if (SideMenuController* menu = menuController())
            menu->selectRowAtIndexPath(0, 6, true, 1);
        return;
    }
    auto* chat = new TYChatViewController(QStringLiteral("TYChatViewController"));
    // m_targetId was filled by readPushKinds at the top of this method, so that call has to come
    // first.
    chat->setTargetId(TYJsonValue::leadingInteger(m_targetId));
    chat->setChatType(int(chatType));
    auto* nav = new TYNavViewController(chat);
    nav->setModalTransitionStyle(ViewController::CoverVertical);
    // nav is created without a parent. With no root controller to present it, nothing would take
    // it over, so it is deleted here.
    if (ViewController* root = m_window ? m_window->rootViewController() : nullptr)
        root->presentViewController(nav, true);
    else
        delete nav;
}

bool AppDelegate::openURL(Application*, const QUrl& url, const QString&, const QVariant&)
{
    return ShareClient::handleOpenURL(url);
}

void AppDelegate::applicationWillTerminate(Application*)
{
    ShareClient::end();
}

void AppDelegate::reachabilityChanged(const Notification& notification)
{
    // The cast gives null for a notification whose object is not a Reachability, and such a
    // notification is ignored.
    if (auto* notifier = qobject_cast<Reachability*>(notification.object()))
        checkStatus(notifier);
}

void AppDelegate::checkStatus(Reachability* notifier)
{
    if (!notifier)
        return;
    // Runs at launch as well as on changes, so the loss is posted whenever a check finds no
    // network, not just when the status flips. It is posted before "0" is stored.
    if (notifier->currentReachabilityStatus() == Reachability::NotReachable) {
        postNetWorkConnectionWasLostNotification();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
    } else {
        // Whatever kind of connection there is, the stored value is "1"; only NotReachable gives
        // "0".
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
    }
    UserDefaults::synchronize();
}

void AppDelegate::postNetWorkConnectionWasLostNotification()
{
    NotificationCenter::defaultCenter()->postNotification(kNetworkConnectivityWasLostNotification);
}

// ---- push ---------------------------------------------------------------------

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray& token)
{
    // With no notification type enabled, the token is neither registered nor stored, and no
    // channel is bound.
    if (RemoteNotifications::enabledRemoteNotificationTypes() == RemoteNotifications::None) {
        tyLog(QStringLiteral("注销remote notification成功"));
        return;
    }
    tyLog(QStringLiteral("注册remote notification成功"));
    PushChannel::registerDeviceToken(token);
    // Stored before bindChannel, because the answer to the bind leads to sendPushInfo, which reads
    // the token back from the defaults.
    UserDefaults::setValue(kDeviceTokenKey, TYConversion::hexadecimalString(token));
    UserDefaults::synchronize();
    PushChannel::bindChannel();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(Application*, const QString&)
{
    tyLog(QStringLiteral("注册remote notification失败"));
}

void AppDelegate::pushChannelDidFinishMethod(const QString& method, const QVariantMap& response)
{
    tyLog(QStringLiteral("运行回调函数"));
    // Answers to other channel methods are logged and dropped; only a bind carries the ids stored
    // below.
    if (method != QLatin1String("bind"))
        return;
    const QVariantMap answer = response;
    const QString appId = TYJsonValue::member<QString>(answer, QStringLiteral("app_id"));
    const QString userId = TYJsonValue::member<QString>(answer, QStringLiteral("user_id"));
    const QString channelId = TYJsonValue::member<QString>(answer, QStringLiteral("channel_id"));
    const qint64 errorCode = TYJsonValue::member<qint64>(answer, QStringLiteral("error_code"));
    const QString requestId = TYJsonValue::member<QString>(answer, QStringLiteral("request_id"));
    auto shown = [](const QString& s) { return s.isNull() ? QStringLiteral("(null)") : s; };
    tyLog(QStringLiteral("app id = %1").arg(shown(appId)));
    tyLog(QStringLiteral("user id = %1").arg(shown(userId)));
    tyLog(QStringLiteral("channel id = %1").arg(shown(channelId)));
    tyLog(QStringLiteral("return code = %1").arg(errorCode));
    tyLog(QStringLiteral("request id = %1").arg(shown(requestId)));
    // Storing has to come first: sendPushInfo takes no arguments and reads the ids back from
    // UserDefaults.
    storePushInfo(appId, userId, channelId);
    sendPushInfo();
}

void AppDelegate::storePushInfo(const QString& appId, const QString& userId, const QString& channelId)
{
    const QList<QPair<QString, QString>> values{
        {kPushUserIdKey, userId}, {kPushAppIdKey, appId}, {kPushChannelIdKey, channelId}};
    // A null id removes its key rather than leaving the old value, so an id from an earlier bind
    // cannot be sent together with ids from this one.
    for (const auto& [key, value] : values) {
        if (value.isNull())
            UserDefaults::remove(key);
        else
            UserDefaults::setValue(key, value);
    }
    UserDefaults::synchronize();
}

void AppDelegate::sendPushInfo()
{
    // The flag is set when the server's reply to this request reports success. Until then each
    // bind answer sends the ids again; afterwards the request is skipped.
    if (UserDefaults::boolValue(kPushInfoSavedKey))
        return;
    // A key that is not stored gives a null string.
    auto stored = [](const QString& key) {
        return UserDefaults::contains(key) ? UserDefaults::string(key) : QString();
    };
    TYPushEntity entity;
    entity.setPushAppId(stored(kPushAppIdKey));
    entity.setPushChannelId(stored(kPushChannelIdKey));
    entity.setPushUserId(stored(kPushUserIdKey));
    entity.setPushTag(QStringLiteral(""));
    entity.setPushDeviceToken(stored(kDeviceTokenKey));
    auto* service = new TYHttpService();
    // The outcome comes back through serviceDidReceiveResponseForService, under the operation name
    // sent here.
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kSavePushInfoOperation, TYSyncService::convertEntity2JSON(entity),
                         TYConfiguration::getToken(), 10.0);
}

void AppDelegate::didReceiveRemoteNotification(Application* application, const QVariantMap& payload)
{
    tyLog(QStringLiteral("收到remote notification: %1")
              .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact))));
    if (readPushKinds(payload) >= 1) {
        // While the chat screen is open it fetches the messages itself.
        if (!TessalyWidget::chatViewActiveStatus())
            queryMessageUponPush();
        return;
    }
    // Stored before the notification below is posted, so a listener that reloads its messages on
    // it finds the new one.
    storeNotice(payload);
    // The badge is lowered only when the push arrives in the Inactive state; in other states it
    // keeps its number.
    if (application && application->applicationState() == Application::Inactive)
        application->setApplicationIconBadgeNumber(application->applicationIconBadgeNumber() - 1);
    NotificationCenter::defaultCenter()->postNotification(TYMessageViewController::kRemoteMessageNotification);
    showPushOverlay(QStringLiteral("您有新的消息"), 2.0);
    PushChannel::handleNotification(payload);
}

// The push itself supplies no message text; the messages come from the server's reply, asked for
// with the user's latest stored send time. Without a network the method ends quietly, with no
// overlay.
void AppDelegate::queryMessageUponPush()
{
    tyLog(QStringLiteral("QUERY MSG UPON PUSH"));
    if (!TessalyWidget::isNetworkStatusNormal())
        return;
    const qint64 userId = TYConfiguration::userId();
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kQueryMessageOperation,
                         queryMessageParameter(userId, TYChatService::userMaxMessageSendTime(userId)),
                         TYConfiguration::getToken(), 10.0);
}

void AppDelegate::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                      const QString& operation, bool success)
{
    // Replies to any other operation are ignored, failures included.
    if (operation != kSavePushInfoOperation && operation != kQueryMessageOperation)
        return;
    // On failure returnCode is a key looked up in the localised strings, while on success the same
    // parameter carries the reply body. A failed save leaves kPushInfoSavedKey unset, so the next
    // bind answer tries again.
    if (!success) {
        View* view = pushHudView();
        if (!view)
            return;
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
        hud->setMode(ProgressHUD::Text);
        hud->setLabelText(LocalizedStrings::localizedString(returnCode, QStringLiteral("")));
        // The view or the delegate may be gone before the second is up, so both are held by
        // guarded pointers and checked when the timer fires.
        QPointer<View> target(view);
        QPointer<AppDelegate> self(this);
        Clock::callAfter(1.0, this, [self, target] {
            if (self && target)
                self->hideHudForError(target);
        });
        return;
    }
    if (operation == kSavePushInfoOperation) {
        UserDefaults::setBool(kPushInfoSavedKey, true);
        UserDefaults::synchronize();
        return;
    }
    handleQueryMessageReply(returnCode);
}

void AppDelegate::handleQueryMessageReply(const QString& returnCode)
{
    const QJsonValue reply = TYSyncService::parseResponseString(returnCode);
    if (!reply.isObject())
        tyLog(QStringLiteral("MobileQueryMessage: the reply holds no readable messages"));
    // Indexing a value that is not an object gives an undefined value, so an unreadable reply
    // fails the isArray test below and stores nothing.
    const QJsonValue partners = reply[QStringLiteral("customerService")];
    if (partners.isArray() && !partners.toArray().isEmpty()) {
        const qint64 userId = TYConfiguration::userId();
        QList<TYChatMessage> received;
        // Keeps only what others sent and marks it as unread and addressed to this user, whatever
        // the reply said. For user 7, messages from senders 7 and 12 leave just the one from 12,
        // with target 7.
        for (TYChatMessage message : TYSyncService::parseChatSyncResponse(partners)) {
            if (message.senderId() == userId)
                continue;
            message.setType(1);
            message.setTargetId(userId);
            message.setReadStatus(false);
            received.append(message);
        }
        // Two pushes close together ask with the same time and get the
        // same messages back.
        TYChatService::addMessages(received, true);
    }
    showPushOverlay(QStringLiteral("您有新的聊天信息"), 1.0);
    // Posted after addMessages, so listeners that read the chat store find the new messages there.
    postNewChatMsgReceivedNotification();
}

void AppDelegate::postNewChatMsgReceivedNotification()
{
    NotificationCenter::defaultCenter()->postNotification(kNewChatMsgReceivedNotification);
}

// Null when there is no window or no topmost controller; the callers then show or hide nothing.
View* AppDelegate::pushHudView() const
{
    ViewController* top = m_window ? m_window->topmostController() : nullptr;
    return top ? top->view() : nullptr;
}

void AppDelegate::showPushOverlay(const QString& text, double seconds)
{
    View* view = pushHudView();
    if (!view)
        return;
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    // The overlays go from the view they were put on, whatever shows by then.
    QPointer<View> target(view);
    // The lambda captures only the guarded view, so a view destroyed within the delay is skipped.
    Clock::callAfter(seconds, this, [target] {
        if (target)
            ProgressHUD::hideAllHUDsForView(target, true);
    });
}

void AppDelegate::hideHud()
{
    // Works on the topmost view at the time of the call, unlike the timer in showPushOverlay,
    // which returns to the view it started with.
    if (View* view = pushHudView())
        ProgressHUD::hideAllHUDsForView(view, true);
}

void AppDelegate::hideHudForError(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}
