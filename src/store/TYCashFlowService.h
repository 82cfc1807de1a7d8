#pragma once
#include "TYCashFlow.h"

#include <QList>

// The cash-flow ledger in "ty_cashflow" and the payment series of the return
// calculation. Every call opens its own connection, so the readers may run on
// the calculation's worker thread.
class TYCashFlowService
{
public:
    // A copy sorted by day; flows of the same day put money in first, then
    // go by id (descending order is the exact reverse).
    static QList<TYCashFlow> sortedCashFlows(const QList<TYCashFlow>& cashFlows, bool ascending);
    // The live flows followed by a closing withdrawal of today's market value
    // and cash balance, dated now.
    static QList<TYCashFlow> allCashFlows();
};
