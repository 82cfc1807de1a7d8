/*
 * Carries four values as one copyable object whose fields can be read and written either through
 * plain accessors or by property name, with nothing checked or converted on the way.
 */
#pragma once
#include "TYBaseEntity.h"
#include <QMetaType>

// The body of every "DataSync" request.
class TYSyncTransEntity : public TYBaseEntity
{
    Q_GADGET
    Q_PROPERTY(qint64 clientTransId READ clientTransId WRITE setClientTransId)
    Q_PROPERTY(quint32 syncStatus READ syncStatus WRITE setSyncStatus)
    Q_PROPERTY(QString deviceUnique READ deviceUnique WRITE setDeviceUnique)
    Q_PROPERTY(QString clientFromDate READ clientFromDate WRITE setClientFromDate)
public:
    qint64 clientTransId() const { return m_clientTransId; }
    void setClientTransId(qint64 value) { m_clientTransId = value; }
    quint32 syncStatus() const { return m_syncStatus; }
    // Unsigned: a negative int passed here wraps, so -1 would be stored as 4294967295.
    void setSyncStatus(quint32 value) { m_syncStatus = value; }
    QString deviceUnique() const { return m_deviceUnique; }
    void setDeviceUnique(const QString& value) { m_deviceUnique = value; }
    QString clientFromDate() const { return m_clientFromDate; }
    void setClientFromDate(const QString& value) { m_clientFromDate = value; }
private:
    qint64 m_clientTransId{0};
    quint32 m_syncStatus{0};
    QString m_deviceUnique{};
    // Kept as text and not parsed here, so its format is the caller's to get right.
    QString m_clientFromDate{};
};

Q_DECLARE_METATYPE(TYSyncTransEntity)
