#pragma once
#include "TYInvestment.h"
#include "TYSecurity.h"

#include <QList>
#include <QString>

class ActivityIndicator;
class TYPositionHistoryQuoter;

// What a holding-history load reports. Both are optional: a delegate that
// leaves one out simply hears nothing of that outcome.
class TYPositionHistoryQuoterDelegate
{
public:
    virtual ~TYPositionHistoryQuoterDelegate() = default;
    // Every holding's bars have arrived; result holds them all.
    virtual void positionHistoryQuoterDidFinishLoadData(TYPositionHistoryQuoter* quoter,
                                                        const QList<TYInvestment>& positions,
                                                        const QList<TYSecurity>& result, ActivityIndicator* indicator)
    {
        Q_UNUSED(quoter);
        Q_UNUSED(positions);
        Q_UNUSED(result);
        Q_UNUSED(indicator);
    }
    // One holding's request failed; no finish follows for this load.
    virtual void positionHistoryQuoterFailLoadData(TYPositionHistoryQuoter* quoter,
                                                   const QList<TYInvestment>& positions, const QString& error,
                                                   ActivityIndicator* indicator)
    {
        Q_UNUSED(quoter);
        Q_UNUSED(positions);
        Q_UNUSED(error);
        Q_UNUSED(indicator);
    }
};
