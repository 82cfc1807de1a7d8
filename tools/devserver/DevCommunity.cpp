/*
 * Builds the JSON views of community portfolios from their database rows and from the trades and
 * holdings kept in their books. The methods that need a book first turn the portfolio id into a
 * book id, then let DevBook supply the records. The full portfolio view also values the holdings
 * and adds return figures, sharing one set of closes between these steps; the public list is made
 * by building that view for each id on the page. A subscription stored here shows up as a flag in
 * the subscriber's later views.
 */
#include "DevCommunity.h"

#include "DevBook.h"
#include "DevDatabase.h"
#include "DevMarket.h"
#include "DevReturns.h"
#include "DevTime.h"

#include <QDateTime>
#include <algorithm>

DevCommunity::DevCommunity(DevDatabase& db)
    : m_db(db)
{
}

bool DevCommunity::exists(qint64 porId) const
{
    DevStatement s(m_db.handle(), "SELECT 1 FROM portfolios WHERE por_id = ?");
    s.bindAll(porId);
    return s.next();
}

// The join matches both owner and portfolio id, so another user's book with the same portfolio
// number is not picked up. Gives 0 when there is no such book.
qint64 DevCommunity::bookOf(qint64 porId) const
{
    DevStatement s(m_db.handle(), "SELECT b.book_id FROM books b JOIN portfolios p ON p.owner_id = b.user_id "
                                  "AND p.por_id = b.por_id WHERE p.por_id = ?");
    s.bindAll(porId);
    return s.next() ? s.integer(0) : 0;
}

std::optional<QJsonObject> DevCommunity::portfolio(qint64 porId, qint64 userId) const
{
    DevStatement s(m_db.handle(),
                   "SELECT owner_id, name, description, privacy, style, range_text, period, start_date, start_cash, "
                   "price, remain_goods, risk FROM portfolios WHERE por_id = ?");
    s.bindAll(porId);
    if (!s.next())
        return std::nullopt;
    const qint64 ownerId = s.integer(0);
    const QDate startDate = QDate::fromString(s.text(7), QStringLiteral("yyyy-MM-dd"));
    const double startCash = s.real(8);
    const double price = s.real(9);

    DevBook book(m_db, bookOf(porId));
    const QList<DevTrade> trades = book.liveTrades();
    const QDate today = DevTime::today();
    const qint64 stamp = QDateTime::currentMSecsSinceEpoch();

    // Cash: what the trades moved in and out of the starting cash.
    double balance = startCash;
    // A buy takes amount times price out and a sell brings it in, while fees are taken off in both
    // cases. From 100000, buying 100 at 10 with fees of 5 leaves 98995; selling them at 11 with
    // fees of 5 gives 100090. The sign is a double, so the product is not computed in int.
    for (const DevTrade& t : trades)
        balance += (t.type == QLatin1String("BUY") ? -1.0 : 1.0) * t.amount * t.price - t.fees();
    // Each symbol's prices are walked once: by the returns, which pass on
    // today's closes to the holdings' values.
    DevCloses closes;
    const DevReturns returns(trades, book.firstTradeDate(), today, &closes);
    // Needed before the loop below, because each holding's weight is worked out against this
    // total.
    const double liveAssets = book.liveAssets(closes);
    double floatProfit = 0;
    QJsonArray holdings;
    // The book also returns deleted and closed rows, which must not count here. The profit is
    // summed from the JSON figures themselves, so the total agrees with the holdings listed.
    for (const DevHolding& h : book.holdings()) {
        if (h.isDeleted || h.status != QLatin1String("LIVE"))
            continue;
        const QJsonObject o = DevBook::holdingJson(h, porId, liveAssets, closes);
        floatProfit += o.value(QStringLiteral("floatProfit")).toDouble();
        holdings.append(o);
    }
    const double totalAssets = balance + liveAssets;

    QJsonObject p;
    p.insert(QStringLiteral("por_id"), double(porId));
    p.insert(QStringLiteral("name"), s.text(1));
    p.insert(QStringLiteral("desc"), s.text(2));
    p.insert(QStringLiteral("privacy"), s.text(3));
    p.insert(QStringLiteral("style"), s.text(4));
    p.insert(QStringLiteral("range"), s.text(5));
    p.insert(QStringLiteral("period"), s.text(6));
    p.insert(QStringLiteral("start_date"), s.text(7));
    p.insert(QStringLiteral("avatar"), QString());
    p.insert(QStringLiteral("bigavatar"), QString());
    p.insert(QStringLiteral("start_cash"), startCash);
    p.insert(QStringLiteral("balance"), DevMarket::round(balance, 2));
    // A start date in the future gives 0 rather than a negative count, and so does an unreadable
    // one, since daysTo returns 0 for an invalid date.
    p.insert(QStringLiteral("livedays"), int(std::max<qint64>(0, startDate.daysTo(today))));
    // Percentage gain over the starting cash: 112500 from 100000 gives 12.5. Without starting cash
    // the rate is 0, which avoids dividing by zero.
    p.insert(QStringLiteral("rate"), startCash > 0 ? DevMarket::round((totalAssets / startCash - 1.0) * 100.0, 2) : 0.0);
    p.insert(QStringLiteral("totalassets"), DevMarket::round(totalAssets, 2));
    p.insert(QStringLiteral("risk"), int(s.integer(11)));
    p.insert(QStringLiteral("cashOccupied"), DevMarket::round(liveAssets, 2));
    p.insert(QStringLiteral("floatprofit"), DevMarket::round(floatProfit, 2));
    p.insert(QStringLiteral("cashweight"), totalAssets > 0 ? DevMarket::round(balance / totalAssets * 100.0, 2) : 0.0);
    p.insert(QStringLiteral("pfuserId"), double(ownerId));
    p.insert(QStringLiteral("owner"), ownerId == userId ? 1 : 0);
    {
        DevStatement sub(m_db.handle(), "SELECT 1 FROM subscriptions WHERE user_id = ? AND por_id = ?");
        sub.bindAll(userId, porId);
        // The owner counts as subscribed even without a row in the table.
        p.insert(QStringLiteral("subscribed"), sub.next() || ownerId == userId ? 1 : 0);
    }
    p.insert(QStringLiteral("totalOwed"), 0.0);
    p.insert(QStringLiteral("price"), price);
    // The statement s is not stepped again after the first read, so its columns can still be read
    // here while other statements run.
    p.insert(QStringLiteral("remainGoods"), double(s.integer(10)));
    if (!holdings.isEmpty())
        p.insert(QStringLiteral("holdings"), holdings);

    QJsonArray orders;
    {
        DevStatement o(m_db.handle(), "SELECT order_id, symbol, name, security_type, type, amount, price, earnpoint, "
                                      "cutpoint, status, created_time FROM orders WHERE por_id = ? ORDER BY created_time DESC");
        o.bindAll(porId);
        while (o.next()) {
            QJsonObject order;
            order.insert(QStringLiteral("orderId"), double(o.integer(0)));
            order.insert(QStringLiteral("portfolioId"), double(porId));
            order.insert(QStringLiteral("symbol"), o.text(1));
            order.insert(QStringLiteral("name"), o.text(2));
            order.insert(QStringLiteral("securityType"), o.text(3));
            order.insert(QStringLiteral("type"), o.text(4));
            order.insert(QStringLiteral("amount"), int(o.integer(5)));
            order.insert(QStringLiteral("price"), o.real(6));
            order.insert(QStringLiteral("earnPoint"), o.real(7));
            order.insert(QStringLiteral("cutPoint"), o.real(8));
            order.insert(QStringLiteral("matchPrice"), 0.0);
            order.insert(QStringLiteral("status"), o.text(9));
            order.insert(QStringLiteral("createdTime"), o.text(10));
            orders.append(order);
        }
    }
    if (!orders.isEmpty())
        p.insert(QStringLiteral("orders"), orders);

    // Live trades come oldest first, so the last is the newest. The check is required because
    // last() must not be called on an empty list.
    if (!trades.isEmpty())
        p.insert(QStringLiteral("lastTrans"), DevBook::tradeJson(trades.last(), porId));

    // The same stamp goes into both statistics calls, so the analysis and the owner's profile
    // carry one time.
    p.insert(QStringLiteral("analysis"), returns.statistics(porId, stamp, &closes));
    const QJsonArray curve = returns.weeklyCurve();
    if (!curve.isEmpty())
        p.insert(QStringLiteral("rateslist"), curve);

    DevStatement t(m_db.handle(), "SELECT gender, salary_range, intro, invest_age, asset_status, risk_attitude, "
                                  "pl_status FROM traders WHERE user_id = ?");
    t.bindAll(ownerId);
    // Without a traders row for the owner, the profile is left out altogether.
    if (t.next()) {
        QJsonObject trader;
        trader.insert(QStringLiteral("gender"), int(t.integer(0)));
        trader.insert(QStringLiteral("salaryRange"), int(t.integer(1)));
        trader.insert(QStringLiteral("intro"), t.text(2));
        trader.insert(QStringLiteral("investAge"), t.text(3));
        trader.insert(QStringLiteral("assetStatus"), t.text(4));
        trader.insert(QStringLiteral("riskAttitude"), t.text(5));
        trader.insert(QStringLiteral("plStatus"), t.text(6));
        // The date part of the current time, so it is the day of the request.
        trader.insert(QStringLiteral("loginDate"), DevTime::formatTime(DevTime::now()).left(10));
        const QJsonObject stats = returns.statistics(porId, stamp);
        trader.insert(QStringLiteral("lastYearRate"), stats.value(QStringLiteral("annualRate")));
        trader.insert(QStringLiteral("topWinnerRate"), stats.value(QStringLiteral("topWinnerRate")));
        p.insert(QStringLiteral("ownerprofile"), trader);
    }
    return p;
}

QJsonArray DevCommunity::list(int pageNo, int pageSize, qint64 userId) const
{
    QJsonArray out;
    // The ids are gathered first, so the listing statement is finished before portfolio() runs its
    // own queries for each one.
    QList<qint64> ids;
    {
        DevStatement s(m_db.handle(),
                       "SELECT por_id FROM portfolios WHERE privacy = 'PUBLIC' ORDER BY por_id LIMIT ? OFFSET ?");
        // Pages count from 1: page 3 of size 20 skips 40 rows. The product is taken in 64 bits so
        // that a large page number cannot overflow int.
        s.bindAll(pageSize, qint64(pageNo - 1) * pageSize);
        while (s.next())
            ids.append(s.integer(0));
    }
    for (const qint64 id : ids)
        if (const std::optional<QJsonObject> p = portfolio(id, userId))
            out.append(*p);
    return out;
}

// When several portfolios share a category, the one with the lowest id is chosen.
std::optional<qint64> DevCommunity::assigned(const QString& category) const
{
    DevStatement s(m_db.handle(), "SELECT por_id FROM portfolios WHERE category = ? ORDER BY por_id LIMIT 1");
    s.bindAll(category);
    return s.next() ? std::optional<qint64>(s.integer(0)) : std::nullopt;
}

DevCommunity::Subscribe DevCommunity::subscribe(qint64 userId, qint64 porId, int period, double paidAmount)
{
    DevStatement s(m_db.handle(), "SELECT price FROM portfolios WHERE por_id = ?");
    s.bindAll(porId);
    if (!s.next())
        return Subscribe::NotFound;
    // The price covers twelve units of period and is charged pro rata: at 1200, a period of 3
    // needs at least 300. A period below 1 is charged as 1, and a price of 0 needs no payment.
    if (s.real(0) > 0 && paidAmount < s.real(0) * std::max(1, period) / 12.0)
        return Subscribe::PaymentRequired;
    // A row that clashes with a unique key of the table is skipped, leaving the stored one with
    // its period and amount unchanged.
    DevStatement add(m_db.handle(), "INSERT OR IGNORE INTO subscriptions (user_id, por_id, period, paid_amount, created_ms) "
                                    "VALUES (?, ?, ?, ?, ?)");
    add.bindAll(userId, porId, period, paidAmount, QDateTime::currentMSecsSinceEpoch());
    add.exec();
    return Subscribe::Done;
}

QJsonArray DevCommunity::closedHoldings(qint64 porId, int pageNo, int pageSize) const
{
    QList<DevHolding> closed;
    DevBook book(m_db, bookOf(porId));
    for (const DevHolding& h : book.holdings())
        if (!h.isDeleted && h.status == QLatin1String("SOLD"))
            closed.append(h);
    // Latest end time first, compared as text; holdings that ended at the same time keep the
    // book's order.
    std::stable_sort(closed.begin(), closed.end(),
                     [](const DevHolding& a, const DevHolding& b) { return a.endTime > b.endTime; });
    QJsonArray out;
    DevCloses closes; // a closed holding has no price
    // Page 2 of size 20 starts at index 20. A page past the end yields an empty array.
    const qint64 first = qint64(pageNo - 1) * pageSize;
    for (qint64 i = first; i < closed.size() && i < first + pageSize; ++i)
        out.append(DevBook::holdingJson(closed.at(i), porId, 0, closes));
    return out;
}

QJsonArray DevCommunity::trades(qint64 porId, int pageNo, int pageSize) const
{
    DevBook book(m_db, bookOf(porId));
    QList<DevTrade> all = book.liveTrades();
    // The book gives trades oldest first; reversing them before paging puts the newest on page 1.
    std::reverse(all.begin(), all.end());
    QJsonArray out;
    const qint64 first = qint64(pageNo - 1) * pageSize;
    for (qint64 i = first; i < all.size() && i < first + pageSize; ++i)
        out.append(DevBook::tradeJson(all.at(i), porId));
    return out;
}
