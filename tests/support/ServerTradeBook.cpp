/*
 * Plays the server's side of a trade book: handlers on a fake server turn arriving requests into
 * changes of one shared State, and a sync reads the holding back out of it. A handler first takes
 * the next scripted outcome, then touches the trades if that outcome is booked, and then returns
 * the scripted reply, so a trade can be booked though its reply reports a failure. The share count
 * is worked out from the trades on demand, and a deletion marks a trade without removing it. Posts
 * and uploads draw on one script, changes on a second and syncs on a third.
 */
#include "ServerTradeBook.h"

#include "TYHttpService.h"

#include <QJsonArray>
#include <QTest>
#include <QJsonDocument>

struct ServerTradeBook::State
{
    Holding holding;
    // The three scripts start with one entry and must keep at least one, since taking the next
    // step reads the first entry without checking for an empty list.
    QList<Post> posts{Post{}};
    QList<Post> changes{Post{}};
    // Raised by 1000 for each booked change, so the first edit or deletion is stamped
    // 1393812943000, later than the 1393812942000 that a new trade carries.
    qint64 stamp = 1393812942000;
    QList<Sync> syncs{Sync::Answered};
    bool syncFails = false;
    QList<QJsonObject> trades;
    qint64 nextId = 9001;

    // How the coming post goes; the last one scripted repeats.
    Post nextPost() { return posts.size() > 1 ? posts.takeFirst() : posts.first(); }
    // Edits, deletions and rebuilds share this queue: with two entries scripted, an edit takes the
    // first, a following deletion the second, and whatever comes after repeats the second.
    Post nextChange() { return changes.size() > 1 ? changes.takeFirst() : changes.first(); }
    // The pointer leads into the trades list, so use it before anything is added there. A missing
    // or non-numeric trans_id reads as 0, which matches no booked trade because ids start at 9001.
    QJsonObject* tradeOf(const QJsonObject& posted)
    {
        const qint64 id = posted.value(QStringLiteral("trans_id")).toInteger();
        for (QJsonObject& t : trades)
            if (t.value(QStringLiteral("trans_id")).toInteger() == id)
                return &t;
        return nullptr;
    }
    QString newerStamp() { return QString::number(stamp += 1000); }
    Sync nextSync() { return syncs.size() > 1 ? syncs.takeFirst() : syncs.first(); }
    // Starts from the shares held before any trade and skips deleted trades; a type other than
    // SELL adds. With 100 held, a BUY of 200 and a SELL of 50 give 250, and deleting the SELL
    // gives 300.
    qint64 amount() const
    {
        qint64 a = holding.amount;
        for (const QJsonObject& t : trades)
            if (t.value(QStringLiteral("isDeleted")).toInt() == 0)
                a += (t.value(QStringLiteral("type")).toString() == QLatin1String("SELL") ? -1 : 1)
                * t.value(QStringLiteral("amount")).toInteger();
        return a;
    }
    // The server's own fields overwrite whatever the caller sent under the same keys, so a posted
    // trans_id is replaced by the next id: 9001, then 9002.
    void book(QJsonObject trade)
    {
        trade.insert(QStringLiteral("trans_id"), double(nextId++));
        trade.insert(QStringLiteral("posId"), double(holding.posId));
        trade.insert(QStringLiteral("portfolio_id"), 1);
        trade.insert(QStringLiteral("isDeleted"), 0);
        trade.insert(QStringLiteral("createdTime"), QStringLiteral("1393812942000"));
        trade.insert(QStringLiteral("modifiedTime"), QStringLiteral("1393812942000"));
        trades.append(trade);
    }
    // Costs assume 10.0 a share, so 250 shares make a total_cost of 2500. Deleted trades stay in
    // the transaction list with isDeleted at 1, which is how a client learns of the deletion.
    QJsonObject payload() const
    {
        const qint64 a = amount();
        const QJsonObject position{{"pos_id", double(holding.posId)}, {"portfolio_id", 1},
                                   {"symbol", holding.symbol},       {"name", holding.name},
                                   {"buy_cost", 10.0},               {"total_cost", 10.0 * double(a)},
                                   {"amount", double(a)},            {"status", a > 0 ? "LIVE" : "SOLD"},
                                   {"security_type", holding.type},  {"isDeleted", 0},
                                   {"createdTime", "1393725600000"}, {"modifiedTime", "1393812942000"}};
        QJsonArray booked;
        for (const QJsonObject& t : trades)
            booked.append(t);
        // No holding before its first trade.
        if (trades.isEmpty() && holding.amount == 0)
            return QJsonObject{{"transaction", booked}};
        return QJsonObject{{"position", QJsonArray{position}}, {"transaction", booked}};
    }
};

ServerTradeBook::ServerTradeBook(FakeServer& server, const Holding& holding)
    : m_state(std::make_shared<State>())
{
    m_state->holding = holding;
    answerOn(server);
}

void ServerTradeBook::answerOn(FakeServer& server)
{
    // The handlers share the state: they may outlive this object on the server.
    const std::shared_ptr<State> state = m_state;
    server.setOpHandler(QStringLiteral("MobileUserAddTrans"), [state](const RecordedRequest& request) {
        // Taken before the booking is decided, so a post that doesn't reach the book uses up its
        // step too.
        const Post post = state->nextPost();
        if (post.booked)
            state->book(QJsonDocument::fromJson(request.p1.toUtf8()).object());
        return post.reply;
    });
    // The older book's upload is booked trade by trade, as posts are.
    server.setOpHandler(QStringLiteral("MobileUserImportTransactions"), [state](const RecordedRequest& request) {
        // One step covers the whole upload: its items are booked together or not at all.
        const Post post = state->nextPost();
        if (post.booked)
            for (const QJsonValue& item : QJsonDocument::fromJson(request.p1.toUtf8())
                                              .object()
                                              .value(QStringLiteral("items"))
                                              .toArray())
                state->book(item.toObject());
        return post.reply;
    });
    server.setOpHandler(QStringLiteral("MobileUserUpdateTrans"), [state](const RecordedRequest& request) {
        const Post change = state->nextChange();
        const QJsonObject posted = QJsonDocument::fromJson(request.p1.toUtf8()).object();
        // An unbooked change or an unknown id leaves the trades and the stamp alone, yet the
        // scripted reply still goes out.
        if (QJsonObject* trade = change.booked ? state->tradeOf(posted) : nullptr) {
            // A figure absent from the post is removed from the trade, because inserting an
            // undefined value erases the key. The type isn't among these keys, so an edit can't
            // turn a BUY into a SELL.
            for (const char* key : {"amount", "price", "tr_time", "tax", "changefee", "commission", "earnpoint",
                                    "cutpoint", "remarks"})
                trade->insert(QLatin1String(key), posted.value(QLatin1String(key)));
            trade->insert(QStringLiteral("modifiedTime"), state->newerStamp());
        }
        return change.reply;
    });
    server.setOpHandler(QStringLiteral("MobileUserDeleteTrans"), [state](const RecordedRequest& request) {
        const Post change = state->nextChange();
        if (QJsonObject* trade =
                change.booked ? state->tradeOf(QJsonDocument::fromJson(request.p1.toUtf8()).object()) : nullptr) {
            trade->insert(QStringLiteral("isDeleted"), 1);
            trade->insert(QStringLiteral("modifiedTime"), state->newerStamp());
        }
        return change.reply;
    });
    // Uses up a step of the changes script although no trade is touched.
    server.setOpHandler(QStringLiteral("MobileUserReGenPositions"),
                        [state](const RecordedRequest&) { return state->nextChange().reply; });
    server.setOpHandler(QStringLiteral("DataSync"), [state](const RecordedRequest&) {
        const Sync sync = state->nextSync();
        if (state->syncFails || sync == Sync::Lost)
            return FakeReply::dropped();
        // The payload is built as the request arrives, so a held reply doesn't show trades booked
        // while it waits.
        FakeReply reply = FakeReply::success(QString::fromLatin1(
            TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(state->payload()).toJson()))));
        reply.hold = sync == Sync::Held;
        return reply;
    });
}

void ServerTradeBook::scriptPosts(const QList<Post>& posts)
{
    // An empty list is ignored and the earlier script stays, which keeps the queue from running
    // empty.
    if (!posts.isEmpty())
        m_state->posts = posts;
}

void ServerTradeBook::scriptChanges(const QList<Post>& changes)
{
    if (!changes.isEmpty())
        m_state->changes = changes;
}

void ServerTradeBook::setSyncFails(bool fails)
{
    // Overrides the sync script while set, but syncs dropped this way still use up its steps.
    m_state->syncFails = fails;
}

void ServerTradeBook::scriptSyncs(const QList<Sync>& syncs)
{
    if (!syncs.isEmpty())
        m_state->syncs = syncs;
}

void ServerTradeBook::book(const QJsonObject& trade)
{
    m_state->book(trade);
}

void ServerTradeBook::book(const QString& type, qint64 amount, double price, const QString& time)
{
    const Holding& h = m_state->holding;
    m_state->book(QJsonObject{{"symbol", h.symbol},    {"name", h.name},    {"type", type},
                              {"amount", double(amount)}, {"price", price}, {"security_type", h.type},
                              {"tr_time", time}});
}

void ServerTradeBook::remove(qint64 transId)
{
    QJsonObject* trade = m_state->tradeOf(QJsonObject{{"trans_id", double(transId)}});
    // On an unknown id this records a test failure and returns from this method only; the calling
    // test function runs on.
    QVERIFY(trade);
    trade->insert(QStringLiteral("isDeleted"), 1);
    trade->insert(QStringLiteral("modifiedTime"), m_state->newerStamp());
}

QList<QJsonObject> ServerTradeBook::trades() const
{
    return m_state->trades;
}

qint64 ServerTradeBook::amount() const
{
    return m_state->amount();
}

QJsonObject ServerTradeBook::payload() const
{
    return m_state->payload();
}
