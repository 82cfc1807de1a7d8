#pragma once
#include "TessalyDate.h"

#include <QDateTime>
#include <QMetaType>

// The result holder of one return calculation: the rate, the total profit and
// the last payment with its day.
class TYProfitData
{
    Q_GADGET
    Q_PROPERTY(double xirr READ xirr WRITE setXirr)
    Q_PROPERTY(double profitValue READ profitValue WRITE setProfitValue)
    Q_PROPERTY(double currentValue READ currentValue WRITE setCurrentValue)
    Q_PROPERTY(QDateTime date READ date WRITE setDate)
    Q_PROPERTY(qint64 happenId READ happenId WRITE setHappenId)
public:
    double xirr() const { return m_xirr; }
    void setXirr(double value) { m_xirr = value; }
    double profitValue() const { return m_profitValue; }
    void setProfitValue(double value) { m_profitValue = value; }
    double currentValue() const { return m_currentValue; }
    void setCurrentValue(double value) { m_currentValue = value; }
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& value) { m_date = value; }
    // Day number of the last payment.
    qint64 happenId() const { return m_happenId; }
    void setHappenId(qint64 value) { m_happenId = value; }

    void setTessalyDate(const TessalyDate& date) { m_tessalyDate = date; }
    // A new dated payment of `date`'s day with the payment currentValue.
    TessalyDate getTessalyDate() const;

private:
    double m_xirr{0};
    double m_profitValue{0};
    double m_currentValue{0};
    QDateTime m_date{};
    qint64 m_happenId{0};
    TessalyDate m_tessalyDate{0, 0, 0};
};

Q_DECLARE_METATYPE(TYProfitData)
