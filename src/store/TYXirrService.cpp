#include "TYXirrService.h"

#include "Log.h"
#include "TYCashFlowService.h"
#include "TYFeeCalculator.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

QList<TessalyDate> TYXirrService::convertCashFlow2TessalyDate(const QList<TYCashFlow>& cashFlows)
{
    const QList<TYCashFlow> sorted = TYCashFlowService::sortedCashFlows(cashFlows, true);
    QList<TessalyDate> list;
    list.reserve(sorted.size());
    for (const TYCashFlow& flow : sorted)
        list.append(TessalyDate(flow));
    return list;
}

double TYXirrService::xirrForCashFlows(const QList<TYCashFlow>& cashFlows, TYXirrError* error)
{
    XIRRData data(convertCashFlow2TessalyDate(cashFlows));
    const double xirr = data.getXirr();
    tyLog(QString::asprintf("--------历史至今的xirr=%f", xirr));
    if (error)
        *error = data.error();
    return xirr;
}

double TYXirrService::palForCashFlows(const QList<TYCashFlow>& cashFlows)
{
    return XIRRData(convertCashFlow2TessalyDate(cashFlows)).calculatePAL();
}

double TYXirrService::calculatePal(const QList<TYCashFlow>& cashFlows)
{
    return palForCashFlows(cashFlows);
}

double TYXirrService::calculateXirr(TYXirrError* error)
{
    return xirrForCashFlows(TYCashFlowService::allCashFlows(), error);
}

double TYXirrService::currentCashValue()
{
    return UserDefaults::doubleValue(TessalyWidget::kStockCashKey);
}

double TYXirrService::calculateNetValueForInvestments(QList<TYInvestment>& investments)
{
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
    for (const TYXirrError e : {TYXirrError::NoList, TYXirrError::TooFewPayments, TYXirrError::EarlierPayment,
                                TYXirrError::FirstIsWithdrawal}) {
        if (value == double(e))
            return e;
    }
    return TYXirrError::None;
}
