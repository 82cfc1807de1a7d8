/*
 * Fills the test database with rows through SqliteFile::run, binding the values and splicing only
 * table and column names into the SQL. Each call sits in QVERIFY, so a failed write fails the
 * running test and returns from the helper at once, leaving later rows unwritten while the caller
 * carries on. Holdings and period rows belong to portfolio 1.
 */
#include "PalBook.h"

#include "SqliteFile.h"
#include "TestDatabase.h"

#include <QtTest/QtTest>

namespace PalBook {
void storeHoldings(const QList<Holding>& holdings)
{
    // The id also makes the symbol, padded to two digits: 7 gives sh600007. assets is worked out
    // as price times amount, while totalCost and profit are stored as given and need not agree
    // with it.
    for (const Holding& h : holdings)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, buy_cost, total_cost, amount, profit, "
                           "security_type, status, is_deleted, price, assets) values (?, 1, ?, ?, ?, ?, ?, ?, 'STOCK', ?, 0, ?, ?)"),
            {h.id, QStringLiteral("sh6000%1").arg(h.id, 2, 10, QLatin1Char('0')), h.name, h.buyCost, h.totalCost, h.amount,
             h.profit, h.status, h.price, h.price * h.amount}));
}

namespace {
// Table and column names cannot be bound in SQL, so they go into the text itself and must be plain
// identifiers.
void storePeriods(const QString& table, const QString& column, const QList<Period>& rows)
{
    for (const Period& r : rows)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            QStringLiteral("insert into %1 (portfolio_id, %2, rate, profit, total_cost, is_deleted) values (1, ?, ?, ?, ?, 0)")
                .arg(table, column),
            {r.period, r.rate, r.profit, r.totalCost}));
}
} // namespace

void storeWeeks(const QList<Period>& rows)
{
    storePeriods(QStringLiteral("t_portfolio_weekly_rate"), QStringLiteral("week_date"), rows);
}

void storeMonths(const QList<Period>& rows)
{
    storePeriods(QStringLiteral("t_portfolio_monthly_rate"), QStringLiteral("yearmonth"), rows);
}

void storeYears(const QList<Period>& rows)
{
    storePeriods(QStringLiteral("t_portfolio_yearly_rate"), QStringLiteral("year"), rows);
}

// A row that clashes on a unique key is replaced whole: columns not listed here do not keep their
// old values.
void storeStatistics(double transFrequency, double winRate, double drawdownRate, double standardDev, double sharpRate,
                     int portfolioId)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert or replace into t_portfolio_analysis (portfolio_id, trans_frequency, win_rate, drawdown_rate, "
                       "standard_dev, sharp_rate, is_deleted) values (?, ?, ?, ?, ?, ?, 0)"),
        {portfolioId, transFrequency, winRate, drawdownRate, standardDev, sharpRate}));
}

void storeCashFlow(int type, double amount, const QString& date)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into ty_cashflow (cashflow_type, amount, currency, happen_date, remarks, status, fake) "
                       "values (?, ?, 1, ?, '', 1, 0)"),
        {type, amount, date}));
}

void storeDailyCashFlows(int count, const QString& firstDay)
{
    // The recursive query counts i from 0 to count - 1, and its first row comes whatever the
    // count. With a count of 5 the types are 1, 1, 1, 2, 1 and the amounts 100 to 104; amounts
    // start over after 50 rows.
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("with recursive day(i) as (select 0 union all select i + 1 from day where i + 1 < ?) "
                       "insert into ty_cashflow (cashflow_type, amount, currency, happen_date, remarks, status, fake) "
                       "select case when i > 0 and i % 3 = 0 then 2 else 1 end, 100 + i % 50, 1, "
                       "date(?, '+' || i || ' days'), '', 1, 0 from day"),
        {count, firstDay}));
}

void clearCashFlows()
{
    // Every row is marked, the test's own included, so call this before storing flows.
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set status = 2"), {}));
}
} // namespace PalBook
