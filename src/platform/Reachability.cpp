#include "Reachability.h"

#include "Log.h"
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <optional>

const char* const Reachability::kChangedNotification = "TYReachabilityChangedNotification";

namespace {
// Shared by every notifier: the simulated status and the started notifiers.
struct ReachabilityState
{
    std::optional<Reachability::NetworkStatus> simulated;
    QList<QPointer<Reachability>> running;
    bool backendTried = false;
    bool backendConnected = false;
};

ReachabilityState& state()
{
    static ReachabilityState s;
    return s;
}

void announceAll()
{
    const auto running = state().running;
    for (const QPointer<Reachability>& r : running) {
        if (r)
            QMetaObject::invokeMethod(r, "announce", Qt::QueuedConnection);
    }
}

QNetworkInformation* backend()
{
    ReachabilityState& s = state();
    if (!s.backendTried) {
        s.backendTried = true;
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            tyLog(QStringLiteral("reachability: no network information backend; the network counts as reachable"));
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    if (info && !s.backendConnected) {
        s.backendConnected = true;
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [] {
            if (!state().simulated)
                announceAll();
        });
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [] {
            if (!state().simulated)
                announceAll();
        });
    }
    return info;
}
} // namespace

Reachability::Reachability(QObject* parent)
    : QObject(parent)
{
}

Reachability::~Reachability()
{
    stopNotifier();
}

Reachability* Reachability::reachabilityForInternetConnection(QObject* parent)
{
    return new Reachability(parent);
}

bool Reachability::startNotifier()
{
    if (m_running)
        return true;
    m_running = true;
    state().running.append(QPointer<Reachability>(this));
    if (!state().simulated)
        backend();
    return true;
}

void Reachability::stopNotifier()
{
    if (!m_running)
        return;
    m_running = false;
    state().running.removeIf([this](const QPointer<Reachability>& r) { return !r || r == this; });
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const
{
    if (state().simulated)
        return *state().simulated;
    QNetworkInformation* info = backend();
    if (!info)
        return ReachableViaWiFi;
    return statusFor(info->reachability(), info->transportMedium());
}

Reachability::NetworkStatus Reachability::statusFor(QNetworkInformation::Reachability reachability,
                                                    QNetworkInformation::TransportMedium medium)
{
    using R = QNetworkInformation::Reachability;
    if (reachability == R::Disconnected || reachability == R::Local)
        return NotReachable;
    return medium == QNetworkInformation::TransportMedium::Cellular ? ReachableViaWWAN : ReachableViaWiFi;
}

void Reachability::setSimulatedStatus(NetworkStatus status)
{
    state().simulated = status;
    announceAll();
}

void Reachability::clearSimulatedStatus()
{
    state().simulated.reset();
    announceAll();
}

void Reachability::announce()
{
    if (!m_running)
        return;
    emit reachabilityChanged(this);
    NotificationCenter::defaultCenter()->postNotification(QString::fromLatin1(kChangedNotification), this);
}
