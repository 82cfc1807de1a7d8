/*
 * Holds one holding as plain values, each reached through a getter and setter or by name through
 * Qt's property system. Nothing is checked or worked out here: a setter stores what it is given
 * and leaves the other fields alone. A new record is zero, empty and false throughout, so a field
 * that a reader does not fill keeps that default.
 */
#pragma once
#include <QString>
#include <QMetaType>

// One purchase of the older, phone-only holdings book: a row of "ty_invest"
// (or of "ty_position_history"). Type 1 stock, 2 fund, 3 futures.
class TYInvestment
{
    // Gives access to the properties by name without deriving from QObject, so records can still
    // be copied by value. A lookup needs the exact spelling, such as "markectPrice".
    Q_GADGET
    Q_PROPERTY(qint32 investmentId READ investmentId WRITE setInvestmentId)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(qint32 userId READ userId WRITE setUserId)
    Q_PROPERTY(qint32 quantity READ quantity WRITE setQuantity)
    Q_PROPERTY(qint32 markectId READ markectId WRITE setMarkectId)
    Q_PROPERTY(double markectPrice READ markectPrice WRITE setMarkectPrice)
    Q_PROPERTY(double markectValue READ markectValue WRITE setMarkectValue)
    Q_PROPERTY(double netValue READ netValue WRITE setNetValue)
    Q_PROPERTY(double buyPrice READ buyPrice WRITE setBuyPrice)
    Q_PROPERTY(double fee READ fee WRITE setFee)
    Q_PROPERTY(bool fake READ fake WRITE setFake)
    Q_PROPERTY(double floatPAL READ floatPAL WRITE setFloatPAL)
    Q_PROPERTY(double actualPAL READ actualPAL WRITE setActualPAL)
    Q_PROPERTY(double cash READ cash WRITE setCash)
    Q_PROPERTY(qint32 investmentTypeId READ investmentTypeId WRITE setInvestmentTypeId)
    Q_PROPERTY(qint32 currency READ currency WRITE setCurrency)
    Q_PROPERTY(qint32 status READ status WRITE setStatus)
    Q_PROPERTY(QString stockAccountId READ stockAccountId WRITE setStockAccountId)
    Q_PROPERTY(QString happenDate READ happenDate WRITE setHappenDate)
    Q_PROPERTY(QString modifiedDate READ modifiedDate WRITE setModifiedDate)
    Q_PROPERTY(qint32 totalShare READ totalShare WRITE setTotalShare)
    Q_PROPERTY(float totalCost READ totalCost WRITE setTotalCost)
public:
    // Stays 0 in a record built in memory; addInvestment() does not write it.
    qint32 investmentId() const { return m_investmentId; }
    void setInvestmentId(qint32 value) { m_investmentId = value; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& value) { m_symbol = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    // addInvestment() does not store this and allInvestmentEntriesWithStatus() does not read it,
    // so it is lost on the way through "ty_invest". The same holds for stockAccountId, floatPAL
    // and actualPAL.
    qint32 userId() const { return m_userId; }
    void setUserId(qint32 value) { m_userId = value; }
    qint32 quantity() const { return m_quantity; }
    void setQuantity(qint32 value) { m_quantity = value; }
    // Written by addInvestment() but not filled by allInvestmentEntriesWithStatus(), whose records
    // show 0 here.
    qint32 markectId() const { return m_markectId; }
    void setMarkectId(qint32 value) { m_markectId = value; }
    double markectPrice() const { return m_markectPrice; }
    void setMarkectPrice(double value) { m_markectPrice = value; }
    // Stored on its own, not derived: 100 units at 12.5 do not give 1250 until a caller sets it.
    double markectValue() const { return m_markectValue; }
    void setMarkectValue(double value) { m_markectValue = value; }
    double netValue() const { return m_netValue; }
    void setNetValue(double value) { m_netValue = value; }
    double buyPrice() const { return m_buyPrice; }
    void setBuyPrice(double value) { m_buyPrice = value; }
    double fee() const { return m_fee; }
    void setFee(double value) { m_fee = value; }
    bool fake() const { return m_fake; }
    void setFake(bool value) { m_fake = value; }
    double floatPAL() const { return m_floatPAL; }
    void setFloatPAL(double value) { m_floatPAL = value; }
    double actualPAL() const { return m_actualPAL; }
    void setActualPAL(double value) { m_actualPAL = value; }
    double cash() const { return m_cash; }
    void setCash(double value) { m_cash = value; }
    qint32 investmentTypeId() const { return m_investmentTypeId; }
    void setInvestmentTypeId(qint32 value) { m_investmentTypeId = value; }
    qint32 currency() const { return m_currency; }
    void setCurrency(qint32 value) { m_currency = value; }
    // The default 0 is neither live (1) nor retired (2), so set it before storing a record that
    // the live query must find.
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }
    QString stockAccountId() const { return m_stockAccountId; }
    void setStockAccountId(const QString& value) { m_stockAccountId = value; }
    // Going into addInvestment() this is a day, "yyyy-MM-dd"; coming from the table it is the text
    // of created_date, which is written with a time of day.
    QString happenDate() const { return m_happenDate; }
    void setHappenDate(const QString& value) { m_happenDate = value; }
    QString modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(const QString& value) { m_modifiedDate = value; }
    qint32 totalShare() const { return m_totalShare; }
    void setTotalShare(qint32 value) { m_totalShare = value; }
    // A float keeps about seven significant digits: 12345678.9 is held as 12345679.
    float totalCost() const { return m_totalCost; }
    void setTotalCost(float value) { m_totalCost = value; }
private:
    qint32 m_investmentId{0};
    QString m_symbol{};
    QString m_name{};
    qint32 m_userId{0};
    qint32 m_quantity{0};
    qint32 m_markectId{0};
    double m_markectPrice{0};
    double m_markectValue{0};
    double m_netValue{0};
    double m_buyPrice{0};
    double m_fee{0};
    bool m_fake{false};
    double m_floatPAL{0};
    double m_actualPAL{0};
    double m_cash{0};
    qint32 m_investmentTypeId{0};
    qint32 m_currency{0};
    qint32 m_status{0};
    QString m_stockAccountId{};
    QString m_happenDate{};
    QString m_modifiedDate{};
    qint32 m_totalShare{0};
    float m_totalCost{0};
};

// Lets a record travel in a QVariant. It has to follow the class, because the type must be
// complete here.
Q_DECLARE_METATYPE(TYInvestment)
