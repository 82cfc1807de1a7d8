#include "TYStockQuoteService.h"

#include "Clock.h"
#include "Endpoints.h"
#include "HttpRequestOperation.h"
#include "Log.h"
#include "TYDataBaseManager.h"
#include "TYDatabase.h"
#include "TYFigureText.h"
#include "TYNumberText.h"
#include "TYInvestmentService.h"
#include "TYPositionService.h"
#include "TYWatchlistService.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QVarLengthArray>
#include <cmath>

const QString TYStockQuoteService::kShakeHistoryKey = QStringLiteral("kSHAKE_HISTORY");

namespace {
// The owner of every purchase entered by hand in the older holdings book.
constexpr qint32 kLegacyUserId = 100000;

constexpr int kStockFieldCount = 46;
constexpr int kFundFieldCount = 23;
constexpr int kFundWatchFieldCount = 7;
constexpr int kListQuoteFieldCount = 4;
constexpr int kSuggestionFieldCount = 5;
constexpr int kShakeHistorySize = 10;

// Dynamic property of a suggestion requester: the number of its newest request.
constexpr char kSuggestionGenerationProperty[] = "_tySuggestionGeneration";

// A reply holds one piece per symbol, each ended by ";"; what follows the
// last ";" is not a piece.
QStringList replyPieces(const QString& content)
{
    QStringList pieces = content.split(QLatin1Char(';'));
    pieces.removeLast();
    return pieces;
}

// The feed's symbol: the text after the last "_" of the piece's name.
QString feedSymbol(QStringView name)
{
    return name.sliced(name.lastIndexOf(QLatin1Char('_')) + 1).toString();
}

QStringView unquoted(QStringView value)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('"')))
        value = value.sliced(1);
    if (value.endsWith(QLatin1Char('"')))
        value.chop(1);
    return value;
}

QString unquoted(const QString& value)
{
    return unquoted(QStringView(value)).toString();
}

// The "~" fields of a single-quote piece; nullopt when the piece has no "=".
std::optional<QStringList> tencentFields(const QString& piece)
{
    const qsizetype eq = piece.lastIndexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return unquoted(piece.mid(eq + 1)).split(QLatin1Char('~'));
}

// A stock figure of the single-quote feed in single precision, as the feed
// has always been read. One beyond single precision keeps its value, which
// no figure label shows, rather than reading 0: "1e300" is no price of 0.00.
double singleFigure(QStringView text)
{
    const double value = TYNumberText::doubleValue(text);
    const float narrowed = float(value);
    return std::isfinite(narrowed) ? double(narrowed) : value;
}

// Stock layout of the single-quote feed; numbers in single precision.
void applyStockFields(TYSecurity& s, const QStringList& f)
{
    auto num = [&f](int i) { return singleFigure(f.at(i)); };
    s.setMarkectPrice(num(3));
    s.setClosePrice(num(3));
    s.setLastPrice(num(4));
    s.setOpenPrice(num(5));
    s.setSell(num(7));
    s.setBuy(num(8));
    s.setChangeValue(num(31));
    s.setFloatRate(num(32));
    s.setHighPrice(num(33));
    s.setLowPrice(num(34));
    s.setDealsVolume(num(36));
    s.setDealsNumber(num(37));
    s.setTurnoverRate(num(38));
    s.setPeRate(num(39));
    s.setStockValue(num(44));
    s.setCirculationMarketValue(num(45));
    s.setPriceFlag(s.floatRate() >= 0);
}

void applyFundFields(TYSecurity& s, const QStringList& f)
{
    auto num = [&f](int i) { return TYNumberText::doubleValue(f.at(i)); };
    s.setMarkectPrice(num(3));
    s.setFundValue(num(4));
    s.setFloatRate(num(5));
    s.setChangeValue(num(6));
    s.setFundBuyStatus(f.at(16));
    s.setFundSellStatus(f.at(17));
    s.setFundType(f.at(18));
    s.setFundStyle(f.at(19));
    s.setInvestStyle(f.at(20));
    s.setFundQuantity(num(21));
    s.setFundAssetValue(num(22));
    s.setPriceFlag(s.floatRate() >= 0);
}

// Whether a single-quote piece's prices can be quoted at all: no price, last
// close, open, high or low (a stock), no price or net value (a fund) below
// zero. A piece with one is no quote; the list-quote reader refuses such a
// price as well.
template <class Fields>
bool pricesQuotable(const Fields& f, int type)
{
    static const QList<int> stockPrices{3, 4, 5, 33, 34};
    static const QList<int> fundPrices{3, 4};
    for (int i : type == 2 ? fundPrices : stockPrices)
        if (TYNumberText::doubleValue(f.at(i)) < 0)
            return false;
    return true;
}

bool isKeyChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The market list names its keys without quotes. Quotes the known keys where
// they stand as keys (a bare word right before ":"), and never touches text
// inside a string value, so a name such as "name:x" survives.
QString quoteMarketListKeys(const QString& text)
{
    static const QSet<QString> keys = {
        QStringLiteral("symbol"), QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("trade"),
        QStringLiteral("pricechange"), QStringLiteral("changepercent"), QStringLiteral("buy"),
        QStringLiteral("settlement"), QStringLiteral("open"), QStringLiteral("high"), QStringLiteral("low"),
        QStringLiteral("volume"), QStringLiteral("ticktime"), QStringLiteral("per"), QStringLiteral("pb"),
        QStringLiteral("mktcap"), QStringLiteral("nmc"), QStringLiteral("turnoverratio"), QStringLiteral("sell"),
        QStringLiteral("amount"),
    };
    QString out;
    out.reserve(text.size() + text.size() / 4);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // Copy the whole string literal, escapes included.
            qsizetype j = i + 1;
            while (j < n && text.at(j) != QLatin1Char('"'))
                j += text.at(j) == QLatin1Char('\\') ? 2 : 1;
            j = qMin(j + 1, n);
            out += QStringView(text).mid(i, j - i);
            i = j;
            continue;
        }
        if (isKeyChar(c)) {
            qsizetype j = i;
            while (j < n && isKeyChar(text.at(j)))
                ++j;
            const QStringView word = QStringView(text).mid(i, j - i);
            if (j < n && text.at(j) == QLatin1Char(':') && keys.contains(word.toString())) {
                out += QLatin1Char('"');
                out += word;
                out += QLatin1Char('"');
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// A JSON number or a number written as text, as the market list sends both.
double jsonDouble(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString())
        return TYNumberText::doubleValue(v.toString());
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    return 0.0;
}

QString jsonText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return {};
}

HttpRequestOperation* startGet(const QString& url, QObject* owner, double timeout,
                               HttpRequestOperation::SuccessBlock success, std::function<void(const QString&)> failure)
{
    auto* op = new HttpRequestOperation(QUrl(url), owner);
    op->setTimeoutInterval(timeout);
    op->setCompletionBlock(std::move(success), [failure](HttpRequestOperation*, const QString& error) {
        tyLog(QStringLiteral("error msg: %1").arg(error));
        if (failure)
            failure(error);
    });
    op->start();
    return op;
}
} // namespace

QString TYStockQuoteService::percentEscape(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(","));
}

QString TYStockQuoteService::quoteUrlStringWith(const QString& symbols, int quoteType)
{
    Q_UNUSED(quoteType);
    return Endpoints::quoteListHost() + QStringLiteral("/list=") + percentEscape(symbols);
}

QString TYStockQuoteService::quoteUrlStringWithTencentAPI(const QString& symbols, int quoteType)
{
    Q_UNUSED(quoteType);
    return Endpoints::quoteSingleHost() + QStringLiteral("/q=") + percentEscape(symbols);
}

QString TYStockQuoteService::suggestionUrlStringWith(const QString& text, int scope)
{
    QString types;
    if (scope == 0)
        types = QStringLiteral("11,12,13,14,15");
    else if (scope == 1)
        types = QStringLiteral("21,22,23,24,25,26");
    const double seconds = double(Clock::now().toMSecsSinceEpoch()) / 1000.0;
    return Endpoints::suggestHost() + QStringLiteral("/suggest/type=") + types + QStringLiteral("&key=")
        + percentEscape(text) + QStringLiteral("&name=suggestdata_") + QString::asprintf("%f", seconds);
}

QString TYStockQuoteService::marketListUrlString()
{
    return Endpoints::marketListHost()
        + QStringLiteral("/quotes_service/api/json_v2.php/Market_Center.getHQNodeData"
                         "?page=1&num=100&sort=changepercent&asc=0&node=hs_a&_s_r_a=init");
}

QString TYStockQuoteService::stockSymbolStringForInvests(const QList<TYPositionEntity>& positions)
{
    QString out;
    for (const TYPositionEntity& p : positions) {
        out += QLatin1Char(',');
        if (p.security_type() == QLatin1String("FUND"))
            out += QStringLiteral("f_") + p.symbol().mid(2);
        else
            out += p.symbol();
    }
    return out;
}

QString TYStockQuoteService::stockSymbolStringForSecurities(const QList<TYSecurity>& securities)
{
    QString out;
    for (const TYSecurity& s : securities) {
        out += QLatin1Char(',');
        if (s.securityTypeId() == 2)
            out += QStringLiteral("s_jj") + s.symbol().mid(2);
        else
            out += s.symbol();
    }
    return out;
}

bool TYStockQuoteService::hasQuotePieces(const QString& content)
{
    // A piece is only what an ";" ends.
    return content.contains(QLatin1Char(';'));
}

void TYStockQuoteService::updatePositionWithQuoteContent(const QString& content)
{
    writeOnOwnConnection(content, &TYStockQuoteService::updatePositionWithQuoteContent);
}

std::shared_ptr<TYDatabase> TYStockQuoteService::writeOnOwnConnection(const QString& content, ReplyWriter write)
{
    if (!hasQuotePieces(content))
        return nullptr;
    std::shared_ptr<TYDatabase> db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine);
    if (db)
        write(content, *db);
    return db;
}

void TYStockQuoteService::applyQuoteReply(const QString& content, QObject* owner, ReplyWriter write,
                                          std::function<void(TYDatabase*)> show)
{
    const std::shared_ptr<TYDatabase> written = writeOnOwnConnection(content, write);
    QMetaObject::invokeMethod(
        owner, [written, show = std::move(show)] { show(written.get()); }, Qt::QueuedConnection);
}

namespace {
// A list-quote field as a number; the quotes around the reply's values are
// not part of any number.
double listQuoteNumber(QStringView field)
{
    if (!field.contains(QLatin1Char('"')))
        return TYNumberText::doubleValue(field);
    QString text = field.toString();
    text.remove(QLatin1Char('"'));
    return TYNumberText::doubleValue(text);
}

// Hands each piece of a reply to onPiece(name, values), read in place: the
// name is the text before the piece's first "=", the values the text after
// its last one; a piece without "=" is passed over. Stops when onPiece says
// false. Splitting a thousand pieces into lists of strings cost as much as a
// tenth of their writes.
template <class OnPiece>
bool forEachPiece(const QString& content, OnPiece&& onPiece)
{
    const QStringView text(content);
    const qsizetype end = text.lastIndexOf(QLatin1Char(';'));
    for (qsizetype from = 0; from <= end;) {
        const qsizetype to = text.indexOf(QLatin1Char(';'), from);
        const QStringView piece = text.sliced(from, to - from);
        from = to + 1;
        const qsizetype firstEq = piece.indexOf(QLatin1Char('='));
        if (firstEq < 0)
            continue;
        if (!onPiece(piece.first(firstEq), piece.sliced(piece.lastIndexOf(QLatin1Char('=')) + 1)))
            return false;
    }
    return true;
}

// Writes a reply's pieces in one transaction on the caller's connection: a
// connection and a commit per row cost two opens, a checkpoint and several
// disk syncs each, which froze a screen for seconds on a long list.
// write(name, values) writes one piece and says whether it went; a row the
// database refused on its own (a constraint or a trigger) keeps what it
// held and the reply goes on, while after a failure of the file (a full
// disk, an I/O or a read-only error) nothing of the reply is kept.
template <class WritePiece>
void writeInOneTransaction(TYDatabase& db, const QString& content, WritePiece&& write)
{
    if (!db.beginTransaction()) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(db.lastFailedStatement()));
        return;
    }
    const bool whole = forEachPiece(content, [&](QStringView name, QStringView values) {
        // A trigger that rolled the whole transaction back leaves nothing
        // to go on in: what followed would be written row by row.
        return write(name, values) || (db.lastFailureWasRecord() && db.inTransaction());
    });
    if (!whole) {
        db.rollback();
        return;
    }
    if (!db.commit()) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(db.lastFailedStatement()));
        db.rollback();
    }
}

// Where each symbol's row is in rows read in table order: its last row, the
// one a read of that symbol alone finds. A row whose symbol reads as absent
// is never quoted: its symbol would be bound as NULL, which no row equals.
template <class Row, class SymbolOf>
QHash<QString, qsizetype> lastRowOfSymbol(const QList<Row>& rows, SymbolOf symbolOf)
{
    QHash<QString, qsizetype> index;
    index.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!symbolOf(rows.at(i)).isNull())
            index.insert(symbolOf(rows.at(i)), i);
    return index;
}
} // namespace

void TYStockQuoteService::updatePositionWithQuoteContent(const QString& content, TYDatabase& db)
{
    if (!hasQuotePieces(content))
        return;
    // The last undeleted live row of each symbol, as a read per symbol would
    // find it. A row written below is written back here, so a symbol quoted
    // twice in one reply sees its first price, as it would in the table.
    QList<TYPositionEntity> live = TYPositionService::livePositionsInTableOrder(db);
    const QHash<QString, qsizetype> rowOfSymbol =
        lastRowOfSymbol(live, [](const TYPositionEntity& p) { return p.symbol(); });
    writeInOneTransaction(db, content, [&](QStringView name, QStringView values) {
        QString symbol = feedSymbol(name);
        if (symbol.size() == 6)
            symbol.prepend(QStringLiteral("of"));
        const auto found = rowOfSymbol.constFind(symbol);
        if (found == rowOfSymbol.cend())
            return true;
        TYPositionEntity position = live.at(found.value());
        if (values.count(QLatin1Char(',')) + 1 >= kListQuoteFieldCount) {
            // Fields 1 to 3: the fund's value, the last close, the stock's price.
            QStringView fields[kListQuoteFieldCount];
            qsizetype at = 0;
            for (QStringView& field : fields) {
                const qsizetype comma = values.indexOf(QLatin1Char(','), at);
                field = values.sliced(at, (comma < 0 ? values.size() : comma) - at);
                at = comma + 1;
            }
            if (position.security_type() == QLatin1String("FUND"))
                position.setPrice(listQuoteNumber(fields[1]));
            else if (position.security_type() == QLatin1String("STOCK"))
                position.setPrice(listQuoteNumber(fields[3]));
            if (position.price() == 0)
                position.setPrice(listQuoteNumber(fields[2]));
        }
        // A piece without a price (a halted or unknown code) keeps the last
        // known one: a holding is never valued at 0 by a quote. Nor at a
        // price no figure can show: 1e308 would make the book's total "--".
        if (!(position.price() > 0) || !TYFigureText::shown(position.price()))
            return true;
        position.setAssets(double(position.amount()) * position.price());
        if (!TYPositionService::updatePosition(position, db))
            return false;
        live[found.value()] = position;
        return true;
    });
}

TYSecurity TYStockQuoteService::parseTencentQuoteContent(const QString& content, int type, bool* read)
{
    TYSecurity security;
    security.setSecurityTypeId(type);
    bool any = false;
    for (const QString& piece : replyPieces(content)) {
        const std::optional<QStringList> fields = tencentFields(piece);
        if (!fields)
            continue;
        if (type == 2) {
            if (fields->size() >= kFundFieldCount && pricesQuotable(*fields, type)) {
                applyFundFields(security, *fields);
                any = true;
            }
        } else if (fields->size() >= kStockFieldCount && pricesQuotable(*fields, type)) {
            applyStockFields(security, *fields);
            any = true;
        }
    }
    if (read)
        *read = any;
    return security;
}

void TYStockQuoteService::updatePositionWithTencentQuoteContent(const QString& content)
{
    writeOnOwnConnection(content, &TYStockQuoteService::updatePositionWithTencentQuoteContent);
}

void TYStockQuoteService::updatePositionWithTencentQuoteContent(const QString& content, TYDatabase& db)
{
    if (!hasQuotePieces(content))
        return;
    // The active rows, each symbol's last one as a read of that symbol alone
    // finds it; a row written below is written back here, so a symbol quoted
    // twice in one reply starts from its first quote, as in the table.
    QList<TYSecurity> rows = TYWatchlistService::quotedFieldsInWatchlistWithStatus(1, db);
    const QHash<QString, qsizetype> rowOfSymbol =
        lastRowOfSymbol(rows, [](const TYSecurity& s) { return s.symbol(); });
    const QString stamp = TYWatchlistService::modifiedDateNow();
    writeInOneTransaction(db, content, [&](QStringView name, QStringView values) {
        QString symbol = feedSymbol(name);
        // Looking for a "j" first: the search for "jj" in each of two
        // thousand short symbols cost a twentieth of the write.
        if (symbol.contains(QLatin1Char('j')))
            symbol.replace(QStringLiteral("jj"), QStringLiteral("of"));
        const auto found = rowOfSymbol.constFind(symbol);
        if (found == rowOfSymbol.cend())
            return true;
        // Changed in place rather than copied (a record is some five hundred
        // bytes of texts and figures), its figures kept for a write the
        // database refuses.
        TYSecurity& row = rows[found.value()];
        const double heldPrice = row.markectPrice(), heldChange = row.changeValue(), heldRate = row.floatRate(),
                     heldTurnover = row.turnoverRate();
        const bool heldFlag = row.priceFlag();
        // Views into the reply: two thousand pieces of fifty fields split
        // into strings cost more than writing them.
        QVarLengthArray<QStringView, kStockFieldCount + 4> fields;
        const QStringView text = unquoted(values);
        for (qsizetype from = 0;;) {
            const qsizetype tilde = text.indexOf(QLatin1Char('~'), from);
            fields.append(text.sliced(from, (tilde < 0 ? text.size() : tilde) - from));
            if (tilde < 0)
                break;
            from = tilde + 1;
        }
        if (row.securityTypeId() != 2) {
            // The stock fields a row keeps, read as the stock layout reads
            // them; the other eleven of two thousand pieces cost more to read
            // than the rows to write.
            if (fields.size() >= kStockFieldCount) {
                if (!pricesQuotable(fields, 1))
                    return true;
                row.setMarkectPrice(singleFigure(fields.at(3)));
                row.setChangeValue(singleFigure(fields.at(31)));
                row.setFloatRate(singleFigure(fields.at(32)));
                row.setTurnoverRate(singleFigure(fields.at(38)));
                row.setPriceFlag(row.floatRate() >= 0);
            }
        } else if (fields.size() >= kFundWatchFieldCount) {
            if (!pricesQuotable(fields, 2))
                return true;
            row.setMarkectPrice(TYNumberText::doubleValue(fields.at(3)));
            row.setFloatRate(TYNumberText::doubleValue(fields.at(5)));
            row.setChangeValue(TYNumberText::doubleValue(fields.at(6)));
            row.setPriceFlag(row.floatRate() >= 0);
        }
        // A piece too short to read is written back as it was.
        if (!TYWatchlistService::updateSecurity(row, db, stamp)) {
            row.setMarkectPrice(heldPrice);
            row.setChangeValue(heldChange);
            row.setFloatRate(heldRate);
            row.setTurnoverRate(heldTurnover);
            row.setPriceFlag(heldFlag);
            return false;
        }
        return true;
    });
}

QList<QVariantMap> TYStockQuoteService::stockSuggestionArrayWithContent(const QString& content)
{
    QList<QVariantMap> result;
    const QStringList items = content.mid(content.lastIndexOf(QLatin1Char('=')) + 1).split(QLatin1Char(';'));
    if (items.size() <= 1)
        return result;
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        const QStringList fields = items.at(i).split(QLatin1Char(','));
        if (fields.size() < kSuggestionFieldCount)
            continue;
        QVariantMap entry;
        entry.insert(QStringLiteral("name"), fields.at(4));
        entry.insert(QStringLiteral("symbol"), fields.at(3));
        tyLog(QStringLiteral("{\n    name = %1;\n    symbol = %2;\n}").arg(fields.at(4), fields.at(3)));
        result.append(entry);
    }
    return result;
}

QList<TYSecurity> TYStockQuoteService::redStocksWithContent(const QString& content)
{
    QList<TYSecurity> result;
    const QJsonDocument doc = QJsonDocument::fromJson(quoteMarketListKeys(content).toUtf8());
    if (!doc.isArray())
        return result;
    const QJsonArray list = doc.array();
    for (const QJsonValue& item : list) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        TYSecurity s;
        s.setSymbol(jsonText(o.value(QStringLiteral("symbol"))));
        s.setName(jsonText(o.value(QStringLiteral("name"))));
        s.setMarkectPrice(jsonDouble(o.value(QStringLiteral("trade"))));
        s.setHighPrice(jsonDouble(o.value(QStringLiteral("high"))));
        s.setLowPrice(jsonDouble(o.value(QStringLiteral("low"))));
        s.setFloatRate(jsonDouble(o.value(QStringLiteral("changepercent"))));
        s.setOpenPrice(jsonDouble(o.value(QStringLiteral("open"))));
        result.append(s);
    }
    return result;
}

std::optional<TYSecurity> TYStockQuoteService::randomSecurityForShake(const QList<TYSecurity>& securities)
{
    if (securities.isEmpty())
        return std::nullopt;
    const int count = int(qMin<qsizetype>(securities.size(), std::numeric_limits<int>::max()));
    QStringList history = UserDefaults::value(kShakeHistoryKey).toStringList();

    // Draw among the positions not in the history. When every position is in
    // it (a list of ten or fewer), draw among all of them so the pick ends.
    QList<int> candidates;
    for (int i = 0; i < count; ++i)
        if (!history.contains(QString::number(i)))
            candidates.append(i);
    int index = 0;
    if (candidates.isEmpty())
        index = int(QRandomGenerator::global()->bounded(count));
    else
        index = candidates.at(int(QRandomGenerator::global()->bounded(int(candidates.size()))));

    while (history.size() >= kShakeHistorySize)
        history.removeFirst();
    history.append(QString::number(index));
    UserDefaults::setValue(kShakeHistoryKey, history);
    UserDefaults::synchronize();
    return securities.at(index);
}

HttpRequestOperation* TYStockQuoteService::requestQuoteForSymbol(const QString& symbol, int type, QObject* owner,
                                                                 std::function<void(const TYSecurity&)> completion,
                                                                 std::function<void(const QString&)> failure)
{
    const QString quoteSymbol = type == 2 ? QStringLiteral("s_jj") + symbol.mid(2) : symbol;
    return startGet(quoteUrlStringWithTencentAPI(quoteSymbol, 0), owner, HttpRequestOperation::kDefaultTimeoutSeconds,
                    [type, completion, failure](HttpRequestOperation*, const QString& text) {
                        bool read = false;
                        const TYSecurity security = parseTencentQuoteContent(text, type, &read);
                        if (read) {
                            if (completion)
                                completion(security);
                            return;
                        }
                        // A reply without a quote in it is no quote of 0: the
                        // screens keep what they show, as for a lost reply.
                        const QString error = QStringLiteral("the quote reply holds no quote");
                        tyLog(QStringLiteral("error msg: %1").arg(error));
                        if (failure)
                            failure(error);
                    },
                    failure);
}

HttpRequestOperation* TYStockQuoteService::requestSuggestionsForText(const QString& text, int scope, QObject* owner,
                                                                     std::function<void(const QList<QVariantMap>&)> completion)
{
    static quint64 ownerlessGeneration = 0;
    quint64 generation = 0;
    if (owner) {
        generation = owner->property(kSuggestionGenerationProperty).toULongLong() + 1;
        owner->setProperty(kSuggestionGenerationProperty, generation);
    } else {
        generation = ++ownerlessGeneration;
    }
    const QString url = suggestionUrlStringWith(text, scope);
    tyLog(QStringLiteral("request url is: %1").arg(url));
    const QPointer<QObject> guard(owner);
    const bool owned = owner != nullptr;
    return startGet(url, owner, HttpRequestOperation::kDefaultTimeoutSeconds,
                    [=](HttpRequestOperation*, const QString& reply) {
                        const quint64 newest = owned
                            ? (guard ? guard->property(kSuggestionGenerationProperty).toULongLong() : 0)
                            : ownerlessGeneration;
                        if (generation != newest)
                            return; // a newer search is under way; its reply decides
                        if (completion)
                            completion(stockSuggestionArrayWithContent(reply));
                    },
                    {});
}

HttpRequestOperation* TYStockQuoteService::requestRedStocks(QObject* owner,
                                                            std::function<void(const QList<TYSecurity>&)> completion,
                                                            std::function<void(const QString&)> failure)
{
    return startGet(marketListUrlString(), owner, kMarketListTimeoutSeconds,
                    [completion](HttpRequestOperation*, const QString& text) {
                        const QList<TYSecurity> list = redStocksWithContent(text);
                        if (completion)
                            completion(list);
                    },
                    std::move(failure));
}

bool TYStockQuoteService::addStockToPositionList(const QVariantMap& stock, qint32 investScope, qint32 quantity,
                                                 double buyPrice)
{
    const bool isFund = investScope == 1;
    QString symbol = stock.value(QStringLiteral("symbol")).toString();
    if (isFund)
        symbol = QStringLiteral("of") + symbol.mid(2);
    // The book values the purchase at its whole price.
    const double price = std::trunc(buyPrice);
    TYInvestment investment = TYInvestmentService::investmentWithPropertyValues(
        symbol, stock.value(QStringLiteral("name")).toString(), kLegacyUserId, quantity, price, price * quantity,
        price * quantity, TessalyWidget::tyFee(), 0.0, 0.0, isFund ? 2 : 1, 1, 1, QStringLiteral("stock account"),
        buyPrice);
    const QVariant happenDate = stock.value(QStringLiteral("happenDate"));
    if (happenDate.isValid() && !happenDate.isNull())
        investment.setHappenDate(happenDate.toString());
    return TYInvestmentService::addInvestment(investment);
}
