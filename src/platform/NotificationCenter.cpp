/*
 * Keeps a list of entries, each tying an observer to a name, a sender filter and a handler, and
 * runs the matching handlers synchronously inside postNotification. Both addObserver forms end in
 * the same list; the one that takes a method name wraps it in a handler. Entries hold their
 * observer by QPointer, and the observer's destroyed signal prunes them.
 */
#include "NotificationCenter.h"

#include "Log.h"

#include <QCoreApplication>
#include <QMetaMethod>

NotificationCenter::NotificationCenter(QObject* parent)
    : QObject(parent)
{
}

NotificationCenter* NotificationCenter::defaultCenter()
{
    // The QPointer turns null if the application object deletes the center, so a later call builds
    // a new one.
    static QPointer<NotificationCenter> center;
    if (!center)
        center = new NotificationCenter(QCoreApplication::instance());
    return center;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, QObject* object,
                                     std::function<void(const Notification&)> handler)
{
    if (!observer || !handler)
        return;
    m_entries.push_back({QPointer<QObject>(observer), name, QPointer<QObject>(object), object == nullptr,
                         std::move(handler), m_nextId++});
    // One destroyed connection serves an observer, however many entries it has.
    if (!m_watched.contains(observer)) {
        m_watched.insert(observer);
        connect(observer, &QObject::destroyed, this, [this, observer] {
            m_watched.remove(observer);
            forget(observer);
        });
    }
}

void NotificationCenter::addObserver(QObject* observer, const char* method, const QString& name, QObject* object)
{
    if (!observer || !method)
        return;
    const QByteArray methodName(method);
    QPointer<QObject> guard(observer);
    addObserver(observer, name, object, [guard, methodName](const Notification& n) {
        if (!guard)
            return;
        if (!QMetaObject::invokeMethod(guard, methodName.constData(), Qt::DirectConnection, Q_ARG(Notification, n)))
            tyLog(QStringLiteral("notification %1: observer has no method %2")
                      .arg(n.name(), QString::fromLatin1(methodName)));
    });
}

void NotificationCenter::forget(QObject* observer)
{
    // QPointers to an object already read null when its destroyed signal arrives, so the null test
    // is what drops its entries then.
    std::erase_if(m_entries, [observer](const Entry& e) { return e.observer.isNull() || e.observer == observer; });
}

void NotificationCenter::removeObserver(QObject* observer)
{
    forget(observer);
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name, QObject* object)
{
    std::erase_if(m_entries, [&](const Entry& e) {
        return e.observer.isNull() ||
               (e.observer == observer && (name.isEmpty() || e.name == name) && (!object || e.object == object));
    });
}

void NotificationCenter::postNotification(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    const Notification n(name, object, userInfo);
    // Observers added or removed by a handler take effect from the next post.
    std::vector<quint64> ids;
    // An entry bound to a sender that has since died has anyObject false and a null object, so it
    // matches nothing.
    for (const Entry& e : m_entries)
        if ((e.name.isEmpty() || e.name == name) && (e.anyObject || (e.object && e.object == object)))
            ids.push_back(e.id);
    for (quint64 id : ids) {
        // Looked up afresh by id, since a handler may add or remove entries and so move them
        // within m_entries.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_entries.end() || !it->observer)
            continue;
        // A copy, so that a handler can remove its own entry while it runs.
        auto handler = it->handler;
        handler(n);
    }
}

int NotificationCenter::observerCount() const
{
    int n = 0;
    for (const Entry& e : m_entries)
        if (e.observer)
            ++n;
    return n;
}
