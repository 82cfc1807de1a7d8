#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// One posted notification: its name, the object that posted it (may be
// null) and optional details.
class Notification
{
public:
    Notification() = default;
    Notification(const QString& name, QObject* object, const QVariantMap& userInfo)
        : m_name(name)
        , m_object(object)
        , m_userInfo(userInfo)
    {
    }
    QString name() const { return m_name; }
    QObject* object() const { return m_object; }
    QVariantMap userInfo() const { return m_userInfo; }

private:
    QString m_name;
    QPointer<QObject> m_object;
    QVariantMap m_userInfo;
};
Q_DECLARE_METATYPE(Notification)
