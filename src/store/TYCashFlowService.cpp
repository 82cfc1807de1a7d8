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
    f.setHappenDate(TessalyWidget::dateFromString(row.stringForColumn(QStringLiteral("happen_date")), kDay));
    f.setRemarks(row.stringForColumn(QStringLiteral("remarks")));
    return f;
}
} // namespace

QList<TYCashFlow> TYCashFlowService::allCashflowEntriesWithStatus(qint32 status)
{
    const QList<TYCashFlow> flows = TYDataBaseManager::executeQuery(
        QStringLiteral("select * from ty_cashflow where status = ?"), {status}, cashFlowFromRow);
    return sortedCashFlows(flows, true);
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

QList<TYCashFlow> TYCashFlowService::sortedCashFlows(const QList<TYCashFlow>& cashFlows, bool ascending)
{
    QList<TYCashFlow> sorted = cashFlows;
    // Money in before money out on one day: otherwise a withdrawal on the
    // first day would open the series and the return could not be computed.
    // Within that, by time (the closing flow, dated now, comes after the
    // day's stored flows, dated midnight), then by id.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TYCashFlow& a, const TYCashFlow& b) {
        const QDate aDay = a.happenDate().toLocalTime().date();
        const QDate bDay = b.happenDate().toLocalTime().date();
        if (aDay != bDay)
            return aDay < bDay;
        const bool aIn = a.cashFlowTypeId() == 1;
        const bool bIn = b.cashFlowTypeId() == 1;
        if (aIn != bIn)
            return aIn;
        if (a.happenDate() != b.happenDate())
            return a.happenDate() < b.happenDate();
        return a.cashFlowId() < b.cashFlowId();
    });
    if (!ascending)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

QList<TYCashFlow> TYCashFlowService::allCashFlows()
{
    QList<TYCashFlow> flows = allCashflowEntriesWithStatus(kLive);

    double marketValue = 0.0;
    for (const TYPositionEntity& position : TYPositionService::positionWithStatus(QStringLiteral("LIVE")))
        marketValue += position.price() * double(position.amount());

    TYCashFlow closing;
    closing.setCashFlowTypeId(2);
    closing.setAmount(marketValue + TYXirrService::currentCashValue());
    closing.setHappenDate(Clock::now());
    flows.append(closing);
    return flows;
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
