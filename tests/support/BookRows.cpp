/*
 * Inserts holdings and trades as rows of the test database, each row through one SqliteFile::run
 * call with values bound by position. A new column therefore needs its name, its placeholder and
 * its value at the same place in the order.
 */
#include "BookRows.h"

#include "SqliteFile.h"
#include "TestDatabase.h"

namespace BookRows {

// The portfolio is fixed at 1 and is_deleted at 0. A null end is bound as SQL NULL, and assets is
// worked out here: the defaults give 12 * 10 = 120.
bool store(const Position& p)
{
    return SqliteFile::run(
        TestDatabase::path(),
        QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, buy_cost, total_cost, amount, profit, "
                       "rate, security_type, status, start_time, end_time, total_amount, earn_point, cut_point, "
                       "is_deleted, price, assets) values (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
        {p.id, p.symbol, p.name, p.buyCost, p.totalCost, p.amount, p.profit, p.rate, p.type, p.status, p.start,
         p.end.isNull() ? QVariant() : QVariant(p.end), p.totalAmount, p.earn, p.cut, p.price, p.price * p.amount});
}

bool store(const Trade& t)
{
    return SqliteFile::run(
        TestDatabase::path(),
        QStringLiteral("insert into t_transaction (tr_id, portfolio_id, symbol, name, amount, price, type, security_type, "
                       "tr_time, pos_id, is_deleted, created_time, modified_time) "
                       "values (?, 1, ?, ?, ?, ?, ?, 'STOCK', ?, ?, ?, '1372660200000', '1372660200000')"),
        {t.id, t.symbol, t.name, t.amount, t.price, t.type, t.time, t.posId, t.deleted ? 1 : 0});
}

// Stops at the first trade that fails; nothing here takes back those stored before it. An empty
// list gives true.
bool store(const QList<Trade>& trades)
{
    for (const Trade& t : trades)
        if (!store(t))
            return false;
    return true;
}

} // namespace BookRows
