#pragma once
#include <QString>
#include <QMetaType>

// Common base of the trade and sync records; its userId is never sent or stored.
class TYBaseEntity
{
    Q_GADGET
    Q_PROPERTY(qint32 userId READ userId WRITE setUserId)
public:
    qint32 userId() const { return m_userId; }
    void setUserId(qint32 value) { m_userId = value; }
private:
    qint32 m_userId{0};
};

Q_DECLARE_METATYPE(TYBaseEntity)
