#pragma once
#include "TYSecurity.h"

#include <QList>
#include <QString>
#include <optional>

class TYDatabase;

// The user's watchlist, table "ty_watchlist" of the local database. Rows are
// never deleted: removing sets status 2, adding the symbol again sets it back
// to 1. Every call opens its own connection and binds its values.
class TYWatchlistService
{
public:
    static bool addSecurityToWatchlist(const TYSecurity& security);
    static bool removeSecurityFromWatchlist(qint32 securityId);
    static QList<TYSecurity> securitiesInWatchlistWithStatus(qint32 status);
    // The same on a caller's open connection, shared with its other work.
    static QList<TYSecurity> securitiesInWatchlistWithStatus(qint32 status, TYDatabase& db);
    // The same rows with only the fields a quote writes or keeps read (id,
    // symbol, status, type and the quote's figures); the others read empty.
    static QList<TYSecurity> quotedFieldsInWatchlistWithStatus(qint32 status, TYDatabase& db);
    static bool isSecurityAlreadyInWatchlist(const QString& symbol, qint32 status);
    // The last matching row, or absent.
    static std::optional<TYSecurity> securityWithSymbol(const QString& symbol, qint32 status);
    // Stores the quote fields in the active row of the security's symbol.
    static bool updateSecurity(const TYSecurity& security);
    // The same on a caller's open connection (inside its transaction), with
    // the modification time the caller gives (one for a whole reply: reading
    // the clock costs a look at the time zone); a failure is logged and
    // leaves the reason on the connection.
    static bool updateSecurity(const TYSecurity& security, TYDatabase& db, const QString& modifiedDate);
    // The modification time every writer stamps on a row: now, as
    // "yyyy-MM-dd HH:mm:ss".
    static QString modifiedDateNow();
};
