#pragma once
#include <QNetworkInformation>
#include <QObject>
#include <QString>

// Watches whether the internet can be reached and how. Started notifiers
// announce every change on the main loop (queued, never from inside the
// call that caused it), as the signal below and as the notification
// kChangedNotification whose object is the notifier.
//
// The status comes from Qt's network information where a backend exists and
// reads as reachable otherwise. Tests (and a person trying the app offline)
// replace it with setSimulatedStatus().
class Reachability : public QObject
{
    Q_OBJECT
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    Q_ENUM(NetworkStatus)

    static const char* const kChangedNotification;

    static Reachability* reachabilityForInternetConnection(QObject* parent = nullptr);
    ~Reachability() override;

    // True once started; a second start changes nothing.
    bool startNotifier();
    void stopNotifier();
    bool isNotifierRunning() const { return m_running; }

    NetworkStatus currentReachabilityStatus() const;

    // From now on every notifier reads this status, and every started one
    // announces a change (also when the status is the same as before).
    static void setSimulatedStatus(NetworkStatus status);
    // Back to the system's status; started notifiers announce the change.
    static void clearSimulatedStatus();

    // How the system's view of the network reads as a status. Only a machine
    // that is offline or has nothing beyond its own link counts as not
    // reachable: a network that Qt cannot classify must not block requests.
    static NetworkStatus statusFor(QNetworkInformation::Reachability reachability,
                                   QNetworkInformation::TransportMedium medium);

signals:
    void reachabilityChanged(Reachability* notifier);

private:
    explicit Reachability(QObject* parent);
    Q_INVOKABLE void announce();

    bool m_running = false;
};
