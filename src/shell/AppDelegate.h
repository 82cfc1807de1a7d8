#pragma once
#include "ApplicationDelegate.h"
#include "TYSideMenuOwner.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Notification;
class Reachability;
class Window;

// The application's delegate: start-up (analytics, network status, database,
// appearance, the side menu and the first screen), a launch from a push
// notice, and the network status flag every screen reads.
class AppDelegate : public QObject, public ApplicationDelegate, public TYSideMenuOwner
{
    Q_OBJECT
public:
    // Posted (no object) whenever a check finds the network gone.
    static const QString kNetworkConnectivityWasLostNotification;
    static const QString kLaunchOptionsKey;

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

protected:
    QObject* sideMenuOwnerObject() override { return this; }

private:
    void configAppearance();
    void handleLaunchPayload(Application* application, const QVariantMap& payload);

    QPointer<Window> m_window;
    QPointer<Reachability> m_internetReach;
    QString m_chatType;
    QString m_targetId;
};
