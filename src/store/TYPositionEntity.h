/*
 * Holds the values of one position as plain data, each reachable by getter, setter and Qt
 * property. Setters only store: a new amount or price leaves cost, assets, weight and profit as
 * they were, so whoever fills a record must supply figures that agree. The exception is maxPrice,
 * which has no field and is worked out from three others at each read. The same type serves as the
 * element of a portfolio's holdings list.
 */
#pragma once
#include <QString>
#include <QMetaType>

// One holding of the book: a row of "t_position".
class TYPositionEntity
{
    // Properties are found by exact spelling, and the case differs between the two entities:
    // floatProfit here, floatprofit in TYPortfolioEntity.
    Q_GADGET
    Q_PROPERTY(qint64 pos_id READ pos_id WRITE setPos_id)
    Q_PROPERTY(qint64 portfolio_id READ portfolio_id WRITE setPortfolio_id)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(double buy_cost READ buy_cost WRITE setBuy_cost)
    Q_PROPERTY(double total_cost READ total_cost WRITE setTotal_cost)
    Q_PROPERTY(qint64 amount READ amount WRITE setAmount)
    Q_PROPERTY(double profit READ profit WRITE setProfit)
    Q_PROPERTY(double rate READ rate WRITE setRate)
    Q_PROPERTY(QString security_type READ security_type WRITE setSecurity_type)
    Q_PROPERTY(qint32 risk READ risk WRITE setRisk)
    Q_PROPERTY(QString status READ status WRITE setStatus)
    Q_PROPERTY(double price READ price WRITE setPrice)
    Q_PROPERTY(double assets READ assets WRITE setAssets)
    Q_PROPERTY(double weight READ weight WRITE setWeight)
    Q_PROPERTY(QString start_time READ start_time WRITE setStart_time)
    Q_PROPERTY(QString end_time READ end_time WRITE setEnd_time)
    Q_PROPERTY(qint64 total_amount READ total_amount WRITE setTotal_amount)
    Q_PROPERTY(double earnpoint READ earnpoint WRITE setEarnpoint)
    Q_PROPERTY(double cutpoint READ cutpoint WRITE setCutpoint)
    Q_PROPERTY(double floatProfit READ floatProfit WRITE setFloatProfit)
    Q_PROPERTY(qint64 floatamount READ floatamount WRITE setFloatamount)
    Q_PROPERTY(bool isDeleted READ isDeleted WRITE setIsDeleted)
    Q_PROPERTY(QString createdTime READ createdTime WRITE setCreatedTime)
    Q_PROPERTY(QString modifiedTime READ modifiedTime WRITE setModifiedTime)
    Q_PROPERTY(float maxPrice READ maxPrice WRITE setMaxPrice)
public:
    qint64 pos_id() const { return m_pos_id; }
    void setPos_id(qint64 value) { m_pos_id = value; }
    qint64 portfolio_id() const { return m_portfolio_id; }
    void setPortfolio_id(qint64 value) { m_portfolio_id = value; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& value) { m_symbol = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    double buy_cost() const { return m_buy_cost; }
    void setBuy_cost(double value) { m_buy_cost = value; }
    double total_cost() const { return m_total_cost; }
    void setTotal_cost(double value) { m_total_cost = value; }
    // Whole units only: a double passed to the setter is cut by the conversion before it is
    // stored, so 10.9 becomes 10.
    qint64 amount() const { return m_amount; }
    void setAmount(qint64 value) { m_amount = value; }
    double profit() const { return m_profit; }
    void setProfit(double value) { m_profit = value; }
    double rate() const { return m_rate; }
    void setRate(double value) { m_rate = value; }
    QString security_type() const { return m_security_type; }
    void setSecurity_type(const QString& value) { m_security_type = value; }
    qint32 risk() const { return m_risk; }
    void setRisk(qint32 value) { m_risk = value; }
    QString status() const { return m_status; }
    void setStatus(const QString& value) { m_status = value; }
    // One of the inputs of maxPrice, with earnpoint and cutpoint, so setting it can change that
    // result too.
    double price() const { return m_price; }
    void setPrice(double value) { m_price = value; }
    double assets() const { return m_assets; }
    void setAssets(double value) { m_assets = value; }
    double weight() const { return m_weight; }
    void setWeight(double value) { m_weight = value; }
    // This and the other times are plain text; no setter checks their format.
    QString start_time() const { return m_start_time; }
    void setStart_time(const QString& value) { m_start_time = value; }
    QString end_time() const { return m_end_time; }
    void setEnd_time(const QString& value) { m_end_time = value; }
    qint64 total_amount() const { return m_total_amount; }
    void setTotal_amount(qint64 value) { m_total_amount = value; }
    double earnpoint() const { return m_earnpoint; }
    void setEarnpoint(double value) { m_earnpoint = value; }
    double cutpoint() const { return m_cutpoint; }
    void setCutpoint(double value) { m_cutpoint = value; }
    double floatProfit() const { return m_floatProfit; }
    void setFloatProfit(double value) { m_floatProfit = value; }
    qint64 floatamount() const { return m_floatamount; }
    void setFloatamount(qint64 value) { m_floatamount = value; }
    // A mark on the record only: setting it clears no other field, and code that wants live
    // positions has to test it.
    bool isDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool value) { m_isDeleted = value; }
    QString createdTime() const { return m_createdTime; }
    void setCreatedTime(const QString& value) { m_createdTime = value; }
    QString modifiedTime() const { return m_modifiedTime; }
    void setModifiedTime(const QString& value) { m_modifiedTime = value; }
    // Takes the largest of price, cutpoint and earnpoint and narrows it to float. With price 10.5,
    // cutpoint 9 and earnpoint 12 it gives 12; a point left at 0 has no effect while another is
    // positive. A float keeps about seven digits, so 1234567.89 reads back as 1234567.875: do not
    // compare it for equality with the double it came from.
    float maxPrice() const;
    // The argument is ignored: after setMaxPrice(50) the getter still gives the largest of the
    // three prices. To change it, set one of those.
    void setMaxPrice(float value);
private:
    // Add only members that may be moved by copying their bytes, as the numbers and QString here
    // may. The relocatable declaration below covers the whole record, and a member that points
    // into itself would be left dangling when a list grows.
    qint64 m_pos_id{0};
    qint64 m_portfolio_id{0};
    QString m_symbol{};
    QString m_name{};
    double m_buy_cost{0};
    double m_total_cost{0};
    qint64 m_amount{0};
    double m_profit{0};
    double m_rate{0};
    QString m_security_type{};
    qint32 m_risk{0};
    QString m_status{};
    double m_price{0};
    double m_assets{0};
    double m_weight{0};
    QString m_start_time{};
    QString m_end_time{};
    qint64 m_total_amount{0};
    double m_earnpoint{0};
    double m_cutpoint{0};
    double m_floatProfit{0};
    qint64 m_floatamount{0};
    bool m_isDeleted{false};
    QString m_createdTime{};
    QString m_modifiedTime{};
};

// Its members move with their bytes, so lists of a thousand records grow by
// reallocating, not by moving each record.
Q_DECLARE_TYPEINFO(TYPositionEntity, Q_RELOCATABLE_TYPE);
// Lets a QVariant hold a position; it needs the complete class, so it stays below it.
Q_DECLARE_METATYPE(TYPositionEntity)
