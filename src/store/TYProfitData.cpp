/*
 * Builds a dated payment from the calculation's day and current value.
 */
#include "TYProfitData.h"

TessalyDate TYProfitData::getTessalyDate() const
{
    TessalyDate result(m_date);
    result.setPayment(m_currentValue);
    return result;
}
