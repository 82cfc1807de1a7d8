#pragma once
#include "TYPortfolioEntity.h"

#include <QJsonValue>
#include <QList>

// Parses the community portfolios of the server's replies. Portfolios are
// held by the screens that show them and never stored.
class TYPortfolioService
{
public:
    // One record per portfolio object of the array, in order; a value that
    // is not an array gives none, a non-object element is skipped.
    static QList<TYPortfolioEntity> parsePortfolioListString(const QJsonValue& portfolios);
};
