#pragma once
#include "TYChatMessage.h"
#include "TYHttpServiceDelegate.h"

#include <QObject>
#include <QSharedPointer>
#include <functional>

// One "MobileSendMessage" of one chat message. The send belongs to the
// message, not to the cell that shows it: table cells are reused and
// released while a reply is still on its way, and the reply must still set
// that message's flags and store it once. The owner (the chat screen) ends
// every send it owns when it closes, so no reply outlives its screen.
class TYChatMessageSender : public QObject, public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    using Message = QSharedPointer<TYChatMessage>;
    // Runs after the reply has set the message's flags (and stored it).
    using Finished = std::function<void(const Message&)>;

    // Sends the message unless a send of it is already under way; null then.
    // owner may be null: the send then lives until its reply.
    static TYChatMessageSender* send(const Message& message, QObject* owner, Finished finished);
    // A send of this message is waiting for its reply.
    static bool isInFlight(const TYChatMessage* message);
    // Drops every send the owner started; their replies are never applied.
    static void dropAll(QObject* owner);

    ~TYChatMessageSender() override;

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    TYChatMessageSender(const Message& message, QObject* owner, Finished finished);

    Message m_message;
    Finished m_finished;
    bool m_done = false;
};
