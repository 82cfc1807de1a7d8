#include "TYMessageService.h"

#include "Log.h"
#include "TYDataBaseManager.h"

QList<TYRemoteMessage> TYMessageService::allRemoteMessages()
{
    QList<TYRemoteMessage> out;
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("Failed to open database"));
        return out;
    }
    const QString sql = QStringLiteral("select * from ty_remote_notif order by msg_date desc");
    auto rs = db->executeQuery(sql);
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
        return out;
    }
    while (rs->next()) {
        TYRemoteMessage m;
        m.setMessageId(rs->intForColumn(QStringLiteral("id")));
        m.setTitle(rs->stringForColumn(QStringLiteral("msg_title")));
        m.setBody(rs->stringForColumn(QStringLiteral("msg_body")));
        m.setUrl(rs->stringForColumn(QStringLiteral("url")));
        m.setMsgDateString(rs->stringForColumn(QStringLiteral("msg_date")));
        m.setReadStatus(rs->boolForColumn(QStringLiteral("read_status")));
        out.append(m);
    }
    rs->close();
    db->close();
    return out;
}

bool TYMessageService::deleteRemoteMessage(qint32 messageId)
{
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: Failed to open database"));
        return false;
    }
    const QString sql = QStringLiteral("delete from ty_remote_notif where id = ?");
    tyLog(sql);
    const bool ok = db->executeUpdate(sql, {messageId});
    if (!ok)
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
    db->close();
    return ok;
}

bool TYMessageService::addRemoteMessage(const TYRemoteMessage& message)
{
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: Failed to open database"));
        return false;
    }
    const QString sql = QStringLiteral("INSERT INTO ty_remote_notif(msg_title,msg_body,url,msg_date,read_status) VALUES(?,?,?,?,?)");
    const bool ok = db->executeUpdate(sql, {message.title(), message.body(), message.url(), message.msgDateString(), 1});
    if (!ok)
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
    db->close();
    return ok;
}
