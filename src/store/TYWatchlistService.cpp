#include "TYWatchlistService.h"

#include "Clock.h"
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

bool write(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeUpdate(sql, args, {.openFailed = TYDataBaseManager::kOpenFailedErrorLine});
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

// The readers word an unopenable database their own way and have never
// logged a statement that cannot be run.
TYDataBaseManager::CallLog readLog()
{
    return {.openFailed = QStringLiteral("ERROR: FAILED TO OPEN DATABASE FILE."), .failedStatement = false};
}

QList<TYSecurity> query(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeQuery(sql, args, securityFromRow, readLog());
}

const QString kSelectBySymbolAndStatus = QStringLiteral("select * from ty_watchlist where symbol_code = ? and status = ?");
} // namespace

bool TYWatchlistService::addSecurityToWatchlist(const TYSecurity& security)
{
    // The lookup and the write share one connection.
    std::unique_ptr<TYDatabase> db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine);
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
        ok = TYDataBaseManager::executeUpdate(
            *db, QStringLiteral("update ty_watchlist set status = ? , modified_date = ? where symbol_code = ?"),
            {1, stamp, symbol});
    } else {
        ok = TYDataBaseManager::executeUpdate(
            *db,
            QStringLiteral("INSERT INTO ty_watchlist(symbol_code,price,price_flag,turnover_rate,name,markect_id,"
                           "status,modified_date,created_date,watch_type) VALUES(?,?,?,?,?,?,?,?,?,?)"),
            {symbol, security.markectPrice(), 1, security.turnoverRate(), textValue(security.name()), 1, 1, stamp,
             stamp, security.securityTypeId()});
    }
    db->close();
    return ok;
}

bool TYWatchlistService::removeSecurityFromWatchlist(qint32 securityId)
{
    return write(QStringLiteral("UPDATE ty_watchlist SET status = ? ,modified_date = ? WHERE id = ?"), {2, now(), securityId});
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
    return TYDataBaseManager::queryLast(kSelectBySymbolAndStatus, {textValue(symbol), status}, securityFromRow,
                                        readLog());
}

bool TYWatchlistService::updateSecurity(const TYSecurity& security)
{
    return write(QStringLiteral("update ty_watchlist set price = ?, change_value = ?,float_rate = ?, "
                                "price_flag = ?, turnover_rate = ?, modified_date = ? "
                                "where symbol_code = ? and status = ?"),
                 {security.markectPrice(), security.changeValue(), security.floatRate(), security.priceFlag() ? 1 : 0,
                  security.turnoverRate(), now(), textValue(security.symbol()), 1});
}
