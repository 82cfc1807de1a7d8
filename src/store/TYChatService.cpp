/*
 * Stores chat messages in t_message and queries them, binding values by position to fixed SQL
 * text. Single statements go through TYDataBaseManager's helpers, which open a connection per
 * call, while addMessages holds one connection for its whole transaction. Its duplicate check runs
 * the same query as containsMessage, so the two agree on what counts as a copy.
 */
#include "TYChatService.h"

#include "Log.h"
#include "TYDataBaseManager.h"

namespace {
const QString kInsertSql = QStringLiteral(
    "INSERT INTO t_message(msg_id,type,user_id,target_id,sender_id,sender_name,content,send_time,read_status,created_time,modified_time) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
// IS instead of = lets a null send time or content match a stored NULL; with = that comparison is
// never true, and such a message would not be recognised as stored.
const QString kCountSql = QStringLiteral(
    "select count(*) as msg_count from t_message where user_id = ? and sender_id = ? and send_time IS ? and content IS ?");

// The order must follow the column list of kInsertSql: a wrong number of values is refused when
// the statement is prepared, but two swapped ones could land in each other's columns unnoticed.
QVariantList insertArgs(const TYChatMessage& message)
{
    return {message.msgId(), message.type(), message.userId(), message.targetId(), message.senderId(),
            message.senderName(), message.content(), message.sendTimeString(), message.readStatus(),
            message.createTimeString(), message.modifiedTimeString()};
}

QVariantList countArgs(const TYChatMessage& message)
{
    return {message.userId(), message.senderId(), message.sendTimeString(), message.content()};
}
} // namespace

QString TYChatService::userMaxMessageSendTime(qint64 userId)
{
    const QString time = TYDataBaseManager::queryLast(
                             QStringLiteral("select max(send_time) as send_time from t_message where user_id = ? and sender_id <> ?"),
                             {userId, userId},
                             [](const TYResultSet& rs) { return rs.stringForColumn(QStringLiteral("send_time")); },
                             {.openFailed = TYDataBaseManager::kOpenFailedErrorLine})
                             .value_or(QString());
    // max() over no rows still yields one row, holding NULL, so value_or covers only a failed
    // query; both cases arrive here as a null string and leave as an empty one.
    return time.isNull() ? QStringLiteral("") : time;
}

QList<TYChatMessage> TYChatService::userMessages(qint64 userId, qint64 targetId)
{
    return TYDataBaseManager::executeQuery(
        QStringLiteral("SELECT * FROM t_message where user_id = ? and ((target_id = ? and sender_id = ?) or (target_id = ? and sender_id = ?)) order by send_time"),
        {userId, targetId, userId, userId, targetId}, [&](const TYResultSet& rs) {
            TYChatMessage m;
            // For user 7 and target 9, a message sent by 9 has target_id 7 in its row but gets 9
            // here: the record names the other side of the chat, and the sender tells the
            // direction.
            m.setUserId(userId);
            m.setTargetId(targetId);
            m.setType(rs.intForColumn(QStringLiteral("type")));
            m.setMsgId(rs.longForColumn(QStringLiteral("msg_id")));
            m.setContent(rs.stringForColumn(QStringLiteral("content")));
            m.setSenderId(rs.longForColumn(QStringLiteral("sender_id")));
            m.setSenderName(rs.stringForColumn(QStringLiteral("sender_name")));
            m.setSendTimeString(rs.stringForColumn(QStringLiteral("send_time")));
            m.setCreateTimeString(rs.stringForColumn(QStringLiteral("created_time")));
            m.setModifiedTimeString(rs.stringForColumn(QStringLiteral("modified_time")));
            m.setReadStatus(rs.boolForColumn(QStringLiteral("read_status")));
            m.setIsOwner(m.senderId() == userId);
            return m;
        });
}

bool TYChatService::addMessage(const TYChatMessage& message)
{
    return TYDataBaseManager::executeUpdate(kInsertSql, insertArgs(message),
                                            {.openFailed = TYDataBaseManager::kOpenFailedErrorLine});
}

bool TYChatService::addMessages(const QList<TYChatMessage>& messages, bool skipStored)
{
    if (messages.isEmpty())
        return true;
    auto db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine);
    if (!db)
        return false;
    // This is BEGIN IMMEDIATE, which takes the write lock at once, so no other connection can
    // store a copy between the count and the insert below.
    if (!db->beginTransaction()) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: BEGIN (%1)").arg(db->lastErrorMessage()));
        return false;
    }
    for (const TYChatMessage& message : messages) {
        if (skipStored) {
            // Read on this connection, so that the messages stored above count.
            auto rs = TYDataBaseManager::executeQuery(*db, kCountSql, countArgs(message), {});
            if (!rs) {
                db->rollback();
                return false;
            }
            if (rs->next() && rs->intForColumn(QStringLiteral("msg_count")) > 0)
                continue;
        }
        if (!TYDataBaseManager::executeUpdate(*db, kInsertSql, insertArgs(message))) {
            tyLog(QStringLiteral("chat: none of the reply's %1 messages stored (%2)")
                      .arg(messages.size())
                      .arg(db->lastErrorMessage()));
            // SQLite ends the transaction by itself on some errors, such as a full disk, and a
            // ROLLBACK would then fail.
            if (db->inTransaction())
                db->rollback();
            return false;
        }
    }
    if (!db->commit()) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: COMMIT (%1)").arg(db->lastErrorMessage()));
        // A COMMIT refused because the database is busy leaves the transaction open.
        if (db->inTransaction())
            db->rollback();
        return false;
    }
    return true;
}

bool TYChatService::containsMessage(const TYChatMessage& message)
{
    // A failed read counts as 0 and so answers "not stored".
    return TYDataBaseManager::queryLast(
               kCountSql, countArgs(message),
               [](const TYResultSet& rs) { return rs.intForColumn(QStringLiteral("msg_count")); },
               {.openFailed = TYDataBaseManager::kOpenFailedErrorLine})
               .value_or(0) > 0;
}

bool TYChatService::userClearMsgReadStatus(qint64 userId, qint64 senderId)
{
    // True means the statement ran, even if it matched no row.
    return TYDataBaseManager::executeUpdate(
        QStringLiteral("UPDATE t_message SET read_status = 1 WHERE user_id = ? and sender_id = ?"), {userId, senderId},
        {.openFailed = QStringLiteral("ERROR: FAILED TO OPEN DATABASE")});
}

qint32 TYChatService::userUnreadMsgCount(qint64 userId, qint64 senderId)
{
    // A row whose read_status is NULL is not counted, and a failed read gives 0.
    return TYDataBaseManager::queryLast(
               QStringLiteral("select count(*) as msg_count from t_message where user_id = ? and sender_id = ? and read_status = 0"),
               {userId, senderId}, [](const TYResultSet& rs) { return rs.intForColumn(QStringLiteral("msg_count")); },
               {.openFailed = QStringLiteral("ERROR: ERROR: FAILED TO OPEN DATABASE")})
        .value_or(0);
}
