#pragma once
#include "TYPFDimRateEntity.h"
#include <QMetaType>

// A yearly rate row; its displayName is the year.
class TYPFYearRateEntity : public TYPFDimRateEntity
{
    Q_GADGET
    Q_PROPERTY(qint32 year READ year WRITE setYear)
public:
    qint32 year() const;
    void setYear(qint32 value);
private:
    qint32 m_year{0};
};

Q_DECLARE_METATYPE(TYPFYearRateEntity)
