/*
 * A copyable value record pairing a label with a number and a dimension, whose fields can also be
 * reached by property name.
 */
#pragma once
#include <QString>
#include <QMetaType>

// One point of a community portfolio's return series.
class TYRateEntity
{
    Q_GADGET
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(qint32 dimension READ dimension WRITE setDimension)
public:
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& value) { m_displayName = value; }
    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    qint32 dimension() const { return m_dimension; }
    void setDimension(qint32 value) { m_dimension = value; }
private:
    // A default-constructed point has a null name and zeros, so an unset value cannot be told from
    // a real 0.
    QString m_displayName{};
    double m_value{0};
    qint32 m_dimension{0};
};

Q_DECLARE_METATYPE(TYRateEntity)
