#pragma once
#include "TYPFDimRateEntity.h"
#include <QMetaType>

// A monthly rate row; its displayName is its "yyyy-MM" text.
class TYPFMonthRateEntity : public TYPFDimRateEntity
{
    Q_GADGET
    Q_PROPERTY(QString yearMonth READ yearMonth WRITE setYearMonth)
public:
    QString yearMonth() const;
    void setYearMonth(const QString& value);
private:
    QString m_yearMonth{};
};

Q_DECLARE_METATYPE(TYPFMonthRateEntity)
