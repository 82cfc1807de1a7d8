/*
 * Pairs a cash-flow type's id with its name, as allCashFlowTypes reads them from the table.
 */
#pragma once
#include <QString>
#include <QMetaType>

// A row of "ty_cashflow_type".
class TYCashFlowType
{
    Q_GADGET
    Q_PROPERTY(qint32 cashFlowTypeId READ cashFlowTypeId WRITE setCashFlowTypeId)
    Q_PROPERTY(QString name READ name WRITE setName)
public:
    qint32 cashFlowTypeId() const { return m_cashFlowTypeId; }
    void setCashFlowTypeId(qint32 value) { m_cashFlowTypeId = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
private:
    // An unset record has id 0, which matches neither money in (1) nor money out (2).
    qint32 m_cashFlowTypeId{0};
    QString m_name{};
};

Q_DECLARE_METATYPE(TYCashFlowType)
