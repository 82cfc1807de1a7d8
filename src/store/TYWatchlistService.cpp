#include "TYWatchlistService.h"

#include "Clock.h"
#include "Log.h"
#include "TYDataBaseManager.h"
#include "TessalyWidget.h"

namespace {
QString now()
{
    return TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Texts travel as bound values; an absent text is stored as "(null)", the way
// the formatted statements have always written it.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

std::unique_ptr<TYDatabase> openForWriting()
{
    std::unique_ptr<TYDatabase> db = TYDataBaseManager::dataBaseConnectionWithFileName(TYDataBaseManager::kDatabaseFileName);
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: Failed to open database"));
        return nullptr;
    }
    return db;
}

std::unique_ptr<TYDatabase> openForReading()
{
    std::unique_ptr<TYDatabase> db = TYDataBaseManager::dataBaseConnectionWithFileName(TYDataBaseManager::kDatabaseFileName);
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: FAILED TO OPEN DATABASE FILE."));
        return nullptr;
    }
    return db;
}

bool execute(TYDatabase& db, const QString& sql, const QVariantList& args)
{
    if (db.executeUpdate(sql, args))
        return true;
    tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
    return false;
}

TYSecurity securityFromRow(const TYResultSet& rs)
{
    TYSecurity s;
    s.setSecurityId(rs.intForColumn(QStringLiteral("id")));
    s.setSymbol(rs.stringForColumn(QStringLiteral("symbol_code")));
    s.setName(rs.stringForColumn(QStringLiteral("name")));
    s.setMarkectPrice(rs.doubleForColumn(QStringLiteral("price")));
    s.setPriceFlag(rs.boolForColumn(QStringLiteral("price_flag")));
    s.setTurnoverRate(rs.doubleForColumn(QStringLiteral("turnover_rate")));
    s.setMarkectId(rs.intForColumn(QStringLiteral("markect_id")));
    s.setStatus(rs.intForColumn(QStringLiteral("status")));
    s.setModifiedDateString(rs.stringForColumn(QStringLiteral("modified_date")));
    s.setCreatedDateString(rs.stringForColumn(QStringLiteral("created_date")));
    s.setSecurityTypeId(rs.intForColumn(QStringLiteral("watch_type")));
    s.setChangeValue(rs.doubleForColumn(QStringLiteral("change_value")));
    s.setFloatRate(rs.doubleForColumn(QStringLiteral("float_rate")));
    return s;
}

QList<TYSecurity> query(const QString& sql, const QVariantList& args)
{
    QList<TYSecurity> rows;
    std::unique_ptr<TYDatabase> db = openForReading();
    if (!db)
        return rows;
    if (std::unique_ptr<TYResultSet> rs = db->executeQuery(sql, args)) {
        while (rs->next())
            rows.append(securityFromRow(*rs));
        rs->close();
    }
    db->close();
    return rows;
}

const QString kSelectBySymbolAndStatus = QStringLiteral("select * from ty_watchlist where symbol_code = ? and status = ?");
} // namespace

bool TYWatchlistService::addSecurityToWatchlist(const TYSecurity& security)
{
    std::unique_ptr<TYDatabase> db = openForWriting();
    if (!db)
        return false;
    const QVariant symbol = textValue(security.symbol());
    bool exists = false;
    if (std::unique_ptr<TYResultSet> rs = db->executeQuery(QStringLiteral("select * from ty_watchlist where symbol_code = ?"), {symbol})) {
        exists = rs->next();
        rs->close();
    }
    const QString stamp = now();
    bool ok = false;
    if (exists) {
        ok = execute(*db, QStringLiteral("update ty_watchlist set status = ? , modified_date = ? where symbol_code = ?"),
                     {1, stamp, symbol});
    } else {
        ok = execute(*db,
                     QStringLiteral("INSERT INTO ty_watchlist(symbol_code,price,price_flag,turnover_rate,name,markect_id,"
                                    "status,modified_date,created_date,watch_type) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                     {symbol, security.markectPrice(), 1, security.turnoverRate(), textValue(security.name()), 1, 1,
                      stamp, stamp, security.securityTypeId()});
    }
    db->close();
    return ok;
}

bool TYWatchlistService::removeSecurityFromWatchlist(qint32 securityId)
{
    std::unique_ptr<TYDatabase> db = openForWriting();
    if (!db)
        return false;
    const bool ok = execute(*db, QStringLiteral("UPDATE ty_watchlist SET status = ? ,modified_date = ? WHERE id = ?"),
                            {2, now(), securityId});
    db->close();
    return ok;
}

QList<TYSecurity> TYWatchlistService::securitiesInWatchlistWithStatus(qint32 status)
{
    return query(QStringLiteral("select * from ty_watchlist where status = ?"), {status});
}

bool TYWatchlistService::isSecurityAlreadyInWatchlist(const QString& symbol, qint32 status)
{
    return !query(kSelectBySymbolAndStatus, {textValue(symbol), status}).isEmpty();
}

std::optional<TYSecurity> TYWatchlistService::securityWithSymbol(const QString& symbol, qint32 status)
{
    const QList<TYSecurity> rows = query(kSelectBySymbolAndStatus, {textValue(symbol), status});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.last();
}

bool TYWatchlistService::updateSecurity(const TYSecurity& security)
{
    std::unique_ptr<TYDatabase> db = openForWriting();
    if (!db)
        return false;
    const bool ok = execute(*db,
                            QStringLiteral("update ty_watchlist set price = ?, change_value = ?,float_rate = ?, "
                                           "price_flag = ?, turnover_rate = ?, modified_date = ? "
                                           "where symbol_code = ? and status = ?"),
                            {security.markectPrice(), security.changeValue(), security.floatRate(),
                             security.priceFlag() ? 1 : 0, security.turnoverRate(), now(),
                             textValue(security.symbol()), 1});
    db->close();
    return ok;
}
