/*
 * Takes the application from launch to its first visible screen and afterwards keeps the stored
 * network flag up to date. Launch runs in a set order: network observer and first check, saved
 * launch options, database, appearance, then the window, whose root is the menu container when a
 * token is stored and the login screen otherwise. A push payload found in the launch options comes
 * last, since it needs that root or the side menu. Later network changes arrive through the
 * notification centre and end in the same checkStatus that launch calls directly.
 */
#include "AppDelegate.h"

#include "Analytics.h"
#include "Application.h"
#include "Color.h"
#include "Device.h"
#include "Endpoints.h"
#include "Images.h"
#include "Log.h"
#include "NavigationItem.h"
#include "NavigationBar.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "Reachability.h"
#include "RemoteNotifications.h"
#include "RevealController.h"
#include "ShareClient.h"
#include "SideMenuController.h"
#include "TYChatViewController.h"
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYJsonValue.h"
#include "TYLoginController.h"
#include "TYMessageService.h"
#include "TYNavViewController.h"
#include "TYRemoteMessage.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

const QString AppDelegate::kNetworkConnectivityWasLostNotification =
    QStringLiteral("TYNetworkConnectivityWasLostNotification");
const QString AppDelegate::kLaunchOptionsKey = QStringLiteral("APP_LAUNCH_OPTIONS");

namespace {
// The container on screen: the last one met from the window's root along
// the presented screens (after a sign-in, the account screen's).
RevealController* containerOnScreen(Window* window)
{
    if (!window)
        return nullptr;
    RevealController* found = nullptr;
    // The walk goes on after a match, so the deepest container wins: container A presenting a
    // login screen that presents container B gives B, while A presenting a plain chat still gives
    // A.
    for (ViewController* c = window->rootViewController(); c; c = c->presentedViewController())
        if (auto* r = qobject_cast<RevealController*>(c))
            found = r;
    return found;
}
} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

// The observer's lambda holds a bare this, so it must be removed before the object goes. The
// window was created without a parent, which leaves its deletion to this destructor; if it is
// already destroyed, the guarded pointer is null and delete does nothing.
AppDelegate::~AppDelegate()
{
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

    // Registered before startNotifier() so that a change reported straight away is not missed.
    NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(Reachability::kChangedNotification),
                                                     nullptr,
                                                     [this](const Notification& n) { reachabilityChanged(n); });
    m_internetReach = Reachability::reachabilityForInternetConnection(this);
    m_internetReach->startNotifier();

    // A plain launch removes the key; otherwise the options of an earlier push launch would still
    // be read as current.
    if (launchOptions.isEmpty())
        UserDefaults::remove(kLaunchOptionsKey);
    else
        UserDefaults::setValue(kLaunchOptionsKey, launchOptions);
    UserDefaults::synchronize();

    // Stores the flag for the state at launch without waiting for a change. With no network, the
    // lost notification goes out before the window exists, so screens built later have to read the
    // flag.
    checkStatus(m_internetReach);

    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TessalyWidget::initialUserDefaults();
    TYDataBaseManager::performDatabaseDelta();
    // No chat screen can be open yet; a flag left set by an exit with the chat
    // open would make every later chat push be ignored.
    TessalyWidget::setChatViewActiveStatus(false);

    m_window = new Window();
    configAppearance();

    configRevealController();
    // The hook is stored outside this object, so it captures a guarded copy of the window pointer
    // instead of this; once the window is gone the search returns null and the answer is false.
    QPointer<Window> window(m_window);
    TessalyWidget::setSideBarVisibleHook([window] {
        RevealController* c = containerOnScreen(window);
        return c && c->isMenuShowing();
    });

    const QString token = TYConfiguration::getToken();
    // Whether a token is stored, never the token itself.
    tyLog(QStringLiteral("token=%1").arg(token.isNull() ? QStringLiteral("(none)") : QStringLiteral("(stored)")));
    if (!token.isNull())
        m_window->setRootViewController(revealController());
    else
        m_window->setRootViewController(new TYNavViewController(new TYLoginController()));
    m_window->makeKeyAndVisible();

    const QVariant payload =
        launchOptions.value(QString::fromLatin1(RemoteNotifications::kLaunchOptionsRemoteNotificationKey));
    // A launch without a push has no such key; value() then gives an invalid QVariant, which fails
    // this type test.
    if (payload.typeId() == QMetaType::QVariantMap)
        handleLaunchPayload(application, payload.toMap());
    return true;
}

void AppDelegate::configAppearance()
{
    NavigationBar::Appearance& look = NavigationBar::appearance();
    look.backgroundImage = Images::named(QStringLiteral("bg_bar.png")).resizableImageWithCapInsets(EdgeInsets {0, 2, 0, 2});
    look.barButtonTint = Color::clear();
    if (Device::systemVersion().toDouble() >= 7.0)
        look.titleTextColor = QColor(Qt::white);
    NavigationBar::appearanceChanged();
    Application::sharedApplication()->setStatusBarStyle(1);
}

void AppDelegate::handleLaunchPayload(Application* application, const QVariantMap& payload)
{
    m_chatType = TYJsonValue::member<QString>(payload, QStringLiteral("chatType"));
    m_targetId = TYJsonValue::member<QString>(payload, QStringLiteral("targetId"));
    // chatType, kept above as text for the accessor, is read again as a number to choose the path:
    // below 1 the payload is stored as a notice, from 1 up it opens a chat. With chatType 2 and
    // targetId 15, a chat of type 2 for target 15 is presented.
    const qint32 chatType = TYJsonValue::member<qint32>(payload, QStringLiteral("chatType"));
    if (chatType < 1) {
        if (application)
            application->setApplicationIconBadgeNumber(application->applicationIconBadgeNumber() - 1);
        const QString alert = TYJsonValue::member<QString>(payload.value(QStringLiteral("aps")).toMap(), QStringLiteral("alert"));
        auto orEmpty = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
        TYRemoteMessage message;
        message.setTitle(orEmpty(TYJsonValue::member<QString>(payload, QStringLiteral("title"))));
        message.setBody(alert);
        message.setUrl(orEmpty(TYJsonValue::member<QString>(payload, QStringLiteral("url"))));
        message.setMsgDateString(orEmpty(TYJsonValue::member<QString>(payload, QStringLiteral("send_time"))));
        TYMessageService::addRemoteMessage(message);
        // The message is stored before the row is selected, so whatever the selection opens can
        // already read it.
        if (SideMenuController* menu = menuController())
            menu->selectRowAtIndexPath(0, 6, true, 1);
        return;
    }
    auto* chat = new TYChatViewController(QStringLiteral("TYChatViewController"));
    chat->setTargetId(TYJsonValue::member<qint64>(payload, QStringLiteral("targetId")));
    chat->setChatType(chatType);
    auto* nav = new TYNavViewController(chat);
    nav->setModalTransitionStyle(ViewController::CoverVertical);
    // Without a window or root there is nothing to present on, so the new controller is deleted
    // here instead of being left without an owner.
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
    // The cast gives null for a missing sender or one of another type, and such a notification is
    // ignored.
    if (auto* notifier = qobject_cast<Reachability*>(notification.object()))
        checkStatus(notifier);
}

void AppDelegate::checkStatus(Reachability* notifier)
{
    if (!notifier)
        return;
    // The post comes before the write, so an observer that runs during it still reads the previous
    // flag. It is repeated on each check that finds no network, not just on the change from online
    // to offline.
    if (notifier->currentReachabilityStatus() == Reachability::NotReachable) {
        postNetWorkConnectionWasLostNotification();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
    } else {
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
    }
    UserDefaults::synchronize();
}

void AppDelegate::postNetWorkConnectionWasLostNotification()
{
    NotificationCenter::defaultCenter()->postNotification(kNetworkConnectivityWasLostNotification);
}
