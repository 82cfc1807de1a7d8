#pragma once
#include "TYInvestment.h"

#include <QList>

// What a legacy holding would bring if sold now, net of selling costs.
class TYFeeCalculator
{
public:
    static double getRealValue(const QList<TYInvestment>& investments);
    // By type: 1 stock, 2 fund, 3 futures; 0 for any other type.
    static double getOneInvestmentValue(const TYInvestment& investment);
    // Market value less the Shanghai transfer fee (0.1 %, at least 1.0),
    // the commission (at the holding's fee rate, at least 5.0) and stamp tax (0.1 %).
    static double getRealValueFromStock(const TYInvestment& investment);
    static double getRealValueFromFoundation(const TYInvestment& investment);
    static double getRealValueFromFutures(const TYInvestment& investment);
};
