#pragma once
#include <QList>
#include <QString>

// The book the profit-and-loss pages read, written straight into the test
// database (TestDatabase::installFresh() first): live holdings, period rate
// rows, the statistics row and cash flows.
namespace PalBook {
struct Holding
{
    int id = 1;
    QString name = QStringLiteral("浦发银行");
    double buyCost = 10;
    int amount = 100;
    double price = 10;
    double totalCost = 1000;
    double profit = 0;
    QString status = QStringLiteral("LIVE");
};
void storeHoldings(const QList<Holding>& holdings);

struct Period
{
    QString period; // "yyyy-MM-dd" week, "yyyy-MM" month, "yyyy" year
    double rate = 0;
    double profit = 0;
    double totalCost = 1000;
};
void storeWeeks(const QList<Period>& rows);
void storeMonths(const QList<Period>& rows);
void storeYears(const QList<Period>& rows);

void storeStatistics(double transFrequency, double winRate, double drawdownRate, double standardDev,
                     double sharpRate, int portfolioId = 1);
// type 1 money in, 2 money out; date "yyyy-MM-dd".
void storeCashFlow(int type, double amount, const QString& date);
// A long ledger in one statement: count flows, one a day from firstDay
// ("yyyy-MM-dd"), money out on every third day but the first, money in on
// the others.
void storeDailyCashFlows(int count, const QString& firstDay);
// Retires the shipped demo flows, so a ledger holds only the test's.
void clearCashFlows();
} // namespace PalBook
