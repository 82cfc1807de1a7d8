#pragma once
#include <QString>
#include <functional>

class QObject;
class TYHttpService;

// The server has made, or may have made, a change of the user's trades that
// the book does not hold yet (a new trade, an edit, a deletion, the holdings
// rebuilt). A change counts from its post: while its answer is out nothing
// tells what the server made of it, and an answer that never comes (a
// time-out, a dropped connection) leaves it as owed as an accepted one. Kept
// in the book (t_sync_owed) for the signed-in user until a sync that went out
// after the answer has been written into the book, so that a change whose
// screen is gone, whose screen's sync failed, or whose run ended before its
// answer or its sync came still reaches the book: the positions home, a
// holding's page and the trade log sync on showing while one is owed, and a
// form's save waits for the answers out and syncs before it judges a change.
class TYSyncOwed
{
public:
    // The server has just made a change: each call is a new debt, which
    // only a sync that goes out after it pays.
    static void owe();
    // A change goes out, posted by request (its answer's own object): it is
    // owed from now on, and out until changeAnswered() or until request is
    // destroyed without an answer.
    static void changeWillPost(QObject* request);
    // The answer to request: refused (the server answered that it made
    // nothing) takes back the debt its post made; anything else, accepted
    // or no answer of the server, is owed anew, to be paid by a sync that
    // goes out from now on. A change posted from another book is not this
    // book's to owe. False when the change is not of the book and the user
    // signed in now (another sign-in or another book came meanwhile; the
    // debt stays the user's who posted it): nothing of it is the screens'
    // to show or to sync.
    static bool changeAnswered(const QObject* request, bool refused);
    // A change of this run, of the book and the user signed in now, has
    // been posted and its answer has not been read.
    static bool isChangeOut();
    // Runs then once no change is out, on a later turn of the event loop,
    // unless context has gone by then. The caller has seen one out.
    static void whenNoChangeOut(QObject* context, std::function<void()> then);

    static bool isOwed();
    // Owed, and nothing out: a sync going out now brings the book what it
    // lacks. While a change is out its answer sends that sync.
    static bool isSyncDue();
    // The sync a screen that shows the book sends on showing: sent, its
    // reply to delegate, while one is due and the network is up; null when
    // none went.
    static TYHttpService* syncIfDue(QObject* delegate);
    // The debt a sync going out now pays once written; null when none, or
    // while a change is out (the server may make it after that sync).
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
