#pragma once
#include <QJsonArray>
#include <QString>

class DevDatabase;

// Customer-service chat: messages between a user and a partner, and the
// service account's answer to each message it receives.
class DevChat
{
public:
    static constexpr qint64 kServiceId = 3;

    explicit DevChat(DevDatabase& db);

    // Stores the message; one to customer service also stores its answer,
    // dated replyDelayMs later and held back from queries until then.
    bool send(qint64 senderId, const QString& senderName, qint64 receiverId, int type, const QString& content,
              qint64 replyDelayMs);
    // The "customerService" array of a query: per partner, the messages of
    // the conversation sent after maxTime ("" for all) and not in the future.
    QJsonArray query(qint64 userId, const QString& maxTime) const;
    bool add(qint64 senderId, const QString& senderName, qint64 receiverId, int type, const QString& content,
             const QString& sendTime);

private:
    DevDatabase& m_db;
};
