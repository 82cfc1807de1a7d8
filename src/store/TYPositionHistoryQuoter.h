#pragma once
#include "ActivityIndicator.h"
#include "TYInvestment.h"
#include "TYPositionHistoryQuoterDelegate.h"
#include "TYSecurity.h"

#include <QList>
#include <QObject>
#include <QPointer>

class HttpRequestOperation;

// Loads the day bars of a list of legacy holdings from the K-line endpoint,
// one request per holding, and reports once to its delegate: a finish with
// every bar when all requests have succeeded, or a failure per failed
// request (after which no finish follows).
class TYPositionHistoryQuoter : public QObject
{
    Q_OBJECT
public:
    static constexpr uint kDayKLineType = 4;
    static constexpr int kResultCount = 269;

    explicit TYPositionHistoryQuoter(QObject* parent = nullptr);
    // initWithPositions:
    explicit TYPositionHistoryQuoter(const QList<TYInvestment>& positions, QObject* parent = nullptr);

    QList<TYInvestment> positionArray() const { return m_positions; }
    // Also sets the counter to the list's size.
    void setPositionArray(const QList<TYInvestment>& positions);
    // A QObject that implements TYPositionHistoryQuoterDelegate; not owned,
    // and never called once destroyed.
    QObject* delegate() const { return m_delegate; }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    // Requests still to succeed before the finish.
    int counter() const { return m_counter; }
    void setCounter(int counter) { m_counter = counter; }
    QList<TYSecurity> quoteResultArray() const { return m_result; }
    ActivityIndicator* indicator() const { return m_indicator; }
    void setIndicator(ActivityIndicator* indicator) { m_indicator = indicator; }

    // Starts one load; the callbacks carry no indicator. An empty list
    // finishes at once with an empty result.
    void startQuoteProcess();
    // The same, carrying the indicator in both callbacks; an empty list
    // sends nothing and reports nothing.
    void startQuoteProcessWithIndicator(ActivityIndicator* indicator);

private:
    void sendRequests(ActivityIndicator* passed);
    void cancelOutstanding();
    TYPositionHistoryQuoterDelegate* delegateInterface() const;

    QList<TYInvestment> m_positions;
    QPointer<QObject> m_delegate;
    int m_counter = 0;
    QList<TYSecurity> m_result;
    QPointer<ActivityIndicator> m_indicator;
    QList<QPointer<HttpRequestOperation>> m_outstanding;
};
