/*
 * A plain value record of push channel details, filled through its setters and readable either
 * directly or by property name through Qt's meta-object system. Text fields start as null strings
 * until they are set.
 */
#pragma once
#include <QMetaType>
#include <QString>

// The body of "MobileSavePushInfo": the device's push channel. The device
// type is always sent as "IOS", whatever was set, as the server expects.
class TYPushEntity
{
    // Gives the class properties without making it a QObject, so it can still be copied by value;
    // in return it has no signals to announce changes.
    Q_GADGET
    Q_PROPERTY(QString pushAppId READ pushAppId WRITE setPushAppId)
    Q_PROPERTY(QString pushUserId READ pushUserId WRITE setPushUserId)
    Q_PROPERTY(QString pushChannelId READ pushChannelId WRITE setPushChannelId)
    Q_PROPERTY(QString pushDeviceToken READ pushDeviceToken WRITE setPushDeviceToken)
    Q_PROPERTY(QString pushTag READ pushTag WRITE setPushTag)
    Q_PROPERTY(QString pushDeviceType READ pushDeviceType WRITE setPushDeviceType)
public:
    QString pushAppId() const { return m_pushAppId; }
    void setPushAppId(const QString& value) { m_pushAppId = value; }
    QString pushUserId() const { return m_pushUserId; }
    void setPushUserId(const QString& value) { m_pushUserId = value; }
    QString pushChannelId() const { return m_pushChannelId; }
    void setPushChannelId(const QString& value) { m_pushChannelId = value; }
    QString pushDeviceToken() const { return m_pushDeviceToken; }
    void setPushDeviceToken(const QString& value) { m_pushDeviceToken = value; }
    QString pushTag() const { return m_pushTag; }
    void setPushTag(const QString& value) { m_pushTag = value; }
    // The property READ goes through this getter too, so access by name also yields the constant
    // and not the stored member.
    QString pushDeviceType() const { return QStringLiteral("IOS"); }
    void setPushDeviceType(const QString& value) { m_pushDeviceType = value; }
private:
    QString m_pushAppId{};
    QString m_pushUserId{};
    QString m_pushChannelId{};
    QString m_pushDeviceToken{};
    QString m_pushTag{};
    QString m_pushDeviceType{};
};

// Lets the record be held in a QVariant. The macro must stand outside any namespace and after the
// complete class.
Q_DECLARE_METATYPE(TYPushEntity)
