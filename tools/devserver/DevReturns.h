#pragma once
#include "DevBook.h"

#include <QJsonArray>
#include <QJsonObject>

class DevCloses;

// Period rates and statistics of a book, computed from its trades and the
// generated prices: the return of each period is time-weighted (daily
// returns chained, so money moved in or out does not count as gain), the
// profit of a period is what sales realised in it.
class DevReturns
{
public:
    // from: the first day the book counts (its first trade, deleted ones
    // included, so no period row ever disappears); today: the last day.
    // Given closes, it keeps there today's close of each symbol still held,
    // which its walks reach anyway.
    DevReturns(const QList<DevTrade>& liveTrades, const QDate& from, const QDate& today, DevCloses* closes = nullptr);

    QJsonArray weekRows(qint64 portfolioId, qint64 stampMs) const;
    QJsonArray monthRows(qint64 portfolioId, qint64 stampMs) const;
    QJsonArray yearRows(qint64 portfolioId, qint64 stampMs) const;
    // The live holdings are valued through closes when given.
    QJsonObject statistics(qint64 portfolioId, qint64 stampMs, DevCloses* closes = nullptr) const;
    // Return since the start in percent, one point per week ("MM-dd").
    QJsonArray weeklyCurve() const;
    // The return since the first day, in percent.
    double totalReturn() const;

private:
    struct Day
    {
        QDate date;
        double value = 0;     // market value of the holdings at the close
        double dailyReturn = 0;
        double costBase = 0;  // cost of the shares held at the close
        double realised = 0;
    };
    template <class KeyOf>
    QJsonArray rows(qint64 portfolioId, qint64 stampMs, KeyOf keyOf, const char* keyName, bool keyIsNumber) const;

    QList<Day> m_days;
    QList<DevTrade> m_trades;
    DevWalk m_walk;
};
