/*
 * Turns cash flows into dated, signed payments and derives the total profit and the XIRR from
 * them. Flows given by a caller are sorted and converted here, while calculateXirr gets ready
 * payments from TYCashFlowService; both then go through one solving helper. A stop request is
 * looked at between steps, and a figure given up is NaN. The remaining functions serve the cash
 * balance, legacy holdings and the error values that can stand in place of a rate.
 */
#include "TYXirrService.h"

#include "Log.h"
#include "TYCashFlowService.h"
#include "TYFeeCalculator.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <limits>

QList<TessalyDate> TYXirrService::convertCashFlow2TessalyDate(const QList<TYCashFlow>& cashFlows,
                                                              const TYStopRequest& stop)
{
    QList<TessalyDate> list;
    list.reserve(cashFlows.size());
    // The order comes as positions into cashFlows, so the caller's list is not rearranged.
    for (const qsizetype at : TYCashFlowService::sortedOrder(cashFlows, true, stop)) {
        // A stop answers an empty list, not a partial one; only the stop request tells it from a
        // list without flows.
        if (stop.isAsked())
            return {};
        list.append(TessalyDate(cashFlows.at(at)));
    }
    return list;
}

namespace {
double xirrOfPayments(const QList<TessalyDate>& payments, TYXirrError* error, const TYStopRequest& stop = {})
{
    // A figure given up is nobody's: it is neither logged nor reported.
    const double givenUp = std::numeric_limits<double>::quiet_NaN();
    if (stop.isAsked())
        return givenUp;
    // On a stop *error is left as the caller had it, so it must not be read then.
    XIRRData data(payments);
    if (stop.isAsked())
        return givenUp;
    const double xirr = data.getXirr(stop);
    if (stop.isAsked())
        return givenUp;
    tyLog(QString::asprintf("--------历史至今的xirr=%f", xirr));
    if (error)
        *error = data.error();
    return xirr;
}
} // namespace

double TYXirrService::xirrForCashFlows(const QList<TYCashFlow>& cashFlows, TYXirrError* error)
{
    return xirrOfPayments(convertCashFlow2TessalyDate(cashFlows), error);
}

double TYXirrService::palForCashFlows(const QList<TYCashFlow>& cashFlows, const TYStopRequest& stop)
{
    // The solver's sum, in the same order, without setting up a solve.
    double sum = 0.0;
    for (const qsizetype at : TYCashFlowService::sortedOrder(cashFlows, true, stop)) {
        if (stop.isAsked())
            return std::numeric_limits<double>::quiet_NaN();
        // Money in counts negative: 1000 put in and 1200 taken out give -1000 + 1200 = 200. A flow
        // without a valid date has payment 0 and adds nothing.
        sum += TessalyDate(cashFlows.at(at)).getPayment();
    }
    return sum;
}

double TYXirrService::calculatePal(const QList<TYCashFlow>& cashFlows, const TYStopRequest& stop)
{
    return palForCashFlows(cashFlows, stop);
}

double TYXirrService::calculateXirr(TYXirrError* error, const TYStopRequest& stop)
{
    // One connection for the flows and the holdings, and no record texts
    // read that no payment uses.
    return xirrOfPayments(TYCashFlowService::allCashFlowPayments(stop), error, stop);
}

double TYXirrService::currentCashValue()
{
    return UserDefaults::doubleValue(TessalyWidget::kStockCashKey);
}

double TYXirrService::calculateNetValueForInvestments(QList<TYInvestment>& investments)
{
    // The rate is read once and overwrites the fee of each element in the caller's own list, which
    // has to happen before getRealValue works on it.
    const double fee = TessalyWidget::tyFee();
    for (TYInvestment& investment : investments)
        investment.setFee(fee);
    return TYFeeCalculator::getRealValue(investments);
}

double TYXirrService::calculateMarkectValueForInvestments(const QList<TYInvestment>& investments)
{
    Q_UNUSED(investments);
    return 1.0;
}

bool TYXirrService::isXirrError(double value)
{
    return errorForXirr(value) != TYXirrError::None;
}

TYXirrError TYXirrService::errorForXirr(double value)
{
    // Exact comparison works because the error values are whole numbers, which a double holds
    // exactly. NaN equals none of them, so a figure given up by a stop comes out as None.
    for (const TYXirrError e : {TYXirrError::NoList, TYXirrError::TooFewPayments, TYXirrError::EarlierPayment,
                                TYXirrError::FirstIsWithdrawal}) {
        if (value == double(e))
            return e;
    }
    return TYXirrError::None;
}
