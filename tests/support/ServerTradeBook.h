#pragma once
#include "FakeServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

// One holding's trades as the maker's server books them, played by a fake
// server: a trade posted ("MobileUserAddTrans", or each of an upload of the
// older book, "MobileUserImportTransactions") is booked as it arrives,
// whatever then becomes of its reply (a post can be told not to reach the
// book); a sync ("DataSync") carries the holding as its trades leave it and
// every trade booked, with ids the server gave them; a holding whose shares
// are all sold is closed ("SOLD"). A booked trade can be edited or deleted.
class ServerTradeBook
{
public:
    struct Holding
    {
        qint64 posId = 0;
        QString symbol;
        QString name;
        QString type = QStringLiteral("STOCK");
        qint64 amount = 0; // before any trade
    };
    struct Post
    {
        bool booked = true;
        FakeReply reply = FakeReply::success();
    };

    // Answers both operations of server from now on.
    ServerTradeBook(FakeServer& server, const Holding& holding);
    // The same book answers on another server from now on, as the maker's
    // server does for a relaunched app.
    void answerOn(FakeServer& server);

    // How the coming posts (and uploads) go, in order; the last one repeats.
    void scriptPosts(const QList<Post>& posts);
    // How the coming changes of booked trades go, in order, the last one
    // repeating: an edit ("MobileUserUpdateTrans", the trade of the same
    // trans_id takes the posted figures), a deletion
    // ("MobileUserDeleteTrans", the trade is marked deleted) and the
    // holdings rebuilt ("MobileUserReGenPositions", the trades stay). A
    // change booked gets a newer stamp.
    void scriptChanges(const QList<Post>& changes);
    // A failing sync is dropped unanswered.
    void setSyncFails(bool fails);
    // How the coming syncs are answered, in order; the last one repeats.
    // Each carries the book as it is when the sync arrives, held or not.
    enum class Sync { Answered, Held, Lost };
    void scriptSyncs(const QList<Sync>& syncs);
    // A trade the server's book holds before the test, as it syncs it.
    void book(const QJsonObject& trade);
    // The same, of the holding's security.
    void book(const QString& type, qint64 amount, double price, const QString& time);

    // Another device deletes a booked trade: it is marked deleted, with a
    // newer stamp.
    void remove(qint64 transId);

    QList<QJsonObject> trades() const;
    qint64 amount() const;
    // The reply a sync gets now.
    QJsonObject payload() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
