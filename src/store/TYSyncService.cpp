#include "TYSyncService.h"

#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYDatabase.h"
#include "TYHttpService.h"
#include "TYHttpServiceDelegate.h"
#include "TYChatMessage.h"
#include "TYPositionService.h"
#include "TessalyWidget.h"
#include "TYSyncTransEntity.h"
#include "TYFigureText.h"
#include "TYJsonValue.h"
#include "TYReplyReader.h"
#include "TYSyncOwed.h"
#include "TextBound.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::function<bool()>& bookCommitCheck()
{
    static std::function<bool()> check;
    return check;
}

// The properties a "DataSync" request object carries for its reply.
constexpr const char* kAskedFromProperty = "tyClientFromDate";
constexpr const char* kRefusalsKeptProperty = "tyRefusalsKept";
constexpr const char* kOwedKeyProperty = "tyOwedKey";

// An absent text is stored as NULL, which the table services read back as
// absent, as they do the text "(null)" of older files.
QVariant sqlText(const QString& text)
{
    return QVariant(text);
}

template <class Fn>
void forEachObject(const QJsonValue& array, Fn&& fn)
{
    if (!array.isArray())
        return;
    const QJsonArray items = array.toArray();
    for (const QJsonValue& item : items) {
        if (item.isObject())
            fn(item.toObject());
    }
}

using Item = TYJsonValue::Item;

// What a refused value was, for the log.
QString shownForLog(const Item& item)
{
    switch (item.kind) {
    case Item::Bool:
        return item.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Item::Nested:
        return QStringLiteral("an array or an object");
    case Item::Null:
        return QStringLiteral("null");
    case Item::Other:
        return QStringLiteral("missing");
    default:
        break;
    }
    QString shown = TYJsonValue::textValue(item);
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    return shown;
}

// Why a record is refused, for its log line: an id or a count that is no
// whole number in range.
QString notWholeText(const char* key, const Item& item)
{
    return QStringLiteral("%1 is not a whole number in range (%2)").arg(QLatin1StringView(key), shownForLog(item));
}

// A share count below zero: no book holds or trades fewer than no shares.
QString negativeCountText(const char* key, const Item& item)
{
    return QStringLiteral("%1 is a negative share count (%2)").arg(QLatin1StringView(key), shownForLog(item));
}

// A stored record without the key it is stored under: as id 0, every such
// record of a reply would land on one row.
QString missingKeyText(const char* key, const Item& item)
{
    return QStringLiteral("its key %1 is %2").arg(QLatin1StringView(key), shownForLog(item));
}

// A key that is there but names no row.
QString unreadableKeyText(const char* key, const Item& item)
{
    return QStringLiteral("its key %1 is unreadable (%2)").arg(QLatin1StringView(key), shownForLog(item));
}

// A figure that no label shows (a price, a cost, a fee, a profit, a rate, a
// target, a share count): kept, it would turn the book's figures and totals
// into dashes for as long as nothing repairs it, and a trade's never is.
QString beyondBoundText(const char* key, const Item& item)
{
    return QStringLiteral("%1 is beyond what the book holds (%2)").arg(QLatin1StringView(key), shownForLog(item));
}

void logRefused(const char* key, const Item& item)
{
    tyLog(QStringLiteral("a record skipped: ") + notWholeText(key, item));
}

void logNegativeCount(const char* key, const Item& item)
{
    tyLog(QStringLiteral("a record skipped: ") + negativeCountText(key, item));
}

// A record's stamp, in milliseconds since the epoch as the server sends it;
// 0 when it has none that reads.
qint64 stampOf(const QString& modifiedTime)
{
    const qint64 ms = TYJsonValue::leadingInteger(modifiedTime);
    return ms > 0 ? ms : 0;
}

// An id or a count of a record read by hand; nullopt (logged) refuses the record.
std::optional<qint64> wholeOrRefuse(const QJsonObject& o, const char* key)
{
    const Item item = Item::from(o.value(QLatin1StringView(key)));
    const std::optional<qint64> n = TYJsonValue::wholeValue(item);
    if (!n)
        logRefused(key, item);
    return n;
}

// Why a member refuses its record. BeyondBound refuses only a record that
// is to be stored: a list that only shows records writes such a member as
// the figure rule does.
enum class Refusal { None, NotWhole, Negative, BeyondBound };

// What a member is to the row a stored record is written to. A Key must be
// there and read (the row is found by it); a KeyPart names the row too but
// may be missing (a rate row's portfolio, 0 then). A record whose key does
// not read names no row: it is skipped, and no later version can be told to
// be the same record.
enum class Role { Member, Key, KeyPart };

// One record of a reply as the store takes it.
enum class Taking {
    Whole,        // stored as it came
    DeletionOnly, // a deletion marker the book refuses a member of: only its deletion is applied
    Refused,      // skipped, and asked for again
};

// The records of one kind of a reply, as the store takes them.
template <class Record>
struct Taken
{
    // A record that is skipped: the row it names (null when its key did
    // not read) and its stamp, in milliseconds (0 when it has none that
    // reads); after how many records of the list it came.
    struct Skip
    {
        QString key;
        qint64 stampMs = 0;
        qsizetype after = 0;
    };
    bool present = false; // the reply had this member
    QList<Record> records;
    QList<qsizetype> deletionsOnly; // indices into records, ascending
    QList<Skip> skipped;
};

// How one record of a reply is read: each member by its name, then what the
// record takes whatever the reply says. The same table serves a reply read
// as a document and one read straight from its bytes.
template <class Record>
struct RecordShape
{
    // read() refuses the record when the member is one it cannot be kept
    // with (an id that is no whole number, a negative share count). A key is
    // what a stored record's row is found by; keyReads, if set, says whether
    // a key that is there names a row at all.
    struct Field
    {
        const char* key;
        Refusal (*read)(Record&, const Item&);
        Role role = Role::Member;
        bool (*keyReads)(const Item&) = nullptr;
    };
    QList<Field> fields;
    void (*fixed)(Record&) = nullptr;
    // The row a record names, as t_sync_refused keeps it.
    QString (*rowKey)(const Record&) = nullptr;

    QList<QByteArrayView> keys() const
    {
        QList<QByteArrayView> out;
        for (const Field& f : fields)
            out.append(QByteArrayView(f.key));
        return out;
    }

    // A record of a list that is shown, never stored: one refused for an id
    // or a count that cannot be kept is none (logged); its keys need not be
    // there, and a figure beyond the bound is written as the figure rule does.
    std::optional<Record> fromItems(const Item* items) const
    {
        Record r;
        if (fixed)
            fixed(r);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const Field& field = fields.at(i);
            switch (field.read(r, items[i])) {
            case Refusal::None:
            case Refusal::BeyondBound:
                break;
            case Refusal::NotWhole:
                logRefused(field.key, items[i]);
                return std::nullopt;
            case Refusal::Negative:
                logNegativeCount(field.key, items[i]);
                return std::nullopt;
            }
        }
        return r;
    }

    // A record to be stored. Every member is read, so that a refused record
    // still gives its key, its stamp and whether it is a deletion; the
    // first reason it is refused for is logged.
    Taking take(const Item* items, Record& r, bool* keyRead) const
    {
        if (fixed)
            fixed(r);
        *keyRead = true;
        qsizetype refusedAt = -1;
        QString why;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const Field& field = fields.at(i);
            const Item& item = items[i];
            QString reason;
            bool keyFails = false;
            if (field.role == Role::Key && (item.kind == Item::Other || item.kind == Item::Null)) {
                reason = missingKeyText(field.key, item);
                keyFails = true;
            } else if (field.role == Role::Key && field.keyReads && !field.keyReads(item)) {
                reason = unreadableKeyText(field.key, item);
                keyFails = true;
            }
            const Refusal refusal = field.read(r, item);
            if (reason.isNull()) {
                switch (refusal) {
                case Refusal::None:
                    break;
                case Refusal::NotWhole:
                    reason = notWholeText(field.key, item);
                    keyFails = field.role != Role::Member;
                    break;
                case Refusal::Negative:
                    reason = negativeCountText(field.key, item);
                    break;
                case Refusal::BeyondBound:
                    reason = beyondBoundText(field.key, item);
                    break;
                }
            }
            if (keyFails)
                *keyRead = false;
            if (!reason.isNull() && refusedAt < 0) {
                refusedAt = i;
                why = reason;
            }
        }
        if (refusedAt < 0)
            return Taking::Whole;
        // A deleted record's members are never shown: its deletion is what
        // the book must not miss, and it is applied without them.
        if (*keyRead && r.isDeleted()) {
            tyLog(QStringLiteral("a deletion applied without its members: %1").arg(why));
            return Taking::DeletionOnly;
        }
        tyLog(QStringLiteral("a record skipped: %1").arg(why));
        return Taking::Refused;
    }
    void take(const Item* items, Taken<Record>* out) const
    {
        Record r;
        bool keyRead = true;
        switch (take(items, r, &keyRead)) {
        case Taking::Whole:
            out->records.append(std::move(r));
            return;
        case Taking::DeletionOnly:
            out->deletionsOnly.append(out->records.size());
            out->records.append(std::move(r));
            return;
        case Taking::Refused:
            out->skipped.append({keyRead ? rowKey(r) : QString(), stampOf(r.modifiedTime()), out->records.size()});
            return;
        }
    }

    QList<Record> fromArray(const QJsonValue& array) const
    {
        QList<Record> out;
        forEachObject(array, [&](const QJsonObject& o) {
            QList<Item> items;
            items.reserve(fields.size());
            for (const Field& f : fields)
                items.append(Item::from(o.value(QLatin1StringView(f.key))));
            if (auto r = fromItems(items.constData()))
                out.append(*r);
        });
        return out;
    }
};

#define TY_READ(Record, setter, reader)                                                                                \
    [](Record& r, const Item& v) {                                                                                     \
        r.setter(TYJsonValue::reader(v));                                                                              \
        return Refusal::None;                                                                                          \
    }
// Ids: exact or the record is refused.
#define TY_WHOLE(Record, setter)                                                                                       \
    [](Record& r, const Item& v) {                                                                                     \
        const std::optional<qint64> n = TYJsonValue::wholeValue(v);                                                    \
        if (!n)                                                                                                        \
            return Refusal::NotWhole;                                                                                  \
        r.setter(*n);                                                                                                  \
        return Refusal::None;                                                                                          \
    }
// Share counts: exact and not below zero, or the record is refused (a
// missing count is none); a stored one also within what a figure shows.
#define TY_COUNT(Record, setter)                                                                                       \
    [](Record& r, const Item& v) {                                                                                     \
        const std::optional<qint64> n = TYJsonValue::wholeValue(v);                                                    \
        if (!n)                                                                                                        \
            return Refusal::NotWhole;                                                                                  \
        if (*n < 0)                                                                                                    \
            return Refusal::Negative;                                                                                  \
        r.setter(*n);                                                                                                  \
        return TYFigureText::shown(double(*n)) ? Refusal::None : Refusal::BeyondBound;                                 \
    }
// The book's figures (prices, costs, fees, profits, rates, targets and
// stops, the statistics): a stored one within what a figure shows. A text
// that names no finite number ("NaN", "inf", "1e999") is no figure either:
// read as 0, a trade would be booked at 0.00 and never asked for again. A
// list that is only shown reads it 0 as before.
#define TY_FIGURE(Record, setter)                                                                                      \
    [](Record& r, const Item& v) {                                                                                     \
        const double x = TYJsonValue::figureValue(v);                                                                  \
        r.setter(std::isnan(x) ? TYJsonValue::doubleValue(v) : x);                                                     \
        return TYFigureText::shown(x) ? Refusal::None : Refusal::BeyondBound;                                          \
    }

// A holding's rate: its profit over its cost, two figures the book holds and
// checks. A sale at a mistyped price can leave a large profit on a cost near
// zero, and the ratio past the bound; the holding is kept and its rate shown
// as the dash, where refusing it would take the holding off the home while
// its trades stay in the log. A text that names no finite number is still
// no figure.
#define TY_RATIO(Record, setter)                                                                                       \
    [](Record& r, const Item& v) {                                                                                     \
        const double x = TYJsonValue::figureValue(v);                                                                  \
        r.setter(std::isnan(x) ? TYJsonValue::doubleValue(v) : x);                                                     \
        return std::isfinite(x) ? Refusal::None : Refusal::BeyondBound;                                                \
    }

const RecordShape<TYPositionEntity>& positionShape()
{
    using R = TYPositionEntity;
    static const RecordShape<R> shape{{
        {"pos_id", TY_WHOLE(R, setPos_id), Role::Key},
        {"portfolio_id", TY_WHOLE(R, setPortfolio_id)},
        {"symbol", TY_READ(R, setSymbol, textValue)},
        {"name", TY_READ(R, setName, textValue)},
        {"buy_cost", TY_FIGURE(R, setBuy_cost)},
        {"total_cost", TY_FIGURE(R, setTotal_cost)},
        {"amount", TY_COUNT(R, setAmount)},
        {"profit", TY_FIGURE(R, setProfit)},
        {"rate", TY_RATIO(R, setRate)},
        {"security_type", TY_READ(R, setSecurity_type, textValue)},
        {"risk", TY_READ(R, setRisk, intValue)},
        {"status", TY_READ(R, setStatus, textValue)},
        {"price", TY_FIGURE(R, setPrice)},
        {"assets", TY_READ(R, setAssets, doubleValue)},
        {"weight", TY_FIGURE(R, setWeight)},
        {"start_time", TY_READ(R, setStart_time, textValue)},
        {"end_time", TY_READ(R, setEnd_time, textValue)},
        {"total_amount", TY_COUNT(R, setTotal_amount)},
        {"earnpoint", TY_FIGURE(R, setEarnpoint)},
        {"cutpoint", TY_FIGURE(R, setCutpoint)},
        {"floatProfit", TY_READ(R, setFloatProfit, doubleValue)},
        {"floatamount", TY_WHOLE(R, setFloatamount)},
        {"isDeleted", TY_READ(R, setIsDeleted, boolValue)},
        {"createdTime", TY_READ(R, setCreatedTime, textValue)},
        {"modifiedTime", TY_READ(R, setModifiedTime, textValue)},
    },
        nullptr,
        [](const R& p) { return QString::number(p.pos_id()); }};
    return shape;
}

const RecordShape<TYTransactionEntity>& transactionShape()
{
    using R = TYTransactionEntity;
    static const RecordShape<R> shape{{
        {"posId", TY_WHOLE(R, setPosId)},
        {"trans_id", TY_WHOLE(R, setTrans_id), Role::Key},
        {"amount", TY_COUNT(R, setAmount)},
        {"symbol", TY_READ(R, setSymbol, textValue)},
        {"name", TY_READ(R, setName, textValue)},
        {"portfolio_id", TY_WHOLE(R, setPortfolio_id)},
        {"price", TY_FIGURE(R, setPrice)},
        {"type", TY_READ(R, setType, textValue)},
        {"security_type", TY_READ(R, setSecurity_type, textValue)},
        {"tr_time", TY_READ(R, setTr_time, textValue)},
        {"createdTime", TY_READ(R, setCreatedTime, textValue)},
        {"modifiedTime", TY_READ(R, setModifiedTime, textValue)},
        {"tax", TY_FIGURE(R, setTax)},
        {"changefee", TY_FIGURE(R, setChangefee)},
        {"commission", TY_FIGURE(R, setCommission)},
        {"cutpoint", TY_FIGURE(R, setCutpoint)},
        {"earnpoint", TY_FIGURE(R, setEarnpoint)},
        {"isDeleted", TY_READ(R, setIsDeleted, boolValue)},
        {"remarks", TY_READ(R, setRemarks, textValue)},
    },
        nullptr,
        [](const R& t) { return QString::number(t.trans_id()); }};
    return shape;
}

// The members every period rate has, ahead of its own. A rate row is stored
// under its portfolio and its period; a missing portfolio is portfolio 0, as
// it always was, but a row without its period has no place in the table.
template <class R>
QList<typename RecordShape<R>::Field> rateFields()
{
    return {
        {"portfolioId", TY_WHOLE(R, setPfId), Role::KeyPart},
        {"rate", TY_FIGURE(R, setRate)},
        {"profit", TY_FIGURE(R, setProfit)},
        {"deleted", TY_READ(R, setIsDeleted, boolValue)},
        {"createdTime", TY_READ(R, setCreatedTime, textValue)},
        {"modifiedTime", TY_READ(R, setModifiedTime, textValue)},
        {"totalCost", TY_FIGURE(R, setTotal_cost)},
    };
}

QDate weekDateOf(const Item& v)
{
    return QDate::fromString(TYJsonValue::textValue(v), QStringLiteral("yyyy-MM-dd"));
}

// A rate row's row: its portfolio and its period.
QString rateRowKey(qint64 portfolioId, const QString& period)
{
    return QString::number(portfolioId) + QLatin1Char('|') + period;
}

template <class R>
void noUser(R& r)
{
    r.setUserId(0);
}

const RecordShape<TYPFWeekRateEntity>& weekRateShape()
{
    using R = TYPFWeekRateEntity;
    static const RecordShape<R> shape{
        rateFields<R>() + QList<RecordShape<R>::Field>{
            {"weekDate",
             [](R& r, const Item& v) {
                 r.setWeekDate(weekDateOf(v));
                 return Refusal::None;
             },
             Role::Key,
             // A week that is no date would be stored without one, a new
             // row with every reply.
             [](const Item& v) { return weekDateOf(v).isValid(); }}},
        noUser<R>,
        [](const R& r) { return rateRowKey(r.pfId(), r.weekDate().toString(QStringLiteral("yyyy-MM-dd"))); }};
    return shape;
}

const RecordShape<TYPFMonthRateEntity>& monthRateShape()
{
    using R = TYPFMonthRateEntity;
    static const RecordShape<R> shape{
        rateFields<R>() + QList<RecordShape<R>::Field>{{"yearmonth", TY_READ(R, setYearMonth, textValue), Role::Key}},
        noUser<R>, [](const R& r) { return rateRowKey(r.pfId(), r.yearMonth()); }};
    return shape;
}

const RecordShape<TYPFYearRateEntity>& yearRateShape()
{
    using R = TYPFYearRateEntity;
    static const RecordShape<R> shape{
        rateFields<R>() + QList<RecordShape<R>::Field>{{"year", TY_READ(R, setYear, intValue), Role::Key}}, noUser<R>,
        [](const R& r) { return rateRowKey(r.pfId(), QString::number(r.year())); }};
    return shape;
}

const RecordShape<TYPortfolioAnalysisEntity>& analysisShape()
{
    using R = TYPortfolioAnalysisEntity;
    static const RecordShape<R> shape{
        {
            {"pfid", TY_WHOLE(R, setPortfolio_id), Role::Key},
            {"winRate", TY_FIGURE(R, setWin_rate)},
            {"loseRate", TY_FIGURE(R, setLost_rate)},
            {"lastMonthRate", TY_FIGURE(R, setLast_month_rate)},
            {"lastWeekRate", TY_FIGURE(R, setLast_week_rate)},
            {"annualRate", TY_FIGURE(R, setAnnual_rate)},
            {"topLoserRate", TY_FIGURE(R, setTop_loser_rate)},
            {"topWinnerRate", TY_FIGURE(R, setTop_winner_rate)},
            {"topLoserSecurity", TY_READ(R, setTop_loser_stock, textValue)},
            {"topWinnerSecurity", TY_READ(R, setTop_winner_stock, textValue)},
            {"riskControl", TY_READ(R, setRisk_control, intValue)},
            {"riskLevel", TY_READ(R, setRisk_level, intValue)},
            {"drawdownDays", TY_READ(R, setDrawdown_days, intValue)},
            {"drawdownRate", TY_FIGURE(R, setDrawdown_rate)},
            {"standDev", TY_FIGURE(R, setStandard_dev)},
            {"sharpeRate", TY_FIGURE(R, setSharp_rate)},
            {"createdTime", TY_READ(R, setCreatedTime, textValue)},
            {"modifiedTime", TY_READ(R, setModifiedTime, textValue)},
            {"transFrequency", TY_FIGURE(R, setTrans_frequency)},
            {"avgRate", TY_FIGURE(R, setAvg_rate)},
            {"topDayRate", TY_READ(R, setTopDayRate, doubleValue)},
        },
        [](R& a) {
            a.setUser_id(0);
            a.setIsDeleted(false);
        },
        [](const R& a) { return QString::number(a.portfolio_id()); }};
    return shape;
}

#undef TY_READ
#undef TY_WHOLE
#undef TY_COUNT
#undef TY_FIGURE

// The member names of a reply, which t_sync_refused keeps as each record's kind.
constexpr const char* kPositionKind = "position";
constexpr const char* kTradeKind = "transaction";
constexpr const char* kWeekKind = "portfolioweeklyrate";
constexpr const char* kMonthKind = "portfoliomonthlyrate";
constexpr const char* kYearKind = "portfolioyearlyrate";
constexpr const char* kStatsKind = "portfolioanalysis";

// The records of a "DataSync" reply.
struct DataSyncPayload
{
    Taken<TYPositionEntity> positions;
    Taken<TYTransactionEntity> trades;
    Taken<TYPFWeekRateEntity> weeks;
    Taken<TYPFMonthRateEntity> months;
    Taken<TYPFYearRateEntity> years;
    Taken<TYPortfolioAnalysisEntity> stats;

    template <class Fn>
    bool any(Fn&& test) const
    {
        return test(positions) || test(trades) || test(weeks) || test(months) || test(years) || test(stats);
    }
};

template <class Record>
TYReplyReader::ArrayRule ruleFor(const char* key, const RecordShape<Record>& shape, Taken<Record>* out)
{
    return {QByteArrayView(key), shape.keys(),
            [out] {
                *out = Taken<Record>();
                out->present = true;
            },
            [out, &shape](const Item* items) { shape.take(items, out); }};
}

// Reads the reply straight from its text; false when the payload does not
// decode or is not an object, as parseResponseString() would find it.
bool readDataSync(const QString& returnCode, DataSyncPayload* d)
{
    if (returnCode.isNull())
        return false;
    QByteArray json;
    if (!TYReplyReader::percentDecode(returnCode, &json))
        return false;
    const QList<TYReplyReader::ArrayRule> rules{
        ruleFor(kPositionKind, positionShape(), &d->positions),
        ruleFor(kTradeKind, transactionShape(), &d->trades),
        ruleFor(kWeekKind, weekRateShape(), &d->weeks),
        ruleFor(kMonthKind, monthRateShape(), &d->months),
        ruleFor(kYearKind, yearRateShape(), &d->years),
        ruleFor(kStatsKind, analysisShape(), &d->stats),
    };
    return TYReplyReader::readObject(json, rules);
}

// Result of writing one list of records on one connection.
struct WriteResult
{
    bool last = false;    // the last statement's result
    bool aborted = false; // the enclosing transaction was lost; stop the step
    QList<qsizetype> failed; // the records the table refused, by index
    QList<qsizetype> older;  // the records skipped as older than what the book holds or waits for, by index
};

// A record's stamp as the statements compare it: null when it has none
// that reads, which is written whatever the book holds.
QVariant stampArg(const QString& modifiedTime)
{
    const qint64 ms = stampOf(modifiedTime);
    return ms > 0 ? QVariant(ms) : QVariant();
}

// How one table is written. Two syncs can be out at once (two requests of
// one run, or two runs of one user sharing the book), and their replies can
// be applied in the other order: a record is written only when the row it
// names holds none newer, so that a late reply never writes an older
// version back over what a newer one stored (the watermark has moved past
// it, and nothing would bring it again). Equal stamps: the reply wins.
struct TableSql
{
    QString write;       // the record, unless its row holds a newer one
    QString markDeleted; // a deletion marker's row stored deleted, unless its row holds a newer one
};

// The statements of a table whose rows are found by its key columns.
// Stamps are kept as text and compared as numbers, as the watermark reads
// them; a stored row without one is older than any, and a record without
// one (a null stamp) is newer than any. Each write is an upsert on the
// table's key, whose update a newer row turns down: a look at the table
// from a select inside the insert would make SQLite stage every record
// apart first, and a write cost twice as much.
TableSql tableSql(const char* table, const QByteArray& columns, const QByteArray& keyColumns, bool deletable)
{
    const QString t = QString::fromLatin1(table);
    const QString key = QString::fromLatin1(keyColumns);
    const QStringList names = QString::fromLatin1(columns).split(QLatin1Char(','));
    const QStringList keys = key.split(QLatin1Char(','));
    const QString notOlder =
        QStringLiteral("coalesce(cast(%1.modified_time as integer), 0) <= coalesce(?, 9223372036854775807)").arg(t);
    auto marks = [](qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); };
    QStringList sets;
    for (const QString& name : names) {
        if (!keys.contains(name))
            sets.append(QStringLiteral("%1 = excluded.%1").arg(name));
    }
    TableSql sql;
    sql.write = QStringLiteral("insert into %1 (%2) values(%3) on conflict(%4) do update set %5 where %6")
                    .arg(t, names.join(QLatin1Char(',')), marks(names.size()), key, sets.join(QLatin1Char(',')),
                         notOlder);
    // A deletion the book cannot write whole is still the newest version of
    // its row: a row the book does not hold is stored with its key alone
    // (the rest as the table's defaults leave it, never shown once deleted),
    // so that an older version of it, from a late reply or later in the same
    // one, finds it newer and is skipped rather than stored live.
    if (deletable)
        sql.markDeleted = QStringLiteral("insert into %1 (%2,is_deleted,modified_time) values(%3,1,?) on conflict(%2) "
                                         "do update set is_deleted = 1, "
                                         "modified_time = coalesce(excluded.modified_time, %1.modified_time) where %4")
                              .arg(t, key, marks(keys.size()), notOlder);
    return sql;
}

// Walks an ascending list of record indexes beside the records themselves.
class IndexCursor
{
public:
    explicit IndexCursor(const QList<qsizetype>& indexes) : m_indexes(indexes) {}
    // Whether record i is in the list; moves past it when it is.
    bool take(qsizetype i)
    {
        if (m_next >= m_indexes.size() || m_indexes.at(m_next) != i)
            return false;
        ++m_next;
        return true;
    }

private:
    const QList<qsizetype>& m_indexes;
    qsizetype m_next = 0;
};

// Runs one statement per record. A record refused on its own (a constraint)
// is logged and skipped; a failure of the file (a full disk, an I/O error) or
// one that took the caller's transaction with it stops the writing, because
// what follows would no longer be atomic with what came before. The records
// at deletionsOnly (ascending) are deletion markers whose members the book
// refused: for each, only its row is marked deleted (stored deleted with
// its key alone, when the book does not hold it). The records at
// heldBack (ascending) are older than a version the book waits for, and
// are not written at all.
template <class Record, class ArgsFn, class KeyArgsFn>
WriteResult writeEach(TYDatabase& db, const TableSql& sql, const QList<Record>& records, ArgsFn&& argsFor,
                      KeyArgsFn&& keyArgsFor, const QList<qsizetype>& deletionsOnly, const QList<qsizetype>& heldBack)
{
    WriteResult result;
    const bool inTransaction = db.inTransaction();
    IndexCursor deletions(deletionsOnly);
    IndexCursor held(heldBack);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& record = records.at(i);
        const bool deletionOnly = deletions.take(i);
        if (held.take(i)) {
            result.older.append(i);
            continue;
        }
        const QVariant stamp = stampArg(record.modifiedTime());
        if (deletionOnly) {
            result.last = db.executeUpdate(sql.markDeleted,
                                           keyArgsFor(record) + QVariantList{sqlText(record.modifiedTime()), stamp});
            if (result.last && db.changes() == 0)
                result.older.append(i);
        } else {
            result.last = db.executeUpdate(sql.write, argsFor(record, stamp));
            if (result.last && db.changes() == 0)
                result.older.append(i);
        }
        if (!result.last) {
            tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1 (%2)").arg(db.lastFailedStatement(), db.lastErrorMessage()));
            if (inTransaction && (!db.inTransaction() || !db.lastFailureWasRecord())) {
                result.aborted = true;
                return result;
            }
            result.failed.append(i);
        }
    }
    return result;
}

const TableSql& positionSql()
{
    static const TableSql sql = tableSql(
        "t_position",
        "pos_id,portfolio_id,symbol,name,buy_cost,total_cost,amount,profit,rate,security_type,risk,status,weight,"
        "created_time,modified_time,start_time,end_time,total_amount,earn_point,cut_point,is_deleted,price,assets",
        "pos_id", true);
    return sql;
}
const TableSql& transactionSql()
{
    static const TableSql sql = tableSql(
        "t_transaction",
        "tr_id,portfolio_id,symbol,name,amount,price,type,security_type,tr_time,created_time,modified_time,tax,"
        "changefee,commission,earn_point,cut_point,pos_id,is_deleted,remarks",
        "tr_id", true);
    return sql;
}
// A period rate's table: its rows are found by portfolio and period.
TableSql rateTableSql(const char* table, const char* period)
{
    const QByteArray p(period);
    return tableSql(table,
                    "portfolio_id," + p + ",rate,profit,user_id,total_cost,is_deleted,created_time,modified_time",
                    "portfolio_id," + p, true);
}
const TableSql& weekRateSql()
{
    static const TableSql sql = rateTableSql("t_portfolio_weekly_rate", "week_date");
    return sql;
}
const TableSql& monthRateSql()
{
    static const TableSql sql = rateTableSql("t_portfolio_monthly_rate", "yearmonth");
    return sql;
}
const TableSql& yearRateSql()
{
    static const TableSql sql = rateTableSql("t_portfolio_yearly_rate", "year");
    return sql;
}
// The statistics row has no deletion member: none of its records is a
// deletion marker.
const TableSql& analysisSql()
{
    static const TableSql sql = tableSql(
        "t_portfolio_analysis",
        "portfolio_id,win_rate,lost_rate,last_week_rate,last_month_rate,trans_frequency,annual_rate,risk_control,"
        "risk_level,top_winner_stock,top_winner_rate,top_loser_stock,top_loser_rate,avg_rate,drawdown_rate,"
        "drawdown_days,standard_dev,sharp_rate,user_id,created_time,modified_time,is_deleted",
        "portfolio_id", false);
    return sql;
}

// A rate row's members after its key, and the stamp its write compares.
template <class Rate>
QVariantList rateTail(const Rate& r, const QVariant& stamp)
{
    return {r.rate(), r.profit(), r.userId(), r.total_cost(), int(r.isDeleted()), sqlText(r.createdTime()),
            sqlText(r.modifiedTime()), stamp};
}

QString weekDateText(const TYPFWeekRateEntity& r)
{
    return r.weekDate().isValid() ? r.weekDate().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The prices the holding writer keeps: those of live holdings, by id, read
// in one query rather than one per record.
QHash<qint64, double> livePrices(TYDatabase& db)
{
    QHash<qint64, double> prices;
    auto rs = db.executeQuery(QStringLiteral("select pos_id, price from t_position where status = 'LIVE' and is_deleted = 0"));
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(db.lastFailedStatement()));
        return prices;
    }
    while (rs->next())
        prices.insert(rs->longLongIntForColumn(QStringLiteral("pos_id")), rs->doubleForColumn(QStringLiteral("price")));
    return prices;
}

WriteResult writePositions(TYDatabase& db, QList<TYPositionEntity>& positions,
                           const QList<qsizetype>& deletionsOnly = {}, const QList<qsizetype>& heldBack = {})
{
    WriteResult result;
    if (positions.isEmpty())
        return result;
    const TableSql& sql = positionSql();
    const bool inTransaction = db.inTransaction();
    QHash<qint64, double> prices = livePrices(db);
    IndexCursor deletions(deletionsOnly);
    IndexCursor held(heldBack);
    for (qsizetype i = 0; i < positions.size(); ++i) {
        TYPositionEntity& p = positions[i];
        const bool deletionOnly = deletions.take(i);
        if (held.take(i)) {
            result.older.append(i);
            continue;
        }
        const QVariant stamp = stampArg(p.modifiedTime());
        if (deletionOnly) {
            result.last = db.executeUpdate(sql.markDeleted, {p.pos_id(), sqlText(p.modifiedTime()), stamp});
            if (result.last && db.changes() == 0)
                result.older.append(i);
            else if (result.last)
                prices.remove(p.pos_id());
        } else {
            // The phone keeps its own quote. A holding it has no price for yet
            // (new from another device) takes the server's, so that it is never
            // valued at 0 before the first quote.
            const double kept = prices.value(p.pos_id(), 0.0);
            const double wire = p.price();
            const double price = kept > 0 ? kept : (std::isfinite(wire) && wire > 0 ? wire : 0.0);
            p.setPrice(price);
            p.setAssets(price * p.amount());
            const QVariantList args{p.pos_id(), p.portfolio_id(), sqlText(p.symbol()), sqlText(p.name()), p.buy_cost(),
                                    p.total_cost(), p.amount(), p.profit(), p.rate(), sqlText(p.security_type()),
                                    p.risk(), sqlText(p.status()), p.weight(), sqlText(p.createdTime()),
                                    sqlText(p.modifiedTime()), sqlText(p.start_time()), sqlText(p.end_time()),
                                    p.total_amount(), p.earnpoint(), p.cutpoint(), int(p.isDeleted()), p.price(),
                                    p.assets(), stamp};
            result.last = db.executeUpdate(sql.write, args);
            if (result.last && db.changes() == 0) {
                result.older.append(i);
            } else if (result.last) {
                // A later record of the same holding in this reply finds what
                // this one stored, as a fresh query would.
                if (p.status() == QLatin1String("LIVE") && !p.isDeleted())
                    prices.insert(p.pos_id(), price);
                else
                    prices.remove(p.pos_id());
            }
        }
        if (!result.last) {
            tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1 (%2)").arg(db.lastFailedStatement(), db.lastErrorMessage()));
            if (inTransaction && (!db.inTransaction() || !db.lastFailureWasRecord())) {
                result.aborted = true;
                return result;
            }
            result.failed.append(i);
        }
    }
    return result;
}

WriteResult writeTransactions(TYDatabase& db, const QList<TYTransactionEntity>& trades,
                              const QList<qsizetype>& deletionsOnly = {}, const QList<qsizetype>& heldBack = {})
{
    return writeEach(
        db, transactionSql(), trades,
        [](const TYTransactionEntity& t, const QVariant& stamp) {
            return QVariantList{t.trans_id(), t.portfolio_id(), sqlText(t.symbol()), sqlText(t.name()), t.amount(),
                                t.price(), sqlText(t.type()), sqlText(t.security_type()), sqlText(t.tr_time()),
                                sqlText(t.createdTime()), sqlText(t.modifiedTime()), t.tax(), t.changefee(),
                                t.commission(), t.earnpoint(), t.cutpoint(), t.posId(), int(t.isDeleted()),
                                sqlText(t.remarks()), stamp};
        },
        [](const TYTransactionEntity& t) { return QVariantList{t.trans_id()}; }, deletionsOnly, heldBack);
}

WriteResult writeWeekRates(TYDatabase& db, const QList<TYPFWeekRateEntity>& rates,
                           const QList<qsizetype>& deletionsOnly = {}, const QList<qsizetype>& heldBack = {})
{
    return writeEach(
        db, weekRateSql(), rates,
        [](const TYPFWeekRateEntity& r, const QVariant& stamp) {
            return QVariantList{r.pfId(), sqlText(weekDateText(r))} + rateTail(r, stamp);
        },
        [](const TYPFWeekRateEntity& r) { return QVariantList{r.pfId(), sqlText(weekDateText(r))}; }, deletionsOnly,
        heldBack);
}

WriteResult writeMonthRates(TYDatabase& db, const QList<TYPFMonthRateEntity>& rates,
                            const QList<qsizetype>& deletionsOnly = {}, const QList<qsizetype>& heldBack = {})
{
    return writeEach(
        db, monthRateSql(), rates,
        [](const TYPFMonthRateEntity& r, const QVariant& stamp) {
            return QVariantList{r.pfId(), sqlText(r.yearMonth())} + rateTail(r, stamp);
        },
        [](const TYPFMonthRateEntity& r) { return QVariantList{r.pfId(), sqlText(r.yearMonth())}; }, deletionsOnly,
        heldBack);
}

WriteResult writeYearRates(TYDatabase& db, const QList<TYPFYearRateEntity>& rates,
                           const QList<qsizetype>& deletionsOnly = {}, const QList<qsizetype>& heldBack = {})
{
    return writeEach(
        db, yearRateSql(), rates,
        [](const TYPFYearRateEntity& r, const QVariant& stamp) {
            return QVariantList{r.pfId(), r.year()} + rateTail(r, stamp);
        },
        [](const TYPFYearRateEntity& r) { return QVariantList{r.pfId(), r.year()}; }, deletionsOnly, heldBack);
}

WriteResult writeAnalysis(TYDatabase& db, const QList<TYPortfolioAnalysisEntity>& rows,
                          const QList<qsizetype>& heldBack = {})
{
    return writeEach(
        db, analysisSql(), rows,
        [](const TYPortfolioAnalysisEntity& a, const QVariant& stamp) {
            return QVariantList{a.portfolio_id(), a.win_rate(), a.lost_rate(), a.last_week_rate(), a.last_month_rate(),
                                a.trans_frequency(), a.annual_rate(), a.risk_control(), a.risk_level(),
                                sqlText(a.top_winner_stock()), a.top_winner_rate(), sqlText(a.top_loser_stock()),
                                a.top_loser_rate(), a.avg_rate(), a.drawdown_rate(), a.drawdown_days(),
                                a.standard_dev(), a.sharp_rate(), a.user_id(), sqlText(a.createdTime()),
                                sqlText(a.modifiedTime()), int(a.isDeleted()), stamp};
        },
        [](const TYPortfolioAnalysisEntity& a) { return QVariantList{a.portfolio_id()}; }, QList<qsizetype>(),
        heldBack);
}

// ---- the watermark and the records a sync refused ------------------------------------------

// The newest stamp of the stored holdings and trades, in milliseconds;
// nullopt for a store without one.
std::optional<qint64> newestStoredMs(TYDatabase& db)
{
    auto maxOf = [&](const QString& sql) {
        QString value;
        auto rs = db.executeQuery(sql);
        while (rs && rs->next())
            value = rs->stringForColumn(QStringLiteral("modified_time"));
        return value;
    };
    // The stamps are stored as text: compared as text, a 12-digit stamp
    // would sort after every 13-digit one and pin the watermark in the past.
    const QString positionMax =
        maxOf(QStringLiteral("select MAX(CAST(modified_time AS INTEGER)) AS modified_time from t_position"));
    const QString tradeMax =
        maxOf(QStringLiteral("select MAX(CAST(modified_time AS INTEGER)) AS modified_time from t_transaction"));
    if (positionMax.isNull() && tradeMax.isNull())
        return std::nullopt;
    return std::max(TYJsonValue::leadingInteger(positionMax), TYJsonValue::leadingInteger(tradeMax));
}

// The oldest stamp of a record a sync refused and the book still waits for;
// nullopt when there is none (or a database whose scripts have not added
// the table yet).
std::optional<qint64> oldestRefusedMs(TYDatabase& db)
{
    auto rs = db.executeQuery(QStringLiteral("select MIN(modified_time) AS modified_time from t_sync_refused"));
    if (!rs || !rs->next() || rs->columnIsNull(QStringLiteral("modified_time")))
        return std::nullopt;
    return rs->longLongIntForColumn(QStringLiteral("modified_time"));
}

// How many replies have kept a refused record (new, or at a new stamp) in
// this book, by any run: each kept record notes the count its reply made,
// and a request the count as it goes out, so that its reply proves nothing
// about a record kept after that. It lives in the database because two runs
// of one user share it; nullopt for a database whose scripts have not added
// it yet.
std::optional<qint64> refusalsKept(TYDatabase& db)
{
    auto rs = db.executeQuery(QStringLiteral("select kept from t_sync_refusals_kept where id = 1"));
    if (!rs || !rs->next() || rs->columnIsNull(QStringLiteral("kept")))
        return std::nullopt;
    return rs->longLongIntForColumn(QStringLiteral("kept"));
}

// What the next DataSync asks from: the newest stored stamp, but never past
// a refused record's, so that each later reply brings that record again.
std::optional<qint64> watermarkMs(TYDatabase& db)
{
    const std::optional<qint64> newest = newestStoredMs(db);
    const std::optional<qint64> refused = oldestRefusedMs(db);
    if (newest && refused)
        return std::min(*newest, *refused);
    return newest ? newest : refused;
}

const QString kFirstWatermark = QStringLiteral("1980-01-01 00:00:00");
const QString kWatermarkFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The records a sync refused, kept in t_sync_refused by kind and row with
// the stamp the next DataSync is to ask from, in the transaction of the
// reply that refused them: a record is kept until a reply brings it, the
// newest version of its row refused or a newer one, in a form the book
// stores (or its deletion), however often it is refused again meanwhile.
// Each reply's records are stored whatever was refused before, so a record
// that stays refused holds back no other row: asking from its stamp brings
// the later records again too, and they are stored as before (each by its
// key, a holding keeping the phone's own price).
//
// A record whose key does not read cannot be told apart from another: a
// kind's refused records without a key are kept as one entry (record_key
// empty) at the oldest stamp among them, replaced by each reply that
// carries that kind, as such a reply was asked from no later than it.
class RefusedRecords
{
    // The row of the entry for the records of a kind whose key does not read.
    inline static const QString kNoKey = QStringLiteral("");

    // A kept record: the stamp it is asked for from, and the book's count of
    // replies that had kept a refused record once its own reply kept it
    // (unset in a table from before the count).
    struct Kept
    {
        qint64 stampMs = 0;
        std::optional<qint64> keptAt;
    };

public:
    // What is kept. A table that cannot be read (a database whose scripts
    // have not run yet) keeps nothing; writing to it then fails the apply
    // rather than losing what was refused. In a book without the count of
    // replies that kept one, the records are read without it, and none is
    // dropped for a reply's leaving it out: when it was kept is not known.
    void load(TYDatabase& db)
    {
        m_counted = refusalsKept(db).has_value();
        std::unique_ptr<TYResultSet> rs;
        if (m_counted)
            rs = db.executeQuery(QStringLiteral("select kind, record_key, modified_time, kept_at from t_sync_refused"));
        if (!rs) {
            m_counted = false;
            rs = db.executeQuery(QStringLiteral("select kind, record_key, modified_time from t_sync_refused"));
        }
        while (rs && rs->next()) {
            Kept kept{rs->longLongIntForColumn(QStringLiteral("modified_time")), std::nullopt};
            if (m_counted)
                kept.keptAt = rs->longLongIntForColumn(QStringLiteral("kept_at"));
            m_kept[rs->stringForColumn(QStringLiteral("kind"))].insert(rs->stringForColumn(QStringLiteral("record_key")),
                                                                        kept);
        }
    }

    // The stamp a refused record without one of its own is asked for from:
    // the watermark the reply that brought it was asked from. Unset (a row
    // the table refused, found only after the writes), it is 0: asked for
    // from the start.
    void setFallbackStamp(qint64 ms) { m_fallbackMs = ms; }

    // The request the reply answers, when it is known: what it asked from,
    // in milliseconds, and the book's count of replies that had kept a
    // refused record when it went out.
    void setRequest(qint64 askedFromMs, std::optional<qint64> refusalsKeptBefore)
    {
        m_askedFromMs = askedFromMs;
        m_requestKept = refusalsKeptBefore;
    }

    // Whether a reply without a kept record says the server no longer has
    // it: its request asked from no later than the record's stamp, and went
    // out when the record was already kept, by this run or another sharing
    // the book. A reply to a request that went out before, applied late,
    // may predate the record.
    bool settledByAbsence(const Kept& kept) const
    {
        return m_askedFromMs && *m_askedFromMs <= kept.stampMs && m_requestKept && kept.keptAt
               && *kept.keptAt <= *m_requestKept;
    }

    // The records of a kind (by index, ascending) older than the version of
    // their row that the book waits for: the newest one refused, by an
    // earlier reply or by this one, wherever it comes in the reply. Stored,
    // an older version would stand in for the one refused and end the wait
    // for it, and the requests would move past its stamp for good. A record
    // refused without a stamp of its own holds back no other.
    template <class Record>
    QList<qsizetype> olderThanWaitedFor(const char* kindName, const Taken<Record>& taken,
                                        const RecordShape<Record>& shape) const
    {
        QList<qsizetype> older;
        const auto found = m_kept.constFind(QString::fromLatin1(kindName));
        const QHash<QString, Kept>* kept = found != m_kept.cend() && !found->isEmpty() ? &*found : nullptr;
        QHash<QString, qint64> refusedNow;
        for (const auto& skip : taken.skipped) {
            if (!skip.key.isNull() && skip.stampMs > 0) {
                qint64& newest = refusedNow[skip.key];
                newest = std::max(newest, skip.stampMs);
            }
        }
        if (!kept && refusedNow.isEmpty())
            return older;
        for (qsizetype i = 0; i < taken.records.size(); ++i) {
            const Record& r = taken.records.at(i);
            const qint64 stamp = stampOf(r.modifiedTime());
            if (stamp <= 0)
                continue;
            const QString key = shape.rowKey(r);
            qint64 waited = refusedNow.value(key, 0);
            if (kept) {
                const auto before = kept->constFind(key);
                if (before != kept->cend())
                    waited = std::max(waited, before->stampMs);
            }
            if (waited > stamp)
                older.append(i);
        }
        return older;
    }

    // What this reply's records of a kind say: a row stored (or deleted) is
    // no longer waited for; a row refused, not stored later in the reply, is.
    // A record skipped as older than what the book holds or waits for says
    // nothing of its row: the reply predates what the book has.
    template <class Record>
    void settle(const char* kindName, const Taken<Record>& taken, const WriteResult& written,
                const RecordShape<Record>& shape)
    {
        if (!taken.present)
            return;
        const QString kind = QString::fromLatin1(kindName);
        const QList<qsizetype>& failed = written.failed;
        if (!written.older.isEmpty())
            qCDebug(lcTessaly).noquote() << QStringLiteral("DataSync: %1 %2 record(s) older than the book's skipped")
                                                .arg(written.older.size())
                                                .arg(kind);
        const QHash<QString, Kept> kept = m_kept.value(kind);
        if (taken.skipped.isEmpty() && failed.isEmpty() && kept.isEmpty())
            return;
        // The last record the table took for each row.
        QHash<QString, qsizetype> lastStored;
        QSet<QString> olderRows;
        IndexCursor failedAt(failed);
        IndexCursor olderAt(written.older);
        for (qsizetype i = 0; i < taken.records.size(); ++i) {
            if (failedAt.take(i))
                continue;
            if (olderAt.take(i)) {
                if (!kept.isEmpty())
                    olderRows.insert(shape.rowKey(taken.records.at(i)));
                continue;
            }
            lastStored.insert(shape.rowKey(taken.records.at(i)), i);
        }
        // The versions of a row this reply refused: the newest stamp among
        // them, and whether one came without a stamp.
        struct Refused
        {
            qint64 newestMs = 0;
            bool unstamped = false;
        };
        QHash<QString, Refused> refused;
        std::optional<qint64> keyless;
        // A refusal counts unless its row was stored by a later record (one
        // not older than it: an older one was held back).
        auto refuse = [&](const QString& key, qint64 stampMs, qsizetype after) {
            if (key.isNull()) {
                const qint64 stamp = stampMs > 0 ? stampMs : m_fallbackMs;
                keyless = keyless ? std::min(*keyless, stamp) : stamp;
                return;
            }
            const auto stored = lastStored.constFind(key);
            if (stored != lastStored.cend() && *stored >= after)
                return;
            Refused& versions = refused[key];
            if (stampMs > 0)
                versions.newestMs = std::max(versions.newestMs, stampMs);
            else
                versions.unstamped = true;
        };
        for (const auto& skip : taken.skipped)
            refuse(skip.key, skip.stampMs, skip.after);
        for (const qsizetype i : failed) {
            const Record& r = taken.records.at(i);
            refuse(shape.rowKey(r), stampOf(r.modifiedTime()), i + 1);
        }
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            if (it.key().isEmpty()) {
                // A reply whose request is not known is taken to have been
                // asked from no later than the entry's stamp.
                if (!keyless && (!m_askedFromMs || settledByAbsence(it.value())))
                    m_removals.append({kind, it.key()});
                continue;
            }
            if (refused.contains(it.key()) || (olderRows.contains(it.key()) && !lastStored.contains(it.key())))
                continue;
            // Stored (or deleted) by this reply; or not in a reply that was
            // to bring it, which the server would have sent it in. A record
            // of the kind refused without a key may be this one.
            if (lastStored.contains(it.key()) || (!keyless && settledByAbsence(it.value())))
                m_removals.append({kind, it.key()});
        }
        auto keptAtStamp = [&](const QString& key, qint64 stamp) {
            const auto was = kept.constFind(key);
            return was != kept.cend() && was->stampMs == stamp;
        };
        // A row's refusal waits for the newest version refused, here or by
        // an earlier reply: an older one, refused by a late reply, is no
        // version the server still has, and waited for, it would let the
        // next stored version of the row, older than the newest refused,
        // end the wait. A version without a stamp of its own is asked for
        // again from where this reply was asked from.
        for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
            qint64 stamp = m_fallbackMs;
            if (!it->unstamped) {
                stamp = it->newestMs;
                const auto before = kept.constFind(it.key());
                if (before != kept.cend())
                    stamp = std::max(stamp, before->stampMs);
            }
            if (!keptAtStamp(it.key(), stamp))
                m_keeps.append({kind, it.key(), stamp});
        }
        if (keyless) {
            qint64 stamp = *keyless;
            const auto before = kept.constFind(kNoKey);
            if (before != kept.cend() && m_askedFromMs && !settledByAbsence(*before))
                stamp = std::min(stamp, before->stampMs);
            if (!keptAtStamp(kNoKey, stamp))
                m_keeps.append({kind, kNoKey, stamp});
        }
    }

    // Writes what settle() found. Any failure stops the apply: a refused
    // record that is not kept would never be asked for again. A reply that
    // keeps a record (new, or at a new stamp) adds one to the book's count,
    // and each record it keeps notes the count it made.
    WriteResult write(TYDatabase& db) const
    {
        WriteResult result;
        result.last = true;
        for (const QVariantList& args : m_removals) {
            if (!db.executeUpdate(QStringLiteral("delete from t_sync_refused where kind = ? and record_key = ?"), args))
                return failure(db);
        }
        if (m_keeps.isEmpty())
            return result;
        std::optional<qint64> keptAt;
        if (m_counted) {
            if (!db.executeUpdate(QStringLiteral("update t_sync_refusals_kept set kept = kept + 1 where id = 1"), {}))
                return failure(db);
            keptAt = refusalsKept(db);
            if (!keptAt)
                return failure(db);
        }
        for (QVariantList args : m_keeps) {
            const bool ok = keptAt ? db.executeUpdate(QStringLiteral("replace into t_sync_refused "
                                                                     "(kind, record_key, modified_time, kept_at) "
                                                                     "values(?,?,?,?)"),
                                                      args << *keptAt)
                                   : db.executeUpdate(QStringLiteral("replace into t_sync_refused "
                                                                     "(kind, record_key, modified_time) values(?,?,?)"),
                                                      args);
            if (!ok)
                return failure(db);
        }
        return result;
    }

private:
    static WriteResult failure(TYDatabase& db)
    {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1 (%2)").arg(db.lastFailedStatement(), db.lastErrorMessage()));
        WriteResult result;
        result.aborted = true;
        return result;
    }

    QHash<QString, QHash<QString, Kept>> m_kept;
    bool m_counted = false;
    qint64 m_fallbackMs = 0;
    std::optional<qint64> m_askedFromMs;
    std::optional<qint64> m_requestKept;
    QList<QVariantList> m_removals;
    QList<QVariantList> m_keeps;
};

// One writer on a connection of its own, all its rows in one transaction.
template <class Fn>
bool onOwnConnection(Fn&& write)
{
    auto db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine);
    if (!db)
        return false;
    const bool began = db->beginTransaction();
    const WriteResult result = write(*db);
    if (result.aborted && db->inTransaction()) {
        db->rollback();
        return false;
    }
    if (began && db->inTransaction() && !db->commit()) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: COMMIT (%1)").arg(db->lastErrorMessage()));
        db->rollback();
        return false;
    }
    return result.last && !result.aborted;
}

// Commits the apply; on any failure it leaves nothing behind.
bool commitStep(TYDatabase& db, const WriteResult& result, const QString& step)
{
    if (result.aborted || !db.inTransaction()) {
        if (db.inTransaction())
            db.rollback();
        tyLog(QStringLiteral("DataSync: %1 not written, the transaction was rolled back").arg(step));
        return false;
    }
    const auto& check = bookCommitCheck();
    if (check && !check()) {
        db.rollback();
        tyLog(QStringLiteral("DataSync: %1 not written, the commit failed").arg(step));
        return false;
    }
    if (!db.commit()) {
        tyLog(QStringLiteral("DataSync: %1 not written, the commit failed (%2)").arg(step, db.lastErrorMessage()));
        if (db.inTransaction())
            db.rollback();
        return false;
    }
    return true;
}


} // namespace

QJsonValue TYSyncService::parseResponseString(const QString& text)
{
    QByteArray bytes;
    if (text.isNull() || !TYReplyReader::percentDecode(text, &bytes))
        return QJsonValue(QJsonValue::Undefined);
    // The JSON reader refuses bytes that are not UTF-8, so the text needs no
    // separate check.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

QList<TYPositionEntity> TYSyncService::parsePositionSyncResponse(const QJsonValue& array)
{
    return positionShape().fromArray(array);
}

QList<TYTransactionEntity> TYSyncService::parseTransactionSyncResponse(const QJsonValue& array)
{
    return transactionShape().fromArray(array);
}

QList<TYPFWeekRateEntity> TYSyncService::parseWeekRateSyncResponse(const QJsonValue& array)
{
    return weekRateShape().fromArray(array);
}

QList<TYPFMonthRateEntity> TYSyncService::parseMonthRateSyncResponse(const QJsonValue& array)
{
    return monthRateShape().fromArray(array);
}

QList<TYPFYearRateEntity> TYSyncService::parseYearRateSyncResponse(const QJsonValue& array)
{
    return yearRateShape().fromArray(array);
}

QList<TYPortfolioAnalysisEntity> TYSyncService::parsePFAnalysisSyncResponse(const QJsonValue& array)
{
    return analysisShape().fromArray(array);
}

QList<TYRateEntity> TYSyncService::parsePFRatesSyncResponse(const QJsonValue& array)
{
    QList<TYRateEntity> out;
    forEachObject(array, [&](const QJsonObject& o) {
        TYRateEntity r;
        r.setDisplayName(TYJsonValue::textValue(o.value(QLatin1String("ratetime"))));
        // A rate sent as "NaN" or "inf" is no rate of 0 %: it stays NaN, which
        // the chart draws as no point.
        r.setValue(TYJsonValue::figureValue(o.value(QLatin1String("rate"))));
        out.append(r);
    });
    return out;
}

QList<TYOrderEntity> TYSyncService::parseOrderSyncResponse(const QJsonValue& array)
{
    QList<TYOrderEntity> out;
    forEachObject(array, [&](const QJsonObject& o) {
        auto v = [&](const char* key) { return o.value(QLatin1String(key)); };
        TYOrderEntity r;
        const auto orderId = wholeOrRefuse(o, "orderId");
        const auto portfolioId = wholeOrRefuse(o, "portfolioId");
        const auto amount = wholeOrRefuse(o, "amount");
        if (!orderId || !portfolioId || !amount)
            return;
        if (*amount < 0) {
            logNegativeCount("amount", Item::from(o.value(QLatin1String("amount"))));
            return;
        }
        r.setOrderId(*orderId);
        r.setPortfolioId(*portfolioId);
        r.setSymbol(TYJsonValue::textValue(v("symbol")));
        r.setName(TYJsonValue::textValue(v("name")));
        r.setAmount(*amount);
        r.setPrice(TYJsonValue::doubleValue(v("price")));
        r.setType(TYJsonValue::textValue(v("type")));
        r.setStatus(TYJsonValue::textValue(v("status")));
        r.setEarnPoint(TYJsonValue::doubleValue(v("earnPoint")));
        r.setCutPoint(TYJsonValue::doubleValue(v("cutPoint")));
        r.setMatchPrice(TYJsonValue::doubleValue(v("matchPrice")));
        r.setSecurityType(TYJsonValue::textValue(v("securityType")));
        r.setCreatedTime(TYJsonValue::textValue(v("createdTime")));
        out.append(r);
    });
    return out;
}

QList<TYTraderEntity> TYSyncService::parseTraderSyncResponse(const QJsonValue& array)
{
    QList<TYTraderEntity> out;
    forEachObject(array, [&](const QJsonObject& o) {
        auto v = [&](const char* key) { return o.value(QLatin1String(key)); };
        TYTraderEntity r;
        r.setSalaryRange(TYJsonValue::intValue(v("salaryRange")));
        r.setGender(TYJsonValue::boolValue(v("gender")));
        r.setLoginDateString(TYJsonValue::textValue(v("loginDate")));
        r.setIntro(TYJsonValue::textValue(v("intro")));
        r.setInvestAge(TYJsonValue::textValue(v("investAge")));
        r.setAssetStatus(TYJsonValue::textValue(v("assetStatus")));
        r.setRiskAttitude(TYJsonValue::textValue(v("riskAttitude")));
        r.setPlStatus(TYJsonValue::textValue(v("plStatus")));
        r.setLastYearRate(TYJsonValue::doubleValue(v("lastYearRate")));
        r.setTopWinnerRate(TYJsonValue::doubleValue(v("topWinnerRate")));
        out.append(r);
    });
    return out;
}

bool TYSyncService::updatePositionWithSyncResult(TYDatabase& db, QList<TYPositionEntity>& positions)
{
    const WriteResult r = writePositions(db, positions);
    return r.last && !r.aborted;
}

bool TYSyncService::updateTransactionWithSyncResult(TYDatabase& db, const QList<TYTransactionEntity>& trades)
{
    const WriteResult r = writeTransactions(db, trades);
    return r.last && !r.aborted;
}

bool TYSyncService::updateWeekRateSyncResult(TYDatabase& db, const QList<TYPFWeekRateEntity>& rates)
{
    const WriteResult r = writeWeekRates(db, rates);
    return r.last && !r.aborted;
}

bool TYSyncService::updateMonthRateSyncResult(TYDatabase& db, const QList<TYPFMonthRateEntity>& rates)
{
    const WriteResult r = writeMonthRates(db, rates);
    return r.last && !r.aborted;
}

bool TYSyncService::updateYearRateSyncResult(TYDatabase& db, const QList<TYPFYearRateEntity>& rates)
{
    const WriteResult r = writeYearRates(db, rates);
    return r.last && !r.aborted;
}

bool TYSyncService::updatePFAnalysisSyncResult(TYDatabase& db, const QList<TYPortfolioAnalysisEntity>& rows)
{
    const WriteResult r = writeAnalysis(db, rows);
    return r.last && !r.aborted;
}

bool TYSyncService::updatePositionWithSyncResult(QList<TYPositionEntity>& positions)
{
    return onOwnConnection([&](TYDatabase& db) { return writePositions(db, positions); });
}

bool TYSyncService::updateTransactionWithSyncResult(const QList<TYTransactionEntity>& trades)
{
    return onOwnConnection([&](TYDatabase& db) { return writeTransactions(db, trades); });
}

bool TYSyncService::updateWeekRateSyncResult(const QList<TYPFWeekRateEntity>& rates)
{
    return onOwnConnection([&](TYDatabase& db) { return writeWeekRates(db, rates); });
}

bool TYSyncService::updateMonthRateSyncResult(const QList<TYPFMonthRateEntity>& rates)
{
    return onOwnConnection([&](TYDatabase& db) { return writeMonthRates(db, rates); });
}

bool TYSyncService::updateYearRateSyncResult(const QList<TYPFYearRateEntity>& rates)
{
    return onOwnConnection([&](TYDatabase& db) { return writeYearRates(db, rates); });
}

bool TYSyncService::updatePFAnalysisSyncResult(const QList<TYPortfolioAnalysisEntity>& rows)
{
    return onOwnConnection([&](TYDatabase& db) { return writeAnalysis(db, rows); });
}

namespace {

// The apply; request is null when the reply's request is not known.
bool applyReply(const QString& returnCode, const TYSyncService::DataSyncRequest* request,
                const std::function<void()>& afterBook)
{
    std::optional<qint64> askedFromMs;
    if (request && !request->clientFromDate.isNull()) {
        const QDateTime from = QDateTime::fromString(request->clientFromDate, kWatermarkFormat);
        if (from.isValid())
            askedFromMs = from.toMSecsSinceEpoch();
    }
    DataSyncPayload d;
    if (!readDataSync(returnCode, &d)) {
        tyLog(QStringLiteral("DataSync: the reply payload could not be decoded; nothing written"));
        // The caller's screen goes on as after any reply.
        if (afterBook)
            afterBook();
        return false;
    }
    // Book, rates, statistics and the records refused are one transaction:
    // the watermark is read from the book and the refused records, and the
    // profit pages describe the book, so a reply is held whole or not at all.
    bool ok = false;
    // A reply that carries a kind without a record may still say that a
    // record refused before is gone.
    const bool anything = d.any([&](const auto& t) {
        return !t.records.isEmpty() || !t.skipped.isEmpty() || (askedFromMs && t.present);
    });
    if (!anything) {
        ok = true;
    } else if (auto db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine)) {
        if (!db->beginTransaction()) {
            tyLog(QStringLiteral("ERROR WHEN EXCUTE: BEGIN (%1)").arg(db->lastErrorMessage()));
        } else {
            RefusedRecords refused;
            refused.load(*db);
            if (askedFromMs)
                refused.setRequest(*askedFromMs, request->refusalsKept);
            // A refused record without a stamp of its own is asked for
            // again from where this reply was asked from.
            const bool unstamped = d.any([](const auto& t) {
                return std::any_of(t.skipped.cbegin(), t.skipped.cend(), [](const auto& s) { return s.stampMs <= 0; });
            });
            if (unstamped)
                refused.setFallbackStamp(askedFromMs ? *askedFromMs
                                                     : watermarkMs(*db).value_or(QDateTime::fromString(
                                                           kFirstWatermark, kWatermarkFormat).toMSecsSinceEpoch()));
            WriteResult r = writePositions(*db, d.positions.records, d.positions.deletionsOnly,
                                           refused.olderThanWaitedFor(kPositionKind, d.positions, positionShape()));
            refused.settle(kPositionKind, d.positions, r, positionShape());
            if (!r.aborted) {
                r = writeTransactions(*db, d.trades.records, d.trades.deletionsOnly,
                                      refused.olderThanWaitedFor(kTradeKind, d.trades, transactionShape()));
                refused.settle(kTradeKind, d.trades, r, transactionShape());
            }
            if (!r.aborted) {
                r = writeWeekRates(*db, d.weeks.records, d.weeks.deletionsOnly,
                                   refused.olderThanWaitedFor(kWeekKind, d.weeks, weekRateShape()));
                refused.settle(kWeekKind, d.weeks, r, weekRateShape());
            }
            if (!r.aborted) {
                r = writeMonthRates(*db, d.months.records, d.months.deletionsOnly,
                                    refused.olderThanWaitedFor(kMonthKind, d.months, monthRateShape()));
                refused.settle(kMonthKind, d.months, r, monthRateShape());
            }
            if (!r.aborted) {
                r = writeYearRates(*db, d.years.records, d.years.deletionsOnly,
                                   refused.olderThanWaitedFor(kYearKind, d.years, yearRateShape()));
                refused.settle(kYearKind, d.years, r, yearRateShape());
            }
            if (!r.aborted) {
                r = writeAnalysis(*db, d.stats.records, refused.olderThanWaitedFor(kStatsKind, d.stats, analysisShape()));
                refused.settle(kStatsKind, d.stats, r, analysisShape());
            }
            if (!r.aborted)
                r = refused.write(*db);
            ok = commitStep(*db, r, QStringLiteral("the reply"));
        }
    }

    if (afterBook)
        afterBook();
    return ok;
}

} // namespace

bool TYSyncService::applyDataSyncResponse(const QString& returnCode, const std::function<void()>& afterBook)
{
    return applyReply(returnCode, nullptr, afterBook);
}

bool TYSyncService::applyDataSyncResponse(const QString& returnCode, const DataSyncRequest& request,
                                          const std::function<void()>& afterBook)
{
    const bool applied = applyReply(returnCode, &request, afterBook);
    if (applied) {
        // The request went out after the server booked the trade: its
        // reply carries it.
        TYSyncOwed::settle(request.owedKey);
        NotificationCenter::defaultCenter()->postNotification(kBookSyncedNotification, request.screen);
    }
    return applied;
}

namespace {
// Stands between a DataSync request and the screen that sent it: the
// screen answers its reply while it is there; once it has gone, the reply
// is still written into the book, as that screen would have written it.
class DataSyncReply final : public QObject, public TYHttpServiceDelegate
{
public:
    DataSyncReply(QObject* screen, QObject* parent)
        : QObject(parent)
        , m_screen(screen)
        , m_token(TYConfiguration::getToken())
        , m_book(TYDataBaseManager::documentRootPath())
    {
    }

    QObject* screen() const { return m_screen; }

    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override
    {
        if (m_screen) {
            if (auto* delegate = dynamic_cast<TYHttpServiceDelegate*>(m_screen.data()))
                delegate->serviceDidReceiveResponseForService(service, returnCode, operation, success);
            return;
        }
        if (!success)
            return;
        // Another account signed in meanwhile: the reply is the book of
        // the one that asked, and this book is no longer theirs. Nor is it
        // written into another book than the one it was asked for.
        if (TYConfiguration::getToken() != m_token) {
            tyLog(QStringLiteral("DataSync: the reply came after another sign-in; not written"));
            return;
        }
        if (TYDataBaseManager::documentRootPath() != m_book) {
            tyLog(QStringLiteral("DataSync: the reply came for another book; not written"));
            return;
        }
        TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
    }

private:
    QPointer<QObject> m_screen;
    QString m_token;
    QString m_book;
};
} // namespace

const QString TYSyncService::kBookSyncedNotification = QStringLiteral("TYBookSyncedNotification");

TYSyncService::DataSyncRequest TYSyncService::dataSyncRequestOf(const TYHttpService* service)
{
    DataSyncRequest request;
    if (service) {
        request.owedKey = service->property(kOwedKeyProperty).toString();
        if (const auto* reply = dynamic_cast<const DataSyncReply*>(service->delegate()))
            request.screen = reply->screen();
    }
    const QVariant from = service ? service->property(kAskedFromProperty) : QVariant();
    if (from.isValid()) {
        request.clientFromDate = from.toString();
        const QVariant kept = service->property(kRefusalsKeptProperty);
        if (kept.isValid())
            request.refusalsKept = kept.toLongLong();
    }
    return request;
}

namespace {
// What the next DataSync asks from and, when kept is given, the book's
// count of replies that kept a refused record, read first: a record kept
// after that count may be newer than the request.
QString askedFrom(std::optional<qint64>* kept = nullptr)
{
    std::optional<qint64> ms;
    if (auto db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine)) {
        if (kept)
            *kept = refusalsKept(*db);
        ms = watermarkMs(*db);
        db->close();
    }
    if (!ms)
        return kFirstWatermark;
    return TessalyWidget::stringFromDate(QDateTime::fromSecsSinceEpoch(*ms / 1000, Qt::LocalTime), kWatermarkFormat);
}
} // namespace

QString TYSyncService::clientFromDateString()
{
    return askedFrom();
}

qint64 TYSyncService::clientTransIdForSync()
{
    auto db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine);
    if (!db)
        return 0;
    const QString now = TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The row names who synchronised by user id: the sign-in token is a
    // credential and stays out of the database.
    const qint64 userId = TYConfiguration::userId();
    const QString sql = QStringLiteral(
        "insert into t_sync_trans (user_name,device_unique,client_from_date,sync_status,created_time,modified_time) "
        "values(?,?,?,?,?,?)");
    const QVariantList args{userId ? QVariant(QString::number(userId)) : QVariant(),
                            sqlText(TessalyWidget::getModel()), clientFromDateString(), 0, now, now};
    if (!db->executeUpdate(sql, args)) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1 (%2)").arg(db->lastFailedStatement(), db->lastErrorMessage()));
        return 0;
    }
    qint64 id = 0;
    auto rs = db->executeQuery(QStringLiteral("select MAX(client_trans_id) AS client_trans_id from t_sync_trans"));
    if (rs && rs->next())
        id = rs->longForColumn(QStringLiteral("client_trans_id"));
    return id;
}

TYHttpService* TYSyncService::sendDataSyncRequestWithDelegate(QObject* delegate)
{
    TYSyncTransEntity entity;
    std::optional<qint64> keptBefore;
    entity.setClientFromDate(askedFrom(&keptBefore));
    entity.setDeviceUnique(TessalyWidget::getModel());
    entity.setClientTransId(clientTransIdForSync());
    auto* service = new TYHttpService;
    // Goes with the service.
    service->setDelegate(new DataSyncReply(delegate, service));
    // What its reply is applied with: see applyDataSyncResponse().
    service->setProperty(kAskedFromProperty, entity.clientFromDate());
    if (keptBefore)
        service->setProperty(kRefusalsKeptProperty, QVariant::fromValue(*keptBefore));
    const QString owed = TYSyncOwed::key();
    if (!owed.isNull())
        service->setProperty(kOwedKeyProperty, owed);
    service->sendRequest(kTYServiceURL(), QStringLiteral("DataSync"), convertEntity2JSON(entity),
                         TYConfiguration::getToken(), 3.0);
    return service;
}

TYTransactionEntity TYSyncService::wrapTransactionEntityInvestScope(
    const QVariantMap& security, qint32 investScope, qint32 quantity, double buyPrice, double cutPoint,
    double earnPoint, double tax, double changefee, double commission, const QString& type, const QString& tranDate,
    const QString& remarks)
{
    QString securityType;
    if (investScope == 0)
        securityType = QStringLiteral("STOCK");
    else if (investScope == 1)
        securityType = QStringLiteral("FUND");
    const QVariant name = security.value(QStringLiteral("name"));
    const QVariant symbol = security.value(QStringLiteral("symbol"));
    return wrapTransactionEntitySymbol(name.isValid() ? name.toString() : QString(),
                                       symbol.isValid() ? symbol.toString() : QString(), securityType, quantity,
                                       buyPrice, cutPoint, earnPoint, tax, changefee, commission, type, tranDate,
                                       remarks);
}

TYTransactionEntity TYSyncService::wrapTransactionEntitySymbol(const QString& name, const QString& symbol,
                                                               const QString& securityType, qint32 quantity,
                                                               double buyPrice, double cutPoint, double earnPoint,
                                                               double tax, double changefee, double commission,
                                                               const QString& type, const QString& tranDate,
                                                               const QString& remarks)
{
    TYTransactionEntity t;
    // Funds are booked as "of" and the code, without the market prefix.
    if (securityType == QLatin1String("FUND") && !symbol.isNull())
        t.setSymbol(QStringLiteral("of") + symbol.mid(2));
    else
        t.setSymbol(symbol);
    t.setName(name);
    t.setPrice(buyPrice);
    t.setAmount(quantity);
    t.setType(type);
    t.setSecurity_type(securityType);
    t.setTax(tax);
    t.setChangefee(changefee);
    t.setCutpoint(cutPoint);
    t.setEarnpoint(earnPoint);
    t.setCommission(commission);
    t.setTr_time(tranDate);
    // A remark of 100 characters or more keeps its first 99.
    t.setRemarks(TextBound::prefix(remarks, 99));
    t.setPortfolio_id(1);
    return t;
}

QList<TYChatMessage> TYSyncService::parseChatSyncResponse(const QJsonValue& customerService)
{
    QList<TYChatMessage> out;
    const qint64 userId = TYConfiguration::userId();
    forEachObject(customerService, [&](const QJsonObject& target) {
        const std::optional<qint64> targetId = wholeOrRefuse(target, "targetId");
        if (!targetId)
            return;
        forEachObject(target.value(QLatin1String("backupMessages")), [&](const QJsonObject& o) {
            // A sender read wrongly could be taken for the user.
            const std::optional<qint64> senderId = wholeOrRefuse(o, "senderId");
            if (!senderId)
                return;
            TYChatMessage m;
            m.setTargetId(*targetId);
            m.setSenderId(*senderId);
            m.setSenderName(TYJsonValue::textValue(o.value(QLatin1String("senderName"))));
            m.setContent(TYJsonValue::textValue(o.value(QLatin1String("content"))));
            const QString sendTime = TYJsonValue::textValue(o.value(QLatin1String("sendTime")));
            m.setSendTimeString(sendTime);
            m.setCreateTimeString(sendTime);
            m.setModifiedTimeString(sendTime);
            m.setUserId(userId);
            m.setIsOwner(userId == m.senderId());
            m.setReadStatus(true);
            out.append(m);
        });
    });
    return out;
}

void TYSyncService::setBookCommitCheckForTesting(std::function<bool()> check)
{
    bookCommitCheck() = std::move(check);
}
