/*
 * Stores the week date and derives its short display name.
 */
#include "TYPFWeekRateEntity.h"

QDate TYPFWeekRateEntity::weekDate() const
{
    return m_weekDate;
}

void TYPFWeekRateEntity::setWeekDate(const QDate& value)
{
    if (value == m_weekDate && value.isValid() == m_weekDate.isValid())
        return;
    m_weekDate = value;
    // An invalid date has no text, so the old name is cleared.
    if (!value.isValid()) {
        m_displayName = QString();
        return;
    }
    const QString text = value.toString(QStringLiteral("yyyy-MM-dd"));
    // Drops the year and its dash: "2024-03-08" becomes "03-08".
    m_displayName = text.size() >= 5 ? text.mid(5) : text;
}
