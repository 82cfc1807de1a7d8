#pragma once
#include "TYCashFlow.h"
#include "TYCashFlowType.h"
#include "TYStopRequest.h"
#include "TessalyDate.h"

#include <QList>
#include <QString>
#include <optional>

class TYDatabase;

// The cash-flow ledger in "ty_cashflow" and the payment series of the return
// calculation. Every call opens its own connection (or uses the one its
// caller passes and holds on its own thread), so the readers may run on the
// calculation's worker thread. Rows are never removed: a deleted flow
// keeps its row with status 2. A reader given a stop request looks at it
// between rows and between flows; asked, it gives up and answers a list
// that means nothing.
class TYCashFlowService
{
public:
    // Rows of the status (1 live, 2 deleted), sorted ascending by day.
    static QList<TYCashFlow> allCashflowEntriesWithStatus(qint32 status);
    // The same on a caller's open connection, shared with its other reads.
    static QList<TYCashFlow> allCashflowEntriesWithStatus(qint32 status, TYDatabase& db,
                                                          const TYStopRequest& stop = {});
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
    // Where each flow of that order stands in the given list: the order
    // without copying the records.
    static QList<qsizetype> sortedOrder(const QList<TYCashFlow>& cashFlows, bool ascending,
                                        const TYStopRequest& stop = {});
    // The live flows followed by a closing withdrawal of the live holdings'
    // market value plus the cash balance, dated now. Once the book is real
    // (TessalyWidget::isBookReal) the demo flows are left out. Writes nothing.
    // One connection serves both reads; when it cannot be opened, each read
    // tries (and logs) on its own.
    static QList<TYCashFlow> allCashFlows(const TYStopRequest& stop = {});
    // The same on a caller's open connection.
    static QList<TYCashFlow> allCashFlows(TYDatabase& db, const TYStopRequest& stop = {});
    // TYXirrService::convertCashFlow2TessalyDate(allCashFlows()), without
    // reading the texts of the records no payment uses.
    static QList<TessalyDate> allCashFlowPayments(const TYStopRequest& stop = {});
    // The same on a caller's open connection.
    static QList<TessalyDate> allCashFlowPayments(TYDatabase& db, const TYStopRequest& stop = {});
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
