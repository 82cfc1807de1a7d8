#include "TYPositionService.h"

#include "Log.h"
#include "TYDataBaseManager.h"

namespace {
QList<TYPositionEntity> readPositions(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeQuery(sql, args, TYPositionService::positionFromRow);
}

std::optional<TYPositionEntity> readLastPosition(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::queryLast(sql, args, TYPositionService::positionFromRow);
}
} // namespace

TYPositionEntity TYPositionService::positionFromRow(const TYResultSet& row)
{
    TYPositionEntity p;
    p.setPos_id(row.longForColumn(QStringLiteral("pos_id")));
    p.setPortfolio_id(row.longForColumn(QStringLiteral("portfolio_id")));
    p.setSymbol(row.stringForColumn(QStringLiteral("symbol")));
    p.setName(row.stringForColumn(QStringLiteral("name")));
    p.setBuy_cost(row.doubleForColumn(QStringLiteral("buy_cost")));
    p.setTotal_cost(row.doubleForColumn(QStringLiteral("total_cost")));
    p.setAmount(row.longForColumn(QStringLiteral("amount")));
    p.setProfit(row.doubleForColumn(QStringLiteral("profit")));
    p.setRate(row.doubleForColumn(QStringLiteral("rate")));
    p.setSecurity_type(row.stringForColumn(QStringLiteral("security_type")));
    p.setRisk(row.intForColumn(QStringLiteral("risk")));
    p.setStatus(row.stringForColumn(QStringLiteral("status")));
    p.setWeight(row.doubleForColumn(QStringLiteral("weight")));
    p.setCreatedTime(row.stringForColumn(QStringLiteral("created_time")));
    p.setModifiedTime(row.stringForColumn(QStringLiteral("modified_time")));
    p.setStart_time(row.stringForColumn(QStringLiteral("start_time")));
    p.setEnd_time(row.stringForColumn(QStringLiteral("end_time")));
    p.setTotal_amount(row.longForColumn(QStringLiteral("total_amount")));
    p.setEarnpoint(row.doubleForColumn(QStringLiteral("earn_point")));
    p.setCutpoint(row.doubleForColumn(QStringLiteral("cut_point")));
    p.setIsDeleted(row.boolForColumn(QStringLiteral("is_deleted")));
    p.setPrice(row.doubleForColumn(QStringLiteral("price")));
    p.setAssets(row.doubleForColumn(QStringLiteral("assets")));
    return p;
}

namespace {
const QString kPositionsWithStatus = QStringLiteral("select DISTINCT * from t_position where status = ? and is_deleted = 0");
} // namespace

QList<TYPositionEntity> TYPositionService::positionWithStatus(const QString& status)
{
    return readPositions(kPositionsWithStatus, {status});
}

QList<TYPositionEntity> TYPositionService::positionWithStatus(const QString& status, TYDatabase& db)
{
    return TYDataBaseManager::executeQuery(db, kPositionsWithStatus, {status}, positionFromRow);
}

std::optional<TYPositionEntity> TYPositionService::positionWithPosId(qint64 posId)
{
    return readLastPosition(QStringLiteral("select * from t_position where pos_id = ? and is_deleted = 0"), {posId});
}

QList<TYPositionEntity> TYPositionService::positionWithSymbol(const QString& symbol)
{
    return readPositions(QStringLiteral("select DISTINCT * from t_position where symbol like ? || '%' and is_deleted = 0"), {symbol});
}

QList<TYPositionEntity> TYPositionService::positionWithName(const QString& name)
{
    return readPositions(QStringLiteral("select DISTINCT * from t_position where name like ? || '%' and is_deleted = 0"), {name});
}

std::optional<TYPositionEntity> TYPositionService::positionWithSymbol(const QString& symbol, const QString& status)
{
    return readLastPosition(QStringLiteral("select * from t_position where symbol = ? and status = ? and is_deleted = 0"), {symbol, status});
}

namespace {
const QString kUpdatePrice = QStringLiteral("UPDATE t_position SET price = ?,assets = ? where symbol = ? and status = 'LIVE'");

QVariantList priceArgs(const TYPositionEntity& position)
{
    return {position.price(), position.price() * double(position.amount()), position.symbol()};
}
} // namespace

bool TYPositionService::updatePosition(const TYPositionEntity& position)
{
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
    if (!db)
        return 0.0;
    const double price = lastPriceForPosition(posId, *db);
    db->close();
    return price;
}

double TYPositionService::lastPriceForPosition(qint64 posId, TYDatabase& db)
{
    const QString sql = QStringLiteral("select price from t_position where status = 'LIVE' and pos_id = ? and is_deleted = 0");
    auto rs = db.executeQuery(sql, {posId});
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(db.lastFailedStatement()));
        return 0.0;
    }
    double price = 0.0;
    while (rs->next())
        price = rs->doubleForColumn(QStringLiteral("price"));
    return price;
}
