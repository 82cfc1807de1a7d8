#pragma once
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

class DevCloses;
class DevDatabase;

struct DevTrade
{
    qint64 transId = 0;
    qint64 posId = 0;
    QString symbol;
    QString name;
    QString securityType;
    QString type; // "BUY" or "SELL"
    int amount = 0;
    double price = 0;
    QString trTime; // "yyyy-MM-dd HH:mm:ss", server local time
    double tax = 0;
    double changefee = 0;
    double commission = 0;
    double earnpoint = 0;
    double cutpoint = 0;
    QString remarks;
    bool isDeleted = false;
    qint64 createdMs = 0;
    qint64 modifiedMs = 0;

    double fees() const { return tax + changefee + commission; }
    QDate date() const { return QDate::fromString(trTime.left(10), QStringLiteral("yyyy-MM-dd")); }
};

struct DevHolding
{
    qint64 posId = 0;
    QString symbol;
    QString name;
    QString securityType;
    QString status; // "LIVE" or "SOLD"
    qint64 amount = 0;
    qint64 totalAmount = 0;
    double buyCost = 0;   // per share, fees included
    double totalCost = 0; // live: cost of the shares held; closed: all that was paid for the holding
    double profit = 0;    // realised
    QString startTime;
    QString endTime;
    double earnpoint = 0;
    double cutpoint = 0;
    bool isDeleted = false;
    qint64 createdMs = 0;
    qint64 modifiedMs = 0;
};

// What selling does to a book, for the returns.
struct DevRealised
{
    QDate date;
    QString symbol;
    double profit = 0;
};

// The outcome of walking one symbol's trades in trade-time order.
struct DevWalk
{
    QList<DevHolding> holdings;         // book fields only (ids, times left 0)
    QList<QList<qint64>> tradesPerHolding;
    QList<DevRealised> realised;
    bool oversold = false;              // a sell of more than was held
    bool overBound = false;             // a holding past DevBook::kMaxShares or DevBook::kFigureLimit
};

// The book of one user (portfolio 1) or one community portfolio, kept by
// the rules of average cost: trades of a symbol in trade-time order form its
// holdings; a buy opens a holding when none is open, sells reduce it at
// average cost (fees added to the cost, taken off the proceeds), and a
// holding that reaches 0 shares is closed; the next buy opens a new one.
class DevBook
{
public:
    enum class Result { Ok, InvalidRequest, InsufficientAmount, TransactionNotFound, StorageFailed };

    // The most shares one holding may have bought: twelve digits, the most
    // a figure of the app shows. A trade that takes a holding past it is
    // refused as an invalid request.
    static constexpr qint64 kMaxShares = 999'999'999'999;
    // The first money figure the app no longer shows: its synchronisation
    // skips a holding whose cost reaches it, for as long as the holding
    // stays so. A buy that takes a holding's cost (what was paid for its
    // shares, fees included) or its value at the buy's price there is
    // refused as an invalid request.
    static constexpr double kFigureLimit = 1e12;

    DevBook(DevDatabase& db, qint64 bookId);
    // The book of a user's portfolio, made on first use.
    static qint64 bookFor(DevDatabase& db, qint64 userId, qint64 porId);

    // Reads a trade as the app sends it (numbers as JSON numbers or digit
    // texts); false when a field is missing or out of range.
    static bool tradeFromJson(const QJsonObject& o, DevTrade* trade, bool requireId);
    static QJsonObject tradeJson(const DevTrade& t, qint64 portfolioId);
    // A holding as a synchronisation sends it, valued at today's prices;
    // liveAssets is the market value of all live holdings of the book (for the weight).
    static QJsonObject holdingJson(const DevHolding& h, qint64 portfolioId, double liveAssets, DevCloses& closes);

    static DevWalk walk(QList<DevTrade> trades);

    Result addTrades(QList<DevTrade> trades);
    Result updateTrade(const DevTrade& edited);
    Result deleteTrade(qint64 transId);
    // Rebuilds every holding of the book from its trades.
    Result regenerate();

    // Rows modified at or after the time (all rows for 0), deleted ones included.
    QList<DevHolding> holdings(qint64 modifiedSinceMs = 0) const;
    QList<DevTrade> trades(qint64 modifiedSinceMs = 0) const;
    // The trades in force, oldest first.
    QList<DevTrade> liveTrades() const;
    // The first trade time ever recorded, deleted trades included.
    QDate firstTradeDate() const;
    // The market value of the live holdings at today's closes.
    double liveAssets(DevCloses& closes) const;
    qint64 bookId() const { return m_bookId; }

private:
    Result replay(const QString& symbol);
    QList<DevTrade> liveTradesOf(const QString& symbol) const;

    DevDatabase& m_db;
    qint64 m_bookId;
};
