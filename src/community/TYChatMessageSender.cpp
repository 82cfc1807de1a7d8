#include "TYChatMessageSender.h"

#include "Log.h"
#include "TYChatService.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYMessageSendEntity.h"
#include "TYSyncService.h"

#include <QCoreApplication>
#include <QSet>


namespace {
const QString kSendOperation = QStringLiteral("MobileSendMessage");

// The messages whose send is under way. A sender holds its message, so an
// address here can never be reused by another message while it is listed.
QSet<const TYChatMessage*>& inFlight()
{
    static QSet<const TYChatMessage*> set;
    return set;
}

// The messages a closed chat left unsent, in the order they were left.
QList<TYChatMessageSender::Message>& leftMessages()
{
    static QList<TYChatMessageSender::Message> left;
    return left;
}

void forget(const TYChatMessage* message)
{
    leftMessages().removeIf([message](const TYChatMessageSender::Message& m) { return m.data() == message; });
}
} // namespace

TYChatMessageSender* TYChatMessageSender::send(const Message& message, QObject* owner, Finished finished)
{
    if (!message || isInFlight(message.data()))
        return nullptr;
    auto* sender = new TYChatMessageSender(message, owner, std::move(finished));

    TYMessageSendEntity entity;
    entity.setType(message->type());
    entity.setSenderName(message->senderName());
    entity.setReceiverName(message->receiverName());
    entity.setSenderId(message->userId());
    entity.setReceiverId(message->targetId());
    entity.setContent(message->content());

    auto* service = new TYHttpService(sender);
    service->setDelegate(sender);
    service->sendRequest(kTYServiceURL(), kSendOperation, TYSyncService::convertEntity2JSON(entity),
                         TYConfiguration::getToken(), 10.0);
    return sender;
}

TYChatMessageSender::TYChatMessageSender(const Message& message, QObject* owner, Finished finished)
    : QObject(owner ? owner : QCoreApplication::instance())
    , m_message(message)
    , m_finished(std::move(finished))
{
    inFlight().insert(m_message.data());
}

TYChatMessageSender::~TYChatMessageSender()
{
    // Once its reply is in, the message is off the list already, and a
    // resend may have put it back before this send's deletion came round.
    if (!m_done)
        inFlight().remove(m_message.data());
}

bool TYChatMessageSender::isInFlight(const TYChatMessage* message)
{
    return message && inFlight().contains(message);
}

void TYChatMessageSender::releaseAll(QObject* owner)
{
    if (!owner)
        return;
    // Without a parent a send still waiting when the application ends
    // would never be freed; the application's children are.
    for (TYChatMessageSender* sender : owner->findChildren<TYChatMessageSender*>(Qt::FindDirectChildrenOnly)) {
        // A send whose reply is in stays a child until the loop comes round
        // to deleting it, and a chat can close before that: its message is
        // settled already (stored, or shown failed in this chat), and left
        // again it would be listed twice at the next opening.
        if (sender->m_done)
            continue;
        sender->setParent(QCoreApplication::instance());
        if (!leftMessages().contains(sender->m_message))
            leftMessages().append(sender->m_message);
    }
}

QList<TYChatMessageSender::Message> TYChatMessageSender::adoptLeftMessages(QObject* owner, qint64 userId,
                                                                           qint64 targetId, Finished finished)
{
    QList<Message> found;
    for (const Message& m : leftMessages()) {
        if (m->userId() == userId && m->targetId() == targetId)
            found.append(m);
    }
    QObject* app = QCoreApplication::instance();
    if (owner && app) {
        for (TYChatMessageSender* sender : app->findChildren<TYChatMessageSender*>(Qt::FindDirectChildrenOnly)) {
            if (!found.contains(sender->m_message) || sender->m_done)
                continue;
            sender->setParent(owner);
            sender->m_finished = finished;
        }
    }
    return found;
}

void TYChatMessageSender::serviceDidReceiveResponseForService(TYHttpService*, const QString&,
                                                              const QString& operation, bool success)
{
    if (m_done)
        return;
    m_done = true;
    inFlight().remove(m_message.data());
    m_message->setIsSending(false);
    if (success && operation == kSendOperation) {
        tyLog(QStringLiteral("SEND MSG DONE"));
        m_message->setIsReSending(false);
        TYChatMessage row = *m_message;
        row.setMsgId(0);
        row.setReadStatus(true);
        TYChatService::addMessage(row);
        forget(m_message.data());
    } else {
        tyLog(QStringLiteral("SEND MSG FAIL"));
        m_message->setIsReSending(true);
    }
    if (m_finished)
        m_finished(m_message);
    deleteLater();
}
