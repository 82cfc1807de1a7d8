/*
 * Holds what a rate row has whatever its period: owner, figures, deleted mark, timestamps and a
 * display name. The weekly, monthly and yearly classes derive from it, add their period, and write
 * the display name when that period is set. The other setters only store their value.
 */
#pragma once
#include <QString>
#include <QMetaType>

// Common part of the weekly, monthly and yearly rate rows.
class TYPFDimRateEntity
{
    // Derived gadgets inherit these properties, so by-name access on a weekly row finds "profit"
    // as well as "weekDate".
    Q_GADGET
    Q_PROPERTY(qint64 pfId READ pfId WRITE setPfId)
    Q_PROPERTY(double profit READ profit WRITE setProfit)
    Q_PROPERTY(double rate READ rate WRITE setRate)
    Q_PROPERTY(qint64 userId READ userId WRITE setUserId)
    Q_PROPERTY(bool isDeleted READ isDeleted WRITE setIsDeleted)
    Q_PROPERTY(double total_cost READ total_cost WRITE setTotal_cost)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName)
    Q_PROPERTY(QString createdTime READ createdTime WRITE setCreatedTime)
    Q_PROPERTY(QString modifiedTime READ modifiedTime WRITE setModifiedTime)
public:
    qint64 pfId() const { return m_pfId; }
    void setPfId(qint64 value) { m_pfId = value; }
    double profit() const { return m_profit; }
    void setProfit(double value) { m_profit = value; }
    double rate() const { return m_rate; }
    void setRate(double value) { m_rate = value; }
    qint64 userId() const { return m_userId; }
    void setUserId(qint64 value) { m_userId = value; }
    bool isDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool value) { m_isDeleted = value; }
    double total_cost() const { return m_total_cost; }
    void setTotal_cost(double value) { m_total_cost = value; }
    QString displayName() const { return m_displayName; }
    // Replaces the name derived from the period. A later change of period overwrites it again, so
    // a custom name has to be set after the period.
    void setDisplayName(const QString& value) { m_displayName = value; }
    QString createdTime() const { return m_createdTime; }
    void setCreatedTime(const QString& value) { m_createdTime = value; }
    QString modifiedTime() const { return m_modifiedTime; }
    void setModifiedTime(const QString& value) { m_modifiedTime = value; }
protected:
    // Protected rather than private because the derived period setters assign m_displayName
    // directly.
    qint64 m_pfId{0};
    double m_profit{0};
    double m_rate{0};
    qint64 m_userId{0};
    // A stored mark only: setting it removes nothing.
    bool m_isDeleted{false};
    double m_total_cost{0};
    QString m_displayName{};
    QString m_createdTime{};
    QString m_modifiedTime{};
};

Q_DECLARE_METATYPE(TYPFDimRateEntity)
