/*
 * Keeps a month text and its display name in step.
 */
#include "TYPFMonthRateEntity.h"

QString TYPFMonthRateEntity::yearMonth() const
{
    return m_yearMonth;
}

void TYPFMonthRateEntity::setYearMonth(const QString& value)
{
    // Qt compares null and empty texts as equal, so isNull() tells them apart.
    if (value == m_yearMonth && value.isNull() == m_yearMonth.isNull())
        return;
    m_yearMonth = value;
    m_displayName = value;
}
