/*
 * Reads and maintains the daily snapshot rows. After a change to a holding's rows, the update
 * methods sum the live quantity again from ty_invest and write it to today's snapshot, or remove
 * that snapshot when nothing is left. Every write is limited to one symbol and the current day, so
 * earlier days stay as recorded.
 */
#include "TYPositionHistoryService.h"

#include "Clock.h"
#include "TYDataBaseManager.h"
#include "TYXirrService.h"
#include "TessalyWidget.h"

namespace {
// Must give the same yyyyMMdd text as the stored happen_date, since rows are matched by equality.
QString today()
{
    return TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd"));
}

// The values are bound by position, so their order must follow the question marks. Name, price,
// type and currency keep what the snapshot had.
bool rewriteToday(const TYInvestment& investment, qint64 quantity)
{
    return TYDataBaseManager::executeUpdate(
        QStringLiteral("UPDATE ty_position_history SET quantity = ?, status = ?, buy_price = ?, cash = ? "
                       "where symbol = ? and happen_date = ?"),
        {quantity, 1, investment.buyPrice(), TYXirrService::currentCashValue(), investment.symbol(), today()},
        {.openFailed = TYDataBaseManager::kOpenFailedErrorLine});
}
} // namespace

QList<TYInvestment> TYPositionHistoryService::positionHistoryRecordsWithDateString(const QString& dateString,
                                                                                   qint32 status)
{
    return TYDataBaseManager::executeQuery(
        QStringLiteral("select * from ty_position_history where happen_date = ? and status = ?"), {dateString, status},
        [](const TYResultSet& rs) {
            TYInvestment i;
            i.setSymbol(rs.stringForColumn(QStringLiteral("symbol")));
            i.setCash(rs.doubleForColumn(QStringLiteral("cash")));
            i.setName(rs.stringForColumn(QStringLiteral("name")));
            i.setQuantity(rs.intForColumn(QStringLiteral("quantity")));
            i.setMarkectPrice(rs.doubleForColumn(QStringLiteral("price")));
            i.setInvestmentTypeId(rs.intForColumn(QStringLiteral("invest_type")));
            i.setCurrency(rs.intForColumn(QStringLiteral("currency")));
            i.setStatus(rs.intForColumn(QStringLiteral("status")));
            i.setBuyPrice(rs.doubleForColumn(QStringLiteral("buy_price")));
            return i;
        });
}

bool TYPositionHistoryService::deletePositionHistoryRecord(const TYInvestment& investment)
{
    // Only the symbol of the record is used; its other fields do not narrow the delete.
    return TYDataBaseManager::executeUpdate(
        QStringLiteral("delete from ty_position_history where symbol = ? and happen_date = ?"),
        {investment.symbol(), TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd"))});
}

qint64 TYPositionHistoryService::liveQuantityOfSymbol(const QString& symbol)
{
    // Rows with status 1 count: 100 and 50 with status 1 and 30 with another status give 150. No
    // matching row gives 0.
    qint64 sum = 0;
    TYDataBaseManager::forEachRow(QStringLiteral("select quantity from ty_invest where invest_symbol = ? and status = ?"),
                                  {symbol, 1}, [&sum](const TYResultSet& rs) {
                                      sum += rs.intForColumn(QStringLiteral("quantity"));
                                  });
    return sum;
}

bool TYPositionHistoryService::updatePositionHistoryRecordForLogEdit(const TYInvestment& investment)
{
    // Unlike the delete case, a live quantity of 0 is written and the row stays.
    return rewriteToday(investment, liveQuantityOfSymbol(investment.symbol()));
}

bool TYPositionHistoryService::updatePositionHistoryRecordForLogDelete(const TYInvestment& investment)
{
    // Call this after the row has gone from ty_invest, or its quantity is still in the sum and the
    // snapshot keeps it.
    const qint64 live = liveQuantityOfSymbol(investment.symbol());
    if (live == 0)
        return deletePositionHistoryRecord(investment);
    return rewriteToday(investment, live);
}
