/*
 * Keeps a book of trades and derives its holdings from them. Adding, editing or deleting writes
 * the trade rows first and then replays the symbol: its undeleted trades go through walk in time
 * order, and the result is matched against the stored holdings. Rows are marked as deleted rather
 * than removed, and changes stamp modified_ms, so trades() and holdings() can report what changed
 * since a given moment. The trade is already written when a replay refuses it and nothing here
 * takes it back, so the caller has to roll back on a result other than Ok.
 */
#include "DevBook.h"

#include "DevDatabase.h"
#include "DevJson.h"
#include "DevMarket.h"
#include "DevTime.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// readTrade picks these columns by position, 0 to 17. A column added or moved here must be added
// or moved there too.
const char* const kTradeColumns =
    "trans_id, pos_id, symbol, name, security_type, type, amount, price, tr_time, tax, changefee, commission, "
    "earnpoint, cutpoint, remarks, is_deleted, created_ms, modified_ms";
// The same bond ties this list to readHolding, positions 0 to 16.
const char* const kHoldingColumns =
    "pos_id, symbol, name, security_type, status, amount, total_amount, buy_cost, total_cost, profit, start_time, "
    "end_time, earnpoint, cutpoint, is_deleted, created_ms, modified_ms";

// Money is kept to the hundredth of a fen: enough for fees, and stable when
// a rebuild compares old and new figures.
double money(double v)
{
    return DevMarket::round(v, 4);
}

// Whether a money figure, as the book keeps it, is one the app shows.
bool withinFigures(double v)
{
    // Rounds before comparing, so the figure tested is the one that would be stored. The limit
    // itself is already too large, and infinities and NaN are refused.
    return std::isfinite(v) && std::abs(money(v)) < DevBook::kFigureLimit;
}

// Stored figures are steps of 0.0001 apart, so a tolerance of 0.000001 absorbs floating-point
// noise without hiding a real change.
bool same(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

DevTrade readTrade(const DevStatement& s)
{
    DevTrade t;
    t.transId = s.integer(0);
    t.posId = s.integer(1);
    t.symbol = s.text(2);
    t.name = s.text(3);
    t.securityType = s.text(4);
    t.type = s.text(5);
    t.amount = int(s.integer(6));
    t.price = s.real(7);
    t.trTime = s.text(8);
    t.tax = s.real(9);
    t.changefee = s.real(10);
    t.commission = s.real(11);
    t.earnpoint = s.real(12);
    t.cutpoint = s.real(13);
    t.remarks = s.text(14);
    t.isDeleted = s.integer(15) != 0;
    t.createdMs = s.integer(16);
    t.modifiedMs = s.integer(17);
    return t;
}

DevHolding readHolding(const DevStatement& s)
{
    DevHolding h;
    h.posId = s.integer(0);
    h.symbol = s.text(1);
    h.name = s.text(2);
    h.securityType = s.text(3);
    h.status = s.text(4);
    h.amount = s.integer(5);
    h.totalAmount = s.integer(6);
    h.buyCost = s.real(7);
    h.totalCost = s.real(8);
    h.profit = s.real(9);
    h.startTime = s.text(10);
    h.endTime = s.text(11);
    h.earnpoint = s.real(12);
    h.cutpoint = s.real(13);
    h.isDeleted = s.integer(14) != 0;
    h.createdMs = s.integer(15);
    h.modifiedMs = s.integer(16);
    return h;
}

// Compares what a replay derives and leaves out ids and time stamps, which a freshly walked
// holding does not have yet. The arguments are not interchangeable: b is the stored row, and a
// deleted one never counts as the same.
bool sameBook(const DevHolding& a, const DevHolding& b)
{
    return a.name == b.name && a.securityType == b.securityType && a.status == b.status && a.amount == b.amount
        && a.totalAmount == b.totalAmount && same(a.buyCost, b.buyCost) && same(a.totalCost, b.totalCost)
        && same(a.profit, b.profit) && a.startTime == b.startTime && a.endTime == b.endTime
        && same(a.earnpoint, b.earnpoint) && same(a.cutpoint, b.cutpoint) && !b.isDeleted;
}

// Times are compared as text, which works because tradeFromJson stores them in one format. Trades
// of the same time fall back on their id, so the order is fixed and agrees with the ORDER BY of
// the queries.
bool tradeOrder(const DevTrade& a, const DevTrade& b)
{
    if (a.trTime != b.trTime)
        return a.trTime < b.trTime;
    return a.transId < b.transId;
}

// A missing or null field counts as 0. Something that is present but not a number, negative or
// above 1e12 gives nullopt, which makes tradeFromJson refuse the whole trade.
std::optional<double> nonNegative(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0.0;
    const std::optional<double> d = DevJson::number(v);
    if (!d || *d < 0 || *d > 1e12)
        return std::nullopt;
    return d;
}
} // namespace

DevBook::DevBook(DevDatabase& db, qint64 bookId)
    : m_db(db)
    , m_bookId(bookId)
{
}

// Finds the book of a user's portfolio and creates it on first use. A result of 0 means that the
// database failed.
qint64 DevBook::bookFor(DevDatabase& db, qint64 userId, qint64 porId)
{
    {
        DevStatement find(db.handle(), "SELECT book_id FROM books WHERE user_id = ? AND por_id = ?");
        find.bindAll(userId, porId);
        if (find.next())
            return find.integer(0);
    }
    DevStatement add(db.handle(), "INSERT INTO books (user_id, por_id) VALUES (?, ?)");
    add.bindAll(userId, porId);
    if (!add.exec())
        return 0;
    DevStatement find(db.handle(), "SELECT book_id FROM books WHERE user_id = ? AND por_id = ?");
    find.bindAll(userId, porId);
    return find.next() ? find.integer(0) : 0;
}

bool DevBook::tradeFromJson(const QJsonObject& o, DevTrade* trade, bool requireId)
{
    // Filled in aside and copied out at the very end, so a refused trade leaves the caller's
    // object untouched.
    DevTrade t;
    if (requireId) {
        const std::optional<qint64> id = DevJson::integer(o.value(QLatin1String("trans_id")));
        if (!id || *id <= 0)
            return false;
        t.transId = *id;
    }
    t.symbol = DevJson::text(o.value(QLatin1String("symbol"))).trimmed();
    if (!DevMarket::isValidSymbol(t.symbol))
        return false;
    t.name = DevJson::text(o.value(QLatin1String("name"))).trimmed().left(40);
    if (t.name.isEmpty())
        t.name = DevMarket::nameOf(t.symbol);
    // The type follows from the symbol. What the client sent is merely checked against it, and may
    // be left out.
    t.securityType = DevMarket::securityType(t.symbol);
    const QString sentType = DevJson::text(o.value(QLatin1String("security_type")));
    if (!sentType.isEmpty() && sentType != t.securityType)
        return false;
    t.type = DevJson::text(o.value(QLatin1String("type")));
    if (t.type != QLatin1String("BUY") && t.type != QLatin1String("SELL"))
        return false;
    const std::optional<qint64> amount = DevJson::integer(o.value(QLatin1String("amount")));
    // The upper bound of 100 million also keeps the cast to int below from overflowing.
    if (!amount || *amount <= 0 || *amount > 100000000)
        return false;
    t.amount = int(*amount);
    const std::optional<double> price = DevJson::number(o.value(QLatin1String("price")));
    if (!price || *price <= 0 || *price > 1e7)
        return false;
    t.price = *price;
    const QDateTime time = DevTime::parseTime(DevJson::text(o.value(QLatin1String("tr_time"))));
    // The returns walk every day from the first trade: a date centuries off is a typing slip, not a trade.
    if (!time.isValid() || time.date().year() < 1990 || time.date().year() > 2100)
        return false;
    // Written back in the server's own format whatever form came in, because sorting and the
    // ten-character date prefix both rely on it.
    t.trTime = DevTime::formatTime(time);
    const auto tax = nonNegative(o, "tax");
    const auto changefee = nonNegative(o, "changefee");
    const auto commission = nonNegative(o, "commission");
    const auto earn = nonNegative(o, "earnpoint");
    const auto cut = nonNegative(o, "cutpoint");
    if (!tax || !changefee || !commission || !earn || !cut)
        return false;
    t.tax = *tax;
    t.changefee = *changefee;
    t.commission = *commission;
    t.earnpoint = *earn;
    t.cutpoint = *cut;
    // The phone keeps remarks to 99 characters; a longer one is cut the same way.
    t.remarks = DevJson::text(o.value(QLatin1String("remarks"))).left(99);
    *trade = t;
    return true;
}

QJsonObject DevBook::tradeJson(const DevTrade& t, qint64 portfolioId)
{
    QJsonObject o;
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53; ids and millisecond
    // stamps lie well below that.
    o.insert(QStringLiteral("trans_id"), double(t.transId));
    o.insert(QStringLiteral("portfolio_id"), double(portfolioId));
    o.insert(QStringLiteral("symbol"), t.symbol);
    o.insert(QStringLiteral("name"), t.name);
    o.insert(QStringLiteral("amount"), t.amount);
    o.insert(QStringLiteral("price"), t.price);
    o.insert(QStringLiteral("type"), t.type);
    o.insert(QStringLiteral("security_type"), t.securityType);
    o.insert(QStringLiteral("tr_time"), t.trTime);
    o.insert(QStringLiteral("tax"), t.tax);
    o.insert(QStringLiteral("changefee"), t.changefee);
    o.insert(QStringLiteral("commission"), t.commission);
    o.insert(QStringLiteral("earnpoint"), t.earnpoint);
    o.insert(QStringLiteral("cutpoint"), t.cutpoint);
    o.insert(QStringLiteral("isDeleted"), t.isDeleted ? 1 : 0);
    o.insert(QStringLiteral("createdTime"), double(t.createdMs));
    o.insert(QStringLiteral("modifiedTime"), double(t.modifiedMs));
    o.insert(QStringLiteral("posId"), double(t.posId));
    o.insert(QStringLiteral("remarks"), t.remarks);
    return o;
}

// Adds today's market figures to a stored holding. One that is sold or deleted asks for no price
// and reports 0 for price, assets, weight and floating profit, so its rate rests on the realised
// profit alone. liveAssets is the total that the weight is a share of.
QJsonObject DevBook::holdingJson(const DevHolding& h, qint64 portfolioId, double liveAssets, DevCloses& closes)
{
    const bool live = h.status == QLatin1String("LIVE") && !h.isDeleted;
    const double price = live ? closes.close(h.symbol, DevTime::today()) : 0.0;
    const double assets = live ? price * h.amount : 0.0;
    const double floatProfit = live ? (price - h.buyCost) * h.amount : 0.0;
    // For a live holding total_cost covers the shares still held, for a sold one everything that
    // was bought. 1000 shares that cost 10000, now at 11 and with nothing sold yet, float 1000 and
    // give a rate of 10.
    const double rate = h.totalCost > 0 ? (floatProfit + h.profit) / h.totalCost * 100.0 : 0.0;
    QJsonObject o;
    o.insert(QStringLiteral("pos_id"), double(h.posId));
    o.insert(QStringLiteral("portfolio_id"), double(portfolioId));
    o.insert(QStringLiteral("symbol"), h.symbol);
    o.insert(QStringLiteral("name"), h.name);
    o.insert(QStringLiteral("buy_cost"), h.buyCost);
    o.insert(QStringLiteral("total_cost"), h.totalCost);
    o.insert(QStringLiteral("amount"), h.amount);
    o.insert(QStringLiteral("profit"), h.profit);
    o.insert(QStringLiteral("rate"), money(rate));
    o.insert(QStringLiteral("security_type"), h.securityType);
    o.insert(QStringLiteral("risk"), 0);
    o.insert(QStringLiteral("status"), h.status);
    o.insert(QStringLiteral("price"), price);
    o.insert(QStringLiteral("assets"), money(assets));
    // A book without live assets gives a weight of 0 instead of a division by zero.
    o.insert(QStringLiteral("weight"), live && liveAssets > 0 ? money(assets / liveAssets * 100.0) : 0.0);
    o.insert(QStringLiteral("start_time"), h.startTime);
    o.insert(QStringLiteral("end_time"), h.endTime);
    o.insert(QStringLiteral("total_amount"), h.totalAmount);
    o.insert(QStringLiteral("earnpoint"), h.earnpoint);
    o.insert(QStringLiteral("cutpoint"), h.cutpoint);
    o.insert(QStringLiteral("floatProfit"), money(floatProfit));
    o.insert(QStringLiteral("floatamount"), live ? h.amount : 0);
    o.insert(QStringLiteral("isDeleted"), h.isDeleted ? 1 : 0);
    o.insert(QStringLiteral("createdTime"), double(h.createdMs));
    o.insert(QStringLiteral("modifiedTime"), double(h.modifiedMs));
    return o;
}

// Turns the trades of one symbol into holdings by average cost. A holding opens with a buy and
// closes when its amount reaches 0; the next buy opens another. When oversold or overBound is set
// the walk stopped midway, so its lists are incomplete and the flags must be looked at first.
// Otherwise holdings and tradesPerHolding match index by index. The list is taken by value because
// it is sorted here.
DevWalk DevBook::walk(QList<DevTrade> trades)
{
    std::sort(trades.begin(), trades.end(), tradeOrder);
    DevWalk w;
    bool open = false;
    DevHolding h;
    double cost = 0;       // of the shares held, fees included
    double boughtCost = 0; // of every buy of the holding, fees included
    for (const DevTrade& t : trades) {
        const bool buy = t.type == QLatin1String("BUY");
        if (!open) {
            if (!buy) {
                // A sale with nothing held. It also happens when an edit moves a sale to before
                // its buy.
                w.oversold = true;
                return w;
            }
            open = true;
            h = DevHolding();
            h.symbol = t.symbol;
            h.securityType = t.securityType;
            h.status = QStringLiteral("LIVE");
            h.startTime = t.trTime.left(10);
            cost = 0;
            boughtCost = 0;
            w.tradesPerHolding.append(QList<qint64>());
        }
        w.tradesPerHolding.last().append(t.transId);
        // The latest trade names the holding.
        h.name = t.name;
        // A point of 0 means that the trade sets none, so an earlier trade's value stays.
        if (t.earnpoint > 0)
            h.earnpoint = t.earnpoint;
        if (t.cutpoint > 0)
            h.cutpoint = t.cutpoint;
        if (buy) {
            cost += t.amount * t.price + t.fees();
            boughtCost += t.amount * t.price + t.fees();
            h.amount += t.amount;
            h.totalAmount += t.amount;
            // Tests the shares ever bought, both running costs, and the held shares at this buy's
            // price. The last can pass the limit alone, when many cheap shares are followed by a
            // buy at a mistyped price.
            if (h.totalAmount > kMaxShares || !withinFigures(cost) || !withinFigures(boughtCost)
                || !withinFigures(double(h.amount) * t.price)) {
                w.overBound = true;
                return w;
            }
        } else {
            if (t.amount > h.amount) {
                w.oversold = true;
                return w;
            }
            // A sale takes its share of the average cost. Buy 100 at 10 with fees of 5 and the
            // cost is 1005; sell 40 at 12 with fees of 5 and 402 is released, the gain is 480 - 5
            // - 402 = 73, and 603 stays on the other 60. The division holds because an open
            // holding has at least one share here.
            const double released = cost / h.amount * t.amount;
            const double gain = t.amount * t.price - t.fees() - released;
            h.profit += gain;
            // A sale at a mistyped price books a profit past what the app shows.
            if (!withinFigures(h.profit)) {
                w.overBound = true;
                return w;
            }
            // The gain goes in unrounded, under the day and symbol of the sale.
            w.realised.append(DevRealised{t.date(), t.symbol, gain});
            cost -= released;
            h.amount -= t.amount;
        }
        // On closing, cost and average go back to everything that was bought. In the example
        // above, selling the last 60 leaves a total cost of 1005 and a buy cost of 10.05, not the
        // 603 of the remainder.
        if (h.amount == 0) {
            h.status = QStringLiteral("SOLD");
            h.endTime = t.trTime.left(10);
            h.buyCost = money(boughtCost / h.totalAmount);
            h.totalCost = money(boughtCost);
            h.profit = money(h.profit);
            w.holdings.append(h);
            open = false;
        } else {
            // Just the holding's figures are rounded. The running cost keeps full precision, so
            // rounding does not add up over many trades.
            h.buyCost = money(cost / h.amount);
            h.totalCost = money(cost);
        }
    }
    // A holding still open at the end comes last and has no end time. Its profit is what its
    // partial sales have realised so far.
    if (open) {
        h.profit = money(h.profit);
        w.holdings.append(h);
    }
    return w;
}

QList<DevTrade> DevBook::liveTradesOf(const QString& symbol) const
{
    QList<DevTrade> out;
    const QByteArray sql = QByteArray("SELECT ") + kTradeColumns
        + " FROM trades WHERE book_id = ? AND symbol = ? AND is_deleted = 0 ORDER BY tr_time, trans_id";
    DevStatement s(m_db.handle(), sql.constData());
    s.bindAll(m_bookId, symbol);
    while (s.next())
        out.append(readTrade(s));
    return out;
}

QList<DevTrade> DevBook::liveTrades() const
{
    QList<DevTrade> out;
    const QByteArray sql = QByteArray("SELECT ") + kTradeColumns
        + " FROM trades WHERE book_id = ? AND is_deleted = 0 ORDER BY tr_time, trans_id";
    DevStatement s(m_db.handle(), sql.constData());
    s.bindAll(m_bookId);
    while (s.next())
        out.append(readTrade(s));
    return out;
}

// Deleted trades are included, with their flag, so that a client that asks for changes also learns
// what to remove. The bound is inclusive: a row stamped at exactly that moment is sent again
// rather than missed.
QList<DevTrade> DevBook::trades(qint64 modifiedSinceMs) const
{
    QList<DevTrade> out;
    const QByteArray sql = QByteArray("SELECT ") + kTradeColumns
        + " FROM trades WHERE book_id = ? AND modified_ms >= ? ORDER BY tr_time, trans_id";
    DevStatement s(m_db.handle(), sql.constData());
    s.bindAll(m_bookId, modifiedSinceMs);
    while (s.next())
        out.append(readTrade(s));
    return out;
}

// Deleted holdings are reported here too, for the same reason.
QList<DevHolding> DevBook::holdings(qint64 modifiedSinceMs) const
{
    QList<DevHolding> out;
    const QByteArray sql = QByteArray("SELECT ") + kHoldingColumns
        + " FROM holdings WHERE book_id = ? AND modified_ms >= ? ORDER BY pos_id";
    DevStatement s(m_db.handle(), sql.constData());
    s.bindAll(m_bookId, modifiedSinceMs);
    while (s.next())
        out.append(readHolding(s));
    return out;
}

QDate DevBook::firstTradeDate() const
{
    DevStatement s(m_db.handle(), "SELECT MIN(tr_time) FROM trades WHERE book_id = ?");
    s.bindAll(m_bookId);
    // MIN without grouping returns a row even for an empty book, holding NULL, hence the test. The
    // caller then gets an invalid date.
    return s.next() && !s.isNull(0) ? QDate::fromString(s.text(0).left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
}

double DevBook::liveAssets(DevCloses& closes) const
{
    double sum = 0;
    DevStatement s(m_db.handle(),
                   "SELECT symbol, amount FROM holdings WHERE book_id = ? AND status = 'LIVE' AND is_deleted = 0");
    s.bindAll(m_bookId);
    // Read once, so that one sum cannot mix the closes of two days around midnight.
    const QDate today = DevTime::today();
    while (s.next())
        sum += closes.close(s.text(0), today) * double(s.integer(1));
    return sum;
}

// Brings the stored holdings of one symbol in line with its trades. The walk is judged before the
// first holding is written, so a refusal leaves the holdings as they were.
DevBook::Result DevBook::replay(const QString& symbol)
{
    const DevWalk w = walk(liveTradesOf(symbol));
    if (w.oversold)
        return Result::InsufficientAmount;
    if (w.overBound)
        return Result::InvalidRequest;

    QList<DevHolding> existing;
    {
        const QByteArray sql = QByteArray("SELECT ") + kHoldingColumns
            + " FROM holdings WHERE book_id = ? AND symbol = ? AND is_deleted = 0 ORDER BY pos_id";
        DevStatement s(m_db.handle(), sql.constData());
        s.bindAll(m_bookId, symbol);
        while (s.next())
            existing.append(readHolding(s));
    }

    // The n-th holding of the walk keeps the id of the n-th holding already
    // known, so an edit changes a holding instead of replacing it.
    for (int i = 0; i < w.holdings.size(); ++i) {
        DevHolding h = w.holdings.at(i);
        // With holdings 7 and 9 stored and three walked, the first two keep 7 and 9 and the third
        // is inserted. With just one walked it takes 7, and the loop at the end marks 9 as
        // deleted.
        if (i < existing.size()) {
            h.posId = existing.at(i).posId;
            // An unchanged holding is not written, so its modified_ms stays and clients are not
            // sent it again.
            if (!sameBook(h, existing.at(i))) {
                DevStatement up(m_db.handle(),
                                "UPDATE holdings SET name = ?, security_type = ?, status = ?, amount = ?, total_amount = ?, "
                                "buy_cost = ?, total_cost = ?, profit = ?, start_time = ?, end_time = ?, earnpoint = ?, "
                                "cutpoint = ?, is_deleted = 0, modified_ms = ? WHERE pos_id = ?");
                up.bindAll(h.name, h.securityType, h.status, h.amount, h.totalAmount, h.buyCost, h.totalCost, h.profit,
                           h.startTime, h.endTime, h.earnpoint, h.cutpoint, m_db.stampMs(), h.posId);
                if (!up.exec())
                    return Result::StorageFailed;
            }
        } else {
            const qint64 now = m_db.stampMs();
            DevStatement add(m_db.handle(),
                             "INSERT INTO holdings (book_id, symbol, name, security_type, status, amount, total_amount, "
                             "buy_cost, total_cost, profit, start_time, end_time, earnpoint, cutpoint, is_deleted, "
                             "created_ms, modified_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
            add.bindAll(m_bookId, h.symbol, h.name, h.securityType, h.status, h.amount, h.totalAmount, h.buyCost,
                        h.totalCost, h.profit, h.startTime, h.endTime, h.earnpoint, h.cutpoint, now, now);
            if (!add.exec())
                return Result::StorageFailed;
            // Has to come before another insert on this connection, which would change the answer.
            DevStatement id(m_db.handle(), "SELECT last_insert_rowid()");
            if (!id.next())
                return Result::StorageFailed;
            h.posId = id.integer(0);
        }
        for (const qint64 transId : w.tradesPerHolding.at(i)) {
            // The pos_id test skips trades that already belong to this holding, so they are not
            // stamped as changed.
            DevStatement move(m_db.handle(),
                              "UPDATE trades SET pos_id = ?, modified_ms = ? WHERE trans_id = ? AND pos_id <> ?");
            move.bindAll(h.posId, m_db.stampMs(), transId, h.posId);
            if (!move.exec())
                return Result::StorageFailed;
        }
    }
    // Fewer holdings than before, for example after the deletion of a trade that had opened one.
    // The surplus rows stay in the table, marked as deleted.
    for (int i = int(w.holdings.size()); i < existing.size(); ++i) {
        DevStatement gone(m_db.handle(), "UPDATE holdings SET is_deleted = 1, modified_ms = ? WHERE pos_id = ?");
        gone.bindAll(m_db.stampMs(), existing.at(i).posId);
        if (!gone.exec())
            return Result::StorageFailed;
    }
    return Result::Ok;
}

// Inserts the whole batch before replaying, so a sale may stand ahead of its buy in the list as
// long as their times are in order. An empty list is Ok.
DevBook::Result DevBook::addTrades(QList<DevTrade> trades)
{
    QSet<QString> symbols;
    for (DevTrade& t : trades) {
        const qint64 now = m_db.stampMs();
        // pos_id starts at 0, meaning no holding yet; the replay below fills in the real one.
        DevStatement add(m_db.handle(),
                         "INSERT INTO trades (book_id, pos_id, symbol, name, security_type, type, amount, price, tr_time, "
                         "tax, changefee, commission, earnpoint, cutpoint, remarks, is_deleted, created_ms, modified_ms) "
                         "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
        add.bindAll(m_bookId, t.symbol, t.name, t.securityType, t.type, t.amount, t.price, t.trTime, t.tax, t.changefee,
                    t.commission, t.earnpoint, t.cutpoint, t.remarks, now, now);
        if (!add.exec())
            return Result::StorageFailed;
        symbols.insert(t.symbol);
    }
    // The set makes a symbol replay once however many of its trades were added. Its order is not
    // fixed, so when two symbols fail, either one's result may be returned.
    for (const QString& symbol : symbols) {
        const Result r = replay(symbol);
        if (r != Result::Ok)
            return r;
    }
    return Result::Ok;
}

DevBook::Result DevBook::updateTrade(const DevTrade& edited)
{
    DevTrade stored;
    {
        const QByteArray sql = QByteArray("SELECT ") + kTradeColumns
            + " FROM trades WHERE trans_id = ? AND book_id = ? AND is_deleted = 0";
        // Asking for the book as well makes another book's trade come back as not found, and so
        // does a deleted one.
        DevStatement s(m_db.handle(), sql.constData());
        s.bindAll(edited.transId, m_bookId);
        if (!s.next())
            return Result::TransactionNotFound;
        stored = readTrade(s);
    }
    // The edit form cannot change what was traded or which way: those stay as stored.
    DevStatement up(m_db.handle(),
                    "UPDATE trades SET amount = ?, price = ?, tr_time = ?, tax = ?, changefee = ?, commission = ?, "
                    "earnpoint = ?, cutpoint = ?, remarks = ?, modified_ms = ? WHERE trans_id = ?");
    up.bindAll(edited.amount, edited.price, edited.trTime, edited.tax, edited.changefee, edited.commission,
               edited.earnpoint, edited.cutpoint, edited.remarks, m_db.stampMs(), stored.transId);
    if (!up.exec())
        return Result::StorageFailed;
    // Replays the stored symbol, since the one in edited is ignored. A smaller buy or a later date
    // can leave a sale uncovered, and this is where that shows, as InsufficientAmount.
    return replay(stored.symbol);
}

DevBook::Result DevBook::deleteTrade(qint64 transId)
{
    QString symbol;
    {
        DevStatement s(m_db.handle(), "SELECT symbol FROM trades WHERE trans_id = ? AND book_id = ? AND is_deleted = 0");
        s.bindAll(transId, m_bookId);
        if (!s.next())
            return Result::TransactionNotFound;
        // Kept because the replay needs to know whose trades to walk once this one is marked.
        symbol = s.text(0);
    }
    DevStatement del(m_db.handle(), "UPDATE trades SET is_deleted = 1, modified_ms = ? WHERE trans_id = ?");
    del.bindAll(m_db.stampMs(), transId);
    if (!del.exec())
        return Result::StorageFailed;
    // Can refuse too: after buying 100 and selling 100, deleting the buy leaves the sale with
    // nothing to sell, and the result is InsufficientAmount.
    return replay(symbol);
}

// Replays the symbols of the whole book and stops at the first failure.
DevBook::Result DevBook::regenerate()
{
    QStringList symbols;
    {
        // Symbols come from the holdings as well and deleted rows count, so a holding whose trades
        // are all gone is found too. Its walk is empty, and the replay marks it as deleted. UNION
        // drops the duplicates.
        DevStatement s(m_db.handle(), "SELECT DISTINCT symbol FROM trades WHERE book_id = ? "
                                      "UNION SELECT DISTINCT symbol FROM holdings WHERE book_id = ?");
        s.bindAll(m_bookId, m_bookId);
        // The names are collected first, so this query has ended before the replays write to the
        // tables it reads.
        while (s.next())
            symbols.append(s.text(0));
    }
    for (const QString& symbol : symbols) {
        const Result r = replay(symbol);
        if (r != Result::Ok)
            return r;
    }
    return Result::Ok;
}
