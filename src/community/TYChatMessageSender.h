#pragma once
#include "TYChatMessage.h"
#include "TYHttpServiceDelegate.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <functional>

// One "MobileSendMessage" of one chat message. The send belongs to the
// message, not to the cell that shows it: table cells are reused and
// released while a reply is still on its way, and the reply must still set
// that message's flags and store it once. Nor does it end with its screen:
// a message the server took after the chat was closed is stored all the
// same, or the phone would never list what the partner has received; one it
// refused after the chat was closed waits, failed, for the next opening to
// offer it again, since nobody saw it fail.
class TYChatMessageSender : public QObject, public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    using Message = QSharedPointer<TYChatMessage>;
    // Runs after the reply has set the message's flags (and stored it).
    using Finished = std::function<void(const Message&)>;

    // Sends the message unless a send of it is already under way; null then.
    // owner may be null: the send then belongs to the application until its
    // reply.
    static TYChatMessageSender* send(const Message& message, QObject* owner, Finished finished);
    // A send of this message is waiting for its reply.
    static bool isInFlight(const TYChatMessage* message);
    // The owner is going: every send it started that still waits goes on
    // without it until its reply (the request's time-out bounds the wait),
    // held by the application so that an exit meanwhile still ends it, and
    // its message is left for the next opening of its conversation (see
    // adoptLeftMessages).
    static void releaseAll(QObject* owner);
    // The messages of the user's conversation with target that a closed
    // chat left unsent, in the order they were left: sends still waiting for their reply,
    // which owner now holds (finished runs at their reply in place of what
    // their first screen asked), and sends the server refused after their
    // chat had closed, marked failed for the resend. They stay left until
    // the server takes them.
    static QList<Message> adoptLeftMessages(QObject* owner, qint64 userId, qint64 targetId, Finished finished);

    ~TYChatMessageSender() override;

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    TYChatMessageSender(const Message& message, QObject* owner, Finished finished);

    Message m_message;
    Finished m_finished;
    bool m_done = false;
};
