#pragma once
#include "TYRemoteMessage.h"

#include <QList>

// The push notices of "ty_remote_notif". Every call has its own connection.
class TYMessageService
{
public:
    // Newest first by "msg_date".
    static QList<TYRemoteMessage> allRemoteMessages();
    static bool deleteRemoteMessage(qint32 messageId);
    // Stored as read.
    static bool addRemoteMessage(const TYRemoteMessage& message);
};
