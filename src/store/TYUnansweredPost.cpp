#include "TYUnansweredTrade.h"

#include "TYHttpService.h"
#include "TYTransactionEntity.h"
#include "TYTransactionService.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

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
} // namespace

TYUnansweredTrade::Posted TYUnansweredTrade::read(const QString& trade)
{
    const QJsonObject o = QJsonDocument::fromJson(trade.toUtf8()).object();
    return Posted{o.value(QStringLiteral("symbol")).toString(), o.value(QStringLiteral("type")).toString(),
                  o.value(QStringLiteral("amount")).toInteger(), o.value(QStringLiteral("price")).toDouble(),
                  toTheSecond(o.value(QStringLiteral("tr_time")).toString())};
}

void TYUnansweredTrade::willPost(const QString& trade)
{
    m_posted = read(trade);
    m_readable = !m_posted.symbol.isEmpty() && !m_posted.type.isEmpty() && !m_posted.time.isEmpty();
    m_before = matchingTradeIds();
    m_open = false;
}

void TYUnansweredTrade::postReplied(const TYHttpService* service)
{
    m_open = !service || !service->answeredByServer();
}

bool TYUnansweredTrade::isPosted(const QString& trade) const
{
    const Posted typed = read(trade);
    return m_readable && typed.symbol == m_posted.symbol && typed.type == m_posted.type
        && typed.amount == m_posted.amount && typed.price == m_posted.price && typed.time == m_posted.time;
}

bool TYUnansweredTrade::matches(const TYTransactionEntity& trade) const
{
    return trade.symbol() == m_posted.symbol && trade.type() == m_posted.type && trade.amount() == m_posted.amount
        && samePrice(trade.price(), m_posted.price) && toTheSecond(trade.tr_time()) == m_posted.time;
}

QSet<qint64> TYUnansweredTrade::matchingTradeIds() const
{
    QSet<qint64> ids;
    if (!m_readable)
        return ids;
    for (const TYTransactionEntity& trade : TYTransactionService::transactionsForSymbol(m_posted.symbol, false))
        if (matches(trade))
            ids.insert(trade.trans_id());
    return ids;
}

bool TYUnansweredTrade::bookHoldsIt() const
{
    const QSet<qint64> now = matchingTradeIds();
    return std::any_of(now.cbegin(), now.cend(), [this](qint64 id) { return !m_before.contains(id); });
}
