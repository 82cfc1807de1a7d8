#include "TYTransactionService.h"

#include "TYDataBaseManager.h"

#include <QSet>
#include <cstring>

namespace {
QList<TYTransactionEntity> readTransactions(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeQuery(sql, args, TYTransactionService::transactionFromRow);
}
} // namespace

namespace {
TYTransactionEntity readTransaction(const TYResultSet& row, TYTextPool* pool)
{
    auto repeated = [&row, pool](const QString& column) {
        return pool ? row.stringForColumn(column, *pool) : row.stringForColumn(column);
    };
    TYTransactionEntity t;
    t.setTrans_id(row.longForColumn(QStringLiteral("tr_id")));
    t.setPortfolio_id(row.longForColumn(QStringLiteral("portfolio_id")));
    t.setSymbol(repeated(QStringLiteral("symbol")));
    t.setName(repeated(QStringLiteral("name")));
    t.setAmount(row.longForColumn(QStringLiteral("amount")));
    t.setPrice(row.doubleForColumn(QStringLiteral("price")));
    t.setType(repeated(QStringLiteral("type")));
    t.setSecurity_type(repeated(QStringLiteral("security_type")));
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
} // namespace

TYTransactionEntity TYTransactionService::transactionFromRow(const TYResultSet& row)
{
    return readTransaction(row, nullptr);
}

TYTransactionEntity TYTransactionService::transactionFromRowSharingTexts(const TYResultSet& row, TYTextPool& pool)
{
    return readTransaction(row, &pool);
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

namespace {
// The key two rows share exactly when DISTINCT takes their values as one:
// each value as a NULL mark, or a text mark, its length and its bytes.
void writeDistinctKey(QByteArrayView name, QByteArrayView symbol, QByteArray& key)
{
    const auto length = [](QByteArrayView v) { return v.isNull() ? 1 : 1 + qsizetype(sizeof(qint32)) + v.size(); };
    key.resize(length(name) + length(symbol));
    char* out = key.data();
    for (QByteArrayView v : {name, symbol}) {
        *out++ = v.isNull() ? 'N' : 'T';
        if (v.isNull())
            continue;
        const qint32 size = qint32(v.size());
        std::memcpy(out, &size, sizeof size);
        out += sizeof size;
        std::memcpy(out, v.data(), size_t(v.size()));
        out += v.size();
    }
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
    // Every trade in one pass, in table order: the order a read by symbol
    // returns each symbol's trades in (through its index, by row id).
    QHash<QString, QList<TYTransactionEntity>> bySymbol;
    // The same pass gives the sections: each name and symbol pair where it
    // first comes in table order, as the DISTINCT query's scan returns them,
    // without the query's sorted index of every row. Values DISTINCT would
    // compare as numbers leave the sections to the query itself.
    bool sectionsRead = false;
    const TYDataBaseManager::CallLog logFailure;
    if (auto rs = TYDataBaseManager::executeQuery(
            *db, QStringLiteral("select * from t_transaction where is_deleted = 0 order by tr_id"), {}, logFailure)) {
        sectionsRead = true;
        TYTextPool texts;
        QSet<QByteArray> pairs;
        QByteArray pair;
        const int nameColumn = rs->columnIndex(QStringLiteral("name"));
        const int symbolColumn = rs->columnIndex(QStringLiteral("symbol"));
        while (rs->next()) {
            // The stored values are looked at before they are read as texts,
            // which can turn a blob into a text in place.
            bool firstOfPair = false;
            QByteArrayView name, symbol;
            if (sectionsRead)
                sectionsRead = rs->storedText(nameColumn, &name) && rs->storedText(symbolColumn, &symbol);
            if (sectionsRead) {
                writeDistinctKey(name, symbol, pair);
                firstOfPair = !pairs.contains(pair);
                if (firstOfPair)
                    pairs.insert(pair);
            }
            if (firstOfPair)
                log.symbols.append(symbolFromRow(*rs));
            TYTransactionEntity t = transactionFromRowSharingTexts(*rs, texts);
            // A symbol read as absent would be bound as NULL, which no row equals.
            if (!t.symbol().isNull())
                bySymbol[t.symbol()].append(std::move(t));
        }
    }
    if (!sectionsRead)
        log.symbols = TYDataBaseManager::executeQuery(*db, kAllSymbols, {}, symbolFromRow);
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
