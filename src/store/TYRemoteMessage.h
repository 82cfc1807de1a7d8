/*
 * A copyable value record for one notice, with its text, link, date, id and read flag. The setters
 * store what they are given without checks, and the same fields can be reached by name through the
 * Qt properties.
 */
#pragma once
#include <QMetaType>
#include <QString>

// One push notice: a row of "ty_remote_notif".
class TYRemoteMessage
{
    Q_GADGET
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString body READ body WRITE setBody)
    Q_PROPERTY(QString url READ url WRITE setUrl)
    Q_PROPERTY(QString msgDateString READ msgDateString WRITE setMsgDateString)
    Q_PROPERTY(qint32 messageId READ messageId WRITE setMessageId)
    Q_PROPERTY(bool readStatus READ readStatus WRITE setReadStatus)
public:
    QString title() const { return m_title; }
    void setTitle(const QString& value) { m_title = value; }
    QString body() const { return m_body; }
    void setBody(const QString& value) { m_body = value; }
    QString url() const { return m_url; }
    void setUrl(const QString& value) { m_url = value; }
    // The date is kept as text and is neither parsed nor checked here, so its format is up to
    // whoever sets it.
    QString msgDateString() const { return m_msgDateString; }
    void setMsgDateString(const QString& value) { m_msgDateString = value; }
    qint32 messageId() const { return m_messageId; }
    void setMessageId(qint32 value) { m_messageId = value; }
    bool readStatus() const { return m_readStatus; }
    void setReadStatus(bool value) { m_readStatus = value; }
private:
    QString m_title{};
    QString m_body{};
    QString m_url{};
    QString m_msgDateString{};
    // A new record has id 0 and counts as unread until the setters say otherwise.
    qint32 m_messageId{0};
    bool m_readStatus{false};
};

Q_DECLARE_METATYPE(TYRemoteMessage)
