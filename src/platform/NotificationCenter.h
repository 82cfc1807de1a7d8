#pragma once
#include "Notification.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <vector>

// Delivers named notifications to observers, at once and in the order they
// registered. An observer is a QObject: it is removed when it is destroyed,
// and is never called after that.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static NotificationCenter* defaultCenter();

    // object null: from any sender; name empty: every notification.
    void addObserver(QObject* observer, const QString& name, QObject* object,
                     std::function<void(const Notification&)> handler);
    // The selector form: method is the name of an invokable method or slot of
    // observer that takes a Notification (e.g. "orientationChanged").
    void addObserver(QObject* observer, const char* method, const QString& name, QObject* object);
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name, QObject* object = nullptr);
    void postNotification(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});
    int observerCount() const;

private:
    explicit NotificationCenter(QObject* parent);
    struct Entry
    {
        QPointer<QObject> observer;
        QString name;
        QPointer<QObject> object;
        bool anyObject;
        std::function<void(const Notification&)> handler;
        quint64 id;
    };
    void forget(QObject* observer);
    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
    QSet<QObject*> m_watched;
};
