#pragma once
#include "TYSecurity.h"

#include <QList>
#include <QString>
#include <optional>

// The user's watchlist, table "ty_watchlist" of the local database. Rows are
// never deleted: removing sets status 2, adding the symbol again sets it back
// to 1. Every call opens its own connection and binds its values.
class TYWatchlistService
{
public:
    static bool addSecurityToWatchlist(const TYSecurity& security);
    static bool removeSecurityFromWatchlist(qint32 securityId);
    static QList<TYSecurity> securitiesInWatchlistWithStatus(qint32 status);
    static bool isSecurityAlreadyInWatchlist(const QString& symbol, qint32 status);
    // The last matching row, or absent.
    static std::optional<TYSecurity> securityWithSymbol(const QString& symbol, qint32 status);
    // Stores the quote fields in the active row of the security's symbol.
    static bool updateSecurity(const TYSecurity& security);
};
