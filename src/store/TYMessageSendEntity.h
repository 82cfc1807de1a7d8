/*
 * Holds one message as a plain copyable value: its type number, who sends it, who receives it and
 * the text. Setters store what they are given without checking it or touching another field, so
 * they may be called in any order. The same fields are readable and writable by name through the
 * Qt meta-object.
 */
#pragma once
#include <QMetaType>
#include <QString>

// The body of "MobileSendMessage".
class TYMessageSendEntity
{
    // Gives the class a static meta-object without making it a QObject, so it stays copyable;
    // renaming a property changes the name that by-name access must use.
    Q_GADGET
    Q_PROPERTY(qint32 type READ type WRITE setType)
    Q_PROPERTY(qint64 senderId READ senderId WRITE setSenderId)
    Q_PROPERTY(qint64 receiverId READ receiverId WRITE setReceiverId)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(QString receiverName READ receiverName WRITE setReceiverName)
public:
    qint32 type() const { return m_type; }
    void setType(qint32 value) { m_type = value; }
    qint64 senderId() const { return m_senderId; }
    void setSenderId(qint64 value) { m_senderId = value; }
    qint64 receiverId() const { return m_receiverId; }
    void setReceiverId(qint64 value) { m_receiverId = value; }
    QString senderName() const { return m_senderName; }
    void setSenderName(const QString& value) { m_senderName = value; }
    QString content() const { return m_content; }
    void setContent(const QString& value) { m_content = value; }
    QString receiverName() const { return m_receiverName; }
    void setReceiverName(const QString& value) { m_receiverName = value; }
private:
    // Ids and type start at 0, so a field never set cannot be told from one set to 0.
    qint32 m_type{0};
    qint64 m_senderId{0};
    qint64 m_receiverId{0};
    QString m_senderName{};
    QString m_content{};
    QString m_receiverName{};
};

Q_DECLARE_METATYPE(TYMessageSendEntity)
