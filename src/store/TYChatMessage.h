/*
 * Carries one chat message as a plain value: texts, ids and flags that are stored and returned
 * unchanged. The accessors are independent, so setting one field never adjusts another, and code
 * that changes related fields must set each of them. The declared properties make the record
 * readable by name, which is how PrintObject would encode it.
 */
#pragma once
#include <QMetaType>
#include <QString>

// One customer-service chat message: a row of "t_message".
class TYChatMessage
{
    // A gadget has properties but no signals, so a changed field announces nothing; whoever
    // displays the message has to refresh it.
    Q_GADGET
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName)
    Q_PROPERTY(QString content READ content WRITE setContent)
    Q_PROPERTY(QString sendTimeString READ sendTimeString WRITE setSendTimeString)
    Q_PROPERTY(QString createTimeString READ createTimeString WRITE setCreateTimeString)
    Q_PROPERTY(QString modifiedTimeString READ modifiedTimeString WRITE setModifiedTimeString)
    Q_PROPERTY(QString receiverName READ receiverName WRITE setReceiverName)
    Q_PROPERTY(QString displayString READ displayString WRITE setDisplayString)
    Q_PROPERTY(bool isOwner READ isOwner WRITE setIsOwner)
    Q_PROPERTY(qint64 msgId READ msgId WRITE setMsgId)
    Q_PROPERTY(qint32 type READ type WRITE setType)
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId)
    Q_PROPERTY(qint64 targetId READ targetId WRITE setTargetId)
    Q_PROPERTY(qint64 senderId READ senderId WRITE setSenderId)
    Q_PROPERTY(bool readStatus READ readStatus WRITE setReadStatus)
    Q_PROPERTY(bool isSending READ isSending WRITE setIsSending)
    Q_PROPERTY(bool isReSending READ isReSending WRITE setIsReSending)
public:
    QString senderName() const { return m_senderName; }
    void setSenderName(const QString& value) { m_senderName = value; }
    // Null and empty differ when encoded: a null text drops its key, while "" stays as an empty
    // string.
    QString content() const { return m_content; }
    void setContent(const QString& value) { m_content = value; }
    // The times are texts, not QDateTime, so PrintObject passes them on as they stand, where a
    // valid QDateTime would become an empty map.
    QString sendTimeString() const { return m_sendTimeString; }
    void setSendTimeString(const QString& value) { m_sendTimeString = value; }
    QString createTimeString() const { return m_createTimeString; }
    void setCreateTimeString(const QString& value) { m_createTimeString = value; }
    QString modifiedTimeString() const { return m_modifiedTimeString; }
    void setModifiedTimeString(const QString& value) { m_modifiedTimeString = value; }
    QString receiverName() const { return m_receiverName; }
    void setReceiverName(const QString& value) { m_receiverName = value; }
    QString displayString() const { return m_displayString; }
    void setDisplayString(const QString& value) { m_displayString = value; }
    // Stored, not worked out from senderId and userId, so it has to be set along with them.
    bool isOwner() const { return m_isOwner; }
    void setIsOwner(bool value) { m_isOwner = value; }
    // The ids are 64-bit, so values above 2147483647 fit; holding one in a qint32 could cut it
    // short.
    qint64 msgId() const { return m_msgId; }
    void setMsgId(qint64 value) { m_msgId = value; }
    qint32 type() const { return m_type; }
    void setType(qint32 value) { m_type = value; }
    qint64 userId() const { return m_userId; }
    void setUserId(qint64 value) { m_userId = value; }
    qint64 targetId() const { return m_targetId; }
    void setTargetId(qint64 value) { m_targetId = value; }
    qint64 senderId() const { return m_senderId; }
    void setSenderId(qint64 value) { m_senderId = value; }
    bool readStatus() const { return m_readStatus; }
    void setReadStatus(bool value) { m_readStatus = value; }
    // Independent of isReSending: setting either leaves the other alone, so both can be true until
    // the caller clears one.
    bool isSending() const { return m_isSending; }
    void setIsSending(bool value) { m_isSending = value; }
    bool isReSending() const { return m_isReSending; }
    void setIsReSending(bool value) { m_isReSending = value; }
private:
    QString m_senderName{};
    QString m_content{};
    QString m_sendTimeString{};
    QString m_createTimeString{};
    QString m_modifiedTimeString{};
    QString m_receiverName{};
    QString m_displayString{};
    // Flags start false and ids 0, so a fresh message reads as not owned, unread and not being
    // sent.
    bool m_isOwner{false};
    qint64 m_msgId{0};
    qint32 m_type{0};
    qint64 m_userId{0};
    qint64 m_targetId{0};
    qint64 m_senderId{0};
    bool m_readStatus{false};
    bool m_isSending{false};
    bool m_isReSending{false};
};

// Lets a QVariant hold a message, the form in which PrintObject recognises a nested record or a
// list of them.
Q_DECLARE_METATYPE(TYChatMessage)
