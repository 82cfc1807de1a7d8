#include "TYPositionHistoryService.h"

#include "Clock.h"
#include "TYDataBaseManager.h"
#include "TessalyWidget.h"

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
    return TYDataBaseManager::executeUpdate(
        QStringLiteral("delete from ty_position_history where symbol = ? and happen_date = ?"),
        {investment.symbol(), TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd"))});
}
