/*
 * Plays the part of a push service inside the process: it registers the application, makes up a
 * device token and feeds it payloads from files. A timer polls the inbox folder; each file there
 * is either queued for the application delegate and removed, or moved to the set-aside folder.
 * Registration results and payloads all reach the delegate through the same queued call on the
 * main loop, so none arrives inside the call that caused it. The enabled types, the simulated
 * error and the timer live in one shared state.
 */
#include "RemoteNotifications.h"

#include "Application.h"
#include "Clock.h"
#include "Log.h"
#include "RemoteNotificationDelegate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>

const char* const RemoteNotifications::kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

namespace {
struct RemoteState
{
    int types = RemoteNotifications::None;
    QString registrationError;
    // Clears itself when the timer is deleted, by stopInbox() or along with the application that
    // owns it, so that startInbox() can begin again.
    QPointer<ClockTimer> inbox;
};

RemoteState& state()
{
    static RemoteState s;
    return s;
}

RemoteNotificationDelegate* receiver()
{
    // Casts sideways from the application's delegate to an interface it may not implement; null
    // then means nobody takes notifications. It is looked up afresh on each use, as the delegate
    // can change.
    return dynamic_cast<RemoteNotificationDelegate*>(Application::sharedApplication()->delegate());
}

// Later on the main loop, as the system delivers its callbacks.
void onMainLoop(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

QVariantMap readPayload(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        tyLog(QStringLiteral("push stand-in: %1 cannot be read").arg(path));
        return {};
    }
    // Reads 1 MiB at most. An object whose text runs past that loses its closing brace and is
    // refused as no JSON object.
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20));
    if (!doc.isObject()) {
        tyLog(QStringLiteral("push stand-in: %1 is no JSON object").arg(path));
        return {};
    }
    // An empty object gives an empty map, which callers treat just like a failed read, though
    // nothing is logged here.
    return doc.object().toVariantMap();
}
} // namespace

void RemoteNotifications::registerForRemoteNotificationTypes(int types)
{
    // Bits outside the three known types are dropped: 9 is stored as 1.
    state().types = types & (Badge | Sound | Alert);
    // Copied now, so a change of the error before the callback runs does not alter this
    // registration's outcome.
    const QString error = state().registrationError;
    onMainLoop([error] {
        RemoteNotificationDelegate* d = receiver();
        if (!d)
            return;
        if (!error.isEmpty())
            d->didFailToRegisterForRemoteNotificationsWithError(Application::sharedApplication(), error);
        else
            d->didRegisterForRemoteNotificationsWithDeviceToken(Application::sharedApplication(), deviceToken());
    });
}

int RemoteNotifications::enabledRemoteNotificationTypes()
{
    return state().types;
}

QByteArray RemoteNotifications::deviceToken()
{
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The token is the 32 raw bytes of the hash, not hex text. It follows the configuration path,
    // so another user or application name gets another token.
    return QCryptographicHash::hash("tessaly-device:" + profile.toUtf8(), QCryptographicHash::Sha256);
}

void RemoteNotifications::deliver(const QVariantMap& payload)
{
    onMainLoop([payload] {
        if (RemoteNotificationDelegate* d = receiver())
            d->didReceiveRemoteNotification(Application::sharedApplication(), payload);
    });
}

QVariantMap RemoteNotifications::launchOptionsWithPayload(const QVariantMap& payload)
{
    return {{QString::fromLatin1(kLaunchOptionsRemoteNotificationKey), payload}};
}

QVariantMap RemoteNotifications::launchOptionsFromEnvironment()
{
    const QString path = qEnvironmentVariable("TESSALY_PUSH_LAUNCH");
    if (path.isEmpty())
        return {};
    // The launch file is only read, never removed, so each launch that names it gets the payload
    // again.
    const QVariantMap payload = readPayload(path);
    return payload.isEmpty() ? QVariantMap() : launchOptionsWithPayload(payload);
}

QString RemoteNotifications::inboxPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/push-inbox");
}

void RemoteNotifications::startInbox()
{
    RemoteState& s = state();
    if (s.inbox)
        return;
    QDir().mkpath(inboxPath());
    // Owned by the application, so the polling ends with it even without stopInbox().
    s.inbox = new ClockTimer(QCoreApplication::instance());
    QObject::connect(s.inbox, &ClockTimer::timeout, [] { pollInbox(); });
    s.inbox->start(1.0, true);
}

void RemoteNotifications::stopInbox()
{
    if (state().inbox)
        delete state().inbox;
}

QString RemoteNotifications::setAsidePath()
{
    return inboxPath() + QStringLiteral("/unhandled");
}

namespace {
// A payload nobody can take is kept for the person who dropped it, never
// deleted: it moves to the set-aside folder under a free name.
void setAside(const QString& path, const QString& why)
{
    const QString folder = RemoteNotifications::setAsidePath();
    QDir().mkpath(folder);
    const QFileInfo info(path);
    // The first choice is the file's own name; if taken, a.json becomes a-2.json, then a-3.json.
    // The complete base name keeps inner dots, so x.y.json becomes x.y-2.json.
    QString target = folder + QLatin1Char('/') + info.fileName();
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + QString::number(n) +
                 QStringLiteral(".json");
    // QFile::rename does not overwrite an existing target. When the move fails the file stays in
    // the inbox, and the next poll tries and logs it again.
    if (QFile::rename(path, target))
        tyLog(QStringLiteral("push stand-in: %1 %2; moved to %3").arg(info.fileName(), why, target));
    else
        tyLog(QStringLiteral("push stand-in: %1 %2 and cannot be moved aside").arg(info.fileName(), why));
}
} // namespace

int RemoteNotifications::pollInbox()
{
    QDir dir(inboxPath());
    int delivered = 0;
    // Plain files of this folder only, so what lies in the set-aside folder below it is not picked
    // up again. Name order is also delivery order, since the queued calls keep their sequence:
    // 01.json arrives before 02.json.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        const QVariantMap payload = readPayload(path);
        if (payload.isEmpty()) {
            setAside(path, QStringLiteral("holds no payload"));
            continue;
        }
        // Checked before the file is removed, so a payload is kept when the application has no one
        // to take it.
        if (!receiver()) {
            setAside(path, QStringLiteral("has no receiver in this application"));
            continue;
        }
        // Delivered, the file has done its work.
        QFile::remove(path);
        deliver(payload);
        // Counts payloads queued; the delegate sees them only once the main loop runs.
        ++delivered;
    }
    return delivered;
}

void RemoteNotifications::setRegistrationError(const QString& error)
{
    state().registrationError = error;
}
