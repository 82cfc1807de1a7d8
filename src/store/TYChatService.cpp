#include "TYChatService.h"

#include "Log.h"
#include "TYDataBaseManager.h"

QString TYChatService::userMaxMessageSendTime(qint32 userId)
{
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: Failed to open database"));
        return QStringLiteral("");
    }
    const QString sql = QStringLiteral("select max(send_time) as send_time from t_message where user_id = ? and sender_id <> ?");
    auto rs = db->executeQuery(sql, {userId, userId});
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
        return QStringLiteral("");
    }
    QString time;
    while (rs->next())
        time = rs->stringForColumn(QStringLiteral("send_time"));
    rs->close();
    db->close();
    return time.isNull() ? QStringLiteral("") : time;
}

QList<TYChatMessage> TYChatService::userMessages(qint32 userId, qint32 targetId)
{
    QList<TYChatMessage> out;
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("Failed to open database"));
        return out;
    }
    const QString sql = QStringLiteral("SELECT * FROM t_message where user_id = ? and ((target_id = ? and sender_id = ?) or (target_id = ? and sender_id = ?)) order by send_time");
    auto rs = db->executeQuery(sql, {userId, targetId, userId, userId, targetId});
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
        return out;
    }
    while (rs->next()) {
        TYChatMessage m;
        m.setUserId(userId);
        m.setTargetId(targetId);
        m.setType(rs->intForColumn(QStringLiteral("type")));
        m.setMsgId(rs->longForColumn(QStringLiteral("msg_id")));
        m.setContent(rs->stringForColumn(QStringLiteral("content")));
        m.setSenderId(rs->longForColumn(QStringLiteral("sender_id")));
        m.setSenderName(rs->stringForColumn(QStringLiteral("sender_name")));
        m.setSendTimeString(rs->stringForColumn(QStringLiteral("send_time")));
        m.setCreateTimeString(rs->stringForColumn(QStringLiteral("created_time")));
        m.setModifiedTimeString(rs->stringForColumn(QStringLiteral("modified_time")));
        m.setReadStatus(rs->boolForColumn(QStringLiteral("read_status")));
        m.setIsOwner(m.senderId() == userId);
        out.append(m);
    }
    rs->close();
    db->close();
    return out;
}

bool TYChatService::addMessage(const TYChatMessage& message)
{
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: Failed to open database"));
        return false;
    }
    const QString sql = QStringLiteral("INSERT INTO t_message(msg_id,type,user_id,target_id,sender_id,sender_name,content,send_time,read_status,created_time,modified_time) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    const bool ok = db->executeUpdate(sql, {message.msgId(), message.type(), message.userId(), message.targetId(), message.senderId(),
                                            message.senderName(), message.content(), message.sendTimeString(), message.readStatus(),
                                            message.createTimeString(), message.modifiedTimeString()});
    if (!ok)
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
    db->close();
    return ok;
}

bool TYChatService::userClearMsgReadStatus(qint32 userId, qint32 senderId)
{
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: FAILED TO OPEN DATABASE"));
        return false;
    }
    const QString sql = QStringLiteral("UPDATE t_message SET read_status = 1 WHERE user_id = ? and sender_id = ?");
    const bool ok = db->executeUpdate(sql, {userId, senderId});
    if (!ok)
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
    db->close();
    return ok;
}

qint32 TYChatService::userUnreadMsgCount(qint32 userId, qint32 senderId)
{
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: ERROR: FAILED TO OPEN DATABASE"));
        return 0;
    }
    const QString sql = QStringLiteral("select count(*) as msg_count from t_message where user_id = ? and sender_id = ? and read_status = 0");
    auto rs = db->executeQuery(sql, {userId, senderId});
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
        return 0;
    }
    qint32 count = 0;
    while (rs->next())
        count = rs->intForColumn(QStringLiteral("msg_count"));
    rs->close();
    db->close();
    return count;
}
