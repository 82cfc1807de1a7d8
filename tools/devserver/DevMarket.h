#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One day's bar of a security.
struct DevBar
{
    QDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double previousClose = 0;
    qint64 volume = 0;   // shares (units for a fund)
    double turnover = 0; // money traded
};

struct DevSecurity
{
    enum Kind { Stock, Fund, Index };
    QString symbol;   // as the app stores it: "sh600030", "of000001"
    QString name;
    QString initials; // what a user types in the search field ("zxzq")
    Kind kind = Stock;
    double base = 10;
};

// The generated market: a deterministic daily price series per symbol, so
// K-lines, quotes and the valuations of the books always agree. Saturdays
// and Sundays carry Friday's close.
class DevMarket
{
public:
    static const QList<DevSecurity>& catalogue();
    static std::optional<DevSecurity> find(const QString& symbol);
    // "sh"/"sz" and six digits for a stock or an index, "of" and six digits for a fund.
    static bool isValidSymbol(const QString& symbol);
    static QString securityType(const QString& symbol); // "FUND" or "STOCK"
    static QString nameOf(const QString& symbol);      // the catalogue's name, or the symbol
    static int decimals(const QString& symbol);        // 4 for funds, 2 otherwise

    // The close on a day (the last trading day's close on a weekend).
    static double close(const QString& symbol, const QDate& date);
    static DevBar bar(const QString& symbol, const QDate& date);
    // Daily bars of the trading days from..to, oldest first.
    static QList<DevBar> dailyBars(const QString& symbol, const QDate& from, const QDate& to);
    // Weekly or monthly bars made from the daily ones; each is dated by its
    // last trading day.
    static QList<DevBar> periodBars(const QString& symbol, const QDate& from, const QDate& to, bool monthly);
    static double round(double value, int decimals);

    // Every close before this day is the security's base price: the series
    // moves from here on.
    static QDate firstMovingDay();

    // The walks of the symbols asked most recently are kept, at most
    // kCachedSymbols of them (about 40 kB each): the oldest goes first.
    static constexpr int kCachedSymbols = 512;
    static int cachedSymbols();
    // Days of price walk worked out since the start, by the kept walks and by
    // DevPriceWalk alike: what the prices of a request cost.
    static qint64 daysWalked();

private:
    friend class DevPriceWalk;
    static double rawClose(const QString& symbol, const QDate& date);
};

// The closes one request values holdings at, each worked out once. A book of
// more symbols than DevMarket keeps walks of would otherwise have each walked
// again for every figure it is in: asked in the same order each time, the
// walk needed next is always the one dropped last.
class DevCloses
{
public:
    // DevMarket::close, worked out once per symbol and trading day.
    double close(const QString& symbol, const QDate& date);
    // A close that a walk of the caller's own reached.
    void keep(const QString& symbol, const QDate& date, double close);

private:
    QHash<qint64, QHash<QString, double>> m_byDay; // by the trading day's Julian day
};

// The closes of one symbol for days asked in order, walked as it goes:
// what a calculation over many symbols and years needs, without the cache
// of DevMarket (which keeps only the symbols asked last) or the cost of a
// look-up per symbol and day. The closes are those of DevMarket::close.
class DevPriceWalk
{
public:
    explicit DevPriceWalk(const QString& symbol);
    // The close on the day; a day before the last one asked walks again from the start.
    double close(const QDate& date);

private:
    double m_base;
    double m_vol;
    double m_drift;
    quint64 m_seed;
    int m_decimals;
    qint64 m_day = 0;      // days since the series start
    double m_offset = 0.0; // log-price offset on that day
};
