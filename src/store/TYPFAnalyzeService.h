#pragma once
#include "TYPFMonthRateEntity.h"
#include "TYPFWeekRateEntity.h"
#include "TYPFYearRateEntity.h"
#include "TYPortfolioAnalysisEntity.h"

#include <QList>
#include <optional>

// Reads back the period rates and trading statistics that the
// synchronisation stores, for the profit-and-loss screens. Never writes.
class TYPFAnalyzeService
{
public:
    // Undeleted rows of every portfolio, oldest period first.
    static QList<TYPFWeekRateEntity> allWeekRateEntities();
    static QList<TYPFMonthRateEntity> allMonthRateEntities();
    static QList<TYPFYearRateEntity> allYearRateEntities();
    // The last undeleted statistics row of the portfolio read, if any.
    static std::optional<TYPortfolioAnalysisEntity> pfAnalysisEntityForPFId(qint64 pfId);

    static QList<TYPFWeekRateEntity> weekRateEntitiesForYear(qint32 year);
    static QList<TYPFMonthRateEntity> monthRateEntitiesForYear(qint32 year);
    static QList<TYPFYearRateEntity> yearRateEntitiesForYear(qint32 year);

    static TYPFWeekRateEntity weekRateEntityForCurrentWeek() { return {}; }
    static TYPFMonthRateEntity monthRateEntityForCurrentMonth() { return {}; }
    static TYPFYearRateEntity yearRateEntityForCurrentYear() { return {}; }
};
