#include "TYCashFlowService.h"

#include "Clock.h"
#include "TYXirrService.h"

#include <algorithm>

QList<TYCashFlow> TYCashFlowService::sortedCashFlows(const QList<TYCashFlow>& cashFlows, bool ascending)
{
    QList<TYCashFlow> sorted = cashFlows;
    // Money in before money out on one day: otherwise a withdrawal on the
    // first day would open the series and the return could not be computed.
    // Within that, by time (the closing flow, dated now, comes after the
    // day's stored flows, dated midnight), then by id.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TYCashFlow& a, const TYCashFlow& b) {
        const QDate aDay = a.happenDate().toLocalTime().date();
        const QDate bDay = b.happenDate().toLocalTime().date();
        if (aDay != bDay)
            return aDay < bDay;
        const bool aIn = a.cashFlowTypeId() == 1;
        const bool bIn = b.cashFlowTypeId() == 1;
        if (aIn != bIn)
            return aIn;
        if (a.happenDate() != b.happenDate())
            return a.happenDate() < b.happenDate();
        return a.cashFlowId() < b.cashFlowId();
    });
    if (!ascending)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

QList<TYCashFlow> TYCashFlowService::allCashFlows()
{
    // Filled in with the database reads.
    TYCashFlow closing;
    closing.setCashFlowTypeId(2);
    closing.setAmount(TYXirrService::currentCashValue());
    closing.setHappenDate(Clock::now());
    return {closing};
}
