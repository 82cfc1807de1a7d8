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
};
