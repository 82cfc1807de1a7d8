#pragma once
#include <QSet>
#include <QString>

class TYHttpService;
class TYTransactionEntity;

// A new trade posted as "MobileUserAddTrans" whose answer never came (a
// time-out, a dropped connection, a body that is no answer of the service):
// the server may have booked it all the same, so posting it again could book
// it twice. Only a sync can tell: the trade counts as booked when the book
// then holds one with what was posted (symbol, type, share count, price and
// time) that it did not hold when the post went out.
class TYUnansweredTrade
{
public:
    // Before each post, with the trade as posted.
    void willPost(const QString& trade);
    // The post's reply as handed to the delegate: an answer of the server,
    // accepted or refused, settles it; no answer leaves it open.
    void postReplied(const TYHttpService* service);
    // The last post got no answer and no sync has shown it booked or not.
    bool isOpen() const { return m_open; }
    // trade names what the last post named (symbol, type, share count,
    // price, time); the fees and the remark may differ. A trade of other
    // figures is another trade, whatever became of the last post.
    bool isPosted(const QString& trade) const;
    void settle() { m_open = false; }

    // After a sync was written into the book.
    bool bookHoldsIt() const;

private:
    struct Posted
    {
        QString symbol;
        QString type;
        qint64 amount = 0;
        double price = 0;
        QString time;
    };
    static Posted read(const QString& trade);
    bool matches(const TYTransactionEntity& trade) const;
    QSet<qint64> matchingTradeIds() const;

    Posted m_posted;
    bool m_readable = false;
    // The trades of the book that already looked like it before the post.
    QSet<qint64> m_before;
    bool m_open = false;
};
