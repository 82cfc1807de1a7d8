/*
 * Answers quote, suggestion, market-list and K-line requests with text built from DevMarket's
 * generated securities and bars. Each public request function parses its parameters, formats what
 * the market returns and hands back a Reply with status, content type and encoded body; no state
 * is kept between calls. In the quote entries a value is known by its position alone, so an added
 * or dropped field shifts those after it. Funds are named differently by each quote feed and are
 * mapped to an "of" symbol before the market is asked.
 */
#include "DevFeeds.h"

#include "DevJson.h"
#include "DevMarket.h"
#include "DevTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QUrl>
#include <algorithm>

namespace {
const QByteArray kGbkText = "text/html; charset=GBK";
const QByteArray kGbkScript = "application/javascript; charset=GBK";
const QByteArray kJson = "application/json; charset=UTF-8";

QString num(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// Today's quote: the last trading day's bar, measured against the day before.
DevBar todayBar(const QString& symbol)
{
    return DevMarket::bar(symbol, DevTime::today());
}

QStringList symbolsOf(const QString& text)
{
    QStringList out;
    // Names past the 200th are dropped without an error, which bounds the work one request can
    // cause.
    for (const QString& s : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (out.size() < 200)
            out.append(s.trimmed());
    return out;
}

// A code the feed does not know is answered as the feeds answer it, and
// never by writing it back: the request's text is no part of a reply.
QString listQuoteEntry(const QString& feedSymbol)
{
    QString symbol = feedSymbol;
    const bool fund = feedSymbol.startsWith(QLatin1String("f_"));
    if (fund)
        symbol = QStringLiteral("of") + feedSymbol.mid(2);
    // f_000001 has become of000001 and passes as a fund. A plain of000001 is refused by the second
    // test, as funds must come with the feed's prefix.
    if (!DevMarket::isValidSymbol(symbol) || (fund != symbol.startsWith(QLatin1String("of"))))
        return QString();
    const DevBar b = todayBar(symbol);
    const int dec = DevMarket::decimals(symbol);
    QStringList f;
    if (fund) {
        f << DevMarket::nameOf(symbol) << num(b.close, 4) << num(b.close, 4) << num(b.previousClose, 4)
          << b.date.toString(QStringLiteral("yyyy-MM-dd")) << num(double(b.volume) / 1e4, 2);
    } else {
        f << DevMarket::nameOf(symbol) << num(b.open, dec) << num(b.previousClose, dec) << num(b.close, dec)
          << num(b.high, dec) << num(b.low, dec) << num(b.close, dec) << num(b.close + 0.01, dec)
          << QString::number(b.volume) << num(b.turnover, 2);
        // Five buy levels step down from the close and five sell levels step up from 0.01 above
        // it: a close of 10.00 gives 10.00 to 9.96 with 300 to 700, then 10.01 to 10.05 with 200
        // to 600. With ten fields before and three after, the entry has 33.
        for (int level = 0; level < 5; ++level)
            f << QString::number(100 * (level + 3)) << num(b.close - 0.01 * level, dec);
        for (int level = 0; level < 5; ++level)
            f << QString::number(100 * (level + 2)) << num(b.close + 0.01 * (level + 1), dec);
        f << b.date.toString(QStringLiteral("yyyy-MM-dd")) << QStringLiteral("15:00:00") << QStringLiteral("00");
    }
    // Both values go in with one arg() call, so text inside them is not scanned for place markers.
    return QStringLiteral("var hq_str_%1=\"%2\";\n").arg(feedSymbol, f.join(QLatin1Char(',')));
}

QString singleQuoteEntry(const QString& feedSymbol)
{
    QString symbol = feedSymbol;
    const bool fund = feedSymbol.startsWith(QLatin1String("s_jj"));
    if (fund)
        symbol = QStringLiteral("of") + feedSymbol.mid(4);
    // The same test as in listQuoteEntry, with a longer prefix: s_jj000001 becomes of000001. A
    // miss gets a fixed entry here instead of no text.
    if (!DevMarket::isValidSymbol(symbol) || (fund != symbol.startsWith(QLatin1String("of"))))
        return QStringLiteral("v_pv_none_match=\"1\";\n");
    const DevBar b = todayBar(symbol);
    const QString code = symbol.mid(2);
    const double change = b.close - b.previousClose;
    const double changePct = b.previousClose > 0 ? change / b.previousClose * 100.0 : 0.0;
    QStringList f;
    if (fund) {
        f << QStringLiteral("jj") << DevMarket::nameOf(symbol) << code << num(b.close, 4) << num(b.close, 4)
          << num(changePct, 2) << num(change, 4) << b.date.toString(QStringLiteral("yyyy-MM-dd"));
        // Eight fields are set so far; the empty ones fill indexes 8 to 15 so that the texts below
        // start at index 16.
        while (f.size() < 16)
            f << QString();
        f << QStringLiteral("开放申购") << QStringLiteral("开放赎回") << QStringLiteral("股票型")
          << QStringLiteral("成长型") << QStringLiteral("积极配置") << num(double(b.volume) / 1e4, 2)
          << num(double(b.volume) * b.close / 1e4, 2);
    } else {
        const int dec = DevMarket::decimals(symbol);
        // Volume in lots of 100, rounded down. The two halves written below add up to the whole
        // for odd counts too: 10150 gives 101, split into 50 and 51.
        const qint64 hands = b.volume / 100;
        f << (symbol.startsWith(QLatin1String("sh")) ? QStringLiteral("1") : QStringLiteral("51"))
          << DevMarket::nameOf(symbol) << code << num(b.close, dec) << num(b.previousClose, dec) << num(b.open, dec)
          << QString::number(hands) << QString::number(hands / 2) << QString::number(hands - hands / 2);
        for (int level = 0; level < 5; ++level)
            f << num(b.close - 0.01 * level, dec) << QString::number(30 + level);
        for (int level = 0; level < 5; ++level)
            f << num(b.close + 0.01 * (level + 1), dec) << QString::number(20 + level);
        // Nine fields and two blocks of ten come before, so this part fills indexes 29 to 48. The
        // plus binds tighter than the stream operator, which makes date and time one field. The
        // last two values lie ten percent either side of the previous close: 10.00 gives 11.00 and
        // 9.00.
        f << QString() << b.date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("150000") << num(change, dec)
          << num(changePct, 2) << num(b.high, dec) << num(b.low, dec)
          << QStringLiteral("%1/%2/%3").arg(num(b.close, dec)).arg(hands).arg(qint64(b.turnover))
          << QString::number(hands) << num(b.turnover / 1e4, 0) << num(0.3 + changePct / 20.0 + 0.5, 2)
          << num(12.0 + b.close / 100.0, 2) << QString() << num(b.high, dec) << num(b.low, dec)
          << num(b.previousClose > 0 ? (b.high - b.low) / b.previousClose * 100.0 : 0.0, 2)
          << num(b.close * 30.0, 2) << num(b.close * 22.0, 2) << num(1.5, 2)
          << num(b.previousClose * 1.1, dec) << num(b.previousClose * 0.9, dec);
    }
    return QStringLiteral("v_%1=\"%2\";\n").arg(feedSymbol, f.join(QLatin1Char('~')));
}

// Moving averages over the bars' closes and volumes, as the K-line reply carries them.
double average(const QList<DevBar>& bars, int index, int window, bool volume)
{
    // Near the start the window shrinks to the bars there are: index 2 with a window of 5 averages
    // bars 0 to 2 and divides by 3.
    const int first = std::max(0, index - window + 1);
    double sum = 0;
    for (int i = first; i <= index; ++i)
        sum += volume ? double(bars.at(i).volume) : bars.at(i).close;
    return sum / double(index - first + 1);
}
} // namespace

bool DevFeeds::canEncode()
{
    // Tests the same encoding name that gbk() uses; the two must change together.
    return QStringEncoder("GB18030").isValid();
}

QByteArray DevFeeds::gbk(const QString& text)
{
    // GB18030 extends GBK, so text made of GBK characters comes out readable to a client that was
    // told GBK.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

DevFeeds::Reply DevFeeds::listQuotes(const QString& symbols)
{
    QString text;
    for (const QString& s : symbolsOf(symbols))
        text += listQuoteEntry(s);
    return {200, kGbkScript, gbk(text)};
}

DevFeeds::Reply DevFeeds::singleQuotes(const QString& symbols)
{
    QString text;
    for (const QString& s : symbolsOf(symbols))
        text += singleQuoteEntry(s);
    return {200, kGbkText, gbk(text)};
}

DevFeeds::Reply DevFeeds::suggestions(const QString& pathQuery)
{
    QString types;
    QString key;
    QString name = QStringLiteral("suggestdata");
    // Pairs are split before the values are decoded, so an encoded & or = inside a value stays
    // part of it. A parameter given twice keeps its last value, and a piece without = is skipped.
    for (const QString& pair : pathQuery.split(QLatin1Char('&'))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = pair.left(eq);
        const QString v = QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8());
        if (k == QLatin1String("type"))
            types = v;
        else if (k == QLatin1String("key"))
            key = v.trimmed().toLower();
        else if (k == QLatin1String("name"))
            name = v;
    }
    // The reply names a script variable after the request; keep it a plain identifier.
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.]")));
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QStringList typeList = types.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Without a type list neither flag is set and nothing is suggested, as indexes are left out in
    // any case.
    const bool stocks = typeList.contains(QStringLiteral("11"));
    const bool funds = typeList.contains(QStringLiteral("21"));
    QStringList items;
    if (!key.isEmpty()) {
        for (const DevSecurity& s : DevMarket::catalogue()) {
            if (s.kind == DevSecurity::Index || (s.kind == DevSecurity::Stock && !stocks)
                || (s.kind == DevSecurity::Fund && !funds))
                continue;
            // The symbol without its two-letter prefix: sh600030 gives 600030. Code, symbol and
            // name may hold the key anywhere, while the initials must begin with it.
            const QString code = s.symbol.mid(2);
            if (!code.contains(key) && !s.symbol.contains(key) && !s.name.contains(key) && !s.initials.startsWith(key))
                continue;
            const QString type = s.kind == DevSecurity::Fund ? QStringLiteral("21") : QStringLiteral("11");
            items << QStringLiteral("%1,%2,%3,%4,%1,,%1,99").arg(s.name, type, code, s.symbol);
            if (items.size() == 10)
                break;
        }
    }
    // The last item ends in a semicolon too; no match leaves the quoted string empty.
    const QString body = items.isEmpty() ? QString()
                                         : items.join(QLatin1Char(';')) + QLatin1Char(';');
    return {200, kGbkScript, gbk(QStringLiteral("var %1=\"%2\";").arg(name, body))};
}

DevFeeds::Reply DevFeeds::marketList(const QUrlQuery& query)
{
    bool ok = false;
    int count = query.queryItemValue(QStringLiteral("num")).toInt(&ok);
    if (!ok || count <= 0)
        count = 40;
    // A missing, malformed or non-positive num has become 40 by now; larger ones are cut to 100
    // rows a page.
    count = std::min(count, 100);
    int page = query.queryItemValue(QStringLiteral("page")).toInt(&ok);
    if (!ok || page <= 0)
        page = 1;
    struct Row
    {
        DevSecurity security;
        DevBar bar;
        double changePct;
    };
    QList<Row> rows;
    for (const DevSecurity& s : DevMarket::catalogue()) {
        if (s.kind != DevSecurity::Stock)
            continue;
        // The stocks are all quoted before paging, because what a page holds depends on the order
        // by change.
        const DevBar b = todayBar(s.symbol);
        rows.append({s, b, b.previousClose > 0 ? (b.close - b.previousClose) / b.previousClose * 100.0 : 0.0});
    }
    const bool ascending = query.queryItemValue(QStringLiteral("asc")) == QLatin1String("1");
    // A stable sort leaves equal changes in catalogue order, so rows do not move between pages
    // while the prices stay the same.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const Row& a, const Row& b) {
        return ascending ? a.changePct < b.changePct : a.changePct > b.changePct;
    });
    QStringList items;
    // Counted in 64 bits: page 2147483647 of 100 rows is past the end, not before the start.
    const qint64 first = (qint64(page) - 1) * count;
    // Page 3 of 40 rows starts at row 80. A page past the end skips the loop and yields an empty
    // list.
    for (qint64 i = first; i < rows.size() && i < first + count; ++i) {
        const Row& r = rows.at(i);
        const DevBar& b = r.bar;
        // The keys are unquoted, so this is script and not strict JSON. Each arg() call fills the
        // lowest place markers left: nine, nine, then the last. The factors 3.0e5 and 2.2e5 are
        // ten thousand times the 30 and 22 in singleQuoteEntry; change them together or the two
        // feeds disagree.
        items << QStringLiteral("{symbol:\"%1\",code:\"%2\",name:\"%3\",trade:\"%4\",pricechange:\"%5\","
                                "changepercent:\"%6\",buy:\"%7\",sell:\"%8\",settlement:\"%9\",open:\"%10\","
                                "high:\"%11\",low:\"%12\",volume:%13,amount:%14,ticktime:\"15:00:00\",per:%15,"
                                "pb:%16,mktcap:%17,nmc:%18,turnoverratio:%19}")
                     .arg(r.security.symbol, r.security.symbol.mid(2), r.security.name, num(b.close, 3),
                          num(b.close - b.previousClose, 3), num(r.changePct, 3), num(b.close, 3),
                          num(b.close + 0.01, 3), num(b.previousClose, 3))
                     .arg(num(b.open, 3), num(b.high, 3), num(b.low, 3), QString::number(b.volume),
                          QString::number(qint64(b.turnover)), num(12.0 + b.close / 100.0, 3), num(1.5, 3),
                          num(b.close * 3.0e5, 2), num(b.close * 2.2e5, 2))
                     .arg(num(0.5 + r.changePct / 20.0, 5));
    }
    return {200, kGbkScript, gbk(QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']'))};
}

DevFeeds::Reply DevFeeds::kline(const QUrlQuery& query)
{
    const QString op = query.queryItemValue(QStringLiteral("op"));
    const QString fullcode = query.queryItemValue(QStringLiteral("fullcode"), QUrl::FullyDecoded);
    const QString period = query.queryItemValue(QStringLiteral("period"));
    bool ok = false;
    int count = query.queryItemValue(QStringLiteral("num")).toInt(&ok);
    const bool fund = op == QLatin1String("FundsHistoryData");
    const QString symbol = fund ? QStringLiteral("of") + fullcode : fullcode;
    // num is required here and has no default. A fund's fullcode is the bare code, since "of" is
    // added above; a stock request that names an "of" symbol is refused.
    if ((!fund && op != QLatin1String("StocksHistoryData")) || !ok || count <= 0 || !DevMarket::isValidSymbol(symbol)
        || (fund != symbol.startsWith(QLatin1String("of")))) {
        QJsonObject error;
        error.insert(QStringLiteral("error"), QStringLiteral("INVALID_REQUEST"));
        return {400, kJson, DevJson::compact(error)};
    }
    count = std::min(count, 2000);
    const QDate today = DevTime::today();
    QJsonObject reply;
    if (fund) {
        QJsonArray points;
        // Turns trading days into calendar days with two weeks to spare: 30 points look back 30 *
        // 7 / 5 + 14 = 56 days, about 40 weekdays, and the loop skips the surplus at the front.
        const QList<DevBar> bars = DevMarket::dailyBars(symbol, today.addDays(-(count * 7 / 5 + 14)), today);
        for (qsizetype i = std::max<qsizetype>(0, bars.size() - count); i < bars.size(); ++i) {
            const QString nv = num(bars.at(i).close, 4);
            points.append(QStringLiteral("%1,%2,%3").arg(bars.at(i).date.toString(QStringLiteral("yyyy-MM-dd")), nv, nv));
        }
        reply.insert(QStringLiteral("jzdata"), points);
        return {200, kJson, DevJson::compact(reply)};
    }
    QList<DevBar> bars;
    const int extra = 20; // the moving averages of the first bars shown look further back
    // Each branch also reaches back for the 20 extra bars: a count of 30 looks back 84 days, 51
    // weeks or 51 months. The final argument of periodBars picks weeks or months.
    if (period == QLatin1String("DAY"))
        bars = DevMarket::dailyBars(symbol, today.addDays(-((count + extra) * 7 / 5 + 14)), today);
    else if (period == QLatin1String("WEEK"))
        bars = DevMarket::periodBars(symbol, today.addDays(-(count + extra + 1) * 7), today, false);
    else if (period == QLatin1String("MONTH"))
        bars = DevMarket::periodBars(symbol, today.addMonths(-(count + extra + 1)), today, true);
    // Minute and yearly bars are not generated: such a request gets an empty list.
    QJsonArray list;
    const int dec = DevMarket::decimals(symbol);
    // Only the last count bars are written, but the averages below read the earlier ones too.
    for (qsizetype i = std::max<qsizetype>(0, bars.size() - count); i < bars.size(); ++i) {
        const DevBar& b = bars.at(i);
        QJsonObject o;
        o.insert(QStringLiteral("date"), b.date.toString(QStringLiteral("yyyyMMdd")).toInt());
        o.insert(QStringLiteral("time"), QStringLiteral("15:00:00"));
        o.insert(QStringLiteral("fdm"), symbol);
        o.insert(QStringLiteral("jrkp"), b.open);
        o.insert(QStringLiteral("zgcj"), b.high);
        o.insert(QStringLiteral("zdcj"), b.low);
        o.insert(QStringLiteral("zjcj"), b.close);
        // Taken from the bar before it in the same period; the first bar in the list has none
        // there and supplies its own previousClose.
        o.insert(QStringLiteral("zrsp"), i > 0 ? bars.at(i - 1).close : b.previousClose);
        o.insert(QStringLiteral("cjsl"), double(b.volume));
        o.insert(QStringLiteral("cjje"), b.turnover);
        // The windows count bars of the chosen period, so m5 spans five weeks on a weekly chart.
        // The longest needs 19 earlier bars, which extra covers; a longer window needs a larger
        // extra.
        o.insert(QStringLiteral("m5"), DevMarket::round(average(bars, int(i), 5, false), dec));
        o.insert(QStringLiteral("m10"), DevMarket::round(average(bars, int(i), 10, false), dec));
        o.insert(QStringLiteral("m20"), DevMarket::round(average(bars, int(i), 20, false), dec));
        o.insert(QStringLiteral("vm5"), DevMarket::round(average(bars, int(i), 5, true), 0));
        o.insert(QStringLiteral("vm10"), DevMarket::round(average(bars, int(i), 10, true), 0));
        list.append(o);
    }
    reply.insert(QStringLiteral("kList"), list);
    return {200, kJson, DevJson::compact(reply)};
}
