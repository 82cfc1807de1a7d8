/*
 * Holds one order as a plain copyable value, with numbers for ids, amount and prices and texts for
 * the rest. Nothing is checked, parsed or derived: each setter changes its own field only, so the
 * order of calls does not matter. The Qt meta-object offers the same fields by name.
 */
#pragma once
#include <QString>
#include <QMetaType>

// A pending order of a community portfolio.
class TYOrderEntity
{
    // A gadget has properties but no signals, so a holder of a copy is not told when a field
    // changes.
    Q_GADGET
    Q_PROPERTY(qint64 orderId READ orderId WRITE setOrderId)
    Q_PROPERTY(qint64 portfolioId READ portfolioId WRITE setPortfolioId)
    Q_PROPERTY(qint64 amount READ amount WRITE setAmount)
    Q_PROPERTY(double price READ price WRITE setPrice)
    Q_PROPERTY(double earnPoint READ earnPoint WRITE setEarnPoint)
    Q_PROPERTY(double cutPoint READ cutPoint WRITE setCutPoint)
    Q_PROPERTY(double matchPrice READ matchPrice WRITE setMatchPrice)
    Q_PROPERTY(QString securityType READ securityType WRITE setSecurityType)
    Q_PROPERTY(QString createdTime READ createdTime WRITE setCreatedTime)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString type READ type WRITE setType)
    Q_PROPERTY(QString status READ status WRITE setStatus)
public:
    qint64 orderId() const { return m_orderId; }
    void setOrderId(qint64 value) { m_orderId = value; }
    qint64 portfolioId() const { return m_portfolioId; }
    void setPortfolioId(qint64 value) { m_portfolioId = value; }
    qint64 amount() const { return m_amount; }
    void setAmount(qint64 value) { m_amount = value; }
    double price() const { return m_price; }
    void setPrice(double value) { m_price = value; }
    double earnPoint() const { return m_earnPoint; }
    void setEarnPoint(double value) { m_earnPoint = value; }
    double cutPoint() const { return m_cutPoint; }
    void setCutPoint(double value) { m_cutPoint = value; }
    double matchPrice() const { return m_matchPrice; }
    void setMatchPrice(double value) { m_matchPrice = value; }
    // Separate from type(): both are free texts, and setting one leaves the other as it was.
    QString securityType() const { return m_securityType; }
    void setSecurityType(const QString& value) { m_securityType = value; }
    // Kept as the text given; code that needs a date has to parse it and handle a text that is
    // none.
    QString createdTime() const { return m_createdTime; }
    void setCreatedTime(const QString& value) { m_createdTime = value; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& value) { m_symbol = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    QString type() const { return m_type; }
    void setType(const QString& value) { m_type = value; }
    QString status() const { return m_status; }
    void setStatus(const QString& value) { m_status = value; }
private:
    // Ids and the amount are 64-bit whole numbers; narrowing them to 32 bits could turn one id
    // into another.
    qint64 m_orderId{0};
    qint64 m_portfolioId{0};
    qint64 m_amount{0};
    // The four price fields start at 0, so 0 can mean either unset or a real 0.
    double m_price{0};
    double m_earnPoint{0};
    double m_cutPoint{0};
    double m_matchPrice{0};
    QString m_securityType{};
    QString m_createdTime{};
    QString m_symbol{};
    QString m_name{};
    QString m_type{};
    QString m_status{};
};

// Lets a QVariant carry an order; it has to follow the complete class, at global scope.
Q_DECLARE_METATYPE(TYOrderEntity)
