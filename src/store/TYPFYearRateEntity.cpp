/*
 * Stores the year and rewrites the display name, 2024 giving "2024".
 */
#include "TYPFYearRateEntity.h"

qint32 TYPFYearRateEntity::year() const
{
    return m_year;
}

void TYPFYearRateEntity::setYear(qint32 value)
{
    m_year = value;
    m_displayName = QString::number(value);
}
