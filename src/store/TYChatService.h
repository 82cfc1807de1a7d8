#pragma once
#include "TYChatMessage.h"

#include <QList>
#include <QString>

// The customer-service chat messages of "t_message". Every call has its own
// connection.
class TYChatService
{
public:
    // The newest "send_time" of messages others sent to the user; empty when none.
    static QString userMaxMessageSendTime(qint32 userId);
    // The user's messages to the target and the target's to the user, oldest first.
    static QList<TYChatMessage> userMessages(qint32 userId, qint32 targetId);
    static bool addMessage(const TYChatMessage& message);
    // Whether a message of the same user, sender, send time and content is
    // stored already (a reply fetched twice brings the same messages again).
    static bool containsMessage(const TYChatMessage& message);
    // Marks every message of the user from that sender read.
    static bool userClearMsgReadStatus(qint32 userId, qint32 senderId);
    // Unread messages of the user from that sender.
    static qint32 userUnreadMsgCount(qint32 userId, qint32 senderId);
};
