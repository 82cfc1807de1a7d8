/*
 * Runs the SQL for stored holdings and turns rows into TYPositionEntity records. Full-row queries
 * go through positionReader(), which pairs one column lookup with readPosition(), while the two
 * narrower reads take their columns by name. Where a call comes in two forms, one works on the
 * caller's TYDatabase and so inside its transaction; both forms run the same statement, so their
 * results cannot drift apart. The reads skip deleted rows, but the price update does not.
 */
#include "TYPositionService.h"

#include "Log.h"
#include "TYDataBaseManager.h"

namespace {
// Where a holding's columns are in a query's rows: looked up once for a read
// of many rows rather than by name on each.
struct PositionColumns
{
    // Looks up every column that readPosition() uses, so it suits the "select *" queries and not
    // one with a shorter column list. A new column needs an entry here, a member below and a
    // setter call in readPosition().
    explicit PositionColumns(const TYResultSet& row)
        : posId(row.columnIndex(QStringLiteral("pos_id")))
        , portfolioId(row.columnIndex(QStringLiteral("portfolio_id")))
        , symbol(row.columnIndex(QStringLiteral("symbol")))
        , name(row.columnIndex(QStringLiteral("name")))
        , buyCost(row.columnIndex(QStringLiteral("buy_cost")))
        , totalCost(row.columnIndex(QStringLiteral("total_cost")))
        , amount(row.columnIndex(QStringLiteral("amount")))
        , profit(row.columnIndex(QStringLiteral("profit")))
        , rate(row.columnIndex(QStringLiteral("rate")))
        , securityType(row.columnIndex(QStringLiteral("security_type")))
        , risk(row.columnIndex(QStringLiteral("risk")))
        , status(row.columnIndex(QStringLiteral("status")))
        , weight(row.columnIndex(QStringLiteral("weight")))
        , createdTime(row.columnIndex(QStringLiteral("created_time")))
        , modifiedTime(row.columnIndex(QStringLiteral("modified_time")))
        , startTime(row.columnIndex(QStringLiteral("start_time")))
        , endTime(row.columnIndex(QStringLiteral("end_time")))
        , totalAmount(row.columnIndex(QStringLiteral("total_amount")))
        , earnPoint(row.columnIndex(QStringLiteral("earn_point")))
        , cutPoint(row.columnIndex(QStringLiteral("cut_point")))
        , isDeleted(row.columnIndex(QStringLiteral("is_deleted")))
        , price(row.columnIndex(QStringLiteral("price")))
        , assets(row.columnIndex(QStringLiteral("assets")))
    {
    }
    int posId, portfolioId, symbol, name, buyCost, totalCost, amount, profit, rate, securityType, risk, status, weight,
        createdTime, modifiedTime, startTime, endTime, totalAmount, earnPoint, cutPoint, isDeleted, price, assets;
};

// The indexes in c must come from the same query as row, since another select list may put the
// columns elsewhere.
TYPositionEntity readPosition(const TYResultSet& row, const PositionColumns& c)
{
    TYPositionEntity p;
    p.setPos_id(row.longAt(c.posId));
    p.setPortfolio_id(row.longAt(c.portfolioId));
    p.setSymbol(row.stringAt(c.symbol));
    p.setName(row.stringAt(c.name));
    p.setBuy_cost(row.doubleAt(c.buyCost));
    p.setTotal_cost(row.doubleAt(c.totalCost));
    p.setAmount(row.longAt(c.amount));
    p.setProfit(row.doubleAt(c.profit));
    p.setRate(row.doubleAt(c.rate));
    p.setSecurity_type(row.stringAt(c.securityType));
    // The column is read as a 64-bit integer and narrowed here, because the record holds risk in
    // 32 bits.
    p.setRisk(qint32(row.longAt(c.risk)));
    p.setStatus(row.stringAt(c.status));
    p.setWeight(row.doubleAt(c.weight));
    p.setCreatedTime(row.stringAt(c.createdTime));
    p.setModifiedTime(row.stringAt(c.modifiedTime));
    p.setStart_time(row.stringAt(c.startTime));
    p.setEnd_time(row.stringAt(c.endTime));
    p.setTotal_amount(row.longAt(c.totalAmount));
    p.setEarnpoint(row.doubleAt(c.earnPoint));
    p.setCutpoint(row.doubleAt(c.cutPoint));
    p.setIsDeleted(row.boolAt(c.isDeleted));
    p.setPrice(row.doubleAt(c.price));
    p.setAssets(row.doubleAt(c.assets));
    return p;
}

// Makes a new reader for each query, so that column positions are not carried from one statement
// to another. The return type is deduced, so this definition has to stay above its callers.
auto positionReader()
{
    return tyColumnsReader<PositionColumns>(readPosition);
}

QList<TYPositionEntity> readPositions(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeQuery(sql, args, positionReader());
}

// For queries where several rows may match but one record is wanted. The statements passed in have
// no "order by", so which row counts as last is left to the database's reading order.
std::optional<TYPositionEntity> readLastPosition(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::queryLast(sql, args, positionReader());
}
} // namespace

namespace {
// DISTINCT compares whole rows here, so two holdings that differ in any column, such as pos_id,
// are both returned.
const QString kPositionsWithStatus = QStringLiteral("select DISTINCT * from t_position where status = ? and is_deleted = 0");
} // namespace

QList<TYPositionEntity> TYPositionService::positionWithStatus(const QString& status)
{
    return readPositions(kPositionsWithStatus, {status});
}

QList<TYPositionEntity> TYPositionService::positionWithStatus(const QString& status, TYDatabase& db)
{
    return TYDataBaseManager::executeQuery(db, kPositionsWithStatus, {status}, positionReader());
}

std::optional<TYPositionEntity> TYPositionService::positionWithPosId(qint64 posId)
{
    return readLastPosition(QStringLiteral("select * from t_position where pos_id = ? and is_deleted = 0"), {posId});
}

QList<TYPositionEntity> TYPositionService::positionWithSymbol(const QString& symbol)
{
    // The wildcard is joined on in SQL, so the text stays a bound argument: "60" becomes the
    // pattern "60%" and finds "600000" but not "160000". An empty text leaves just "%", which
    // matches every symbol that is not null.
    return readPositions(QStringLiteral("select DISTINCT * from t_position where symbol like ? || '%' and is_deleted = 0"), {symbol});
}

QList<TYPositionEntity> TYPositionService::positionWithName(const QString& name)
{
    return readPositions(QStringLiteral("select DISTINCT * from t_position where name like ? || '%' and is_deleted = 0"), {name});
}

std::optional<TYPositionEntity> TYPositionService::positionWithSymbol(const QString& symbol, const QString& status)
{
    // Unlike the overload with one argument, this compares the whole symbol, so "60" does not find
    // "600000".
    return readLastPosition(QStringLiteral("select * from t_position where symbol = ? and status = ? and is_deleted = 0"), {symbol, status});
}

namespace {
// The placeholders are filled by position; a change to their order must be made in priceArgs()
// too.
const QString kUpdatePrice = QStringLiteral("UPDATE t_position SET price = ?,assets = ? where symbol = ? and status = 'LIVE'");

QVariantList priceArgs(const TYPositionEntity& position)
{
    // A price of 12.5 and an amount of 200 store assets of 2500. The amount is taken from the
    // record passed in and not from the table, so the caller must have filled it in.
    return {position.price(), position.price() * double(position.amount()), position.symbol()};
}
} // namespace

bool TYPositionService::updatePosition(const TYPositionEntity& position)
{
    // Only this form opens a connection itself, so only it has to choose how a failed open is
    // reported.
    return TYDataBaseManager::executeUpdate(kUpdatePrice, priceArgs(position),
                                            {.openFailed = TYDataBaseManager::kOpenFailedErrorLine});
}

bool TYPositionService::updatePosition(const TYPositionEntity& position, TYDatabase& db)
{
    return TYDataBaseManager::executeUpdate(db, kUpdatePrice, priceArgs(position));
}

QList<TYPositionEntity> TYPositionService::livePositionsInTableOrder(TYDatabase& db)
{
    // The whole row of a thousand holdings cost as much to read as the
    // prices cost to write.
    return TYDataBaseManager::executeQuery(
        db,
        QStringLiteral("select pos_id, symbol, security_type, amount, price from t_position"
                       " where status = 'LIVE' and is_deleted = 0 order by pos_id"),
        {}, [](const TYResultSet& row) {
            // Read by name because PositionColumns expects the full row. The other fields of the
            // record keep their defaults, so it must not be used as a complete holding.
            TYPositionEntity p;
            p.setPos_id(row.longForColumn(QStringLiteral("pos_id")));
            p.setSymbol(row.stringForColumn(QStringLiteral("symbol")));
            p.setSecurity_type(row.stringForColumn(QStringLiteral("security_type")));
            p.setAmount(row.longForColumn(QStringLiteral("amount")));
            p.setPrice(row.doubleForColumn(QStringLiteral("price")));
            return p;
        });
}

double TYPositionService::lastPriceForPosition(qint64 posId)
{
    auto db = TYDataBaseManager::openConnection();
    // A failed open gives the same 0.0 as a missing row or a stored price of zero; callers cannot
    // tell these apart from the result.
    if (!db)
        return 0.0;
    const double price = lastPriceForPosition(posId, *db);
    // The result set was local to the overload and has gone out of scope by now, so the connection
    // is closed after its query has ended.
    db->close();
    return price;
}

double TYPositionService::lastPriceForPosition(qint64 posId, TYDatabase& db)
{
    const QString sql = QStringLiteral("select price from t_position where status = 'LIVE' and pos_id = ? and is_deleted = 0");
    auto rs = db.executeQuery(sql, {posId});
    // A failed statement is logged and then looks to the caller like a holding without a price.
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(db.lastFailedStatement()));
        return 0.0;
    }
    // Stays 0.0 when no row matches; if several do, each overwrites the one before and the last
    // read remains.
    double price = 0.0;
    while (rs->next())
        price = rs->doubleForColumn(QStringLiteral("price"));
    return price;
}
