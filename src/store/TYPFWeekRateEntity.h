#pragma once
#include "TYPFDimRateEntity.h"
#include <QDate>
#include <QMetaType>

// A weekly rate row; its displayName is the week date as "MM-dd".
class TYPFWeekRateEntity : public TYPFDimRateEntity
{
    Q_GADGET
    Q_PROPERTY(QDate weekDate READ weekDate WRITE setWeekDate)
public:
    QDate weekDate() const;
    void setWeekDate(const QDate& value);
private:
    QDate m_weekDate{};
};

Q_DECLARE_METATYPE(TYPFWeekRateEntity)
