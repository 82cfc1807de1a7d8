/*
 * Reads portfolio rate rows by week, month and year, and one portfolio's statistics row, from the
 * local database. Each public method picks the SQL and its bound values, and a row reader turns
 * each result row into an entity. The three rate readers share one helper for their common columns
 * and then set their own period, whose setter also derives the display name. Rows marked deleted
 * are filtered out in the SQL itself.
 */
#include "TYPFAnalyzeService.h"

#include "NumberCast.h"
#include "TYDataBaseManager.h"
#include "TYDatabase.h"

namespace {

// Fills the columns the three rate tables have in common; Rate is deduced from the caller's
// object. displayName is left out on purpose of the period setters, which derive it.
template <class Rate>
void readRateCommon(Rate& r, const TYResultSet& rs)
{
    r.setPfId(rs.longForColumn(QStringLiteral("portfolio_id")));
    r.setProfit(rs.doubleForColumn(QStringLiteral("profit")));
    r.setRate(rs.doubleForColumn(QStringLiteral("rate")));
    r.setUserId(rs.longForColumn(QStringLiteral("user_id")));
    // Comes out false for rows of the queries here, since they all ask for is_deleted = 0.
    r.setIsDeleted(rs.boolForColumn(QStringLiteral("is_deleted")));
    r.setTotal_cost(rs.doubleForColumn(QStringLiteral("total_cost")));
    r.setCreatedTime(rs.stringForColumn(QStringLiteral("created_time")));
    r.setModifiedTime(rs.stringForColumn(QStringLiteral("modified_time")));
}

TYPFWeekRateEntity readWeek(const TYResultSet& rs)
{
    TYPFWeekRateEntity r;
    readRateCommon(r, rs);
    // A text that is not a "yyyy-MM-dd" date gives an invalid QDate, and the row is still
    // returned, with a null displayName. "2024-03-08" gives the display name "03-08".
    r.setWeekDate(QDate::fromString(rs.stringForColumn(QStringLiteral("week_date")), QStringLiteral("yyyy-MM-dd")));
    return r;
}

TYPFMonthRateEntity readMonth(const TYResultSet& rs)
{
    TYPFMonthRateEntity r;
    readRateCommon(r, rs);
    // Kept as text and never parsed; the setter copies it to displayName.
    r.setYearMonth(rs.stringForColumn(QStringLiteral("yearmonth")));
    return r;
}

TYPFYearRateEntity readYear(const TYResultSet& rs)
{
    TYPFYearRateEntity r;
    readRateCommon(r, rs);
    r.setYear(rs.intForColumn(QStringLiteral("year")));
    return r;
}

// These readers have never logged a statement that cannot be run.
template <class ReadFn>
auto query(const QString& sql, const QVariantList& args, ReadFn&& read)
{
    // Shared by the rate queries, so that they all pass the same logging option.
    return TYDataBaseManager::executeQuery(sql, args, std::forward<ReadFn>(read), {.failedStatement = false});
}

} // namespace

QList<TYPFWeekRateEntity> TYPFAnalyzeService::allWeekRateEntities()
{
    // Dates written "yyyy-MM-dd" sort by time even as text. Only the date orders the rows, so
    // those of different portfolios come mixed.
    return query(
        QStringLiteral("select * from t_portfolio_weekly_rate where is_deleted = 0 order by week_date"), {}, readWeek);
}

QList<TYPFMonthRateEntity> TYPFAnalyzeService::allMonthRateEntities()
{
    return query(
        QStringLiteral("select * from t_portfolio_monthly_rate where is_deleted = 0 order by yearmonth"), {}, readMonth);
}

QList<TYPFYearRateEntity> TYPFAnalyzeService::allYearRateEntities()
{
    return query(
        QStringLiteral("select * from t_portfolio_yearly_rate where is_deleted = 0 order by year"), {}, readYear);
}

QList<TYPFWeekRateEntity> TYPFAnalyzeService::weekRateEntitiesForYear(qint32 year)
{
    // For 2024 the pattern is "2024-%", which matches "2024-03-08". The dash ends the year, so a
    // shorter number such as 202 does not match the weeks of 2024.
    return query(
        QStringLiteral("select * from t_portfolio_weekly_rate where is_deleted = 0 and week_date like ? order by week_date"),
        {QString::number(year) + QStringLiteral("-%")}, readWeek);
}

QList<TYPFMonthRateEntity> TYPFAnalyzeService::monthRateEntitiesForYear(qint32 year)
{
    // The same prefix match as for weeks: 2024 finds "2024-01" to "2024-12".
    return query(
        QStringLiteral("select * from t_portfolio_monthly_rate where is_deleted = 0 and yearmonth like ? order by yearmonth"),
        {QString::number(year) + QStringLiteral("-%")}, readMonth);
}

QList<TYPFYearRateEntity> TYPFAnalyzeService::yearRateEntitiesForYear(qint32 year)
{
    // The year has a column of its own, so it is compared as a number and needs no pattern.
    return query(
        QStringLiteral("select * from t_portfolio_yearly_rate where is_deleted = 0 and year = ? order by year"), {year},
        readYear);
}

std::optional<TYPortfolioAnalysisEntity> TYPFAnalyzeService::pfAnalysisEntityForPFId(qint64 pfId)
{
    // The SQL has no "order by", so if a portfolio has several undeleted rows, which one comes
    // last is up to the database.
    return TYDataBaseManager::queryLast(
        QStringLiteral("select * from t_portfolio_analysis where is_deleted = 0 and portfolio_id = ?"), {pfId},
        [](const TYResultSet& rs) {
            // Shortens the many reads of double columns below; it refers to the current row and is
            // used only while that row is read.
            auto d = [&](const char* c) { return rs.doubleForColumn(QLatin1String(c)); };
            TYPortfolioAnalysisEntity a;
            a.setPortfolio_id(rs.longForColumn(QStringLiteral("portfolio_id")));
            a.setUser_id(rs.longForColumn(QStringLiteral("user_id")));
            a.setRisk_control(rs.intForColumn(QStringLiteral("risk_control")));
            a.setDrawdown_days(rs.intForColumn(QStringLiteral("drawdown_days")));
            // Read as a double and brought to 32 bits through NumberCast, because a plain cast of
            // a double outside the qint32 range is undefined in C++.
            a.setRisk_level(NumberCast::clamped<qint32>(d("risk_level")));
            a.setTop_winner_stock(rs.stringForColumn(QStringLiteral("top_winner_stock")));
            a.setTop_loser_stock(rs.stringForColumn(QStringLiteral("top_loser_stock")));
            a.setCreatedTime(rs.stringForColumn(QStringLiteral("created_time")));
            a.setModifiedTime(rs.stringForColumn(QStringLiteral("modified_time")));
            a.setWin_rate(d("win_rate"));
            a.setLost_rate(d("lost_rate"));
            a.setLast_week_rate(d("last_week_rate"));
            a.setLast_month_rate(d("last_month_rate"));
            a.setTrans_frequency(d("trans_frequency"));
            a.setAnnual_rate(d("annual_rate"));
            a.setTop_winner_rate(d("top_winner_rate"));
            a.setTop_loser_rate(d("top_loser_rate"));
            a.setAvg_rate(d("avg_rate"));
            a.setDrawdown_rate(d("drawdown_rate"));
            a.setStandard_dev(d("standard_dev"));
            a.setSharp_rate(d("sharp_rate"));
            // isDeleted keeps its default false, which agrees with the filter in the SQL;
            // topDayRate is not read here and stays 0.
            return a;
        },
        {.failedStatement = false});
}
