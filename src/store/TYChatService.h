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
    static QString userMaxMessageSendTime(qint64 userId);
    // The user's messages to the target and the target's to the user, oldest first.
    static QList<TYChatMessage> userMessages(qint64 userId, qint64 targetId);
    static bool addMessage(const TYChatMessage& message);
    // The messages of one reply, on one connection in one transaction: one
    // commit per message made a reply of thousands block the screen for
    // seconds. With skipStored a message already stored (see containsMessage)
    // is left out, as is a second copy within the reply. All are stored or,
    // when the transaction cannot be completed, none: false.
    static bool addMessages(const QList<TYChatMessage>& messages, bool skipStored = false);
    // Whether a message of the same user, sender, send time and content is
    // stored already (a reply fetched twice brings the same messages again).
    static bool containsMessage(const TYChatMessage& message);
    // Marks every message of the user from that sender read.
    static bool userClearMsgReadStatus(qint64 userId, qint64 senderId);
    // Unread messages of the user from that sender.
    static qint32 userUnreadMsgCount(qint64 userId, qint64 senderId);
};
