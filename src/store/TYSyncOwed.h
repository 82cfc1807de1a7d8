#pragma once
#include <QString>

// The server has made a change of the user's trades that the book does not
// hold yet (a new trade, an edit, a deletion, the holdings rebuilt): the
// answer to its request came, and no sync has brought it since. Kept in the
// book (t_sync_owed) for the signed-in user until a sync that went out after
// it has been written into the book, so that a change whose screen is gone,
// whose screen's sync failed, or whose run ended before the sync came still
// reaches the book: the positions home and a holding's page sync on showing
// while one is owed, and a form's save syncs before it judges a trade.
class TYSyncOwed
{
public:
    // The server has just made a change: each call is a new debt, which
    // only a sync that goes out after it pays.
    static void owe();
    static bool isOwed();
    // The debt open now, which a sync going out now carries; null when none.
    static QString key();
    // A sync that carried key has been written into the book.
    static void settle(const QString& key);
    // A debt kept while no user id was stored (user 0) becomes the user's.
    static void keepUnderUser(qint64 userId);
    // Sends a sync whose reply is written into the book with no screen
    // waiting for it; a sync that fails leaves the debt for the next
    // screen that shows the book.
    static void syncNow();
};
