#pragma once
#include "TYInvestment.h"

#include <QList>
#include <QString>

// The daily holding snapshots of the older book in "ty_position_history"
// (one row per symbol and day, the day as "yyyyMMdd").
class TYPositionHistoryService
{
public:
    static QList<TYInvestment> positionHistoryRecordsWithDateString(const QString& dateString, qint32 status);
    // Deletes today's snapshot of the record's symbol.
    static bool deletePositionHistoryRecord(const TYInvestment& investment);

    // Today's snapshot of the record's symbol after one of its rows was
    // edited: the live quantity of the symbol, the record's buy price and the
    // cash balance. Only an existing snapshot is rewritten.
    static bool updatePositionHistoryRecordForLogEdit(const TYInvestment& investment);
    // The same after a row was deleted; the snapshot goes when no live
    // quantity of the symbol is left.
    static bool updatePositionHistoryRecordForLogDelete(const TYInvestment& investment);
    // The sum of the quantities of the symbol's live rows in "ty_invest".
    static qint64 liveQuantityOfSymbol(const QString& symbol);
};
