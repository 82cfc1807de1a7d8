#include "Reachability.h"

#include "Log.h"
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>
#include <optional>

const char* const Reachability::kChangedNotification = "TYReachabilityChangedNotification";

namespace {
// Shared by every notifier, on the main thread: the simulated status and the
// started notifiers.
struct ReachabilityState
{
    std::optional<Reachability::NetworkStatus> simulated;
    QList<QPointer<Reachability>> running;
    bool missingBackendLogged = false;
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

// What the system says, as the watching thread last read it.
struct SystemView
{
    QMutex mutex;
    QWaitCondition loaded;
    bool done = false;
    bool backend = false;
    QNetworkInformation::Reachability reachability = QNetworkInformation::Reachability::Unknown;
    QNetworkInformation::TransportMedium medium = QNetworkInformation::TransportMedium::Unknown;
};

// Never destroyed: the watching thread may still be waiting for changes
// when the process's statics go.
SystemView& systemView()
{
    static SystemView* v = new SystemView;
    return *v;
}

// Qt loads every network information plugin there is before it picks one
// (here a D-Bus connection attempt and the GIO stack): about a tenth of a
// launch. A thread of its own loads them while the launch goes on, and keeps
// running so the chosen backend's change notices, delivered on the thread
// that made it, keep coming. Changes reach the notifiers on the main loop.
class WatchingThread : public QThread
{
public:
    WatchingThread() { setObjectName(QStringLiteral("reachability")); }

protected:
    void run() override
    {
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        QNetworkInformation* info = QNetworkInformation::instance();
        SystemView& view = systemView();
        const auto read = [info, &view] {
            QMutexLocker lock(&view.mutex);
            view.reachability = info->reachability();
            view.medium = info->transportMedium();
        };
        if (info) {
            const auto changed = [read] {
                read();
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(app, [] {
                        if (!state().simulated)
                            announceAll();
                    }, Qt::QueuedConnection);
            };
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, changed);
            QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, changed);
            read();
        }
        {
            QMutexLocker lock(&view.mutex);
            view.done = true;
            view.backend = info != nullptr;
        }
        view.loaded.wakeAll();
        if (!info)
            return;
        exec();
        // When the application goes, Qt posts the backend's deletion to this
        // thread just before the quit. The quit can end the loop first; left
        // undelivered, the backend would outlive its thread and a later
        // application would be handed it, on a thread that is no more.
        QCoreApplication::sendPostedEvents();
    }
};

WatchingThread*& watchingThread()
{
    static WatchingThread* thread = nullptr;
    return thread;
}

// With the application: a load under way finishes, then the thread ends. Qt
// deletes the backend it made on that thread or, when its own clean-up came
// too late for the thread, with its other statics.
void stopWatching()
{
    WatchingThread* thread = watchingThread();
    if (!thread)
        return;
    SystemView& view = systemView();
    {
        QMutexLocker lock(&view.mutex);
        while (!view.done)
            view.loaded.wait(&view.mutex);
    }
    thread->quit();
    thread->wait();
    delete thread;
    watchingThread() = nullptr;
}

// Starts reading the system's view once; no-op without an application, whose
// loop is where changes are told.
void startWatching()
{
    if (watchingThread() || !QCoreApplication::instance())
        return;
    {
        // What an earlier application's thread read is no reading of this
        // one's: the first read waits for the new thread.
        SystemView& view = systemView();
        QMutexLocker lock(&view.mutex);
        view.done = false;
        view.backend = false;
        view.reachability = QNetworkInformation::Reachability::Unknown;
        view.medium = QNetworkInformation::TransportMedium::Unknown;
    }
    watchingThread() = new WatchingThread();
    qAddPostRoutine(stopWatching);
    watchingThread()->start();
}

// The system's status; waits for the first reading when it is not in yet.
Reachability::NetworkStatus systemStatus()
{
    startWatching();
    SystemView& view = systemView();
    bool backend = false;
    QNetworkInformation::Reachability reachability;
    QNetworkInformation::TransportMedium medium;
    {
        QMutexLocker lock(&view.mutex);
        while (watchingThread() && !view.done)
            view.loaded.wait(&view.mutex);
        backend = view.backend;
        reachability = view.reachability;
        medium = view.medium;
    }
    if (!backend) {
        if (!state().missingBackendLogged) {
            state().missingBackendLogged = true;
            tyLog(QStringLiteral("reachability: no network information backend; the network counts as reachable"));
        }
        return Reachability::ReachableViaWiFi;
    }
    return Reachability::statusFor(reachability, medium);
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
        startWatching();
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
    return systemStatus();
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
