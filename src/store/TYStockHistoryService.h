#pragma once
#include "TYSecurity.h"

#include <QList>
#include <QString>
#include <QUrl>

// The maker's K-line endpoint: request URL and the two reply shapes (stock
// bars, fund net values), one TYSecurity per bar.
class TYStockHistoryService
{
public:
    // type: 0 "5M", 1 "10M", 2 "15M", 3 "60M", 4 "DAY", 5 "WEEK", 6 "MONTH",
    // 7 "y", anything else "DAY"; a fund always asks for "n".
    static QUrl kLineUrlForSymbol(const QString& symbol, uint kLineType, bool isStock, int resultCount);
    // Bars of "kList", then today's "stockDayData" bar when present. A bar
    // with a price the figure rule cannot show (TYFigureText::shown) is left out.
    static QList<TYSecurity> parseHistoryDataWithJSONString(const QString& json);
    // Net values of "jzdata": date "yyyyMMdd", closePrice the last field; a
    // net value the figure rule cannot show is left out.
    static QList<TYSecurity> parseFundHistoryDataWithJSONString(const QString& json, const QString& symbol);
    // A copy sorted ascending by the named property (stable); an unknown
    // name leaves the order as it was.
    static QList<TYSecurity> sortResultByPropertyName(const QList<TYSecurity>& list, const QString& propertyName);
    // The "stockDayData" bar alone, when the reply has one that can be shown.
    static std::optional<TYSecurity> shIndexToday(const QString& json);
};
