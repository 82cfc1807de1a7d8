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

    // A new record of the values, on market 1.
    static TYInvestment investmentWithPropertyValues(const QString& symbol, const QString& name, qint32 userId,
                                                     qint32 quantity, double markectPrice, double markectValue,
                                                     double netValue, double fee, double floatPAL, double actualPAL,
                                                     qint32 investType, qint32 currency, qint32 status,
                                                     const QString& stockAccountId, double buyPrice);
    // Writes one purchase as a new row; the statement is logged with its
    // values. It is created now, or at the start of the record's happenDate
    // ("yyyy-MM-dd") when that is set. False when the row was not written.
    static bool addInvestment(const TYInvestment& investment);

    // The ids and symbols of the shipped demo holdings.
    static const QList<qint32> kFakeIds;
    static const QStringList kFakeSymbols;
};
