/*
 * Builds the request address for chart history and turns the replies into TYSecurity records,
 * without sending anything itself. Both stock paths, the bar list and the single bar of the day,
 * go through barFrom and then pricesShown, so they read and refuse bars by the same rules. Fund
 * replies hold comma-separated texts instead of objects and have their own parser, which shares
 * only the price check. Malformed JSON or a missing member ends in an empty result, not an error.
 * Sorting is a separate step the caller asks for.
 */
#include "TYStockHistoryService.h"

#include "Endpoints.h"
#include "NumberCast.h"
#include "TYFigureText.h"
#include "TYNumberText.h"
#include "TYStockQuoteService.h"
#include "TessalyWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <algorithm>
#include <cmath>

namespace {
// The type is unsigned, so a negative number passed in becomes a very large one and also ends at
// "DAY".
QString periodFor(uint type)
{
    switch (type) {
    case 0: return QStringLiteral("5M");
    case 1: return QStringLiteral("10M");
    case 2: return QStringLiteral("15M");
    case 3: return QStringLiteral("60M");
    case 5: return QStringLiteral("WEEK");
    case 6: return QStringLiteral("MONTH");
    case 7: return QStringLiteral("y");
    default: return QStringLiteral("DAY");
    }
}

// A missing key, null, bool, array or object reads 0, while text goes through figureValue, whose
// NaN survives so that pricesShown can drop the bar.
double number(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
    // A figure sent as "NaN" or "inf" reads NaN, not 0: a bar of such a
    // price is left out below rather than drawn as a candle at 0.00.
    if (v.isString())
        return TYNumberText::figureValue(v.toString());
    return 0.0;
}

QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    // 17 significant digits are enough to tell any two doubles apart; the default of 6 would turn
    // 20240105 into "2.02401e+07".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return {};
}

// Copies one reply object into a record without judging it; callers must run pricesShown on the
// result. A date that is neither number nor text leaves dateString null.
TYSecurity barFrom(const QJsonObject& o)
{
    TYSecurity bar;
    const QJsonValue date = o.value(QLatin1String("date"));
    if (date.isDouble()) {
        // A date that no integer holds is no date at all.
        if (const std::optional<qint64> day = NumberCast::checked<qint64>(date.toDouble()))
            bar.setDateString(QString::number(*day));
    } else if (date.isString()) {
        bar.setDateString(date.toString());
    }
    bar.setTimeString(text(o, "time"));
    bar.setSymbol(text(o, "fdm"));
    bar.setDealsVolume(number(o, "cjje"));
    bar.setDealsNumber(number(o, "cjsl"));
    bar.setOpenPrice(number(o, "jrkp"));
    bar.setHighPrice(number(o, "zgcj"));
    bar.setLowPrice(number(o, "zdcj"));
    bar.setClosePrice(number(o, "zjcj"));
    bar.setLastPrice(number(o, "zrsp"));
    bar.setM5(number(o, "m5"));
    bar.setM10(number(o, "m10"));
    bar.setM20(number(o, "m20"));
    bar.setVm5(number(o, "vm5"));
    bar.setVm10(number(o, "vm10"));
    return bar;
}

// A price no figure label can show (the figure rule's bound, or beyond, or
// a text that reads as no number) is none to draw either: a price axis
// stepped across 1e308 could not be labelled, and the candle would stand for
// a price nobody quoted. Nor is one below zero, which no trade was ever made
// at.
bool quotable(double price)
{
    return TYFigureText::shown(price) && price >= 0;
}

// Only the four candle prices decide. A volume or average that reads NaN does not remove the bar.
bool pricesShown(const TYSecurity& bar)
{
    for (double price : {bar.openPrice(), bar.highPrice(), bar.lowPrice(), bar.closePrice()})
        if (!quotable(price))
            return false;
    return true;
}

// Text that is not JSON, or whose top level is an array, gives an empty object, so callers can
// look up members without an error branch.
QJsonObject replyObject(const QString& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}
} // namespace

// The five values go into one arg() call on purpose. An escaped symbol may contain text such as
// "%3D", and chained arg() calls would take its "%3" for the period's placeholder.
QUrl TYStockHistoryService::kLineUrlForSymbol(const QString& symbol, uint kLineType, bool isStock, int resultCount)
{
    const QString op = isStock ? QStringLiteral("StocksHistoryData") : QStringLiteral("FundsHistoryData");
    const QString fullcode = isStock ? symbol : TessalyWidget::shortSymbol(symbol);
    const QString period = isStock ? periodFor(kLineType) : QStringLiteral("n");
    // The symbol may come from a feed reply: escaped, it cannot add query keys.
    const QString query = QStringLiteral("?op=%1&fullcode=%2&period=%3&num=%4&date=%5&type=dwjz&bAnda=b&fast=true")
                              .arg(op, TYStockQuoteService::percentEscape(fullcode), period,
                                   QString::number(resultCount), QString());
    return QUrl(Endpoints::kchartUrl() + query);
}

QList<TYSecurity> TYStockHistoryService::parseHistoryDataWithJSONString(const QString& json)
{
    QList<TYSecurity> bars;
    const QJsonObject reply = replyObject(json);
    const QJsonArray list = reply.value(QLatin1String("kList")).toArray();
    for (const QJsonValue& item : list) {
        if (!item.isObject())
            continue;
        const TYSecurity bar = barFrom(item.toObject());
        if (pricesShown(bar))
            bars.append(bar);
    }
    // The day's bar goes last whatever its date. shIndexToday parses the text again by itself, so
    // it also works when called alone.
    if (const std::optional<TYSecurity> today = shIndexToday(json))
        bars.append(*today);
    return bars;
}

std::optional<TYSecurity> TYStockHistoryService::shIndexToday(const QString& json)
{
    const QJsonValue day = replyObject(json).value(QLatin1String("stockDayData"));
    if (!day.isObject())
        return std::nullopt;
    const TYSecurity bar = barFrom(day.toObject());
    if (!pricesShown(bar))
        return std::nullopt;
    return bar;
}

// Only the first and last fields of an entry count: "2024-01-05,1.234" gives dateString "20240105"
// and closePrice 1.234, and fields between them are ignored. split() returns at least one field
// even for an empty text, so first() and last() always have an element.
QList<TYSecurity> TYStockHistoryService::parseFundHistoryDataWithJSONString(const QString& json, const QString& symbol)
{
    QList<TYSecurity> points;
    const QJsonArray list = replyObject(json).value(QLatin1String("jzdata")).toArray();
    for (const QJsonValue& item : list) {
        if (!item.isString())
            continue;
        const QStringList fields = item.toString().split(QLatin1Char(','));
        TYSecurity point;
        point.setClosePrice(TYNumberText::figureValue(fields.last()));
        if (!quotable(point.closePrice()))
            continue;
        point.setSymbol(symbol);
        const QDateTime date = TessalyWidget::dateFromString(fields.first(), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            point.setDateString(TessalyWidget::stringFromDate(date, QStringLiteral("yyyyMMdd")));
        // A point whose date cannot be read is still kept, with a null dateString; only its price
        // can exclude it.
        points.append(point);
    }
    return points;
}

QList<TYSecurity> TYStockHistoryService::sortResultByPropertyName(const QList<TYSecurity>& list,
                                                                  const QString& propertyName)
{
    QList<TYSecurity> sorted = list;
    const QMetaObject& meta = TYSecurity::staticMetaObject;
    const int index = meta.indexOfProperty(propertyName.toLatin1().constData());
    if (index < 0)
        return sorted;
    const QMetaProperty property = meta.property(index);
    // Both sides read the same property, so their types match: doubles compare as numbers (9
    // before 10), texts by character ("10" before "9"). Stability keeps records with equal values
    // in their incoming order.
    std::stable_sort(sorted.begin(), sorted.end(), [&property](const TYSecurity& a, const TYSecurity& b) {
        const QVariant va = property.readOnGadget(&a);
        const QVariant vb = property.readOnGadget(&b);
        return QVariant::compare(va, vb) == QPartialOrdering::Less;
    });
    return sorted;
}
