/*
 * Stores chat messages in the messages table and reads them back grouped by conversation. A
 * message to the service account gets a second row in the same call, an answer whose send time may
 * lie ahead. The reading side leaves out rows later than the current time, so that answer appears
 * by itself once due.
 */
#include "DevChat.h"

#include "DevDatabase.h"
#include "DevTime.h"

#include <QJsonObject>
#include <QMap>

DevChat::DevChat(DevDatabase& db)
    : m_db(db)
{
}

bool DevChat::add(qint64 senderId, const QString& senderName, qint64 receiverId, int type, const QString& content,
                  const QString& sendTime)
{
    DevStatement s(m_db.handle(), "INSERT INTO messages (sender_id, receiver_id, sender_name, content, type, send_time) "
                                  "VALUES (?, ?, ?, ?, ?, ?)");
    s.bindAll(senderId, receiverId, senderName, content, type, sendTime);
    return s.exec();
}

bool DevChat::send(qint64 senderId, const QString& senderName, qint64 receiverId, int type, const QString& content,
                   qint64 replyDelayMs)
{
    const QDateTime now = DevTime::now();
    if (!add(senderId, senderName, receiverId, type, content, DevTime::formatTime(now)))
        return false;
    if (receiverId != kServiceId)
        return true;
    // A negative delay counts as zero, so an answer is never dated before its message.
    QDateTime later = now.addMSecs(std::max<qint64>(replyDelayMs, 0));
    // A client asks for messages after the newest send time it holds, to the
    // second: two answers never share one.
    DevStatement last(m_db.handle(), "SELECT MAX(send_time) FROM messages WHERE sender_id = ? AND receiver_id = ?");
    last.bindAll(kServiceId, senderId);
    if (last.next() && !last.isNull(0)) {
        // With the previous answer at 10:00:05, one due at 10:00:05.4 moves to 10:00:06. Several
        // quick messages thus get answers queued a second apart.
        const QDateTime previous = DevTime::parseTime(last.text(0));
        if (previous.isValid() && later <= previous.addSecs(1))
            later = previous.addSecs(1);
    }
    const QString answer = QStringLiteral("您好，我是Kestova客服。您的留言“%1”已收到，我们会尽快为您处理。")
                               .arg(content.left(30));
    return add(kServiceId, QStringLiteral("客服"), senderId, type, answer, DevTime::formatTime(later));
}

QJsonArray DevChat::query(qint64 userId, const QString& maxTime) const
{
    const QString now = DevTime::formatTime(DevTime::now());
    // Send times are compared and sorted as text, so they must all be in the one format that
    // DevTime writes. The id settles the order within a second.
    DevStatement s(m_db.handle(),
                   "SELECT sender_id, receiver_id, sender_name, content, send_time FROM messages "
                   "WHERE (sender_id = ? OR receiver_id = ?) AND send_time > ? AND send_time <= ? "
                   "ORDER BY send_time, id");
    s.bindAll(userId, userId, maxTime, now);
    QMap<qint64, QJsonArray> byPartner;
    while (s.next()) {
        // The partner is whichever end of the message is not this user. Appending in row order
        // keeps each conversation oldest first.
        const qint64 partner = s.integer(0) == userId ? s.integer(1) : s.integer(0);
        QJsonObject m;
        m.insert(QStringLiteral("senderId"), double(s.integer(0)));
        m.insert(QStringLiteral("senderName"), s.text(2));
        m.insert(QStringLiteral("content"), s.text(3));
        m.insert(QStringLiteral("sendTime"), s.text(4));
        byPartner[partner].append(m);
    }
    QJsonArray out;
    for (auto it = byPartner.cbegin(); it != byPartner.cend(); ++it) {
        QJsonObject entry;
        entry.insert(QStringLiteral("targetId"), double(it.key()));
        entry.insert(QStringLiteral("backupMessages"), it.value());
        out.append(entry);
    }
    return out;
}
