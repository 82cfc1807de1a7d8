/*
 * Holds one portfolio in memory as plain values behind getters and setters, with a Qt property for
 * each so that it can be read and written by name. TYPortfolioService fills it: it makes an empty
 * entity, sets what the JSON object gives and appends the result to a list. No setter checks its
 * value or recalculates another field, so balance, totals and weights agree only as far as the
 * reply did. The three nested records sit in optionals, which keeps "not set" apart from "set but
 * blank"; the other fields fall back to zero, false or empty.
 */
#pragma once
#include "TYOrderEntity.h"
#include "TYPortfolioAnalysisEntity.h"
#include "TYPositionEntity.h"
#include "TYRateEntity.h"
#include "TYTraderEntity.h"
#include "TYTransactionEntity.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// A community portfolio as the server sends it, with its nested parts. Never
// stored. An absent list reads as empty; an absent nested record reads as a
// new, empty one and its has...() is false.
class TYPortfolioEntity
{
    // A gadget rather than a QObject: the record can be copied and kept in lists by value, but it
    // has no change signals, so code that shows a property has to read it again after a set.
    // Property names match the JSON keys the parser reads except for four parts, which arrive as
    // analysis, lastTrans, ownerprofile and rateslist.
    Q_GADGET
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString desc READ desc WRITE setDesc)
    Q_PROPERTY(QString privacy READ privacy WRITE setPrivacy)
    Q_PROPERTY(QString avatar READ avatar WRITE setAvatar)
    Q_PROPERTY(QString bigavatar READ bigavatar WRITE setBigavatar)
    Q_PROPERTY(QString start_date READ start_date WRITE setStart_date)
    Q_PROPERTY(QString style READ style WRITE setStyle)
    Q_PROPERTY(QString range READ range WRITE setRange)
    Q_PROPERTY(QString period READ period WRITE setPeriod)
    Q_PROPERTY(QList<TYPositionEntity> holdings READ holdings WRITE setHoldings)
    Q_PROPERTY(QList<TYOrderEntity> orders READ orders WRITE setOrders)
    Q_PROPERTY(qint64 por_id READ por_id WRITE setPor_id)
    Q_PROPERTY(double start_cash READ start_cash WRITE setStart_cash)
    Q_PROPERTY(double balance READ balance WRITE setBalance)
    Q_PROPERTY(double livedays READ livedays WRITE setLivedays)
    Q_PROPERTY(double rate READ rate WRITE setRate)
    Q_PROPERTY(double totalassets READ totalassets WRITE setTotalassets)
    Q_PROPERTY(qint32 risk READ risk WRITE setRisk)
    Q_PROPERTY(double cashOccupied READ cashOccupied WRITE setCashOccupied)
    Q_PROPERTY(double floatprofit READ floatprofit WRITE setFloatprofit)
    Q_PROPERTY(double cashweight READ cashweight WRITE setCashweight)
    Q_PROPERTY(qint64 pfuserId READ pfuserId WRITE setPfuserId)
    Q_PROPERTY(qint64 owner READ owner WRITE setOwner)
    Q_PROPERTY(bool subscribed READ subscribed WRITE setSubscribed)
    Q_PROPERTY(double totalOwed READ totalOwed WRITE setTotalOwed)
    Q_PROPERTY(double price READ price WRITE setPrice)
    Q_PROPERTY(double remainGoods READ remainGoods WRITE setRemainGoods)
    Q_PROPERTY(TYTraderEntity trader READ trader WRITE setTrader)
    Q_PROPERTY(TYTransactionEntity lastTransaction READ lastTransaction WRITE setLastTransaction)
    Q_PROPERTY(TYPortfolioAnalysisEntity pfAnalysis READ pfAnalysis WRITE setPfAnalysis)
    Q_PROPERTY(QList<TYRateEntity> rates READ rates WRITE setRates)
public:
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    QString desc() const { return m_desc; }
    void setDesc(const QString& value) { m_desc = value; }
    QString privacy() const { return m_privacy; }
    void setPrivacy(const QString& value) { m_privacy = value; }
    QString avatar() const { return m_avatar; }
    void setAvatar(const QString& value) { m_avatar = value; }
    QString bigavatar() const { return m_bigavatar; }
    void setBigavatar(const QString& value) { m_bigavatar = value; }
    // Kept as text; nothing here parses it or checks that it is a date.
    QString start_date() const { return m_start_date; }
    void setStart_date(const QString& value) { m_start_date = value; }
    QString style() const { return m_style; }
    void setStyle(const QString& value) { m_style = value; }
    QString range() const { return m_range; }
    void setRange(const QString& value) { m_range = value; }
    QString period() const { return m_period; }
    void setPeriod(const QString& value) { m_period = value; }
    // Returned by value, as are the other lists. QList shares its data until one side writes, so
    // the call is cheap, but appending to the result leaves the portfolio unchanged: edit the copy
    // and pass it to setHoldings.
    QList<TYPositionEntity> holdings() const { return m_holdings; }
    void setHoldings(const QList<TYPositionEntity>& value) { m_holdings = value; }
    QList<TYOrderEntity> orders() const { return m_orders; }
    void setOrders(const QList<TYOrderEntity>& value) { m_orders = value; }
    // The parser drops a portfolio unless this, pfuserId and owner can all be read as whole
    // numbers, so in a parsed record the default 0 has been overwritten in all three.
    qint64 por_id() const { return m_por_id; }
    void setPor_id(qint64 value) { m_por_id = value; }
    double start_cash() const { return m_start_cash; }
    void setStart_cash(double value) { m_start_cash = value; }
    double balance() const { return m_balance; }
    void setBalance(double value) { m_balance = value; }
    // Held as it came: a count out of range is the figure rule's to show.
    double livedays() const { return m_livedays; }
    void setLivedays(double value) { m_livedays = value; }
    // A single figure, separate from the rates list; setting one does not touch the other.
    double rate() const { return m_rate; }
    void setRate(double value) { m_rate = value; }
    double totalassets() const { return m_totalassets; }
    void setTotalassets(double value) { m_totalassets = value; }
    qint32 risk() const { return m_risk; }
    void setRisk(qint32 value) { m_risk = value; }
    double cashOccupied() const { return m_cashOccupied; }
    void setCashOccupied(double value) { m_cashOccupied = value; }
    double floatprofit() const { return m_floatprofit; }
    void setFloatprofit(double value) { m_floatprofit = value; }
    double cashweight() const { return m_cashweight; }
    void setCashweight(double value) { m_cashweight = value; }
    qint64 pfuserId() const { return m_pfuserId; }
    void setPfuserId(qint64 value) { m_pfuserId = value; }
    qint64 owner() const { return m_owner; }
    void setOwner(qint64 value) { m_owner = value; }
    bool subscribed() const { return m_subscribed; }
    void setSubscribed(bool value) { m_subscribed = value; }
    double totalOwed() const { return m_totalOwed; }
    void setTotalOwed(double value) { m_totalOwed = value; }
    double price() const { return m_price; }
    void setPrice(double value) { m_price = value; }
    // A double, yet the parser stores only whole numbers in it: 12.7 in the reply is held as 12.0.
    // The setter itself does not round.
    double remainGoods() const { return m_remainGoods; }
    void setRemainGoods(double value) { m_remainGoods = value; }
    // The result is the caller's own copy, so a change to it needs setTrader to take effect. Ask
    // hasTrader where a blank record must be told from none.
    TYTraderEntity trader() const { return m_trader.value_or(TYTraderEntity()); }
    // Whatever is passed counts as present, even a default-made record, and no setter empties the
    // optional again.
    void setTrader(const TYTraderEntity& value) { m_trader = value; }
    bool hasTrader() const { return m_trader.has_value(); }
    TYTransactionEntity lastTransaction() const { return m_lastTransaction.value_or(TYTransactionEntity()); }
    void setLastTransaction(const TYTransactionEntity& value) { m_lastTransaction = value; }
    // Stays false in a parsed portfolio when lastTrans yields no transaction, because the parser
    // then skips the setter.
    bool hasLastTransaction() const { return m_lastTransaction.has_value(); }
    TYPortfolioAnalysisEntity pfAnalysis() const { return m_pfAnalysis.value_or(TYPortfolioAnalysisEntity()); }
    void setPfAnalysis(const TYPortfolioAnalysisEntity& value) { m_pfAnalysis = value; }
    bool hasPfAnalysis() const { return m_pfAnalysis.has_value(); }
    QList<TYRateEntity> rates() const { return m_rates; }
    void setRates(const QList<TYRateEntity>& value) { m_rates = value; }
private:
    QString m_name{};
    QString m_desc{};
    QString m_privacy{};
    QString m_avatar{};
    QString m_bigavatar{};
    QString m_start_date{};
    QString m_style{};
    QString m_range{};
    QString m_period{};
    QList<TYPositionEntity> m_holdings{};
    QList<TYOrderEntity> m_orders{};
    // For the numbers, 0 can mean a zero that was set or a value never set; no mark tells the two
    // apart.
    qint64 m_por_id{0};
    double m_start_cash{0};
    double m_balance{0};
    double m_livedays{0};
    double m_rate{0};
    double m_totalassets{0};
    qint32 m_risk{0};
    double m_cashOccupied{0};
    double m_floatprofit{0};
    double m_cashweight{0};
    qint64 m_pfuserId{0};
    qint64 m_owner{0};
    bool m_subscribed{false};
    double m_totalOwed{0};
    double m_price{0};
    double m_remainGoods{0};
    std::optional<TYTraderEntity> m_trader;
    std::optional<TYTransactionEntity> m_lastTransaction;
    std::optional<TYPortfolioAnalysisEntity> m_pfAnalysis;
    QList<TYRateEntity> m_rates{};
};

// Lets a QVariant carry a portfolio. The macro needs the complete class and has to stand outside
// it, so keep it below the closing brace.
Q_DECLARE_METATYPE(TYPortfolioEntity)
