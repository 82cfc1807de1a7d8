/*
 * Reads and writes the watchlist table through TYDataBaseManager, turning rows into TYSecurity
 * values and back. A read pairs one of the fixed select statements with a column lookup and a row
 * reader; a write binds its arguments in the order of the statement's placeholders. Status carries
 * the life of a row: adding sets 1, removing sets 2, and a quote update reaches only rows at 1.
 * Some operations come in two forms, one without a connection argument and one on a connection the
 * caller already holds, so that a batch can share it.
 */
#include "TYWatchlistService.h"

#include "Clock.h"
#include "TYDataBaseManager.h"
#include "TessalyWidget.h"

namespace {
// Texts travel as bound values; an absent text is stored as "(null)", the way
// the formatted statements have always written it.
QVariant textValue(const QString& text)
{
    // Only a null text is replaced; an empty one stays empty. Symbols must pass through here for
    // lookups as well as for writes, or a row stored under "(null)" would not be found again by
    // the null symbol that made it.
    return text.isNull() ? QStringLiteral("(null)") : text;
}

bool write(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeUpdate(sql, args, {.openFailed = TYDataBaseManager::kOpenFailedErrorLine});
}

// Where a row's columns are: looked up once for a query, not by name on
// every row of a long list.
struct WatchlistColumns
{
    // The select for quotes has no name, markect_id or date columns, so this lookup must cope with
    // columns the result lacks; the fields behind them then read empty.
    explicit WatchlistColumns(const TYResultSet& row)
        : id(row.columnIndex(QStringLiteral("id")))
        , symbol(row.columnIndex(QStringLiteral("symbol_code")))
        , name(row.columnIndex(QStringLiteral("name")))
        , price(row.columnIndex(QStringLiteral("price")))
        , priceFlag(row.columnIndex(QStringLiteral("price_flag")))
        , turnoverRate(row.columnIndex(QStringLiteral("turnover_rate")))
        , markectId(row.columnIndex(QStringLiteral("markect_id")))
        , status(row.columnIndex(QStringLiteral("status")))
        , modifiedDate(row.columnIndex(QStringLiteral("modified_date")))
        , createdDate(row.columnIndex(QStringLiteral("created_date")))
        , watchType(row.columnIndex(QStringLiteral("watch_type")))
        , changeValue(row.columnIndex(QStringLiteral("change_value")))
        , floatRate(row.columnIndex(QStringLiteral("float_rate")))
    {
    }
    int id, symbol, name, price, priceFlag, turnoverRate, markectId, status, modifiedDate, createdDate, watchType,
        changeValue, floatRate;
};

// Takes values by the positions in c, which must come from the same result as rs. The table's
// watch_type lands in the security's type id, and whole numbers are read as long and narrowed to
// 32 bits.
TYSecurity readSecurity(const TYResultSet& rs, const WatchlistColumns& c)
{
    TYSecurity s;
    s.setSecurityId(qint32(rs.longAt(c.id)));
    s.setSymbol(rs.stringAt(c.symbol));
    s.setName(rs.stringAt(c.name));
    s.setMarkectPrice(rs.doubleAt(c.price));
    s.setPriceFlag(rs.boolAt(c.priceFlag));
    s.setTurnoverRate(rs.doubleAt(c.turnoverRate));
    s.setMarkectId(qint32(rs.longAt(c.markectId)));
    s.setStatus(qint32(rs.longAt(c.status)));
    s.setModifiedDateString(rs.stringAt(c.modifiedDate));
    s.setCreatedDateString(rs.stringAt(c.createdDate));
    s.setSecurityTypeId(qint32(rs.longAt(c.watchType)));
    s.setChangeValue(rs.doubleAt(c.changeValue));
    s.setFloatRate(rs.doubleAt(c.floatRate));
    return s;
}

// Made afresh for each query, because the full select and the quote select put the same column at
// different positions.
auto securityReader()
{
    return tyColumnsReader<WatchlistColumns>(readSecurity);
}

// The readers word an unopenable database their own way and have never
// logged a statement that cannot be run.
TYDataBaseManager::CallLog readLog()
{
    return {.openFailed = QStringLiteral("ERROR: FAILED TO OPEN DATABASE FILE."), .failedStatement = false};
}

QList<TYSecurity> query(const QString& sql, const QVariantList& args)
{
    return TYDataBaseManager::executeQuery(sql, args, securityReader(), readLog());
}

// No order is asked for, so the last row that securityWithSymbol picks is simply the last one the
// database hands back.
const QString kSelectBySymbolAndStatus = QStringLiteral("select * from ty_watchlist where symbol_code = ? and status = ?");
const QString kSelectByStatus = QStringLiteral("select * from ty_watchlist where status = ?");
// The columns a quote writes or keeps: the name and the dates of five
// hundred rows cost as much to read as the rest, and a writer needs none.
const QString kSelectQuotedByStatus =
    QStringLiteral("select id, symbol_code, price, price_flag, turnover_rate, status, watch_type, change_value, "
                   "float_rate from ty_watchlist where status = ?");
// The eight placeholders are filled by position from quoteArgs: five figures, the modification
// time, then symbol and status for the where clause. Change the two together, or values land in
// the wrong columns.
const QString kUpdateQuote = QStringLiteral("update ty_watchlist set price = ?, change_value = ?,float_rate = ?, "
                                            "price_flag = ?, turnover_rate = ?, modified_date = ? "
                                            "where symbol_code = ? and status = ?");

// The closing 1 is the status to match, not a value to store: a row removed earlier (status 2)
// keeps its old quote. The price flag is bound as 1 or 0.
QVariantList quoteArgs(const TYSecurity& security, const QString& modifiedDate)
{
    return {security.markectPrice(), security.changeValue(), security.floatRate(), security.priceFlag() ? 1 : 0,
            security.turnoverRate(), modifiedDate, textValue(security.symbol()), 1};
}
} // namespace

QString TYWatchlistService::modifiedDateNow()
{
    return TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Looks for the symbol whatever its status, so a row removed earlier is revived instead of
// doubled. A revived row gets only a new status and modification time; its stored name, price and
// type stay, even if the given security has others.
bool TYWatchlistService::addSecurityToWatchlist(const TYSecurity& security)
{
    // The lookup and the write share one connection.
    std::unique_ptr<TYDatabase> db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine);
    if (!db)
        return false;
    const QVariant symbol = textValue(security.symbol());
    bool exists = false;
    if (std::unique_ptr<TYResultSet> rs = db->executeQuery(QStringLiteral("select * from ty_watchlist where symbol_code = ?"), {symbol})) {
        // One row is enough to decide between update and insert; its contents are not read.
        exists = rs->next();
        rs->close();
    }
    // Taken once, so a new row's modified and created dates are equal.
    const QString stamp = modifiedDateNow();
    bool ok = false;
    if (exists) {
        ok = TYDataBaseManager::executeUpdate(
            *db, QStringLiteral("update ty_watchlist set status = ? , modified_date = ? where symbol_code = ?"),
            {1, stamp, symbol});
    } else {
        // Price flag, markect_id and status are all written as 1, whatever the security holds. The
        // change value and float rate are left out and get their figures from a later
        // updateSecurity.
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
    // Goes by row id, not symbol. The row and its last quote stay in the table, where
    // addSecurityToWatchlist can find them by symbol.
    return write(QStringLiteral("UPDATE ty_watchlist SET status = ? ,modified_date = ? WHERE id = ?"), {2, modifiedDateNow(), securityId});
}

QList<TYSecurity> TYWatchlistService::securitiesInWatchlistWithStatus(qint32 status)
{
    return query(kSelectByStatus, {status});
}

QList<TYSecurity> TYWatchlistService::securitiesInWatchlistWithStatus(qint32 status, TYDatabase& db)
{
    return TYDataBaseManager::executeQuery(db, kSelectByStatus, {status}, securityReader(), readLog());
}

QList<TYSecurity> TYWatchlistService::quotedFieldsInWatchlistWithStatus(qint32 status, TYDatabase& db)
{
    // The columns read cover each figure updateSecurity stores, plus the symbol it matches on, so
    // a security from here can take a new quote and be written back without blanking a column.
    return TYDataBaseManager::executeQuery(db, kSelectQuotedByStatus, {status}, securityReader(), readLog());
}

bool TYWatchlistService::isSecurityAlreadyInWatchlist(const QString& symbol, qint32 status)
{
    return !query(kSelectBySymbolAndStatus, {textValue(symbol), status}).isEmpty();
}

std::optional<TYSecurity> TYWatchlistService::securityWithSymbol(const QString& symbol, qint32 status)
{
    return TYDataBaseManager::queryLast(kSelectBySymbolAndStatus, {textValue(symbol), status}, securityReader(),
                                        readLog());
}

bool TYWatchlistService::updateSecurity(const TYSecurity& security)
{
    return write(kUpdateQuote, quoteArgs(security, modifiedDateNow()));
}

bool TYWatchlistService::updateSecurity(const TYSecurity& security, TYDatabase& db, const QString& modifiedDate)
{
    // Neither begins nor commits a transaction; that remains with the caller who owns db.
    return TYDataBaseManager::executeUpdate(db, kUpdateQuote, quoteArgs(security, modifiedDate));
}
