/*
 * Sends week, month and year rates and portfolio statistics through the sync service's parse and
 * update steps, then reads them back through the analysis service. There is no shared init(), so
 * each test that needs a database calls installDatabase() before its first update. Raw SQL serves
 * to put a stored row into a state that the sync data does not produce here, such as a fractional
 * level.
 */
#include "TestEnv.h"

#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYDataBaseManager.h"
#include "TYPFAnalyzeService.h"
#include "TYSyncService.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace {
// The new home comes first, so that rows of an earlier test are not carried over, and the delta
// runs last because it works on the copied file. Returns the path for tests that change rows by
// SQL.
QString installDatabase()
{
    TestEnv::freshHome();
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

// Builds one record for any of the three periods; only the key and the form of the period differ.
// Profit follows from the rate, so a rate of 1.0 must read back with a profit of 10.0.
QJsonObject rate(const char* periodKey, const QJsonValue& period, double r, int deleted = 0)
{
    return QJsonObject{{"portfolioId", 1}, {periodKey, period}, {"rate", r}, {"profit", r * 10}, {"totalCost", 1000},
                       {"deleted", deleted}, {"createdTime", "c"}, {"modifiedTime", "m"}};
}
} // namespace

class TestPFAnalyze : public QObject
{
    Q_OBJECT
private slots:
    void ratesInPeriodOrder();
    void ratesOfOneYear();
    void statisticsRow();
    void missingDatabase();
};

void TestPFAnalyze::ratesInPeriodOrder()
{
    installDatabase();
    // Weeks are sent newest first and must come back oldest first, so the order cannot simply be
    // that of arrival.
    QVERIFY(TYSyncService::updateWeekRateSyncResult(TYSyncService::parseWeekRateSyncResponse(QJsonArray{
        rate("weekDate", "2014-01-06", 2.0), rate("weekDate", "2013-12-30", 1.0), rate("weekDate", "2013-12-23", 9.0, 1)})));
    QVERIFY(TYSyncService::updateMonthRateSyncResult(TYSyncService::parseMonthRateSyncResponse(
        QJsonArray{rate("yearmonth", "2014-01", 3.0), rate("yearmonth", "2013-12", 4.0)})));
    // The year may come as a number or as text; both are read as a whole number.
    QVERIFY(TYSyncService::updateYearRateSyncResult(TYSyncService::parseYearRateSyncResponse(
        QJsonArray{rate("year", 2014, 5.0), rate("year", "2013", 6.0)})));

    const auto weeks = TYPFAnalyzeService::allWeekRateEntities();
    QCOMPARE(weeks.size(), 2); // the deleted week is never returned
    // The label leaves out the year. Sorted by label, 01-06 would come before 12-30, so this order
    // shows that the full date decides.
    QCOMPARE(weeks[0].displayName(), QStringLiteral("12-30"));
    QCOMPARE(weeks[1].displayName(), QStringLiteral("01-06"));
    QCOMPARE(weeks[0].weekDate(), QDate(2013, 12, 30));
    QCOMPARE(weeks[0].rate(), 1.0);
    QCOMPARE(weeks[0].profit(), 10.0);
    QCOMPARE(weeks[0].total_cost(), 1000.0);
    QCOMPARE(weeks[0].pfId(), 1);
    QCOMPARE(weeks[0].createdTime(), QStringLiteral("c"));
    QCOMPARE(weeks[0].modifiedTime(), QStringLiteral("m"));

    const auto months = TYPFAnalyzeService::allMonthRateEntities();
    QCOMPARE(months.size(), 2);
    QCOMPARE(months[0].displayName(), QStringLiteral("2013-12"));
    QCOMPARE(months[1].rate(), 3.0);

    const auto years = TYPFAnalyzeService::allYearRateEntities();
    QCOMPARE(years.size(), 2);
    QCOMPARE(years[0].year(), 2013);
    QCOMPARE(years[0].displayName(), QStringLiteral("2013"));
    QCOMPARE(years[1].displayName(), QStringLiteral("2014"));
}

void TestPFAnalyze::ratesOfOneYear()
{
    installDatabase();
    QVERIFY(TYSyncService::updateWeekRateSyncResult(TYSyncService::parseWeekRateSyncResponse(
        QJsonArray{rate("weekDate", "2014-01-06", 2.0), rate("weekDate", "2013-12-30", 1.0)})));
    QVERIFY(TYSyncService::updateMonthRateSyncResult(TYSyncService::parseMonthRateSyncResponse(
        QJsonArray{rate("yearmonth", "2014-01", 3.0), rate("yearmonth", "2013-12", 4.0)})));
    QVERIFY(TYSyncService::updateYearRateSyncResult(TYSyncService::parseYearRateSyncResponse(
        QJsonArray{rate("year", 2014, 5.0), rate("year", 2013, 6.0)})));
    // The week of 2013-12-30 reaches into 2014 but belongs to 2013: the year of the stored date
    // counts.
    QCOMPARE(TYPFAnalyzeService::weekRateEntitiesForYear(2014).size(), 1);
    // value(0) gives a default entity for an empty list, so a missing row fails the comparison
    // instead of stopping the program.
    QCOMPARE(TYPFAnalyzeService::weekRateEntitiesForYear(2014).value(0).displayName(), QStringLiteral("01-06"));
    QCOMPARE(TYPFAnalyzeService::monthRateEntitiesForYear(2013).value(0).displayName(), QStringLiteral("2013-12"));
    QCOMPARE(TYPFAnalyzeService::yearRateEntitiesForYear(2013).value(0).rate(), 6.0);
    QVERIFY(TYPFAnalyzeService::weekRateEntitiesForYear(2012).isEmpty());
    // Without a row for the current week the result is an unfilled entity, told by its null name.
    QVERIFY(TYPFAnalyzeService::weekRateEntityForCurrentWeek().displayName().isNull());
}

void TestPFAnalyze::statisticsRow()
{
    const QString db = installDatabase();
    // An unknown id gives no entity at all, rather than one filled with zeros.
    QVERIFY(!TYPFAnalyzeService::pfAnalysisEntityForPFId(1).has_value());
    // The keys of the reply differ from the entity's names: loseRate is read back as lost_rate,
    // standDev as standard_dev. The second record has only a win rate and is stored all the same.
    QVERIFY(TYSyncService::updatePFAnalysisSyncResult(TYSyncService::parsePFAnalysisSyncResponse(QJsonArray{
        QJsonObject{{"pfid", 1}, {"winRate", 60.5}, {"loseRate", 39.5}, {"riskLevel", 3}, {"riskControl", 2},
                    {"drawdownDays", 15}, {"topWinnerSecurity", "sh600001"}, {"sharpeRate", 1.25},
                    {"standDev", 0.5}, {"topDayRate", 7}, {"createdTime", "1"}, {"modifiedTime", "2"}},
        QJsonObject{{"pfid", 2}, {"winRate", 10}}})));
    // A stored level written as a floating value is read truncated.
    QVERIFY(SqliteFile::exec(db, "update t_portfolio_analysis set risk_level = 3.7 where portfolio_id = 1"));

    const auto a = TYPFAnalyzeService::pfAnalysisEntityForPFId(1);
    QVERIFY(a.has_value());
    QCOMPARE(a->portfolio_id(), 1);
    QCOMPARE(a->win_rate(), 60.5);
    QCOMPARE(a->lost_rate(), 39.5);
    // The stored 3.7 reads as 3; rounding would give 4.
    QCOMPARE(a->risk_level(), 3);
    QCOMPARE(a->risk_control(), 2);
    QCOMPARE(a->drawdown_days(), 15);
    QCOMPARE(a->top_winner_stock(), QStringLiteral("sh600001"));
    // The reply has no top loser, and that stays a null text.
    QVERIFY(a->top_loser_stock().isNull());
    QCOMPARE(a->sharp_rate(), 1.25);
    QCOMPARE(a->standard_dev(), 0.5);
    QCOMPARE(a->topDayRate(), 0.0); // not stored
    QCOMPARE(a->createdTime(), QStringLiteral("1"));
    QCOMPARE(TYPFAnalyzeService::pfAnalysisEntityForPFId(2)->win_rate(), 10.0);

    // The row is still in the table; the flag alone hides it from the reader.
    QVERIFY(SqliteFile::exec(db, "update t_portfolio_analysis set is_deleted = 1 where portfolio_id = 1"));
    QVERIFY(!TYPFAnalyzeService::pfAnalysisEntityForPFId(1).has_value());
}

void TestPFAnalyze::missingDatabase()
{
    // No installDatabase() here: lists come back empty, the single record comes back unset, and
    // the failure goes to the log.
    TestEnv::freshHome();
    LogCapture log;
    QVERIFY(TYPFAnalyzeService::allWeekRateEntities().isEmpty());
    QVERIFY(TYPFAnalyzeService::allYearRateEntities().isEmpty());
    QVERIFY(!TYPFAnalyzeService::pfAnalysisEntityForPFId(1).has_value());
    QVERIFY(log.contains("Failed to open database"));
}

TESSALY_TEST_MAIN(TestPFAnalyze)
#include "tst_pfanalyze.moc"
