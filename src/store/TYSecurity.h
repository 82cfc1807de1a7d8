/*
 * Carries the figures and texts of one instrument as a plain value that parsers fill field by
 * field. Each accessor pair reads or assigns one private member with no check, conversion or side
 * effect, so fields that depend on each other agree only when the writer sets them all. The same
 * pairs are registered as meta-object properties, which lets code read a field by its name at run
 * time. A new record starts with null texts, zero numbers and a false flag, so a reader cannot
 * tell an unfilled number from a real zero.
 */
#pragma once
#include <QMetaType>
#include <QString>

// One quoted security: a quote of either feed, a K-line bar or net-value
// point, a market-list entry or a watchlist row. Which fields are filled
// depends on where the record came from.
class TYSecurity
{
    // Gives the class a staticMetaObject without making it a QObject, so records stay copyable.
    // TYStockHistoryService::sortResultByPropertyName looks these names up as text: after a rename
    // the code still compiles, but a sort by the old name leaves the list in its old order. A
    // property's type matters too, since it decides whether values compare as numbers or as text.
    Q_GADGET
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(qint32 currencyId READ currencyId WRITE setCurrencyId)
    Q_PROPERTY(qint32 markectId READ markectId WRITE setMarkectId)
    Q_PROPERTY(double markectPrice READ markectPrice WRITE setMarkectPrice)
    Q_PROPERTY(double openPrice READ openPrice WRITE setOpenPrice)
    Q_PROPERTY(double closePrice READ closePrice WRITE setClosePrice)
    Q_PROPERTY(double highPrice READ highPrice WRITE setHighPrice)
    Q_PROPERTY(double lowPrice READ lowPrice WRITE setLowPrice)
    Q_PROPERTY(double lastPrice READ lastPrice WRITE setLastPrice)
    Q_PROPERTY(qint32 securityId READ securityId WRITE setSecurityId)
    Q_PROPERTY(qint32 securityTypeId READ securityTypeId WRITE setSecurityTypeId)
    Q_PROPERTY(double dealsVolume READ dealsVolume WRITE setDealsVolume)
    Q_PROPERTY(double dealsNumber READ dealsNumber WRITE setDealsNumber)
    Q_PROPERTY(double m5 READ m5 WRITE setM5)
    Q_PROPERTY(double m10 READ m10 WRITE setM10)
    Q_PROPERTY(double m20 READ m20 WRITE setM20)
    Q_PROPERTY(double vm5 READ vm5 WRITE setVm5)
    Q_PROPERTY(double vm10 READ vm10 WRITE setVm10)
    Q_PROPERTY(QString dateString READ dateString WRITE setDateString)
    Q_PROPERTY(QString timeString READ timeString WRITE setTimeString)
    Q_PROPERTY(QString modifiedDateString READ modifiedDateString WRITE setModifiedDateString)
    Q_PROPERTY(QString createdDateString READ createdDateString WRITE setCreatedDateString)
    Q_PROPERTY(bool priceFlag READ priceFlag WRITE setPriceFlag)
    Q_PROPERTY(double turnoverRate READ turnoverRate WRITE setTurnoverRate)
    Q_PROPERTY(double floatRate READ floatRate WRITE setFloatRate)
    Q_PROPERTY(double changeValue READ changeValue WRITE setChangeValue)
    Q_PROPERTY(qint32 status READ status WRITE setStatus)
    Q_PROPERTY(double sell READ sell WRITE setSell)
    Q_PROPERTY(double buy READ buy WRITE setBuy)
    Q_PROPERTY(double peRate READ peRate WRITE setPeRate)
    Q_PROPERTY(double circulationMarketValue READ circulationMarketValue WRITE setCirculationMarketValue)
    Q_PROPERTY(double stockValue READ stockValue WRITE setStockValue)
    Q_PROPERTY(double fundValue READ fundValue WRITE setFundValue)
    Q_PROPERTY(QString investStyle READ investStyle WRITE setInvestStyle)
    Q_PROPERTY(QString fundType READ fundType WRITE setFundType)
    Q_PROPERTY(QString fundStyle READ fundStyle WRITE setFundStyle)
    Q_PROPERTY(double fundQuantity READ fundQuantity WRITE setFundQuantity)
    Q_PROPERTY(double fundAssetValue READ fundAssetValue WRITE setFundAssetValue)
    Q_PROPERTY(QString fundBuyStatus READ fundBuyStatus WRITE setFundBuyStatus)
    Q_PROPERTY(QString fundSellStatus READ fundSellStatus WRITE setFundSellStatus)
public:
    // The text getters return by value; QString shares its data, so such a copy costs a reference
    // count, not the characters.
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& value) { m_symbol = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    qint32 currencyId() const { return m_currencyId; }
    void setCurrencyId(qint32 value) { m_currencyId = value; }
    qint32 markectId() const { return m_markectId; }
    void setMarkectId(qint32 value) { m_markectId = value; }
    double markectPrice() const { return m_markectPrice; }
    // A stock quote gives this and closePrice the same figure. A K-line bar or net-value point
    // leaves it at 0 and carries its price in closePrice alone, so chart code must not read the
    // price here.
    void setMarkectPrice(double value) { m_markectPrice = value; }
    double openPrice() const { return m_openPrice; }
    void setOpenPrice(double value) { m_openPrice = value; }
    double closePrice() const { return m_closePrice; }
    void setClosePrice(double value) { m_closePrice = value; }
    double highPrice() const { return m_highPrice; }
    void setHighPrice(double value) { m_highPrice = value; }
    double lowPrice() const { return m_lowPrice; }
    void setLowPrice(double value) { m_lowPrice = value; }
    double lastPrice() const { return m_lastPrice; }
    // In a stock quote this is the last close, not the latest trade. With 10.50 in field 3 and
    // 10.00 in field 4, markectPrice and closePrice become 10.5 and lastPrice becomes 10.
    void setLastPrice(double value) { m_lastPrice = value; }
    qint32 securityId() const { return m_securityId; }
    void setSecurityId(qint32 value) { m_securityId = value; }
    qint32 securityTypeId() const { return m_securityTypeId; }
    // 2 marks a fund. The quote code takes any other number, the default 0 included, as a stock,
    // and picks the field layout and the symbol prefix by it.
    void setSecurityTypeId(qint32 value) { m_securityTypeId = value; }
    double dealsVolume() const { return m_dealsVolume; }
    // Held as double, like dealsNumber, because totals can pass the qint32 limit of 2147483647;
    // whole numbers stay exact up to 2^53.
    void setDealsVolume(double value) { m_dealsVolume = value; }
    double dealsNumber() const { return m_dealsNumber; }
    void setDealsNumber(double value) { m_dealsNumber = value; }
    double m5() const { return m_m5; }
    void setM5(double value) { m_m5 = value; }
    double m10() const { return m_m10; }
    void setM10(double value) { m_m10 = value; }
    double m20() const { return m_m20; }
    void setM20(double value) { m_m20 = value; }
    double vm5() const { return m_vm5; }
    void setVm5(double value) { m_vm5 = value; }
    double vm10() const { return m_vm10; }
    void setVm10(double value) { m_vm10 = value; }
    QString dateString() const { return m_dateString; }
    // Chart records normally hold "yyyyMMdd" here, a form whose text order is also its date order:
    // "20240105" sorts before "20241231". Another form would break a sort by this property.
    void setDateString(const QString& value) { m_dateString = value; }
    QString timeString() const { return m_timeString; }
    // A K-line time sent as a JSON number is turned into text without padding, so 930 arrives as
    // "930", not "0930".
    void setTimeString(const QString& value) { m_timeString = value; }
    QString modifiedDateString() const { return m_modifiedDateString; }
    // No other setter touches this text: changing a price leaves the old date until the caller
    // sets a new one.
    void setModifiedDateString(const QString& value) { m_modifiedDateString = value; }
    QString createdDateString() const { return m_createdDateString; }
    void setCreatedDateString(const QString& value) { m_createdDateString = value; }
    bool priceFlag() const { return m_priceFlag; }
    // The quote parsers set it to floatRate >= 0, so an unchanged price (rate 0) counts as true.
    // It is stored, not derived on reading: code that changes floatRate must set the flag again
    // afterwards, or the two disagree.
    void setPriceFlag(bool value) { m_priceFlag = value; }
    double turnoverRate() const { return m_turnoverRate; }
    void setTurnoverRate(double value) { m_turnoverRate = value; }
    double floatRate() const { return m_floatRate; }
    void setFloatRate(double value) { m_floatRate = value; }
    double changeValue() const { return m_changeValue; }
    void setChangeValue(double value) { m_changeValue = value; }
    qint32 status() const { return m_status; }
    void setStatus(qint32 value) { m_status = value; }
    double sell() const { return m_sell; }
    void setSell(double value) { m_sell = value; }
    double buy() const { return m_buy; }
    void setBuy(double value) { m_buy = value; }
    double peRate() const { return m_peRate; }
    void setPeRate(double value) { m_peRate = value; }
    double circulationMarketValue() const { return m_circulationMarketValue; }
    void setCirculationMarketValue(double value) { m_circulationMarketValue = value; }
    double stockValue() const { return m_stockValue; }
    void setStockValue(double value) { m_stockValue = value; }
    double fundValue() const { return m_fundValue; }
    void setFundValue(double value) { m_fundValue = value; }
    QString investStyle() const { return m_investStyle; }
    void setInvestStyle(const QString& value) { m_investStyle = value; }
    QString fundType() const { return m_fundType; }
    void setFundType(const QString& value) { m_fundType = value; }
    QString fundStyle() const { return m_fundStyle; }
    void setFundStyle(const QString& value) { m_fundStyle = value; }
    double fundQuantity() const { return m_fundQuantity; }
    void setFundQuantity(double value) { m_fundQuantity = value; }
    double fundAssetValue() const { return m_fundAssetValue; }
    void setFundAssetValue(double value) { m_fundAssetValue = value; }
    QString fundBuyStatus() const { return m_fundBuyStatus; }
    void setFundBuyStatus(const QString& value) { m_fundBuyStatus = value; }
    QString fundSellStatus() const { return m_fundSellStatus; }
    void setFundSellStatus(const QString& value) { m_fundSellStatus = value; }
private:
    // Null until set. The code that applies quote replies to stored rows passes over a null
    // symbol, so such a row never receives a price.
    QString m_symbol{};
    QString m_name{};
    qint32 m_currencyId{0};
    qint32 m_markectId{0};
    // A stock price from the single-quote feed has gone through single precision before it is
    // stored as double: "12.34" is held as about 12.34000015. Compare such prices with a
    // tolerance, not with ==. Fund prices keep full double precision.
    double m_markectPrice{0};
    double m_openPrice{0};
    double m_closePrice{0};
    double m_highPrice{0};
    double m_lowPrice{0};
    double m_lastPrice{0};
    qint32 m_securityId{0};
    qint32 m_securityTypeId{0};
    double m_dealsVolume{0};
    double m_dealsNumber{0};
    // The figures from here to m_vm10 are copied from the K-line reply's own members, not computed
    // from neighbouring bars, so dropping or reordering bars does not change them.
    double m_m5{0};
    double m_m10{0};
    double m_m20{0};
    double m_vm5{0};
    double m_vm10{0};
    QString m_dateString{};
    QString m_timeString{};
    QString m_modifiedDateString{};
    QString m_createdDateString{};
    bool m_priceFlag{false};
    // Only the stock layout supplies this; a watchlist update of a fund leaves the held value as
    // it was.
    double m_turnoverRate{0};
    double m_floatRate{0};
    double m_changeValue{0};
    qint32 m_status{0};
    double m_sell{0};
    double m_buy{0};
    double m_peRate{0};
    double m_circulationMarketValue{0};
    double m_stockValue{0};
    // Filled from field 4 of a fund quote, beside markectPrice from field 3; a negative number in
    // either makes the parser refuse the whole piece. Points of a fund's history put their net
    // value in closePrice instead and leave this at 0.
    double m_fundValue{0};
    // The fund texts and the two fund totals below come only from the full fund layout of at least
    // 23 fields. The watchlist update accepts a fund piece from 7 fields on and does not touch
    // them.
    QString m_investStyle{};
    QString m_fundType{};
    QString m_fundStyle{};
    double m_fundQuantity{0};
    double m_fundAssetValue{0};
    QString m_fundBuyStatus{};
    QString m_fundSellStatus{};
};

// Its members are texts and numbers, all of which can be moved in memory as
// they are: a list of two thousand rows grows by moving bytes, not records.
Q_DECLARE_TYPEINFO(TYSecurity, Q_RELOCATABLE_TYPE);
// Lets a QVariant hold a whole record, as generic Qt code needs.
Q_DECLARE_METATYPE(TYSecurity)
