#pragma once
#include "TYPositionEntity.h"

#include <QList>
#include <QString>
#include <optional>

class TYDatabase;

// Reads the holdings of "t_position" (written by the synchronisation) and
// stores the latest quote prices of the live ones. The whole book: no
// portfolio filter. Every call has its own connection.
class TYPositionService
{
public:
    // Undeleted rows of the status, in table order; identical rows once.
    static QList<TYPositionEntity> positionWithStatus(const QString& status);
    // The same on a caller's open connection, shared with its other reads.
    static QList<TYPositionEntity> positionWithStatus(const QString& status, TYDatabase& db);
    // The last undeleted row read with that id.
    static std::optional<TYPositionEntity> positionWithPosId(qint64 posId);
    // Undeleted rows whose symbol / name begins with the text; "%" and "_"
    // in the text keep their LIKE meaning.
    static QList<TYPositionEntity> positionWithSymbol(const QString& symbol);
    static QList<TYPositionEntity> positionWithName(const QString& name);
    // The last undeleted row of the symbol with the status.
    static std::optional<TYPositionEntity> positionWithSymbol(const QString& symbol, const QString& status);
    // Sets price and market value (the record's price times the record's
    // amount) on every "LIVE" row of the record's symbol, deleted or not.
    static bool updatePosition(const TYPositionEntity& position);
    // The same on a caller's open connection (inside its transaction); a
    // failure is logged and leaves the reason on the connection.
    static bool updatePosition(const TYPositionEntity& position, TYDatabase& db);
    // Every undeleted "LIVE" row in table order: a symbol's last row here is
    // the row positionWithSymbol(symbol, "LIVE") reads. Only what a quote
    // reprices is read: the id, symbol, security type, amount and price.
    static QList<TYPositionEntity> livePositionsInTableOrder(TYDatabase& db);
    // The price of the undeleted "LIVE" row with that id; 0 when none.
    static double lastPriceForPosition(qint64 posId);
    // The same on a caller's open connection, so that a writer inside a
    // transaction sees the rows it has written so far.
    static double lastPriceForPosition(qint64 posId, TYDatabase& db);
};
