/*
 * Carries one trade between the book and the code that uses it. TYTransactionService fills an
 * object from a query's row, column by column through the setters, and hands the results out by
 * value. TYUnansweredPost compares such objects with the trades a request body names, by symbol,
 * type, amount, price and time. The class checks nothing and keeps no link to its row, so changing
 * an object changes nothing in the table.
 */
#pragma once
#include "TYBaseEntity.h"
#include <QMetaType>

// One trade: a row of "t_transaction" and the body of the trade operations.
class TYTransactionEntity : public TYBaseEntity
{
    // Property and column names differ in places: trans_id is read from tr_id, earnpoint from
    // earn_point, isDeleted from is_deleted.
    Q_GADGET
    Q_PROPERTY(qint64 trans_id READ trans_id WRITE setTrans_id)
    Q_PROPERTY(qint64 portfolio_id READ portfolio_id WRITE setPortfolio_id)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(qint64 amount READ amount WRITE setAmount)
    Q_PROPERTY(double price READ price WRITE setPrice)
    Q_PROPERTY(QString type READ type WRITE setType)
    Q_PROPERTY(QString security_type READ security_type WRITE setSecurity_type)
    Q_PROPERTY(QString tr_time READ tr_time WRITE setTr_time)
    Q_PROPERTY(double tax READ tax WRITE setTax)
    Q_PROPERTY(double changefee READ changefee WRITE setChangefee)
    Q_PROPERTY(double commission READ commission WRITE setCommission)
    Q_PROPERTY(double earnpoint READ earnpoint WRITE setEarnpoint)
    Q_PROPERTY(double cutpoint READ cutpoint WRITE setCutpoint)
    Q_PROPERTY(bool isDeleted READ isDeleted WRITE setIsDeleted)
    Q_PROPERTY(QString createdTime READ createdTime WRITE setCreatedTime)
    Q_PROPERTY(QString modifiedTime READ modifiedTime WRITE setModifiedTime)
    Q_PROPERTY(double dealcost READ dealcost WRITE setDealcost)
    Q_PROPERTY(qint64 posId READ posId WRITE setPosId)
    Q_PROPERTY(QString remarks READ remarks WRITE setRemarks)
public:
    qint64 trans_id() const { return m_trans_id; }
    void setTrans_id(qint64 value) { m_trans_id = value; }
    qint64 portfolio_id() const { return m_portfolio_id; }
    void setPortfolio_id(qint64 value) { m_portfolio_id = value; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& value) { m_symbol = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    qint64 amount() const { return m_amount; }
    void setAmount(qint64 value) { m_amount = value; }
    // The search for a posted trade compares prices with a tolerance of 0.0005: 10.1234 matches
    // 10.1236 (0.0002 apart) but not 10.1244 (0.001 apart).
    double price() const { return m_price; }
    void setPrice(double value) { m_price = value; }
    QString type() const { return m_type; }
    void setType(const QString& value) { m_type = value; }
    QString security_type() const { return m_security_type; }
    void setSecurity_type(const QString& value) { m_security_type = value; }
    // Kept as the full text; the search for a posted trade trims it and takes 19 characters, so
    // "2024-03-05 10:30:42.0" and "2024-03-05 10:30:42" are the same moment.
    QString tr_time() const { return m_tr_time; }
    void setTr_time(const QString& value) { m_tr_time = value; }
    double tax() const { return m_tax; }
    void setTax(double value) { m_tax = value; }
    double changefee() const { return m_changefee; }
    void setChangefee(double value) { m_changefee = value; }
    double commission() const { return m_commission; }
    void setCommission(double value) { m_commission = value; }
    double earnpoint() const { return m_earnpoint; }
    void setEarnpoint(double value) { m_earnpoint = value; }
    double cutpoint() const { return m_cutpoint; }
    void setCutpoint(double value) { m_cutpoint = value; }
    bool isDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool value) { m_isDeleted = value; }
    QString createdTime() const { return m_createdTime; }
    void setCreatedTime(const QString& value) { m_createdTime = value; }
    QString modifiedTime() const { return m_modifiedTime; }
    void setModifiedTime(const QString& value) { m_modifiedTime = value; }
    double dealcost() const { return m_dealcost; }
    void setDealcost(double value) { m_dealcost = value; }
    qint64 posId() const { return m_posId; }
    void setPosId(qint64 value) { m_posId = value; }
    QString remarks() const { return m_remarks; }
    void setRemarks(const QString& value) { m_remarks = value; }
private:
    // Tells trades apart after a post: a matching trade whose id was not noted before the post
    // went out marks that post as booked.
    qint64 m_trans_id{0};
    qint64 m_portfolio_id{0};
    // Null and empty differ: tradeLog() leaves a trade with a null symbol out of its lists by
    // symbol, since a NULL bound to a query equals no row.
    QString m_symbol{};
    QString m_name{};
    qint64 m_amount{0};
    double m_price{0};
    QString m_type{};
    QString m_security_type{};
    QString m_tr_time{};
    double m_tax{0};
    double m_changefee{0};
    double m_commission{0};
    double m_earnpoint{0};
    double m_cutpoint{0};
    bool m_isDeleted{false};
    QString m_createdTime{};
    QString m_modifiedTime{};
    // TYTransactionService reads no column into this, so the trades it returns have 0 here until
    // the setter is called.
    double m_dealcost{0};
    qint64 m_posId{0};
    QString m_remarks{};
};

// Its members move with their bytes, so lists of a thousand records grow by
// reallocating, not by moving each record.
Q_DECLARE_TYPEINFO(TYTransactionEntity, Q_RELOCATABLE_TYPE);
// Keep this after the type-info line: that specialisation has to be seen before anything makes use
// of the type's QTypeInfo.
Q_DECLARE_METATYPE(TYTransactionEntity)
