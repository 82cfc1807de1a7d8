#include "TYTransactionService.h"

#include "TYDataBaseManager.h"

#include <QSet>
#include <cstring>

namespace {
// Where a trade's columns are in a query's rows: looked up once for a read
// of many rows rather than by name on each.
struct TransactionColumns
{
    explicit TransactionColumns(const TYResultSet& row)
        : trId(row.columnIndex(QStringLiteral("tr_id")))
        , portfolioId(row.columnIndex(QStringLiteral("portfolio_id")))
        , symbol(row.columnIndex(QStringLiteral("symbol")))
        , name(row.columnIndex(QStringLiteral("name")))
        , amount(row.columnIndex(QStringLiteral("amount")))
        , price(row.columnIndex(QStringLiteral("price")))
        , type(row.columnIndex(QStringLiteral("type")))
        , securityType(row.columnIndex(QStringLiteral("security_type")))
        , trTime(row.columnIndex(QStringLiteral("tr_time")))
        , createdTime(row.columnIndex(QStringLiteral("created_time")))
        , modifiedTime(row.columnIndex(QStringLiteral("modified_time")))
        , tax(row.columnIndex(QStringLiteral("tax")))
        , changefee(row.columnIndex(QStringLiteral("changefee")))
        , commission(row.columnIndex(QStringLiteral("commission")))
        , earnPoint(row.columnIndex(QStringLiteral("earn_point")))
        , cutPoint(row.columnIndex(QStringLiteral("cut_point")))
        , posId(row.columnIndex(QStringLiteral("pos_id")))
        , isDeleted(row.columnIndex(QStringLiteral("is_deleted")))
        , remarks(row.columnIndex(QStringLiteral("remarks")))
    {
    }
    int trId, portfolioId, symbol, name, amount, price, type, securityType, trTime, createdTime, modifiedTime, tax,
        changefee, commission, earnPoint, cutPoint, posId, isDeleted, remarks;
};

TYTransactionEntity readTransaction(const TYResultSet& row, const TransactionColumns& c, TYTextPool* pool)
{
    auto repeated = [&row, pool](int column) { return pool ? row.stringAt(column, *pool) : row.stringAt(column); };
    TYTransactionEntity t;
    t.setTrans_id(row.longAt(c.trId));
    t.setPortfolio_id(row.longAt(c.portfolioId));
    t.setSymbol(repeated(c.symbol));
    t.setName(repeated(c.name));
    t.setAmount(row.longAt(c.amount));
    t.setPrice(row.doubleAt(c.price));
    t.setType(repeated(c.type));
    t.setSecurity_type(repeated(c.securityType));
    t.setTr_time(row.stringAt(c.trTime));
    t.setCreatedTime(row.stringAt(c.createdTime));
    t.setModifiedTime(row.stringAt(c.modifiedTime));
    t.setTax(row.doubleAt(c.tax));
    t.setChangefee(row.doubleAt(c.changefee));
    t.setCommission(row.doubleAt(c.commission));
    t.setEarnpoint(row.doubleAt(c.earnPoint));
    t.setCutpoint(row.doubleAt(c.cutPoint));
    t.setPosId(row.longAt(c.posId));
    t.setIsDeleted(row.boolAt(c.isDeleted));
    t.setRemarks(row.stringAt(c.remarks));
    return t;
}

auto transactionReader()
{
    return tyColumnsReader<TransactionColumns>(
        [](const TYResultSet& row, const TransactionColumns& columns) { return readTransaction(row, columns, nullptr); });
}

QList<TYTransactionEntity> readTransactions(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeQuery(sql, args, transactionReader());
}
} // namespace

QList<TYTransactionEntity> TYTransactionService::transactionsForSymbol(const QString& symbol, bool status)
{
    return readTransactions(QStringLiteral("select *  from t_transaction where is_deleted = ? and symbol = ?"), {status, symbol});
}

namespace {
const QString kAllSymbols = QStringLiteral("select DISTINCT name ,symbol from t_transaction where is_deleted = 0");

QVariantMap symbolEntry(const QString& symbol, const QString& name)
{
    return QVariantMap{{QStringLiteral("symbol"), symbol}, {QStringLiteral("name"), name}};
}

QVariantMap symbolFromRow(const TYResultSet& rs)
{
    return symbolEntry(rs.stringForColumn(QStringLiteral("symbol")), rs.stringForColumn(QStringLiteral("name")));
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
        const TransactionColumns columns(*rs);
        while (rs->next()) {
            // The stored values are looked at before they are read as texts,
            // which can turn a blob into a text in place.
            bool firstOfPair = false;
            QByteArrayView name, symbol;
            if (sectionsRead)
                sectionsRead = rs->storedText(columns.name, &name) && rs->storedText(columns.symbol, &symbol);
            if (sectionsRead) {
                writeDistinctKey(name, symbol, pair);
                firstOfPair = !pairs.contains(pair);
                if (firstOfPair)
                    pairs.insert(pair);
            }
            TYTransactionEntity t = readTransaction(*rs, columns, &texts);
            if (firstOfPair)
                log.symbols.append(symbolEntry(t.symbol(), t.name()));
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
                                        {transId}, transactionReader());
}

QList<TYTransactionEntity> TYTransactionService::transactionContainsSymbol(const QString& symbol, bool status)
{
    return readTransactions(QStringLiteral("select *  from t_transaction where is_deleted = ? and symbol like '%' || ? || '%'"), {status, symbol});
}
