#include "TYPositionHistoryService.h"

#include "Clock.h"
#include "Log.h"
#include "TYDataBaseManager.h"
#include "TessalyWidget.h"

QList<TYInvestment> TYPositionHistoryService::positionHistoryRecordsWithDateString(const QString& dateString,
                                                                                   qint32 status)
{
    QList<TYInvestment> out;
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("Failed to open database"));
        return out;
    }
    const QString sql = QStringLiteral("select * from ty_position_history where happen_date = ? and status = ?");
    auto rs = db->executeQuery(sql, {dateString, status});
    if (!rs) {
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
        return out;
    }
    while (rs->next()) {
        TYInvestment i;
        i.setSymbol(rs->stringForColumn(QStringLiteral("symbol")));
        i.setCash(rs->doubleForColumn(QStringLiteral("cash")));
        i.setName(rs->stringForColumn(QStringLiteral("name")));
        i.setQuantity(rs->intForColumn(QStringLiteral("quantity")));
        i.setMarkectPrice(rs->doubleForColumn(QStringLiteral("price")));
        i.setInvestmentTypeId(rs->intForColumn(QStringLiteral("invest_type")));
        i.setCurrency(rs->intForColumn(QStringLiteral("currency")));
        i.setStatus(rs->intForColumn(QStringLiteral("status")));
        i.setBuyPrice(rs->doubleForColumn(QStringLiteral("buy_price")));
        out.append(i);
    }
    rs->close();
    db->close();
    return out;
}

bool TYPositionHistoryService::deletePositionHistoryRecord(const TYInvestment& investment)
{
    auto db = TYDataBaseManager::connection();
    if (!db->open()) {
        tyLog(QStringLiteral("ERROR: Failed to open database"));
        return false;
    }
    const QString sql = QStringLiteral("delete from ty_position_history where symbol = ? and happen_date = ?");
    const bool ok = db->executeUpdate(
        sql, {investment.symbol(), TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd"))});
    if (!ok)
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
    db->close();
    return ok;
}
