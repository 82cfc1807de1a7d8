#include "TYSyncOwed.h"

#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYSyncService.h"
#include "TessalyWidget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace {
struct OutChange
{
    const QObject* request;
    // Whose change it is: the book it was posted from and the user signed
    // in then. Another sign-in, or another book, neither waits for it nor
    // is owed it.
    QString book;
    qint64 userId;
    // The debt the post made, and the one it took the place of (null:
    // none), which a refusal puts back.
    QString posted;
    QString before;

    // Posted while no user id was stored (user 0), it is the user's whose
    // id the server has named since, as the debts kept then are.
    qint64 owner() const { return userId == 0 ? TYConfiguration::userId() : userId; }
    bool isThisBooks() const
    {
        return book == TYDataBaseManager::documentRootPath() && owner() == TYConfiguration::userId();
    }
};

struct Waiter
{
    QPointer<QObject> context;
    std::function<void()> then;
};

// This run's changes out and who waits for them: a run ends with its
// requests, so none of it outlives the run; what must is in the book.
QList<OutChange>& outChanges()
{
    static QList<OutChange> changes;
    return changes;
}

QList<Waiter>& waiters()
{
    static QList<Waiter> list;
    return list;
}

QString storedKey(qint64 userId)
{
    const auto row = TYDataBaseManager::queryLast(
        QStringLiteral("select owed_key from t_sync_owed where user_id = ?"), {userId},
        [](const TYResultSet& rs) { return rs.stringForColumn(QStringLiteral("owed_key")); });
    return row ? *row : QString();
}

void storeDebt(qint64 userId, const QString& key)
{
    TYDataBaseManager::executeUpdate(QStringLiteral("replace into t_sync_owed (user_id, owed_key) values(?,?)"),
                                     {userId, key});
}

void dropDebt(qint64 userId, const QString& key)
{
    TYDataBaseManager::executeUpdate(QStringLiteral("delete from t_sync_owed where user_id = ? and owed_key = ?"),
                                     {userId, key});
}

QString newDebt(qint64 userId)
{
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    storeDebt(userId, key);
    return key;
}

void wakeWaiters()
{
    if (TYSyncOwed::isChangeOut())
        return;
    const QList<Waiter> woken = std::exchange(waiters(), {});
    for (const Waiter& w : woken) {
        if (!w.context)
            continue;
        // After the answer's own handling, which may send its sync first.
        QMetaObject::invokeMethod(
            w.context.data(),
            [context = w.context, then = w.then] {
                if (TYSyncOwed::isChangeOut())
                    TYSyncOwed::whenNoChangeOut(context, then);
                else
                    then();
            },
            Qt::QueuedConnection);
    }
}

// Takes request off the changes out; false when it was not there.
bool takeOut(const QObject* request, OutChange* taken)
{
    auto& changes = outChanges();
    const auto it = std::find_if(changes.begin(), changes.end(),
                                 [request](const OutChange& c) { return c.request == request; });
    if (it == changes.end())
        return false;
    *taken = *it;
    changes.erase(it);
    return true;
}
} // namespace

void TYSyncOwed::owe()
{
    newDebt(TYConfiguration::userId());
}

void TYSyncOwed::changeWillPost(QObject* request)
{
    if (!request)
        return;
    // Kept before the post goes out: a run that ends while it is under way
    // leaves it owed.
    const qint64 userId = TYConfiguration::userId();
    const QString before = storedKey(userId);
    outChanges().append(
        OutChange{request, TYDataBaseManager::documentRootPath(), userId, newDebt(userId), before});
    // Gone without its answer: the server may have made it. Answered, it
    // is no longer out, and this does nothing.
    QObject::connect(request, &QObject::destroyed, [request] { changeAnswered(request, false); });
}

bool TYSyncOwed::changeAnswered(const QObject* request, bool refused)
{
    OutChange taken;
    if (!takeOut(request, &taken))
        return false;
    if (taken.book != TYDataBaseManager::documentRootPath()) {
        wakeWaiters();
        return false;
    }
    const qint64 owner = taken.owner();
    if (!refused) {
        newDebt(owner);
    } else if (storedKey(owner) == taken.posted) {
        // Nothing was made: the book owes what it owed before the post,
        // unless another change has been owed since.
        if (taken.before.isNull())
            dropDebt(owner, taken.posted);
        else
            storeDebt(owner, taken.before);
    }
    wakeWaiters();
    return taken.isThisBooks();
}

bool TYSyncOwed::isChangeOut()
{
    const QList<OutChange>& changes = outChanges();
    return std::any_of(changes.cbegin(), changes.cend(), [](const OutChange& c) { return c.isThisBooks(); });
}

void TYSyncOwed::whenNoChangeOut(QObject* context, std::function<void()> then)
{
    waiters().append(Waiter{context, std::move(then)});
    wakeWaiters();
}

bool TYSyncOwed::isOwed()
{
    return !storedKey(TYConfiguration::userId()).isNull();
}

bool TYSyncOwed::isSyncDue()
{
    return !isChangeOut() && isOwed();
}

TYHttpService* TYSyncOwed::syncIfDue(QObject* delegate)
{
    if (!isSyncDue() || !TessalyWidget::isNetworkStatusNormal())
        return nullptr;
    return TYSyncService::sendDataSyncRequestWithDelegate(delegate);
}

QString TYSyncOwed::key()
{
    return isChangeOut() ? QString() : storedKey(TYConfiguration::userId());
}

void TYSyncOwed::settle(const QString& key)
{
    if (key.isEmpty())
        return;
    dropDebt(TYConfiguration::userId(), key);
}

void TYSyncOwed::keepUnderUser(qint64 userId)
{
    TYDataBaseManager::executeUpdate(QStringLiteral("update or replace t_sync_owed set user_id = ? where user_id = 0"),
                                     {userId});
}

void TYSyncOwed::syncNow()
{
    TYSyncService::sendDataSyncRequestWithDelegate(nullptr);
}
