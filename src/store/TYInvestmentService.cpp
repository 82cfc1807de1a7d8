/*
 * Reads, adds and retires holdings in "ty_invest", going through TYDataBaseManager with bound
 * values. Retiring changes a row's status and keeps the row, whereas the matching snapshots in the
 * position history are deleted. The factory only fills a record in memory; it reaches the table
 * when it is passed to addInvestment(). Times are taken from Clock and stored as text.
 */
#include "TYInvestmentService.h"

#include "Clock.h"
#include "Log.h"
#include "TYDataBaseManager.h"
#include "TYPositionHistoryService.h"
#include "TessalyWidget.h"

// The UPDATE in removeFakePositioning() spells these ids out and does not read this list, so the
// two have to be changed together.
const QList<qint32> TYInvestmentService::kFakeIds{1, 2, 3, 4};
const QStringList TYInvestmentService::kFakeSymbols{QStringLiteral("sz000036"), QStringLiteral("sz000863"),
                                                    QStringLiteral("sh600030"), QStringLiteral("of121007")};

QList<TYInvestment> TYInvestmentService::allInvestmentEntriesWithStatus(qint32 status)
{
    // Runs once per row and finds columns by name, so their order in the table does not matter.
    // created_date lands in happenDate, and fields not set here, such as the market id, keep their
    // defaults.
    return TYDataBaseManager::executeQuery(
        QStringLiteral("select * from ty_invest where status = ?"), {status}, [](const TYResultSet& rs) {
            TYInvestment i;
            i.setInvestmentId(rs.intForColumn(QStringLiteral("id")));
            i.setSymbol(rs.stringForColumn(QStringLiteral("invest_symbol")));
            i.setName(rs.stringForColumn(QStringLiteral("name")));
            i.setQuantity(rs.intForColumn(QStringLiteral("quantity")));
            i.setMarkectPrice(rs.doubleForColumn(QStringLiteral("markect_price")));
            i.setMarkectValue(rs.doubleForColumn(QStringLiteral("markect_value")));
            i.setNetValue(rs.doubleForColumn(QStringLiteral("net_value")));
            i.setFee(rs.doubleForColumn(QStringLiteral("fee")));
            i.setInvestmentTypeId(rs.intForColumn(QStringLiteral("invest_type")));
            i.setCurrency(rs.intForColumn(QStringLiteral("currency")));
            i.setStatus(rs.intForColumn(QStringLiteral("status")));
            i.setBuyPrice(rs.doubleForColumn(QStringLiteral("buy_price")));
            i.setFake(rs.boolForColumn(QStringLiteral("fake")));
            i.setHappenDate(rs.stringForColumn(QStringLiteral("created_date")));
            i.setModifiedDate(rs.stringForColumn(QStringLiteral("modified_date")));
            return i;
        });
}

// The rows are picked by id and the snapshots by symbol. The WHERE clause does not look at the
// status, so calling this again simply writes the same state with a newer modified_date.
bool TYInvestmentService::removeFakePositioning()
{
    const QString sql = QStringLiteral(
        "UPDATE ty_invest SET modified_date = ?, fake = ?, status = ? WHERE id = 1 or id = 2 or id = 3 or id = 4");
    bool ok = false;
    // Declared outside the block because the connection is gone by the time the failure is logged.
    QString loggedStatement;
    {
        // An unopenable database ends here; a failed update is reported
        // below, once the snapshots have been tried as well.
        auto db = TYDataBaseManager::openConnection(TYDataBaseManager::kOpenFailedErrorLine);
        if (!db)
            return false;
        // In the order of the placeholders: modified_date, then fake 0, then status 2 for retired.
        const QVariantList args{TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss")), 0, 2};
        loggedStatement = db->expandedStatement(sql, args);
        ok = db->executeUpdate(sql, args);
        db->close();
    }
    // A failure anywhere is reported: a later statement that succeeds must
    // not hide demo rows or snapshots that stayed.
    const QString today = TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyyMMdd"));
    for (const TYInvestment& snapshot : TYPositionHistoryService::positionHistoryRecordsWithDateString(today, 1)) {
        if (!kFakeSymbols.contains(snapshot.symbol()))
            continue;
        if (!TYPositionHistoryService::deletePositionHistoryRecord(snapshot)) {
            tyLog(QStringLiteral("ERROE WHEN UPDATE POSITION HISTORY FOR FAKE"));
            // The flag only ever drops to false here, and the loop goes on, so one failed deletion
            // does not keep the other snapshots in place.
            ok = false;
        }
    }
    // This logs the UPDATE even when only a snapshot failed; the message inside the loop tells the
    // two cases apart.
    if (!ok)
        tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(loggedStatement));
    return ok;
}

// Several neighbouring parameters share a type, so swapped arguments still compile; check the
// order at each call. The id, dates, fake flag, cash and share totals keep their defaults, and
// with an empty happenDate addInvestment() uses the current time.
TYInvestment TYInvestmentService::investmentWithPropertyValues(const QString& symbol, const QString& name, qint32 userId,
                                                               qint32 quantity, double markectPrice,
                                                               double markectValue, double netValue, double fee,
                                                               double floatPAL, double actualPAL, qint32 investType,
                                                               qint32 currency, qint32 status,
                                                               const QString& stockAccountId, double buyPrice)
{
    TYInvestment i;
    i.setSymbol(symbol);
    i.setName(name);
    i.setUserId(userId);
    i.setQuantity(quantity);
    i.setMarkectId(1);
    i.setMarkectPrice(markectPrice);
    i.setMarkectValue(markectValue);
    i.setNetValue(netValue);
    i.setFee(fee);
    i.setFloatPAL(floatPAL);
    i.setActualPAL(actualPAL);
    i.setInvestmentTypeId(investType);
    i.setCurrency(currency);
    i.setStatus(status);
    i.setStockAccountId(stockAccountId);
    i.setBuyPrice(buyPrice);
    return i;
}

bool TYInvestmentService::addInvestment(const TYInvestment& investment)
{
    // Read once, so a row without a date of its own gets identical creation and modification
    // times. A back-dated row still has its modified_date set to now.
    const QString now = TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString created = now;
    if (!investment.happenDate().isEmpty()) {
        const QDateTime day = TessalyWidget::dateFromString(investment.happenDate(), QStringLiteral("yyyy-MM-dd"));
        // A date that does not read keeps the row's creation at now rather
        // than writing a creation time no reader could parse.
        if (day.isValid())
            created = TessalyWidget::stringFromDate(day, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // The fourteen columns, placeholders and values stand in the same order, so a new column has
    // to be added in all three places. The id is not among them and is left to the database.
    return TYDataBaseManager::executeUpdate(
        QStringLiteral("INSERT INTO ty_invest(invest_symbol,name,quantity,markect_id,markect_price,markect_value,"
                       "net_value,fee,invest_type,currency,status,modified_date,created_date,buy_price) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {investment.symbol(), investment.name(), investment.quantity(), investment.markectId(),
         investment.markectPrice(), investment.markectValue(), investment.netValue(), investment.fee(),
         investment.investmentTypeId(), investment.currency(), investment.status(), now, created,
         investment.buyPrice()},
        {.openFailed = TYDataBaseManager::kOpenFailedErrorLine, .statement = true});
}
