#include "TYCashFlowService.h"

#include "Clock.h"
#include "TYDataBaseManager.h"
#include "TYPositionService.h"
#include "TYXirrService.h"
#include "TessalyWidget.h"

#include <algorithm>

namespace {
const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qint32 kLive = 1;
constexpr qint32 kDeleted = 2;

QString now()
{
    return TessalyWidget::stringFromDate(Clock::now(), kTime);
}

// Runs one write on its own connection. The statement is logged with "?"
// in place of its values.
bool write(const QString& sql, const QVariantList& args, bool logStatement)
{
    return TYDataBaseManager::executeUpdate(
        sql, args,
        {.openFailed = TYDataBaseManager::kOpenFailedErrorLine, .statement = logStatement, .withValues = false});
}

// The stored "yyyy-MM-dd" day as local midnight, as the pattern reader gives
// it, without that reader's cost on every row of a long ledger. Any other
// text, and a day whose midnight the clocks skip, go through the reader.
QDateTime dayFromText(const QString& text)
{
    const auto digit = [&](int i) { return text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; };
    const auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + (text.at(i).unicode() - '0');
        return value;
    };
    if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && digit(0) && digit(1) && digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        if (day.isValid()) {
            const QDateTime midnight(day, QTime(0, 0));
            if (midnight.isValid() && midnight.date() == day && midnight.time() == QTime(0, 0))
                return midnight;
        }
    }
    return TessalyWidget::dateFromString(text, kDay);
}

// Withdrawing everything now: the live holdings at their last prices plus the cash.
TYCashFlow closingFlow(const QList<TYPositionEntity>& livePositions)
{
    double marketValue = 0.0;
    for (const TYPositionEntity& position : livePositions)
        marketValue += position.price() * double(position.amount());

    TYCashFlow closing;
    closing.setCashFlowTypeId(2);
    closing.setAmount(marketValue + TYXirrService::currentCashValue());
    closing.setHappenDate(Clock::now());
    return closing;
}

TYCashFlow cashFlowFromRow(const TYResultSet& row)
{
    TYCashFlow f;
    f.setAmount(row.doubleForColumn(QStringLiteral("amount")));
    f.setCashFlowId(row.intForColumn(QStringLiteral("id")));
    f.setIsActive(row.boolForColumn(QStringLiteral("status")));
    f.setCashFlowTypeId(row.intForColumn(QStringLiteral("cashflow_type")));
    f.setCurrencyId(row.intForColumn(QStringLiteral("currency")));
    f.setFake(row.boolForColumn(QStringLiteral("fake")));
    f.setTotalAssets(row.doubleForColumn(QStringLiteral("total_assets")));
    f.setHappenDate(dayFromText(row.stringForColumn(QStringLiteral("happen_date"))));
    f.setRemarks(row.stringForColumn(QStringLiteral("remarks")));
    return f;
}

// Only the columns a record takes: decoding the ledger's unused texts costs
// as much as reading the rest. Nearly every row is live, so the live rows
// are read in table order rather than looked up one by one through the
// status index. The order read does not matter: the sort that follows is
// total (ids are unique).
const QString kFlowsWithStatus = QStringLiteral(
    "select id, cashflow_type, amount, currency, happen_date, remarks, status, total_assets, fake "
    "from ty_cashflow where status = ?");
const QString kLiveFlows = QStringLiteral(
    "select id, cashflow_type, amount, currency, happen_date, remarks, status, total_assets, fake "
    "from ty_cashflow NOT INDEXED where status = ?");

const QString& flowsWithStatus(qint32 status)
{
    return status == kLive ? kLiveFlows : kFlowsWithStatus;
}

// What the return calculation takes of a live row: the day, the direction,
// the amount, the id that orders a day's flows, and the demo mark.
const QString kLivePayments =
    QStringLiteral("select id, cashflow_type, amount, happen_date, fake from ty_cashflow NOT INDEXED where status = ?");

// The live flows a figure may take: once the book is real, the demo rows
// would lend it a history the user never had. The book is looked at only
// where a demo row is left.
template <class IsBookReal>
void dropDemoFlowsOfARealBook(QList<TYCashFlow>& flows, IsBookReal&& isBookReal)
{
    const auto demo = [](const TYCashFlow& f) { return f.fake(); };
    if (std::any_of(flows.cbegin(), flows.cend(), demo) && isBookReal())
        flows.removeIf(demo);
}

TYCashFlow paymentFromRow(const TYResultSet& row)
{
    TYCashFlow f;
    f.setAmount(row.doubleForColumn(QStringLiteral("amount")));
    f.setCashFlowId(row.intForColumn(QStringLiteral("id")));
    f.setCashFlowTypeId(row.intForColumn(QStringLiteral("cashflow_type")));
    f.setHappenDate(dayFromText(row.stringForColumn(QStringLiteral("happen_date"))));
    f.setFake(row.boolForColumn(QStringLiteral("fake")));
    return f;
}

// The rows just read, in ascending order, moved rather than copied; room is
// left for the closing flow a caller may add.
QList<TYCashFlow> sortedRows(QList<TYCashFlow>& rows, const TYStopRequest& stop = {})
{
    QList<TYCashFlow> sorted;
    sorted.reserve(rows.size() + 1);
    for (const qsizetype at : TYCashFlowService::sortedOrder(rows, true, stop)) {
        if (stop.isAsked())
            return {};
        sorted.append(std::move(rows[at]));
    }
    return sorted;
}
} // namespace

QList<TYCashFlow> TYCashFlowService::allCashflowEntriesWithStatus(qint32 status)
{
    QList<TYCashFlow> rows = TYDataBaseManager::executeQuery(flowsWithStatus(status), {status}, cashFlowFromRow);
    return sortedRows(rows);
}

QList<TYCashFlow> TYCashFlowService::allCashflowEntriesWithStatus(qint32 status, TYDatabase& db,
                                                                   const TYStopRequest& stop)
{
    QList<TYCashFlow> rows = TYDataBaseManager::executeQuery(db, flowsWithStatus(status), {status}, cashFlowFromRow,
                                                             TYDataBaseManager::CallLog{}, stop);
    return sortedRows(rows, stop);
}

bool TYCashFlowService::addCashFlow(const TYCashFlow& cashFlow)
{
    const QString stamp = now();
    return write(QStringLiteral("INSERT INTO ty_cashflow(cashflow_type,amount,currency,happen_date,remarks,modified_date,"
                                "created_date,status,total_assets) VALUES(?,?,?,?,?,?,?,?,?)"),
                 {cashFlow.cashFlowTypeId(), cashFlow.amount(), cashFlow.currencyId(),
                  TessalyWidget::stringFromDate(cashFlow.happenDate(), kDay), cashFlow.remarks(), stamp, stamp, kLive,
                  cashFlow.totalAssets()},
                 true);
}

bool TYCashFlowService::udpateCashFlow(const TYCashFlow& cashFlow)
{
    return write(QStringLiteral("UPDATE ty_cashflow SET cashflow_type = ?, amount = ?, currency = ?, modified_date = ?, "
                                "happen_date = ?, remarks = ? ,total_assets = ? WHERE id = ?"),
                 {cashFlow.cashFlowTypeId(), cashFlow.amount(), cashFlow.currencyId(), now(),
                  TessalyWidget::stringFromDate(cashFlow.happenDate(), kDay), cashFlow.remarks(),
                  cashFlow.totalAssets(), cashFlow.cashFlowId()},
                 true);
}

bool TYCashFlowService::deleteCashFlow(qint32 cashFlowId)
{
    return write(QStringLiteral("UPDATE ty_cashflow SET status = ? ,modified_date = ? WHERE id = ?"),
                 {kDeleted, now(), cashFlowId}, false);
}

bool TYCashFlowService::removeFakeData()
{
    return write(QStringLiteral("UPDATE ty_cashflow SET status = ? ,modified_date = ? WHERE id = 1 or id = 2 or id = 3"),
                 {kDeleted, now()}, false);
}

QList<qsizetype> TYCashFlowService::sortedOrder(const QList<TYCashFlow>& cashFlows, bool ascending,
                                                const TYStopRequest& stop)
{
    // Money in before money out on one day: otherwise a withdrawal on the
    // first day would open the series and the return could not be computed.
    // Within that, by time (the closing flow, dated now, comes after the
    // day's stored flows, dated midnight), then by id.
    // The local day of each flow is worked out once, not at every comparison.
    struct Key
    {
        qint64 day;
        bool in;
        qsizetype at;
    };
    QList<Key> keys;
    keys.reserve(cashFlows.size());
    for (qsizetype i = 0; i < cashFlows.size(); ++i) {
        if (stop.isAsked())
            return {};
        const TYCashFlow& f = cashFlows.at(i);
        keys.append({f.happenDate().toLocalTime().date().toJulianDay(), f.cashFlowTypeId() == 1, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& ka, const Key& kb) {
        if (ka.day != kb.day)
            return ka.day < kb.day;
        if (ka.in != kb.in)
            return ka.in;
        const TYCashFlow& a = cashFlows.at(ka.at);
        const TYCashFlow& b = cashFlows.at(kb.at);
        if (a.happenDate() != b.happenDate())
            return a.happenDate() < b.happenDate();
        return a.cashFlowId() < b.cashFlowId();
    });
    if (!ascending)
        std::reverse(keys.begin(), keys.end());
    QList<qsizetype> order;
    order.reserve(keys.size());
    for (const Key& k : std::as_const(keys))
        order.append(k.at);
    return order;
}

QList<TYCashFlow> TYCashFlowService::sortedCashFlows(const QList<TYCashFlow>& cashFlows, bool ascending)
{
    QList<TYCashFlow> sorted;
    sorted.reserve(cashFlows.size());
    for (const qsizetype at : sortedOrder(cashFlows, ascending))
        sorted.append(cashFlows.at(at));
    return sorted;
}

QList<TYCashFlow> TYCashFlowService::allCashFlows(const TYStopRequest& stop)
{
    // A connection costs about as much as reading a few thousand rows.
    const auto db = TYDataBaseManager::connection();
    if (db->open())
        return allCashFlows(*db, stop);
    QList<TYCashFlow> flows = allCashflowEntriesWithStatus(kLive);
    dropDemoFlowsOfARealBook(flows, [] { return TessalyWidget::isBookReal(); });
    flows.append(closingFlow(TYPositionService::positionWithStatus(QStringLiteral("LIVE"))));
    return flows;
}

QList<TYCashFlow> TYCashFlowService::allCashFlows(TYDatabase& db, const TYStopRequest& stop)
{
    QList<TYCashFlow> flows = allCashflowEntriesWithStatus(kLive, db, stop);
    if (stop.isAsked())
        return {};
    dropDemoFlowsOfARealBook(flows, [&db] { return TessalyWidget::isBookReal(db); });
    flows.append(closingFlow(TYPositionService::positionWithStatus(QStringLiteral("LIVE"), db)));
    return flows;
}

QList<TessalyDate> TYCashFlowService::allCashFlowPayments(const TYStopRequest& stop)
{
    const auto db = TYDataBaseManager::connection();
    if (db->open())
        return allCashFlowPayments(*db, stop);
    return TYXirrService::convertCashFlow2TessalyDate(allCashFlows(stop), stop);
}

QList<TessalyDate> TYCashFlowService::allCashFlowPayments(TYDatabase& db, const TYStopRequest& stop)
{
    // The same records allCashFlows() gives, bar the texts no payment uses,
    // through the same ordering and conversion.
    QList<TYCashFlow> flows =
        TYDataBaseManager::executeQuery(db, kLivePayments, {kLive}, paymentFromRow, TYDataBaseManager::CallLog{}, stop);
    if (stop.isAsked())
        return {};
    dropDemoFlowsOfARealBook(flows, [&db] { return TessalyWidget::isBookReal(db); });
    flows.append(closingFlow(TYPositionService::positionWithStatus(QStringLiteral("LIVE"), db)));
    return TYXirrService::convertCashFlow2TessalyDate(flows, stop);
}

QList<TYCashFlowType> TYCashFlowService::allCashFlowTypes()
{
    return TYDataBaseManager::executeQuery(
        QStringLiteral("select * from ty_cashflow_type"), {},
        [](const TYResultSet& rs) {
            TYCashFlowType type;
            type.setName(rs.stringForColumn(QStringLiteral("name")));
            type.setCashFlowTypeId(rs.intForColumn(QStringLiteral("id")));
            return type;
        },
        {.failedStatement = false});
}

std::optional<TYCashFlow> TYCashFlowService::cashFlowWithId(qint32)
{
    return std::nullopt;
}

TYCashFlow TYCashFlowService::cashFlowWithPropertyValues(qint32 userId, double amount, qint32 cashFlowType, bool status,
                                                         qint32 currency, const QString& happenDate,
                                                         const QString& stockAccount, const QString& remarks)
{
    TYCashFlow f;
    f.setUserId(userId);
    f.setAmount(amount);
    f.setCashFlowTypeId(cashFlowType);
    f.setIsActive(status);
    f.setCurrencyId(currency);
    f.setHappenDate(TessalyWidget::dateFromString(happenDate, kDay));
    f.setStockAccountId(stockAccount);
    f.setRemarks(remarks);
    return f;
}

std::optional<TYCashFlow> TYCashFlowService::initialCashFlow()
{
    const QList<TYCashFlow> live = allCashflowEntriesWithStatus(kLive);
    if (live.isEmpty())
        return std::nullopt;
    return live.first();
}
