#pragma once
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "ApplicationDelegate.h"


class Window;

// The running application: owns its delegate, passes it the launch and the
// system callbacks, and keeps the icon badge, the application state and the
// status bar style.
class Application : public QObject
{
    Q_OBJECT
public:
    enum State { Active = 0, Inactive = 1, Background = 2 };

    static Application* sharedApplication();

    // Creates the delegate, calls its launch with the options, then makes the
    // application active. The delegate QObject (if it is one) is owned here.
    bool launch(std::function<ApplicationDelegate*()> makeDelegate, const QVariantMap& launchOptions = {});
    // Null once a delegate QObject has been destroyed; a new launch may then
    // install another one.
    ApplicationDelegate* delegate() const;
    QVariantMap launchOptions() const { return m_launchOptions; }

    // An outside application asks us to open a URL.
    bool handleOpenURL(const QUrl& url, const QString& sourceApplication = QString(),
                       const QVariant& annotation = QVariant());
    // Opens a URL outside the application; tests replace the opener.
    bool openURL(const QUrl& url);
    void setURLOpener(std::function<bool(const QUrl&)> opener);

    int applicationIconBadgeNumber() const { return m_badge; }
    // No badge is shown for 0 or less.
    void setApplicationIconBadgeNumber(int number);
    QString badgeText() const;

    State applicationState() const { return m_state; }
    // Moves through the callbacks between states (the window system, or tests).
    void setApplicationState(State state);
    void terminate();

    int statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(int style);

    static QString displayName();
    static QString version();

private:
    explicit Application(QObject* parent);
    void onQtStateChanged(Qt::ApplicationState state);

    ApplicationDelegate* m_delegate = nullptr;
    // Set for a delegate that is a QObject, which may be destroyed by others.
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    std::unique_ptr<ApplicationDelegate> m_ownedDelegate;
    QVariantMap m_launchOptions;
    std::function<bool(const QUrl&)> m_opener;
    int m_badge = 0;
    int m_statusBarStyle = 1;
    State m_state = Inactive;
    bool m_terminated = false;
};
