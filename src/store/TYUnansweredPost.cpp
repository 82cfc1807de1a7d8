#include "TYUnansweredPost.h"

#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYHttpService.h"
#include "TYSyncOwed.h"
#include "TYTransactionEntity.h"
#include "TYTransactionService.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>

const QString TYUnansweredPost::kAddTrans = QStringLiteral("MobileUserAddTrans");
const QString TYUnansweredPost::kImport = QStringLiteral("MobileUserImportTransactions");

namespace {
// The book's time of a trade to the second: a server that adds a fraction
// ("…:42.0") still names the same moment.
QString toTheSecond(const QString& time)
{
    return time.trimmed().left(19);
}

// Prices as the server may round them past the third decimal.
bool samePrice(double a, double b)
{
    return std::fabs(a - b) < 0.0005;
}

bool readable(const TYUnansweredPost::Trade& t)
{
    return !t.symbol.isEmpty() && !t.type.isEmpty() && !t.time.isEmpty();
}

bool matches(const TYUnansweredPost::Trade& posted, const TYTransactionEntity& trade)
{
    return trade.symbol() == posted.symbol && trade.type() == posted.type && trade.amount() == posted.amount
        && samePrice(trade.price(), posted.price) && toTheSecond(trade.tr_time()) == posted.time;
}

// The property of a request object that names the post it sends.
constexpr const char* kPostKeyProperty = "tyUnansweredPostKey";

// A user's own entries: the statements log "?" for their values.
TYDataBaseManager::CallLog privateLog()
{
    return {.withValues = false};
}

QString idsText(const QSet<qint64>& ids)
{
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (qint64 id : sorted)
        parts.append(QString::number(id));
    // Never null: a null text is bound as NULL, which the column refuses.
    const QString text = parts.join(QLatin1Char(','));
    return text.isNull() ? QStringLiteral("") : text;
}

QSet<qint64> idsOf(const QString& text)
{
    QSet<qint64> ids;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.toLongLong(&ok);
        if (ok)
            ids.insert(id);
    }
    return ids;
}
} // namespace

TYUnansweredPost::TYUnansweredPost(const QString& operation)
    : m_operation(operation)
{
}

QList<TYUnansweredPost::Trade> TYUnansweredPost::tradesOf(const QString& body)
{
    const QJsonObject o = QJsonDocument::fromJson(body.toUtf8()).object();
    QList<QJsonObject> objects;
    if (o.value(QStringLiteral("items")).isArray()) {
        for (const QJsonValue& item : o.value(QStringLiteral("items")).toArray())
            objects.append(item.toObject());
    } else {
        objects.append(o);
    }
    QList<Trade> trades;
    for (const QJsonObject& t : objects)
        trades.append(Trade{t.value(QStringLiteral("symbol")).toString(), t.value(QStringLiteral("type")).toString(),
                            t.value(QStringLiteral("amount")).toInteger(), t.value(QStringLiteral("price")).toDouble(),
                            toTheSecond(t.value(QStringLiteral("tr_time")).toString())});
    return trades;
}

QSet<qint64> TYUnansweredPost::matchingTradeIds(const QList<Trade>& trades)
{
    QSet<qint64> ids;
    QHash<QString, QList<TYTransactionEntity>> bySymbol;
    for (const Trade& posted : trades) {
        if (!readable(posted))
            continue;
        auto found = bySymbol.find(posted.symbol);
        if (found == bySymbol.end())
            found = bySymbol.insert(posted.symbol, TYTransactionService::transactionsForSymbol(posted.symbol, false));
        for (const TYTransactionEntity& trade : *found)
            if (matches(posted, trade))
                ids.insert(trade.trans_id());
    }
    return ids;
}

void TYUnansweredPost::willPost(const QString& body, QObject* request)
{
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (request)
        request->setProperty(kPostKeyProperty, key);
    // Kept before it goes out: a run that ends while it is under way leaves
    // it open, to be looked for like one whose answer was lost.
    TYDataBaseManager::executeUpdate(
        QStringLiteral(
            "replace into t_unanswered_post (user_id, operation, body, book_before, post_key) values(?,?,?,?,?)"),
        {TYConfiguration::userId(), m_operation, body, idsText(matchingTradeIds(tradesOf(body))), key}, privateLog());
}

namespace {
// The keys of posts the server answered as booked in this run: a check
// that went out before the answer came judges them booked, whatever the
// reply it was written from still lacked.
QSet<QString>& acceptedKeys()
{
    static QSet<QString> keys;
    return keys;
}
} // namespace

void TYUnansweredPost::postReplied(const TYHttpService* service, bool accepted)
{
    if (!service || !service->answeredByServer())
        return;
    const QString key = service->property(kPostKeyProperty).toString();
    if (key.isEmpty())
        return;
    if (accepted)
        acceptedKeys().insert(key);
    settle(key);
}

std::optional<TYUnansweredPost::Kept> TYUnansweredPost::kept() const
{
    return TYDataBaseManager::queryLast(
        QStringLiteral(
            "select post_key, body, book_before from t_unanswered_post where user_id = ? and operation = ?"),
        {TYConfiguration::userId(), m_operation},
        [](const TYResultSet& rs) {
            const QString key = rs.stringForColumn(QStringLiteral("post_key"));
            // A post kept before posts had keys has the empty one.
            return Kept{key.isNull() ? QStringLiteral("") : key, rs.stringForColumn(QStringLiteral("body")),
                        idsOf(rs.stringForColumn(QStringLiteral("book_before")))};
        },
        privateLog());
}

bool TYUnansweredPost::isOpen() const
{
    return kept().has_value();
}

TYUnansweredPost::Open TYUnansweredPost::judged(const Kept& post)
{
    if (!post.key.isEmpty() && acceptedKeys().contains(post.key))
        return Open{post.key, post.body, true};
    const QSet<qint64> now = matchingTradeIds(tradesOf(post.body));
    return Open{post.key, post.body,
                std::any_of(now.cbegin(), now.cend(), [&post](qint64 id) { return !post.before.contains(id); })};
}

std::optional<TYUnansweredPost::Open> TYUnansweredPost::open() const
{
    const std::optional<Kept> k = kept();
    if (!k)
        return std::nullopt;
    return judged(*k);
}

bool TYUnansweredPost::isPosted(const QString& postedBody, const QString& typed)
{
    const QList<Trade> posted = tradesOf(postedBody);
    const QList<Trade> trades = tradesOf(typed);
    if (posted.size() != trades.size())
        return false;
    for (qsizetype i = 0; i < posted.size(); ++i) {
        const Trade& a = posted.at(i);
        const Trade& b = trades.at(i);
        if (!readable(a) || a.symbol != b.symbol || a.type != b.type || a.amount != b.amount || a.price != b.price
            || a.time != b.time)
            return false;
    }
    return true;
}

void TYUnansweredPost::settle(const QString& key)
{
    if (key.isNull())
        return;
    TYDataBaseManager::executeUpdate(
        QStringLiteral("delete from t_unanswered_post where user_id = ? and operation = ? and post_key = ?"),
        {TYConfiguration::userId(), m_operation, key}, privateLog());
}

void TYUnansweredPost::keepUnderUser(qint64 userId)
{
    // One statement, so that no post is lost or kept twice on the way.
    // Nothing is kept under an id that was never stored; should a row be,
    // the one made since under user 0 takes its place, as a later post of
    // the operation does.
    TYDataBaseManager::executeUpdate(
        QStringLiteral("update or replace t_unanswered_post set user_id = ? where user_id = 0"), {userId}, privateLog());
    // And so is a trade such a post booked that no sync has brought yet.
    TYSyncOwed::keepUnderUser(userId);
}
