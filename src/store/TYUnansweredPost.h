#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class QObject;
class TYHttpService;
class TYTransactionEntity;

// A post of new trades ("MobileUserAddTrans", or the one-time upload of the
// older book, "MobileUserImportTransactions") whose answer never came (a
// time-out, a dropped connection, a body that is no answer of the service):
// the server may have booked it all the same, so posting it again could book
// it twice. Only a sync can tell: the post counts as booked when the book
// then holds a trade with what was posted (symbol, type, share count, price
// and time) that it did not hold when the post went out.
//
// The post is kept in the book (t_unanswered_post), for the signed-in user
// and per operation, from just before it goes out until an answer of the
// server or a check after a sync settles it: leaving the form, or the app
// ending while the post was under way, does not lose it.
class TYUnansweredPost
{
public:
    static const QString kAddTrans;
    static const QString kImport;

    explicit TYUnansweredPost(const QString& operation);

    // Before each post, with the body as posted; request is the object that
    // posts it, which carries the post's own key to its answer. Two posts of
    // the same trade have the same body (the date picker's times fall on
    // the minute), so an answer is told to be a post's by the key alone.
    void willPost(const QString& body, QObject* request);
    // The post's reply as handed to the delegate: an answer of the server,
    // accepted or refused, settles the post it answers and no other (a
    // later post may have taken its place); no answer leaves it open.
    // accepted: the server booked it, which a check of the post judges
    // so even when its sync was read from a book that did not hold it yet.
    void postReplied(const TYHttpService* service, bool accepted = false);
    // A post of this operation got no answer and nothing has settled it.
    bool isOpen() const;
    // The open post as one read of the book finds it, after a sync was
    // written into the book; nullopt when none is open.
    struct Open
    {
        QString key;  // what settle() takes
        QString body; // as posted
        // The book holds a trade of the post that it did not hold when the
        // post went out.
        bool booked = false;
    };
    std::optional<Open> open() const;
    // The open post as the book keeps it now, to be judged once a sync has
    // been written (judged()), whatever settles it meanwhile; nullopt when
    // none is open.
    struct Kept
    {
        QString key;
        QString body;
        // The book's trades of the post when it went out.
        QSet<qint64> before;
    };
    std::optional<Kept> kept() const;
    // What the book holds now of a post as it was kept; booked too when
    // its answer, in this run, said the server booked it.
    static Open judged(const Kept& post);
    // typed names the trades postedBody named (symbol, type, share count,
    // price, time); the fees and the remark may differ.
    static bool isPosted(const QString& postedBody, const QString& typed);
    // Settles the open post when it is the one of key.
    void settle(const QString& key);
    // Posts that went out while no user id was stored are kept under user
    // 0; once the server names the signed-in user's id they are that user's,
    // to be looked for and settled under it.
    static void keepUnderUser(qint64 userId);

    // What a posted trade is told by.
    struct Trade
    {
        QString symbol;
        QString type;
        qint64 amount = 0;
        double price = 0;
        QString time;
    };

private:
    // The trades a body names: the items of an upload, or the one trade of a post.
    static QList<Trade> tradesOf(const QString& body);
    static QSet<qint64> matchingTradeIds(const QList<Trade>& trades);

    QString m_operation;
};
