/*
 * Holds one ledger entry as a plain value whose setters store what they are given, unchecked.
 * TYCashFlowService fills it from a row, orders lists of it and writes selected fields back, while
 * PrintObject can encode it through the declared properties. A property's name is its JSON key, so
 * renaming one changes the encoded record.
 */
#pragma once
#include <QDateTime>
#include <QString>
#include <QMetaType>

// One movement of money between the bank and the brokerage account: a row of "ty_cashflow".
// Type 1 is money in, 2 money out; the amount is entered positive.
class TYCashFlow
{
    // userId is declared here rather than inherited, so PrintObject includes it.
    Q_GADGET
    Q_PROPERTY(qint32 cashFlowId READ cashFlowId WRITE setCashFlowId)
    Q_PROPERTY(qint32 userId READ userId WRITE setUserId)
    Q_PROPERTY(qint32 cashFlowTypeId READ cashFlowTypeId WRITE setCashFlowTypeId)
    Q_PROPERTY(qint32 currencyId READ currencyId WRITE setCurrencyId)
    Q_PROPERTY(double amount READ amount WRITE setAmount)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive)
    Q_PROPERTY(bool fake READ fake WRITE setFake)
    Q_PROPERTY(double totalAssets READ totalAssets WRITE setTotalAssets)
    Q_PROPERTY(QDateTime happenDate READ happenDate WRITE setHappenDate)
    Q_PROPERTY(QDateTime modifiedTime READ modifiedTime WRITE setModifiedTime)
    Q_PROPERTY(QDateTime createdTime READ createdTime WRITE setCreatedTime)
    Q_PROPERTY(QString stockAccountId READ stockAccountId WRITE setStockAccountId)
    Q_PROPERTY(QString remarks READ remarks WRITE setRemarks)
public:
    // Breaks the last tie when flows are sorted, and selects the row to update; an insert ignores
    // it.
    qint32 cashFlowId() const { return m_cashFlowId; }
    void setCashFlowId(qint32 value) { m_cashFlowId = value; }
    qint32 userId() const { return m_userId; }
    void setUserId(qint32 value) { m_userId = value; }
    // Sorting compares this with 1 only: any other value goes after the money-in flows of its day.
    qint32 cashFlowTypeId() const { return m_cashFlowTypeId; }
    void setCashFlowTypeId(qint32 value) { m_cashFlowTypeId = value; }
    qint32 currencyId() const { return m_currencyId; }
    void setCurrencyId(qint32 value) { m_currencyId = value; }
    double amount() const { return m_amount; }
    void setAmount(double value) { m_amount = value; }
    bool isActive() const { return m_isActive; }
    void setIsActive(bool value) { m_isActive = value; }
    // Read from the row but written by neither insert nor update. Flows with this mark are dropped
    // from the return figures once the book is real.
    bool fake() const { return m_fake; }
    void setFake(bool value) { m_fake = value; }
    double totalAssets() const { return m_totalAssets; }
    void setTotalAssets(double value) { m_totalAssets = value; }
    // Saving keeps only the day, so 2024-03-05 14:30 reads back as midnight. The closing flow
    // carries the current time and therefore sorts after stored flows of its day and direction.
    QDateTime happenDate() const { return m_happenDate; }
    void setHappenDate(const QDateTime& value) { m_happenDate = value; }
    // The row readers leave both this and createdTime unset, and a save stamps the current time
    // instead of using them.
    QDateTime modifiedTime() const { return m_modifiedTime; }
    void setModifiedTime(const QDateTime& value) { m_modifiedTime = value; }
    QDateTime createdTime() const { return m_createdTime; }
    void setCreatedTime(const QDateTime& value) { m_createdTime = value; }
    // Set by cashFlowWithPropertyValues; the ledger's reads and writes leave it out.
    QString stockAccountId() const { return m_stockAccountId; }
    void setStockAccountId(const QString& value) { m_stockAccountId = value; }
    QString remarks() const { return m_remarks; }
    void setRemarks(const QString& value) { m_remarks = value; }
private:
    qint32 m_cashFlowId{0};
    qint32 m_userId{0};
    qint32 m_cashFlowTypeId{0};
    qint32 m_currencyId{0};
    double m_amount{0};
    bool m_isActive{false};
    bool m_fake{false};
    double m_totalAssets{0};
    // Dates start invalid and texts null, so PrintObject encodes a fresh record with just its
    // eight number and flag keys, each 0.
    QDateTime m_happenDate{};
    QDateTime m_modifiedTime{};
    QDateTime m_createdTime{};
    QString m_stockAccountId{};
    QString m_remarks{};
};

// Its members all move by plain memory copy, so a long ledger grows its list
// without copying every record at each reallocation.
Q_DECLARE_TYPEINFO(TYCashFlow, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(TYCashFlow)
