#include "TYTransactionService.h"

#include "TYDataBaseManager.h"

namespace {
QList<TYTransactionEntity> readTransactions(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeQuery(sql, args, TYTransactionService::transactionFromRow);
}
} // namespace

TYTransactionEntity TYTransactionService::transactionFromRow(const TYResultSet& row)
{
    TYTransactionEntity t;
    t.setTrans_id(row.longForColumn(QStringLiteral("tr_id")));
    t.setPortfolio_id(row.longForColumn(QStringLiteral("portfolio_id")));
    t.setSymbol(row.stringForColumn(QStringLiteral("symbol")));
    t.setName(row.stringForColumn(QStringLiteral("name")));
    t.setAmount(row.longForColumn(QStringLiteral("amount")));
    t.setPrice(row.doubleForColumn(QStringLiteral("price")));
    t.setType(row.stringForColumn(QStringLiteral("type")));
    t.setSecurity_type(row.stringForColumn(QStringLiteral("security_type")));
    t.setTr_time(row.stringForColumn(QStringLiteral("tr_time")));
    t.setCreatedTime(row.stringForColumn(QStringLiteral("created_time")));
    t.setModifiedTime(row.stringForColumn(QStringLiteral("modified_time")));
    t.setTax(row.doubleForColumn(QStringLiteral("tax")));
    t.setChangefee(row.doubleForColumn(QStringLiteral("changefee")));
    t.setCommission(row.doubleForColumn(QStringLiteral("commission")));
    t.setEarnpoint(row.doubleForColumn(QStringLiteral("earn_point")));
    t.setCutpoint(row.doubleForColumn(QStringLiteral("cut_point")));
    t.setPosId(row.longForColumn(QStringLiteral("pos_id")));
    t.setIsDeleted(row.boolForColumn(QStringLiteral("is_deleted")));
    t.setRemarks(row.stringForColumn(QStringLiteral("remarks")));
    return t;
}

QList<TYTransactionEntity> TYTransactionService::transactionsForSymbol(const QString& symbol, bool status)
{
    return readTransactions(QStringLiteral("select *  from t_transaction where is_deleted = ? and symbol = ?"), {status, symbol});
}

namespace {
const QString kAllSymbols = QStringLiteral("select DISTINCT name ,symbol from t_transaction where is_deleted = 0");

QVariantMap symbolFromRow(const TYResultSet& rs)
{
    return QVariantMap{
        {QStringLiteral("symbol"), rs.stringForColumn(QStringLiteral("symbol"))},
        {QStringLiteral("name"), rs.stringForColumn(QStringLiteral("name"))},
    };
}
} // namespace

QList<QVariantMap> TYTransactionService::allSymbols()
{
    return TYDataBaseManager::executeQuery(kAllSymbols, {}, symbolFromRow);
}

TYTransactionService::TradeLog TYTransactionService::tradeLog()
{
    TradeLog log;
    auto db = TYDataBaseManager::openConnection();
    if (!db)
        return log;
    log.symbols = TYDataBaseManager::executeQuery(*db, kAllSymbols, {}, symbolFromRow);
    // Every trade in one pass, in table order: the order a read by symbol
    // returns each symbol's trades in (through its index, by row id).
    QHash<QString, QList<TYTransactionEntity>> bySymbol;
    const TYDataBaseManager::CallLog logFailure;
    if (auto rs = TYDataBaseManager::executeQuery(
            *db, QStringLiteral("select * from t_transaction where is_deleted = 0 order by tr_id"), {}, logFailure)) {
        while (rs->next()) {
            TYTransactionEntity t = transactionFromRow(*rs);
            // A symbol read as absent would be bound as NULL, which no row equals.
            if (!t.symbol().isNull())
                bySymbol[t.symbol()].append(std::move(t));
        }
    }
    for (const QVariantMap& entry : std::as_const(log.symbols)) {
        const QString symbol = entry.value(QStringLiteral("symbol")).toString();
        log.trades.insert(symbol, symbol.isNull() ? QList<TYTransactionEntity>() : bySymbol.value(symbol));
    }
    return log;
}

QList<TYTransactionEntity> TYTransactionService::transactionsWithPosId(qint64 posId)
{
    return readTransactions(QStringLiteral("select * from t_transaction where is_deleted = 0 and pos_id = ?"), {posId});
}

std::optional<TYTransactionEntity> TYTransactionService::transactionWithTransId(qint64 transId)
{
    return TYDataBaseManager::queryLast(QStringLiteral("select * from t_transaction where is_deleted = 0 and tr_id = ?"),
                                        {transId}, transactionFromRow);
}

QList<TYTransactionEntity> TYTransactionService::transactionContainsSymbol(const QString& symbol, bool status)
{
    return readTransactions(QStringLiteral("select *  from t_transaction where is_deleted = ? and symbol like '%' || ? || '%'"), {status, symbol});
}
