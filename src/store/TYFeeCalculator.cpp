/*
 * Estimates what investments are worth after selling costs, summing one net value per holding.
 * getOneInvestmentValue picks the rule by type id: stocks lose their charges, type 2 counts at
 * full market value, and type 3 and unknown ids add 0.
 */
#include "TYFeeCalculator.h"

#include "Log.h"

#include <algorithm>

double TYFeeCalculator::getRealValue(const QList<TYInvestment>& investments)
{
    double sum = 0.0;
    for (const TYInvestment& investment : investments)
        sum += getOneInvestmentValue(investment);
    return sum;
}

double TYFeeCalculator::getOneInvestmentValue(const TYInvestment& investment)
{
    switch (investment.investmentTypeId()) {
    case 1:
        return getRealValueFromStock(investment);
    case 2:
        return getRealValueFromFoundation(investment);
    case 3:
        return getRealValueFromFutures(investment);
    default:
        return 0.0;
    }
}

double TYFeeCalculator::getRealValueFromStock(const TYInvestment& investment)
{
    const double value = investment.markectValue();
    // A value of 10000 with an "sh" symbol and a fee of 0.0003 loses 10 here, then 5 because 3 is
    // under the minimum, then 10, leaving 9975.
    const double transferFee = investment.symbol().startsWith(QLatin1String("sh")) ? std::max(value * 0.001, 1.0) : 0.0;
    const double commission = std::max(value * investment.fee(), 5.0);
    const double stampTax = value * 0.001;
    const double result = value - transferFee - commission - stampTax;
    tyLog(QString::asprintf("股票=%f", result));
    return result;
}

double TYFeeCalculator::getRealValueFromFoundation(const TYInvestment& investment)
{
    return investment.markectValue();
}

double TYFeeCalculator::getRealValueFromFutures(const TYInvestment&)
{
    return 0.0;
}
