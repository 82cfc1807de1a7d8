/*
 * Turns a book's trades into a daily series of value, cost and return, and derives period rows, a
 * curve and key figures from it. The constructor does the heavy work in a fixed order: it replays
 * the trades into changes per symbol, prices each symbol in one forward walk, then works out the
 * daily returns. The other methods read the finished m_days and m_walk without changing them.
 * Returns over longer spans are daily returns multiplied together, so money paid in or taken out
 * does not itself count as gain.
 */
#include "DevReturns.h"

#include "DevMarket.h"
#include "DevTime.h"

#include <QMap>
#include <cmath>
#include <map>

namespace {
// Turns a fraction into a percentage with four decimals: 0.0123456 becomes 1.2346.
double pct(double v)
{
    return DevMarket::round(v * 100.0, 4);
}
} // namespace

DevReturns::DevReturns(const QList<DevTrade>& liveTrades, const QDate& from, const QDate& today, DevCloses* closes)
    : m_trades(liveTrades)
{
    // Holdings form per symbol; the book is the sum of its symbols.
    QMap<QString, QList<DevTrade>> bySymbol;
    for (const DevTrade& t : liveTrades)
        bySymbol[t.symbol].append(t);
    for (const QList<DevTrade>& trades : bySymbol) {
        const DevWalk w = DevBook::walk(trades);
        m_walk.holdings += w.holdings;
        m_walk.realised += w.realised;
    }
    // m_walk is already filled at this point, so without a usable start date the holdings and
    // realised profits are there while m_days stays empty.
    if (!from.isValid() || from > today)
        return;
    // What each symbol holds from one of the book's days on, as its trades
    // change it; the symbols in symbol order, so that a day's value is summed
    // in the same order every time.
    struct Change
    {
        // Index of the first day the new state holds for; it lasts until the next change's
        // fromDay.
        qsizetype fromDay; // into m_days
        qint64 shares;
        double cost; // of the shares held, at average cost
    };
    struct Held
    {
        qint64 shares = 0;
        double cost = 0;
        QList<Change> changes;
    };
    // What the book bought and sold on each of its days, and whether the day
    // is worth what the day before was.
    struct Flows
    {
        double bought = 0;
        double sold = 0;
        bool carried = false;
    };
    std::map<QString, Held> held;
    QList<Flows> flows;
    QMap<QDate, QList<DevTrade>> byDay;
    for (const DevTrade& t : liveTrades)
        byDay[t.date()].append(t);
    QMap<QDate, double> realisedByDay;
    for (const DevRealised& r : m_walk.realised)
        realisedByDay[r.date] += r.profit;
    // Until the prices first move, only a trade changes what the book is
    // worth: a book begun decades earlier costs no more than one begun then.
    const QDate firstMovingDay = DevMarket::firstMovingDay();

    // Only trades dated within from..today are replayed, so from has to be no later than the first
    // trade for the holdings to be complete.
    for (QDate d = from; d <= today; d = d.addDays(1)) {
        Flows f;
        const auto trades = byDay.constFind(d);
        const bool traded = trades != byDay.cend();
        if (traded) {
            for (const DevTrade& t : *trades) {
                Held& h = held[t.symbol];
                if (t.type == QLatin1String("BUY")) {
                    f.bought += t.amount * t.price + t.fees();
                    h.shares += t.amount;
                    // Fees on a purchase become part of the cost; on a sale they reduce the
                    // proceeds.
                    h.cost += t.amount * t.price + t.fees();
                } else {
                    // Average cost: selling 100 of 300 shares that cost 3000 takes off 1000 and
                    // leaves 2000. This must come before the share count is lowered, as it divides
                    // by the old count. The minimum stops a sale larger than the holding from
                    // taking off more than the whole cost.
                    if (h.shares > 0)
                        h.cost -= h.cost / double(h.shares) * double(std::min<qint64>(h.shares, t.amount));
                    h.shares = std::max<qint64>(0, h.shares - t.amount);
                    f.sold += t.amount * t.price - t.fees();
                }
                // m_days.size() is the index today's entry gets when it is appended below. Several
                // trades in a symbol on one day share that index, and all but the last then cover
                // an empty range when priced.
                h.changes.append(Change{m_days.size(), h.shares, h.cost});
            }
        }
        // A weekend day is kept only if money moved on it, so that its flows still enter the
        // returns.
        if (!DevTime::isTradingDay(d) && f.bought == 0 && f.sold == 0)
            continue;
        // The first entry cannot be carried, as there is no earlier one to copy.
        f.carried = !traded && d < firstMovingDay && !m_days.isEmpty();
        Day day;
        day.date = d;
        day.realised = realisedByDay.value(d);
        // m_days and flows grow together, so one index serves both.
        m_days.append(day);
        flows.append(f);
    }

    // Each symbol's prices walked once, through the days it was held.
    for (auto& [symbol, h] : held) {
        // Changes are in day order, so the walk only moves forward; a step back would make it
        // start again.
        DevPriceWalk prices(symbol);
        for (qsizetype c = 0; c < h.changes.size(); ++c) {
            const Change& change = h.changes.at(c);
            // A stretch with nothing held needs no prices.
            if (change.shares <= 0)
                continue;
            const qsizetype end = c + 1 < h.changes.size() ? h.changes.at(c + 1).fromDay : m_days.size();
            for (qsizetype i = change.fromDay; i < end; ++i) {
                if (flows.at(i).carried)
                    continue;
                Day& day = m_days[i];
                day.value += double(change.shares) * prices.close(day.date);
                day.costBase += change.cost;
            }
        }
        // Hands on the final price this walk has reached, so that statistics need not have the
        // symbol walked again.
        if (closes && h.shares > 0)
            closes->keep(symbol, today, prices.close(today));
    }

    double previousValue = 0;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        Day& day = m_days[i];
        // The entry before is already complete in this pass, so a run of carried days passes its
        // value along.
        if (flows.at(i).carried) {
            day.value = m_days.at(i - 1).value;
            day.costBase = m_days.at(i - 1).costBase;
        }
        // Money put in counts from the start of the day, money taken out at its end.
        const double base = previousValue + flows.at(i).bought;
        // With 1000 held the day before, 500 bought and 1530 at the close, the return is 30 /
        // 1500, or 2 percent. A base of 0, with nothing held or bought, gives 0 instead of a
        // division by zero.
        day.dailyReturn = base > 0 ? (day.value + flows.at(i).sold - base) / base : 0.0;
        previousValue = day.value;
    }
}

// Groups the days into periods by the text keyOf gives and writes one row for each. Only the last
// period is compared, which is enough because m_days is in date order and a key's days are
// therefore adjacent.
template <class KeyOf>
QJsonArray DevReturns::rows(qint64 portfolioId, qint64 stampMs, KeyOf keyOf, const char* keyName, bool keyIsNumber) const
{
    struct Period
    {
        QString key;
        double growth = 1;
        double profit = 0;
        double costBase = 0;
    };
    QList<Period> periods;
    for (const Day& d : m_days) {
        const QString key = keyOf(d.date);
        if (periods.isEmpty() || periods.last().key != key)
            periods.append({key});
        Period& p = periods.last();
        p.growth *= 1.0 + d.dailyReturn;
        p.profit += d.realised;
        // Overwritten each day, so the row shows the cost at the period's last day, while profit
        // adds up and growth compounds.
        p.costBase = d.costBase;
    }
    QJsonArray out;
    for (const Period& p : periods) {
        QJsonObject o;
        o.insert(QStringLiteral("portfolioId"), double(portfolioId));
        if (keyIsNumber)
            o.insert(QLatin1String(keyName), p.key.toInt());
        else
            o.insert(QLatin1String(keyName), p.key);
        o.insert(QStringLiteral("rate"), pct(p.growth - 1.0));
        o.insert(QStringLiteral("profit"), DevMarket::round(p.profit, 2));
        o.insert(QStringLiteral("totalCost"), DevMarket::round(p.costBase, 2));
        o.insert(QStringLiteral("deleted"), 0);
        o.insert(QStringLiteral("createdTime"), double(stampMs));
        o.insert(QStringLiteral("modifiedTime"), double(stampMs));
        out.append(o);
    }
    return out;
}

QJsonArray DevReturns::weekRows(qint64 portfolioId, qint64 stampMs) const
{
    // A week is named by its Monday, even if the book began later in it: a Wednesday, day 3, goes
    // back two days.
    return rows(portfolioId, stampMs,
                [](const QDate& d) { return d.addDays(1 - d.dayOfWeek()).toString(QStringLiteral("yyyy-MM-dd")); },
                "weekDate", false);
}

QJsonArray DevReturns::monthRows(qint64 portfolioId, qint64 stampMs) const
{
    return rows(portfolioId, stampMs, [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM")); },
                "yearmonth", false);
}

QJsonArray DevReturns::yearRows(qint64 portfolioId, qint64 stampMs) const
{
    return rows(portfolioId, stampMs, [](const QDate& d) { return QString::number(d.year()); }, "year", true);
}

double DevReturns::totalReturn() const
{
    double growth = 1;
    for (const Day& d : m_days)
        growth *= 1.0 + d.dailyReturn;
    return growth - 1.0;
}

QJsonArray DevReturns::weeklyCurve() const
{
    QJsonArray out;
    double growth = 1;
    for (int i = 0; i < m_days.size(); ++i) {
        // Growth is not reset between weeks, so each point shows the return since the first day,
        // unlike the rows of weekRows.
        growth *= 1.0 + m_days.at(i).dailyReturn;
        // Compares the Mondays of this day and the next recorded one. The last day always counts,
        // so an unfinished week has a point too.
        const bool lastOfWeek = i + 1 == m_days.size()
            || m_days.at(i + 1).date.addDays(1 - m_days.at(i + 1).date.dayOfWeek())
                != m_days.at(i).date.addDays(1 - m_days.at(i).date.dayOfWeek());
        if (!lastOfWeek)
            continue;
        QJsonObject p;
        p.insert(QStringLiteral("ratetime"), m_days.at(i).date.toString(QStringLiteral("MM-dd")));
        p.insert(QStringLiteral("rate"), pct(growth - 1.0));
        out.append(p);
    }
    return out;
}

QJsonObject DevReturns::statistics(qint64 portfolioId, qint64 stampMs, DevCloses* closes) const
{
    int wins = 0;
    int losses = 0;
    for (const DevRealised& r : m_walk.realised) {
        if (r.profit > 0)
            ++wins;
        else if (r.profit < 0)
            ++losses;
    }
    // Sales without gain or loss count here but in neither tally, so the rates can sum to less
    // than 100: 10 sales with 6 wins and 3 losses give 60 and 30.
    const int sales = int(m_walk.realised.size());

    // Drawdown, volatility and the best day from the chained daily returns.
    double growth = 1;
    double peak = 1;
    QDate peakDate;
    double worstDrawdown = 0;
    int drawdownDays = 0;
    double sum = 0;
    double sumSquares = 0;
    double bestDay = 0;
    int counted = 0;
    for (const Day& d : m_days) {
        growth *= 1.0 + d.dailyReturn;
        // Equal growth also moves the peak date, so a flat stretch at the top does not lengthen
        // the drawdown.
        if (growth >= peak) {
            peak = growth;
            peakDate = d.date;
        } else if (peak > 0 && (peak - growth) / peak > worstDrawdown) {
            // A fall from 1.25 to 1.00 is a drawdown of 0.2. The days run from the peak to the
            // lowest point, not to the recovery.
            worstDrawdown = (peak - growth) / peak;
            drawdownDays = int(peakDate.daysTo(d.date));
        }
        // Weekend entries exist only for their trades; they count towards growth but would distort
        // the daily average and spread.
        if (DevTime::isTradingDay(d.date)) {
            sum += d.dailyReturn;
            sumSquares += d.dailyReturn * d.dailyReturn;
            bestDay = std::max(bestDay, d.dailyReturn);
            ++counted;
        }
    }
    const double mean = counted > 0 ? sum / counted : 0.0;
    // Sample variance from the running sums. Rounding can leave a tiny negative difference, which
    // the maximum keeps away from the square root.
    const double variance = counted > 1 ? std::max(0.0, (sumSquares - counted * mean * mean) / (counted - 1)) : 0.0;
    const double dailyDev = std::sqrt(variance);
    // Scales a daily deviation to 250 trading days: 1 percent a day becomes about 15.8 percent a
    // year.
    const double annualDev = dailyDev * std::sqrt(250.0);

    const qint64 spanDays = m_days.isEmpty() ? 0 : m_days.first().date.daysTo(m_days.last().date) + 1;
    const double total = totalReturn();
    // A total of 10 percent over 730 days gives 1.1^0.5 - 1, about 4.88 percent a year. A total
    // loss gives 0 here.
    const double annual = spanDays > 0 && total > -1.0 ? std::pow(1.0 + total, 365.0 / double(spanDays)) - 1.0 : 0.0;

    // Best and worst holdings by their own return.
    QString topWinner;
    QString topLoser;
    double topWinnerRate = 0;
    double topLoserRate = 0;
    double rateSum = 0;
    const QDate today = m_days.isEmpty() ? QDate() : m_days.last().date;
    DevCloses own;
    DevCloses& prices = closes ? *closes : own;
    for (const DevHolding& h : m_walk.holdings) {
        const double value = h.status == QLatin1String("LIVE") ? prices.close(h.symbol, today) * h.amount : 0.0;
        // A LIVE holding adds its unrealised gain to the profit already booked; others count the
        // booked profit alone.
        const double gain = h.profit + (h.status == QLatin1String("LIVE") ? value - h.totalCost : 0.0);
        const double rate = h.totalCost > 0 ? gain / h.totalCost : 0.0;
        rateSum += rate;
        // The empty name lets the first holding set both ends, so a book with losses only still
        // has a top winner, and a single holding can be both.
        if (topWinner.isEmpty() || rate > topWinnerRate) {
            topWinner = h.name;
            topWinnerRate = rate;
        }
        if (topLoser.isEmpty() || rate < topLoserRate) {
            topLoser = h.name;
            topLoserRate = rate;
        }
    }

    auto periodRate = [this](int days) {
        double g = 1;
        if (m_days.isEmpty())
            return 0.0;
        // The cut-off day itself is left out: with a last day of the 10th and 7 days, the 4th to
        // the 10th count.
        const QDate since = m_days.last().date.addDays(-days);
        for (const Day& d : m_days)
            if (d.date > since)
                g *= 1.0 + d.dailyReturn;
        return g - 1.0;
    };

    // At least one week, so three trades on a book's first day read as 3 a week, not 21.
    const double weeks = std::max(1.0, double(spanDays) / 7.0);
    QJsonObject o;
    o.insert(QStringLiteral("pfid"), double(portfolioId));
    o.insert(QStringLiteral("winRate"), sales > 0 ? pct(double(wins) / sales) : 0.0);
    o.insert(QStringLiteral("loseRate"), sales > 0 ? pct(double(losses) / sales) : 0.0);
    o.insert(QStringLiteral("lastWeekRate"), pct(periodRate(7)));
    o.insert(QStringLiteral("lastMonthRate"), pct(periodRate(30)));
    o.insert(QStringLiteral("transFrequency"), DevMarket::round(double(m_trades.size()) / weeks, 2));
    o.insert(QStringLiteral("annualRate"), pct(annual));
    o.insert(QStringLiteral("riskControl"), int(std::lround(100.0 * (1.0 - worstDrawdown))));
    // One level per 10 points of yearly deviation: 0.25 gives 3, and 0.45 reaches the top level,
    // 5.
    o.insert(QStringLiteral("riskLevel"), std::clamp(int(annualDev / 0.1) + 1, 1, 5));
    o.insert(QStringLiteral("topWinnerSecurity"), topWinner);
    o.insert(QStringLiteral("topLoserSecurity"), topLoser);
    o.insert(QStringLiteral("topWinnerRate"), pct(topWinnerRate));
    o.insert(QStringLiteral("topLoserRate"), pct(topLoserRate));
    o.insert(QStringLiteral("avgRate"), m_walk.holdings.isEmpty() ? 0.0 : pct(rateSum / double(m_walk.holdings.size())));
    o.insert(QStringLiteral("drawdownRate"), pct(worstDrawdown));
    o.insert(QStringLiteral("drawdownDays"), drawdownDays);
    // Mean over deviation, scaled to a year, with no risk-free rate taken off. Returns without any
    // spread give 0.
    o.insert(QStringLiteral("sharpeRate"), dailyDev > 0 ? DevMarket::round(mean / dailyDev * std::sqrt(250.0), 4) : 0.0);
    o.insert(QStringLiteral("standDev"), pct(annualDev));
    o.insert(QStringLiteral("topDayRate"), pct(bestDay));
    o.insert(QStringLiteral("createdTime"), double(stampMs));
    o.insert(QStringLiteral("modifiedTime"), double(stampMs));
    return o;
}
