#pragma once
#include "TYTransactionEntity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// Reads the trades of "t_transaction" (written by the synchronisation). Rows
// come in table order; every call has its own connection.
class TYTransactionService
{
public:
    // The trades of the symbol whose "is_deleted" equals status (false: in force).
    static QList<TYTransactionEntity> transactionsForSymbol(const QString& symbol, bool status);
    // One {"symbol", "name"} map per distinct undeleted pair.
    static QList<QVariantMap> allSymbols();
    static QList<TYTransactionEntity> transactionsWithPosId(qint64 posId);
    // The last undeleted row read with that id.
    static std::optional<TYTransactionEntity> transactionWithTransId(qint64 transId);
    // Trades whose symbol contains the text ("%" and "_" keep their LIKE
    // meaning) and whose "is_deleted" equals status.
    static QList<TYTransactionEntity> transactionContainsSymbol(const QString& symbol, bool status);

    // What the trade log lists, read on one connection: the distinct
    // {"symbol", "name"} pairs of allSymbols() and, under each of their
    // symbols, the trades transactionsForSymbol(symbol, false) gives.
    struct TradeLog
    {
        QList<QVariantMap> symbols;
        QHash<QString, QList<TYTransactionEntity>> trades;
    };
    static TradeLog tradeLog();
};
