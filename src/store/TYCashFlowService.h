#pragma once
#include "TYCashFlow.h"
#include "TYCashFlowType.h"

#include <QList>
#include <QString>
#include <optional>

// The cash-flow ledger in "ty_cashflow" and the payment series of the return
// calculation. Every call opens its own connection, so the readers may run on
// the calculation's worker thread. Rows are never removed: a deleted flow
// keeps its row with status 2.
class TYCashFlowService
{
public:
    // Rows of the status (1 live, 2 deleted), sorted ascending by day.
    static QList<TYCashFlow> allCashflowEntriesWithStatus(qint32 status);
    // A new live row; the record's id is not used.
    static bool addCashFlow(const TYCashFlow& cashFlow);
    // The row with the record's id; its creation time stays.
    static bool udpateCashFlow(const TYCashFlow& cashFlow);
    // Soft delete: status 2.
    static bool deleteCashFlow(qint32 cashFlowId);
    // Retires the three shipped demo rows (ids 1 to 3).
    static bool removeFakeData();
    // A copy sorted by day; flows of the same day put money in first, then
    // go by time and id (descending order is the exact reverse).
    static QList<TYCashFlow> sortedCashFlows(const QList<TYCashFlow>& cashFlows, bool ascending);
    // The live flows followed by a closing withdrawal of the live holdings'
    // market value plus the cash balance, dated now. Writes nothing.
    static QList<TYCashFlow> allCashFlows();
    static QList<TYCashFlowType> allCashFlowTypes();
    // Always absent: flows are looked up in the lists.
    static std::optional<TYCashFlow> cashFlowWithId(qint32 cashFlowId);
    // happenDate is a "yyyy-MM-dd" text.
    static TYCashFlow cashFlowWithPropertyValues(qint32 userId, double amount, qint32 cashFlowType, bool status,
                                                 qint32 currency, const QString& happenDate,
                                                 const QString& stockAccount, const QString& remarks);
    // The earliest live flow, absent when there is none.
    static std::optional<TYCashFlow> initialCashFlow();
};
