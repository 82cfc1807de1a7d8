#pragma once
#include "TYInvestment.h"

#include <QList>

// The older, phone-only holdings book in "ty_invest": read for the one-time
// upload and the demo-data test, and retired when the user saves real data.
class TYInvestmentService
{
public:
    // Rows of the status (1 live, 2 retired).
    static QList<TYInvestment> allInvestmentEntriesWithStatus(qint32 status);
    // Retires rows 1 to 4 (the shipped demo holdings) and deletes today's
    // snapshots of the four demo symbols. True only when every statement succeeded.
    static bool removeFakePositioning();

    // The ids and symbols of the shipped demo holdings.
    static const QList<qint32> kFakeIds;
    static const QStringList kFakeSymbols;
};
