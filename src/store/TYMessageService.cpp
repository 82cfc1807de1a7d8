/*
 * Lists, deletes and adds rows of one table, handing each SQL statement to TYDataBaseManager with
 * its values bound to "?" marks rather than pasted into the text. Listing turns each row into a
 * TYRemoteMessage through a small reader function.
 */
#include "TYMessageService.h"

#include "TYDataBaseManager.h"

QList<TYRemoteMessage> TYMessageService::allRemoteMessages()
{
    // The database sorts "msg_date" as stored, so the order follows time only while the stored
    // form sorts that way.
    return TYDataBaseManager::executeQuery(
        QStringLiteral("select * from ty_remote_notif order by msg_date desc"), {}, [](const TYResultSet& rs) {
            TYRemoteMessage m;
            // Read at the width deleteRemoteMessage() takes, so a listed id can be handed back to
            // it.
            m.setMessageId(rs.intForColumn(QStringLiteral("id")));
            m.setTitle(rs.stringForColumn(QStringLiteral("msg_title")));
            m.setBody(rs.stringForColumn(QStringLiteral("msg_body")));
            m.setUrl(rs.stringForColumn(QStringLiteral("url")));
            m.setMsgDateString(rs.stringForColumn(QStringLiteral("msg_date")));
            m.setReadStatus(rs.boolForColumn(QStringLiteral("read_status")));
            return m;
        });
}

bool TYMessageService::deleteRemoteMessage(qint32 messageId)
{
    return TYDataBaseManager::executeUpdate(QStringLiteral("delete from ty_remote_notif where id = ?"), {messageId},
                                            {.openFailed = TYDataBaseManager::kOpenFailedErrorLine, .statement = true});
}

bool TYMessageService::addRemoteMessage(const TYRemoteMessage& message)
{
    // No id is written, so the one in the message is ignored; its read status is ignored too, as
    // the last bound value is a fixed 1.
    return TYDataBaseManager::executeUpdate(
        QStringLiteral("INSERT INTO ty_remote_notif(msg_title,msg_body,url,msg_date,read_status) VALUES(?,?,?,?,?)"),
        {message.title(), message.body(), message.url(), message.msgDateString(), 1},
        {.openFailed = TYDataBaseManager::kOpenFailedErrorLine});
}
