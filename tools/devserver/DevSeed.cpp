/*
 * Fills the state database with demo content dated relative to today. seedDemo runs in two
 * independent halves: the first makes the demo user with a book of trades and a welcome message
 * when the phone number is unknown, the second makes traders, portfolios, trades and pending
 * orders when the portfolios table is empty. Both halves build trades through trade(), which takes
 * prices from DevMarket and works out the fees, and hand them to a DevBook to store. The
 * portfolios' trades come from strategyTrades, whose choices are hashed from the portfolio id, so
 * the same day and the same prices give the same trades.
 */
#include "DevSeed.h"

#include "DevAccounts.h"
#include "DevBook.h"
#include "DevChat.h"
#include "DevDatabase.h"
#include "DevMarket.h"
#include "DevTime.h"

#include <QDateTime>
#include <algorithm>

namespace {
// Also the sender of the welcome message in seedDemo. The traders' ids 11 to 15 share the same id
// space, so a new one must not take this value.
constexpr qint64 kServiceId = 3;

// A trade at the day's close with the fees a broker charges: commission
// 0.03 % (at least 5, none on funds), transfer fee on Shanghai stocks,
// stamp tax on stock sales.
DevTrade trade(const QString& symbol, const QString& type, int amount, const QDate& day, const QString& remarks = {})
{
    // Price and time stamp both use d, not day, so a trade asked for on a day without trading
    // carries the date its price belongs to.
    const QDate d = DevTime::tradingDayOnOrBefore(day);
    DevTrade t;
    t.symbol = symbol;
    t.name = DevMarket::nameOf(symbol);
    t.securityType = DevMarket::securityType(symbol);
    t.type = type;
    t.amount = amount;
    t.price = DevMarket::close(symbol, d);
    t.trTime = d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:30:00");
    const double value = t.amount * t.price;
    const bool fund = t.securityType == QLatin1String("FUND");
    // The minimum applies below a value of about 16667: a trade worth 10000 would cost 3.00 and is
    // raised to 5.00, one worth 20000 costs 6.00.
    t.commission = fund ? 0.0 : DevMarket::round(std::max(5.0, value * 0.0003), 2);
    // Goes by the symbol's prefix, not by the security type. The minimum of 1 holds up to a value
    // of 50000.
    t.changefee = symbol.startsWith(QLatin1String("sh")) ? DevMarket::round(std::max(1.0, value * 0.00002), 2) : 0.0;
    t.tax = !fund && type == QLatin1String("SELL") ? DevMarket::round(value * 0.001, 2) : 0.0;
    if (type == QLatin1String("BUY")) {
        // Only purchases get the two price levels, 10 % below and 20 % above the price: 9.00 and
        // 12.00 for a price of 10.00. A sale keeps the defaults of DevTrade.
        t.cutpoint = DevMarket::round(t.price * 0.9, DevMarket::decimals(symbol));
        t.earnpoint = DevMarket::round(t.price * 1.2, DevMarket::decimals(symbol));
    }
    t.remarks = remarks;
    return t;
}

// One trader, stored twice under the same id: as an account and as a row of the traders table. The
// texts are UTF-8 literals and need fromUtf8 when bound.
struct Trader
{
    qint64 id;
    const char* name;
    int gender;
    const char* intro;
    const char* investAge;
    const char* assetStatus;
    const char* riskAttitude;
    const char* plStatus;
};

// One community portfolio. roundTrips and holdDays steer the generated trades, and holdDays is
// also stored as the period text; the other members go into the portfolio's row.
struct Portfolio
{
    // More than a key: the start date, the risk, the symbols traded and the symbol of the purchase
    // order are all derived from it, so a changed id changes the portfolio's whole history.
    qint64 id;
    qint64 owner;
    const char* name;
    const char* desc;
    const char* style;
    const char* range;
    double price;
    int roundTrips;  // bought and later sold
    int holdDays;    // typical days a position is held
    // Null is stored as SQL NULL; the values used are the two that MobileGetMyPortfolio accepts.
    const char* category;
};

// The SplitMix64 step: neighbouring inputs give unrelated outputs, and no state is kept between
// calls. The arithmetic is unsigned, so overflow wraps as intended.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Spreads the purchases evenly over the period and sells each position after about holdDays. The
// list is not in time order: a sale directly follows its own purchase, even when later purchases
// in the list have earlier dates.
QList<DevTrade> strategyTrades(const Portfolio& p, const QDate& start, const QDate& today, double startCash)
{
    QList<QString> stocks;
    for (const DevSecurity& s : DevMarket::catalogue())
        if (s.kind == DevSecurity::Stock)
            stocks.append(s.symbol);
    QList<DevTrade> trades;
    // Keeps purchases out of the last days and is at least 1 for a short period. With 370 days and
    // 10 round trips span is 365, so the purchases fall on days 1, 37 and so on up to 329 after
    // the start.
    const qint64 span = std::max<qint64>(1, start.daysTo(today) - 5);
    for (int k = 0; k < p.roundTrips; ++k) {
        // The factor 1000 keeps the seeds of two portfolios apart as long as roundTrips stays
        // below 1000. The low end of r picks the stock, the bits from 16 up lengthen the holding
        // by 0 to 4 days.
        const quint64 r = mix(quint64(p.id) * 1000 + quint64(k));
        const QString symbol = stocks.at(int(r % quint64(stocks.size())));
        const QDate buyDay = start.addDays(1 + qint64(k) * span / std::max(1, p.roundTrips));
        const QDate sellDay = buyDay.addDays(p.holdDays + qint64((r >> 16) % 5));
        const double price = DevMarket::close(symbol, buyDay);
        // Aims at 5 % of the cash in lots of 100 shares: 50000 at a price of 20 gives 25 lots. At
        // a price of 1700 the division gives 0, which is raised to one lot.
        const int lots = std::max(1, int(startCash * 0.05 / price / 100.0));
        trades.append(trade(symbol, QStringLiteral("BUY"), lots * 100, buyDay));
        // The last few stay open: the portfolio holds something today.
        if (sellDay < today && k < p.roundTrips - 3)
            trades.append(trade(symbol, QStringLiteral("SELL"), lots * 100, sellDay));
    }
    return trades;
}
} // namespace

bool DevSeed::seedService(DevAccounts& accounts)
{
    return accounts.createServiceAccount(kServiceId, QStringLiteral("客服"));
}

bool DevSeed::seedDemo(DevDatabase& db, DevAccounts& accounts, const Demo& demo, bool* created)
{
    const QDate today = DevTime::today();
    if (created)
        *created = false;
    if (!accounts.userByPhone(demo.phone)) {
        // Set before the account is made, so the flag means something only when seedDemo returns
        // true.
        if (created)
            *created = true;
        const std::optional<DevUser> user =
            accounts.createUser(demo.phone, demo.password, QStringLiteral("演示用户"), QStringLiteral("devserver"));
        if (!user)
            return false;
        DevBook book(db, DevBook::bookFor(db, user->id, 1));
        // In time order, with each sale covered by earlier purchases; keep it so when editing.
        // Five symbols stay held, sh600030 for example with 1000 - 500 + 300 = 800 shares, while
        // sh600519 ends at zero and gives a closed holding.
        const QList<DevTrade> trades = {
            trade("sh600030", "BUY", 1000, today.addDays(-350), QStringLiteral("建仓")),
            trade("sz000002", "BUY", 2000, today.addDays(-330)),
            trade("sh600519", "BUY", 100, today.addDays(-300)),
            trade("of000001", "BUY", 10000, today.addDays(-280), QStringLiteral("定投")),
            trade("sz000858", "BUY", 500, today.addDays(-250)),
            trade("sh600030", "SELL", 500, today.addDays(-200), QStringLiteral("减仓")),
            trade("sz000002", "SELL", 2000, today.addDays(-150), QStringLiteral("清仓")),
            trade("sh601318", "BUY", 800, today.addDays(-120)),
            trade("sh600030", "BUY", 300, today.addDays(-100)),
            trade("of000001", "BUY", 5000, today.addDays(-90), QStringLiteral("定投")),
            trade("sz000002", "BUY", 1000, today.addDays(-60), QStringLiteral("重新买入")),
            trade("sh600519", "SELL", 100, today.addDays(-40), QStringLiteral("清仓")),
            trade("sh601318", "SELL", 300, today.addDays(-30)),
            trade("sz000858", "SELL", 200, today.addDays(-10)),
        };
        if (book.addTrades(trades) != DevBook::Result::Ok)
            return false;
        DevChat(db).add(kServiceId, QStringLiteral("客服"), user->id, 1,
                        QStringLiteral("欢迎使用Kestova！有任何问题请随时在这里留言。"),
                        DevTime::formatTime(DevTime::now().addDays(-1)));
    }

    // Any portfolio at all counts as an existing community, not just the ones listed below.
    DevStatement any(db.handle(), "SELECT COUNT(*) FROM portfolios");
    if (!any.next() || any.integer(0) > 0)
        return true;

    const Trader traders[] = {
        {11, "价值老张", 1, "专注低估值蓝筹，长期持有。", "12年", "500万以上", "稳健", "盈利"},
        {12, "成长小李", 0, "偏爱高成长行业龙头。", "6年", "100万-500万", "积极", "盈利"},
        {13, "波段王", 1, "短线波段，严格止损。", "9年", "100万-500万", "激进", "盈利"},
        {14, "红利周", 0, "高股息策略，追求稳定现金流。", "15年", "500万以上", "保守", "持平"},
        {15, "量化陈", 1, "多因子量化轮动。", "8年", "500万以上", "稳健", "盈利"},
    };
    for (const Trader& t : traders) {
        if (!accounts.createServiceAccount(t.id, QString::fromUtf8(t.name)))
            return false;
        DevStatement s(db.handle(), "INSERT OR REPLACE INTO traders (user_id, gender, salary_range, intro, invest_age, "
                                    "asset_status, risk_attitude, pl_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.bindAll(t.id, t.gender, 3, QString::fromUtf8(t.intro), QString::fromUtf8(t.investAge),
                  QString::fromUtf8(t.assetStatus), QString::fromUtf8(t.riskAttitude), QString::fromUtf8(t.plStatus));
        if (!s.exec())
            return false;
    }

    // Each owner must be one of the traders above. Only 105 has a price.
    const Portfolio portfolios[] = {
        {101, 11, "稳健价值精选", "精选低估值蓝筹，长期持有，控制回撤。", "价值型", "大盘", 0, 10, 40, "INVESTOR"},
        {102, 12, "成长先锋", "布局高成长行业龙头。", "成长型", "中小盘", 0, 14, 25, nullptr},
        {103, 13, "波段猎手", "短线波段操作，严格止损止盈。", "波段型", "全市场", 0, 70, 4, "MASTER"},
        {104, 14, "红利稳健", "高股息蓝筹，稳定分红。", "红利型", "大盘", 0, 8, 60, nullptr},
        {105, 15, "量化轮动", "多因子量化选股，月度轮动。付费组合。", "量化型", "全市场", 99, 20, 20, nullptr},
        {106, 11, "消费龙头", "聚焦消费行业龙头。", "价值型", "大盘", 0, 9, 45, nullptr},
        {107, 12, "科技新锐", "新能源与科技创新。", "成长型", "中小盘", 0, 12, 20, nullptr},
        {108, 13, "短线快枪", "超短线，快进快出。", "波段型", "全市场", 0, 30, 3, nullptr},
        {109, 14, "金融蓝筹", "银行保险券商组合。", "价值型", "大盘", 0, 8, 50, nullptr},
        {110, 15, "均衡配置", "行业均衡，分散风险。", "平衡型", "全市场", 0, 12, 30, nullptr},
        {111, 11, "低估反转", "寻找困境反转机会。", "价值型", "中盘", 0, 10, 35, nullptr},
        {112, 12, "医药健康", "医药与大健康。", "成长型", "中盘", 0, 10, 30, nullptr},
    };
    for (const Portfolio& p : portfolios) {
        // Staggers the starts between 400 and 340 days ago: 105 % 7 is 0 and gives 400 days, 101 %
        // 7 is 3 and gives 370.
        const QDate start = today.addDays(-400 + (p.id % 7) * 10);
        const double startCash = 1000000.0;
        DevStatement s(db.handle(), "INSERT INTO portfolios (por_id, owner_id, name, description, privacy, style, "
                                    "range_text, period, start_date, start_cash, price, remain_goods, risk, category) "
                                    "VALUES (?, ?, ?, ?, 'PUBLIC', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bindAll(p.id, p.owner, QString::fromUtf8(p.name), QString::fromUtf8(p.desc), QString::fromUtf8(p.style),
                  QString::fromUtf8(p.range), QStringLiteral("%1天").arg(p.holdDays), start.toString(Qt::ISODate),
                  startCash, p.price, 30, int(p.id % 3) + 1,
                  p.category ? QVariant(QString::fromLatin1(p.category)) : QVariant());
        if (!s.exec())
            return false;
        DevBook book(db, DevBook::bookFor(db, p.owner, p.id));
        if (book.addTrades(strategyTrades(p, start, today, startCash)) != DevBook::Result::Ok)
            return false;
        // Two orders waiting to be filled, one each way.
        const QList<DevTrade> live = book.liveTrades();
        // The fallback keeps last() from being called on an empty list.
        const QString held = live.isEmpty() ? QStringLiteral("sh600030") : live.last().symbol;
        // The ids 101 to 112 give the indexes 1 to 12, so the catalogue needs at least 13 entries.
        const QString wanted = DevMarket::catalogue().at(int(p.id % 20)).symbol;
        // Hides the created parameter for the rest of the loop body.
        const QString created = today.toString(Qt::ISODate) + QStringLiteral(" 09:35:00");
        struct Order
        {
            QString symbol;
            const char* type;
            double factor;
        };
        // The purchase asks for less than today's close and the sale for more, which is why both
        // are still waiting: a close of 10.00 gives 9.80 and 10.50.
        for (const Order& o : {Order{wanted, "BUY", 0.98}, Order{held, "SELL", 1.05}}) {
            const double price = DevMarket::round(DevMarket::close(o.symbol, today) * o.factor, 2);
            DevStatement order(db.handle(), "INSERT INTO orders (por_id, symbol, name, security_type, type, amount, "
                                            "price, earnpoint, cutpoint, status, created_time) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'PENDING', ?)");
            order.bindAll(p.id, o.symbol, DevMarket::nameOf(o.symbol), DevMarket::securityType(o.symbol),
                          QString::fromLatin1(o.type), 1000, price, DevMarket::round(price * 1.2, 2),
                          DevMarket::round(price * 0.9, 2), created);
            if (!order.exec())
                return false;
        }
    }
    return true;
}
