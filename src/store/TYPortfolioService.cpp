/*
 * Turns the server's JSON array of portfolios into entities, one object at a time. Each object
 * first has to show readable ids; then its nested parts go through the TYSyncService parsers, and
 * last its plain values are read through TYJsonValue. A nested part is set only when its check
 * finds something, so the entity's has...() answers stay meaningful. No state is kept between
 * calls.
 */
#include "TYPortfolioService.h"

#include "Log.h"
#include "TYJsonValue.h"
#include "TYSyncService.h"

#include <QJsonArray>
#include <QJsonObject>

QList<TYPortfolioEntity> TYPortfolioService::parsePortfolioListString(const QJsonValue& portfolios)
{
    QList<TYPortfolioEntity> out;
    if (!portfolios.isArray())
        return out;
    const QJsonArray items = portfolios.toArray();
    for (const QJsonValue& item : items) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        // Reads a key of the current object; a key that is missing gives an undefined value, which
        // the readers below receive as it is.
        auto v = [&](const char* key) { return o.value(QLatin1String(key)); };
        // The sync parsers are handed lists, while these parts come as single objects. An object
        // {...} is therefore passed on as [{...}], and anything else as a null value.
        auto wrapped = [&](const char* key) {
            const QJsonValue value = v(key);
            return value.isObject() ? QJsonValue(QJsonArray{value}) : QJsonValue();
        };
        // A portfolio whose own id or owner cannot be read exactly would open,
        // or be taken for, another one: it is left out.
        const auto porId = TYJsonValue::wholeValue(v("por_id"));
        const auto pfuserId = TYJsonValue::wholeValue(v("pfuserId"));
        const auto owner = TYJsonValue::wholeValue(v("owner"));
        // Asks whether each number could be read, not whether it is non-zero. It comes before the
        // nested parsing, so a skipped portfolio costs no further work.
        if (!porId || !pfuserId || !owner) {
            tyLog(QStringLiteral("a portfolio skipped: its id or owner is not a whole number in range"));
            continue;
        }
        TYPortfolioEntity p;

        const auto analysis = TYSyncService::parsePFAnalysisSyncResponse(wrapped("analysis"));
        // The check is needed before last(), which must not be called on an empty list.
        if (!analysis.isEmpty())
            p.setPfAnalysis(analysis.last());
        const auto lastTrans = TYSyncService::parseTransactionSyncResponse(wrapped("lastTrans"));
        if (!lastTrans.isEmpty())
            p.setLastTransaction(lastTrans.first());
        // Handed over without an array check of its own, unlike rates and orders below; only the
        // parsed result is tested.
        const auto holdings = TYSyncService::parsePositionSyncResponse(v("holdings"));
        if (!holdings.isEmpty())
            p.setHoldings(holdings);
        const auto traders = TYSyncService::parseTraderSyncResponse(wrapped("ownerprofile"));
        if (!traders.isEmpty())
            p.setTrader(traders.last());
        const QJsonValue rates = v("rateslist");
        if (rates.isArray() && !rates.toArray().isEmpty())
            p.setRates(TYSyncService::parsePFRatesSyncResponse(rates));
        const QJsonValue orders = v("orders");
        if (orders.isArray() && !orders.toArray().isEmpty())
            p.setOrders(TYSyncService::parseOrderSyncResponse(orders));

        // Dereferencing porId here, and pfuserId and owner below, relies on the guard above having
        // passed.
        p.setPor_id(*porId);
        p.setName(TYJsonValue::textValue(v("name")));
        p.setRate(TYJsonValue::doubleValue(v("rate")));
        p.setLivedays(TYJsonValue::doubleValue(v("livedays")));
        p.setDesc(TYJsonValue::textValue(v("desc")));
        p.setRange(TYJsonValue::textValue(v("range")));
        p.setPeriod(TYJsonValue::textValue(v("period")));
        p.setStart_cash(TYJsonValue::doubleValue(v("start_cash")));
        p.setStyle(TYJsonValue::textValue(v("style")));
        p.setBalance(TYJsonValue::doubleValue(v("balance")));
        p.setPrivacy(TYJsonValue::textValue(v("privacy")));
        p.setAvatar(TYJsonValue::textValue(v("avatar")));
        p.setBigavatar(TYJsonValue::textValue(v("bigavatar")));
        p.setStart_date(TYJsonValue::textValue(v("start_date")));
        p.setTotalassets(TYJsonValue::doubleValue(v("totalassets")));
        p.setRisk(TYJsonValue::intValue(v("risk")));
        p.setCashOccupied(TYJsonValue::doubleValue(v("cashOccupied")));
        p.setFloatprofit(TYJsonValue::doubleValue(v("floatprofit")));
        p.setCashweight(TYJsonValue::doubleValue(v("cashweight")));
        p.setPfuserId(*pfuserId);
        p.setOwner(*owner);
        p.setSubscribed(TYJsonValue::boolValue(v("subscribed")));
        p.setTotalOwed(TYJsonValue::doubleValue(v("totalOwed")));
        p.setPrice(TYJsonValue::doubleValue(v("price")));
        // Whole goods only: a fraction is dropped.
        p.setRemainGoods(double(TYJsonValue::intValue(v("remainGoods"))));
        // Skipped elements leave no gap: if the second of three is dropped, the third lands at
        // index 1, so positions in the result need not match the array.
        out.append(p);
    }
    return out;
}
