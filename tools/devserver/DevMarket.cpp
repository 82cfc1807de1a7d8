/*
 * Generates prices from nothing but a symbol and a date, so the same question gives the same
 * answer in any run. A hash of the symbol seeds a random walk of log-price offsets, one step per
 * calendar day, and a price is the base times the exponential of the offset. DevMarket keeps whole
 * walks in a shared, bounded cache, while DevPriceWalk repeats the same steps with a single
 * running offset. Bars are built on top of the closes, and longer periods on top of the daily
 * bars.
 */
#include "DevMarket.h"

#include "DevTime.h"

#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <cmath>

namespace {
// The series starts here at the security's base price.
const QDate kSeriesStart(2015, 1, 5);

// Scrambles the bits so that neighbouring days give unrelated numbers. The arithmetic relies on
// unsigned 64-bit wrap-around.
quint64 splitmix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

quint64 symbolSeed(const QString& symbol)
{
    quint64 h = 1469598103934665603ULL; // FNV-1a: stable across runs and builds
    for (const QChar c : symbol) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

// A uniform number in (0, 1) for a symbol, a day and a stream.
double uniform(quint64 seed, qint64 day, int stream)
{
    const quint64 bits = splitmix(seed ^ splitmix(quint64(day) * 8 + quint64(stream)));
    // The top 53 bits fill a double's precision, and the added half keeps the result above 0, so
    // the logarithm in normal stays finite.
    return (double(bits >> 11) + 0.5) / double(1ULL << 53);
}

double normal(quint64 seed, qint64 day, int stream)
{
    // Box-Muller turns two uniform numbers into one normal one. It uses the given stream and the
    // next, which is why callers space their streams by two.
    const double u1 = uniform(seed, day, stream);
    const double u2 = uniform(seed, day, stream + 1);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

// What shapes a symbol's walk: vol scales the random part of a daily log step, drift its steady
// part.
struct Params
{
    double base;
    double vol;
    double drift;
};

Params paramsFor(const QString& symbol)
{
    const std::optional<DevSecurity> s = DevMarket::find(symbol);
    const quint64 seed = symbolSeed(symbol);
    // Gives a base from 5.00 to 49.99 taken from the seed, so an unknown symbol keeps its price
    // between runs.
    if (!s) // a symbol from a real feed: a plausible price of its own
        return {5.0 + double(seed % 4500) / 100.0, 0.02, 0.0002};
    switch (s->kind) {
    case DevSecurity::Fund: return {s->base, 0.009, 0.0002};
    case DevSecurity::Index: return {s->base, 0.011, 0.0001};
    case DevSecurity::Stock: break;
    }
    return {s->base, 0.02, 0.0003};
}

// The offset's move from calendar day i - 1 to day i of the series.
double stepOn(const Params& p, quint64 seed, qint64 i, double previous)
{
    // The series starts on a Monday, so day i falls on a Saturday or a
    // Sunday when i % 7 is 5 or 6: the market is shut then (DevTime), and
    // telling so from i spares a calendar look-up for every day walked.
    if (i % 7 >= 5)
        return 0.0;
    // Mean-reverting towards the base keeps a decade of walk in a sane range.
    const double pull = -0.002 * previous;
    // The pull grows with the distance from the base: at an offset of 0.5 it is -0.001 a day. The
    // clamp bounds a log step, so a day's close rises by at most about 9.97 percent (exp(0.095) is
    // 1.0997) and falls by at most about 9.1 percent, before rounding.
    return std::clamp(p.drift * 0.2 + pull + p.vol * normal(seed, i, 0), -0.095, 0.095);
}

// Log-price offsets per calendar day since the series start, grown on
// demand, for the symbols asked most recently.
struct CachedWalk
{
    // Indexed by days since kSeriesStart, weekends included, with entry 0 being 0.0.
    QVector<double> offsets;
    quint64 lastUse = 0;
};

QHash<QString, CachedWalk>& cache()
{
    static QHash<QString, CachedWalk> c;
    return c;
}

// Raised wherever a step is computed, in rawClose and in DevPriceWalk::close; reading a kept
// offset leaves it alone.
qint64 walkedDays = 0;

// Finds or creates the symbol's walk and marks it as just used. A new walk comes back empty for
// rawClose to fill. The reference points into the hash, so finish with it before asking for
// another symbol, which may insert or erase entries.
QVector<double>& offsetsOf(const QString& symbol)
{
    static quint64 uses = 0;
    QHash<QString, CachedWalk>& c = cache();
    auto it = c.find(symbol);
    if (it == c.end()) {
        // Making room before the insert keeps the cache from passing its limit. The search for the
        // smallest lastUse goes through the whole hash, but only on a miss with the cache full.
        if (c.size() >= DevMarket::kCachedSymbols) {
            auto oldest = c.begin();
            for (auto i = c.begin(); i != c.end(); ++i)
                if (i->lastUse < oldest->lastUse)
                    oldest = i;
            c.erase(oldest);
        }
        it = c.insert(symbol, CachedWalk());
    }
    it->lastUse = ++uses;
    return it->offsets;
}
} // namespace

const QList<DevSecurity>& DevMarket::catalogue()
{
    using K = DevSecurity::Kind;
    // Symbols must be unique, since find returns the first match. The six digits alone do not
    // identify a security: sh000001 is an index, sz000001 a stock and of000001 a fund. Initials
    // may repeat, as "zgsh" does.
    static const QList<DevSecurity> list = {
        {"sh600030", QStringLiteral("中信证券"), "zxzq", K::Stock, 21.5},
        {"sh600036", QStringLiteral("招商银行"), "zsyh", K::Stock, 32.0},
        {"sh600519", QStringLiteral("贵州茅台"), "gzmt", K::Stock, 1650.0},
        {"sh601318", QStringLiteral("中国平安"), "zgpa", K::Stock, 48.0},
        {"sh600000", QStringLiteral("浦发银行"), "pfyh", K::Stock, 8.2},
        {"sh600016", QStringLiteral("民生银行"), "msyh", K::Stock, 4.1},
        {"sh600028", QStringLiteral("中国石化"), "zgsh", K::Stock, 5.6},
        {"sh600048", QStringLiteral("保利发展"), "blfz", K::Stock, 12.3},
        {"sh600104", QStringLiteral("上汽集团"), "sqjt", K::Stock, 15.2},
        {"sh600276", QStringLiteral("恒瑞医药"), "hryy", K::Stock, 44.0},
        {"sh600585", QStringLiteral("海螺水泥"), "hlsn", K::Stock, 27.5},
        {"sh600887", QStringLiteral("伊利股份"), "ylgf", K::Stock, 28.3},
        {"sh600900", QStringLiteral("长江电力"), "cjdl", K::Stock, 22.4},
        {"sh601088", QStringLiteral("中国神华"), "zgsh", K::Stock, 30.1},
        {"sh601166", QStringLiteral("兴业银行"), "xyyh", K::Stock, 17.2},
        {"sh601398", QStringLiteral("工商银行"), "gsyh", K::Stock, 5.3},
        {"sh601628", QStringLiteral("中国人寿"), "zgrs", K::Stock, 31.0},
        {"sh601857", QStringLiteral("中国石油"), "zgsy", K::Stock, 7.1},
        {"sh601888", QStringLiteral("中国中免"), "zgzm", K::Stock, 88.0},
        {"sh603288", QStringLiteral("海天味业"), "htwy", K::Stock, 41.0},
        {"sz000001", QStringLiteral("平安银行"), "payh", K::Stock, 11.2},
        {"sz000002", QStringLiteral("万科A"), "wka", K::Stock, 10.4},
        {"sz000063", QStringLiteral("中兴通讯"), "zxtx", K::Stock, 29.5},
        {"sz000333", QStringLiteral("美的集团"), "mdjt", K::Stock, 56.0},
        {"sz000538", QStringLiteral("云南白药"), "ynby", K::Stock, 51.0},
        {"sz000651", QStringLiteral("格力电器"), "gldq", K::Stock, 35.5},
        {"sz000725", QStringLiteral("京东方A"), "jdfa", K::Stock, 4.2},
        {"sz000858", QStringLiteral("五粮液"), "wly", K::Stock, 148.0},
        {"sz002415", QStringLiteral("海康威视"), "hkws", K::Stock, 32.5},
        {"sz002594", QStringLiteral("比亚迪"), "byd", K::Stock, 228.0},
        {"sz300750", QStringLiteral("宁德时代"), "ndsd", K::Stock, 198.0},
        {"of000001", QStringLiteral("华夏成长"), "hxcz", K::Fund, 1.2150},
        {"of110022", QStringLiteral("易方达消费行业"), "yfdxfhy", K::Fund, 3.4520},
        {"of161725", QStringLiteral("招商中证白酒"), "zszzbj", K::Fund, 1.1030},
        {"of519694", QStringLiteral("交银蓝筹"), "jylc", K::Fund, 2.3180},
        {"of260108", QStringLiteral("景顺长城新兴成长"), "jscxxxcz", K::Fund, 2.7860},
        {"sh000001", QStringLiteral("上证指数"), "szzs", K::Index, 3120.0},
        {"sz399001", QStringLiteral("深证成指"), "szcz", K::Index, 10450.0},
        {"sz399006", QStringLiteral("创业板指"), "cybz", K::Index, 2180.0},
    };
    return list;
}

std::optional<DevSecurity> DevMarket::find(const QString& symbol)
{
    for (const DevSecurity& s : catalogue())
        if (s.symbol == symbol)
            return s;
    return std::nullopt;
}

bool DevMarket::isValidSymbol(const QString& symbol)
{
    // Anchored at the very end: "$" alone lets a trailing line feed through.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("(sh|sz|of)[0-9]{6}")));
    return re.match(symbol).hasMatch();
}

QString DevMarket::securityType(const QString& symbol)
{
    // An index counts as "STOCK" here, as only the prefix is looked at.
    return symbol.startsWith(QLatin1String("of")) ? QStringLiteral("FUND") : QStringLiteral("STOCK");
}

QString DevMarket::nameOf(const QString& symbol)
{
    const std::optional<DevSecurity> s = find(symbol);
    return s ? s->name : symbol;
}

int DevMarket::decimals(const QString& symbol)
{
    return symbol.startsWith(QLatin1String("of")) ? 4 : 2;
}

double DevMarket::round(double value, int decimals)
{
    // The same factors pow gives, which every walked day would otherwise pay for.
    static constexpr double kFactors[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const double f = decimals >= 0 && decimals < 9 ? kFactors[decimals] : std::pow(10.0, decimals);
    // std::round takes halves away from zero, for negative amounts too.
    return std::round(value * f) / f;
}

// Gives the unrounded close. The kept walk is extended as far as the day asked for, so a later
// date costs only the missing days and an earlier one a look-up. Days up to the series start give
// the base without touching the cache.
double DevMarket::rawClose(const QString& symbol, const QDate& date)
{
    const Params p = paramsFor(symbol);
    const qint64 day = kSeriesStart.daysTo(date);
    if (day <= 0)
        return p.base;
    QVector<double>& offsets = offsetsOf(symbol);
    if (offsets.isEmpty())
        offsets.append(0.0);
    const quint64 seed = symbolSeed(symbol);
    while (offsets.size() <= day) {
        // The current size is the index of the day being added. With five entries, day 5 is the
        // first Saturday, whose step is 0, so Friday's offset is carried over.
        offsets.append(offsets.last() + stepOn(p, seed, offsets.size(), offsets.last()));
        ++walkedDays;
    }
    return p.base * std::exp(offsets.at(day));
}

QDate DevMarket::firstMovingDay()
{
    // Day 0 has offset 0 and so still stands at the base; day 1 takes the first step.
    return kSeriesStart.addDays(1);
}

int DevMarket::cachedSymbols()
{
    return int(cache().size());
}

qint64 DevMarket::daysWalked()
{
    return walkedDays;
}

DevPriceWalk::DevPriceWalk(const QString& symbol)
    : m_seed(symbolSeed(symbol))
    , m_decimals(DevMarket::decimals(symbol))
{
    const Params p = paramsFor(symbol);
    m_base = p.base;
    m_vol = p.vol;
    m_drift = p.drift;
}

double DevPriceWalk::close(const QDate& date)
{
    const qint64 day = kSeriesStart.daysTo(DevTime::tradingDayOnOrBefore(date));
    if (day <= 0)
        return DevMarket::round(m_base, m_decimals);
    // Only the latest offset is kept, so going back means starting over from day 0. Ask for dates
    // in rising order to avoid that.
    if (day < m_day) {
        m_day = 0;
        m_offset = 0.0;
    }
    const Params p{m_base, m_vol, m_drift};
    // m_day and m_offset move together, so the offset belongs to m_day after each pass. The steps
    // are added in the same order as in rawClose, which keeps both ways of pricing in agreement;
    // change them together.
    while (m_day < day) {
        ++m_day;
        m_offset += stepOn(p, m_seed, m_day, m_offset);
        ++walkedDays;
    }
    return DevMarket::round(m_base * std::exp(m_offset), m_decimals);
}

double DevMarket::close(const QString& symbol, const QDate& date)
{
    return round(rawClose(symbol, DevTime::tradingDayOnOrBefore(date)), decimals(symbol));
}

double DevCloses::close(const QString& symbol, const QDate& date)
{
    // Keyed by the trading day, so Saturday and Sunday share Friday's entry.
    QHash<QString, double>& closes = m_byDay[DevTime::tradingDayOnOrBefore(date).toJulianDay()];
    auto it = closes.constFind(symbol);
    if (it == closes.cend())
        it = closes.insert(symbol, DevMarket::close(symbol, date));
    return *it;
}

void DevCloses::keep(const QString& symbol, const QDate& date, double close)
{
    m_byDay[DevTime::tradingDayOnOrBefore(date).toJulianDay()].insert(symbol, close);
}

// Builds the day's bar around the closes. Each random figure has its own stream number, so asking
// for a bar again, or in another order, gives the same bar.
DevBar DevMarket::bar(const QString& symbol, const QDate& date)
{
    const QDate d = DevTime::tradingDayOnOrBefore(date);
    const int dec = decimals(symbol);
    const Params p = paramsFor(symbol);
    const quint64 seed = symbolSeed(symbol);
    const qint64 day = kSeriesStart.daysTo(d);
    DevBar b;
    b.date = d;
    b.close = close(symbol, d);
    // Stepping back one calendar day and then to a trading day takes a Monday to the Friday
    // before.
    b.previousClose = close(symbol, DevTime::tradingDayOnOrBefore(d.addDays(-1)));
    b.open = round(b.previousClose * std::exp(0.3 * p.vol * normal(seed, day, 2)), dec);
    // The factor is at least 1 here and at most 1 for the low. As open and close are already
    // rounded to the same decimals, rounding cannot push the high below them or the low above
    // them.
    b.high = round(std::max(b.open, b.close) * (1.0 + 0.5 * p.vol * std::abs(normal(seed, day, 4))), dec);
    b.low = round(std::min(b.open, b.close) * (1.0 - 0.5 * p.vol * std::abs(normal(seed, day, 6))), dec);
    const double scale = symbol.startsWith(QLatin1String("of")) ? 2.0e5 : 5.0e6;
    // Between half and one and a half times the scale: 2.5 to 7.5 million for stocks and indexes,
    // 100,000 to 300,000 units for funds.
    b.volume = qint64(scale * (0.5 + uniform(seed, day, 8)));
    b.turnover = round(double(b.volume) * (b.open + b.close) / 2.0, 2);
    return b;
}

QList<DevBar> DevMarket::dailyBars(const QString& symbol, const QDate& from, const QDate& to)
{
    QList<DevBar> bars;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (DevTime::isTradingDay(d))
            bars.append(bar(symbol, d));
    return bars;
}

QList<DevBar> DevMarket::periodBars(const QString& symbol, const QDate& from, const QDate& to, bool monthly)
{
    QList<DevBar> out;
    int currentKey = -1;
    for (const DevBar& b : dailyBars(symbol, from, to)) {
        int week = 0;
        int weekYear = 0;
        week = b.date.weekNumber(&weekYear);
        // The week's own year goes into the key, since a week can cross New Year: 31 December 2018
        // lies in week 1 of 2019 and gets 201901, together with the days that follow it.
        const int key = monthly ? b.date.year() * 100 + b.date.month() : weekYear * 100 + week;
        if (key != currentKey) {
            currentKey = key;
            // The period's first bar supplies its open and previousClose, which the merging below
            // leaves as they are.
            out.append(b);
            continue;
        }
        DevBar& agg = out.last();
        agg.date = b.date;
        agg.high = std::max(agg.high, b.high);
        agg.low = std::min(agg.low, b.low);
        agg.close = b.close;
        agg.volume += b.volume;
        agg.turnover += b.turnover;
    }
    return out;
}
