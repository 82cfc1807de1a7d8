#pragma once
#include <QString>
#include <functional>

class NumberBadge;
class ViewController;

// The way from the community screens to customer service: the chat button of
// their navigation bars with the unread count on it, and the chat itself.
class TYChatEntry
{
public:
    // Posted when chat messages from others have been stored.
    static const QString kNewChatMsgReceivedNotification;
    // Customer service, as a chat partner and as a kind of conversation.
    static constexpr qint32 kServiceTargetId = 3;
    static constexpr int kServiceChatType = 1;
    static constexpr double kBadgeSize = 35;

    // The chat button as the screen's right bar item, onTap on touch-up
    // inside, with a badge of value 0, invisible, over its top-right corner.
    static NumberBadge* configChatBarButton(ViewController* screen, std::function<void()> onTap);
    // The user's unread messages from customer service; shown from 1 up.
    static void updateBadgeDisplay(NumberBadge* badge);
    // Logs "TY_EVENT_TAP_KEFU" and presents the customer-service chat from
    // screen, in a portrait-only navigation container.
    static void presentChat(ViewController* screen);
};
