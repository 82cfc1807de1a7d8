/*
 * Keeps a process-wide list of analytics calls and echoes each one to the log. The reporting calls
 * all end in record(), which appends under the mutex and logs after releasing it. The app key, the
 * started flag and the list share one State, and each access to them takes its mutex.
 */
#include "Analytics.h"

#include "FeedbackViewController.h"
#include "NavigationController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcAnalytics, "tessaly.analytics")

namespace {
struct State
{
    QMutex mutex;
    QList<Analytics::Record> records;
    QString key;
    bool started = false;
};
// Created on first use, which C++ makes safe even when several threads get here together.
State& state()
{
    static State s;
    return s;
}

void record(const QString& kind, const QString& name, const QVariantMap& attributes = {})
{
    State& s = state();
    {
        // The lock covers the append alone. A log handler that calls records() would otherwise
        // wait for a mutex its own thread holds.
        QMutexLocker lock(&s.mutex);
        s.records.append({kind, name, attributes});
    }
    if (attributes.isEmpty())
        qCInfo(lcAnalytics).noquote() << kind << name;
    else
        qCInfo(lcAnalytics).noquote()
            << kind << name
            << QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(attributes)).toJson(QJsonDocument::Compact));
}
} // namespace

void Analytics::startWithAppkey(const QString& appKey, int reportPolicy, const QString& channelId)
{
    {
        // This scope must close before record() is called: the mutex is not recursive, so locking
        // it again there would deadlock.
        QMutexLocker lock(&state().mutex);
        state().key = appKey;
        state().started = true;
    }
    // The key itself stays out of the log.
    record(QStringLiteral("start"), QString(),
           {{QStringLiteral("reportPolicy"), reportPolicy}, {QStringLiteral("channelId"), channelId}});
}

bool Analytics::isStarted()
{
    QMutexLocker lock(&state().mutex);
    return state().started;
}

QString Analytics::appKey()
{
    QMutexLocker lock(&state().mutex);
    return state().key;
}

void Analytics::checkUpdate()
{
    record(QStringLiteral("checkUpdate"), QString());
}

void Analytics::beginLogPageView(const QString& pageName)
{
    record(QStringLiteral("beginPage"), pageName);
}

void Analytics::endLogPageView(const QString& pageName)
{
    record(QStringLiteral("endPage"), pageName);
}

void Analytics::event(const QString& eventId, const QVariantMap& attributes)
{
    record(QStringLiteral("event"), eventId, attributes);
}

void Analytics::showFeedback(NavigationController* navigationController, const QString&)
{
    record(QStringLiteral("feedback"), QString());
    // Without a navigation controller the request is still recorded, but no screen opens.
    if (navigationController)
        navigationController->pushViewController(new FeedbackViewController(), true);
}

QList<Analytics::Record> Analytics::records()
{
    QMutexLocker lock(&state().mutex);
    // Returns a copy, so the caller can go through it while other threads keep recording.
    return state().records;
}

void Analytics::clearRecords()
{
    QMutexLocker lock(&state().mutex);
    // The key and the started flag stay as they are.
    state().records.clear();
}
