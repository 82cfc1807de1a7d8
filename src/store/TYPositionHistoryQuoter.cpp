/*
 * Sends one history request per holding and gathers the parsed bars until a countdown reaches
 * zero, when the delegate gets them all. Both start methods lead to sendRequests, which first
 * drops the previous load and resets counter and result, so one quoter runs one load at a time.
 */
#include "TYPositionHistoryQuoter.h"

#include "ActivityIndicator.h"
#include "HttpRequestOperation.h"
#include "Log.h"
#include "TYStockHistoryService.h"

TYPositionHistoryQuoter::TYPositionHistoryQuoter(QObject* parent)
    : QObject(parent)
{
}

TYPositionHistoryQuoter::TYPositionHistoryQuoter(const QList<TYInvestment>& positions, QObject* parent)
    : QObject(parent)
{
    setPositionArray(positions);
}

void TYPositionHistoryQuoter::setPositionArray(const QList<TYInvestment>& positions)
{
    m_positions = positions;
    m_counter = int(positions.size());
}

TYPositionHistoryQuoterDelegate* TYPositionHistoryQuoter::delegateInterface() const
{
    // The delegate is held as a QObject so that QPointer can notice its destruction; the cast then
    // finds the interface. It gives null for a delegate that is unset, destroyed or of another
    // type, so callers test it.
    return dynamic_cast<TYPositionHistoryQuoterDelegate*>(m_delegate.data());
}

void TYPositionHistoryQuoter::startQuoteProcess()
{
    // With no requests there is no reply to bring the counter to zero, so the finish is reported
    // from here.
    if (m_positions.isEmpty()) {
        cancelOutstanding();
        m_counter = 0;
        m_result.clear();
        if (auto* d = delegateInterface())
            d->positionHistoryQuoterDidFinishLoadData(this, m_positions, m_result, nullptr);
        return;
    }
    sendRequests(nullptr);
}

void TYPositionHistoryQuoter::startQuoteProcessWithIndicator(ActivityIndicator* indicator)
{
    m_indicator = indicator;
    if (m_positions.isEmpty())
        return;
    sendRequests(indicator);
}

void TYPositionHistoryQuoter::cancelOutstanding()
{
    // Replies of an earlier load would count against this one.
    for (const QPointer<HttpRequestOperation>& op : std::as_const(m_outstanding))
        if (op)
            op->cancel();
    m_outstanding.clear();
}

void TYPositionHistoryQuoter::sendRequests(ActivityIndicator* passed)
{
    cancelOutstanding();
    m_counter = int(m_positions.size());
    m_result.clear();
    // The callbacks hold this guarded pointer, which turns null if the indicator is destroyed
    // before a reply comes.
    const QPointer<ActivityIndicator> indicator(passed);
    for (const TYInvestment& position : std::as_const(m_positions)) {
        const bool isFund = position.investmentTypeId() == 2;
        const QString symbol = position.symbol();
        auto* op = new HttpRequestOperation(
            TYStockHistoryService::kLineUrlForSymbol(symbol, kDayKLineType, !isFund, kResultCount), this);
        op->setCompletionBlock(
            [this, isFund, symbol, indicator](HttpRequestOperation*, const QString& text) {
                // Bars are added in the order the replies arrive, which need not be the order of
                // the positions.
                m_result += isFund ? TYStockHistoryService::parseFundHistoryDataWithJSONString(text, symbol)
                                   : TYStockHistoryService::parseHistoryDataWithJSONString(text);
                // With three holdings it goes 3, 2, 1, 0 and the third success reports.
                --m_counter;
                if (m_counter == 0) {
                    if (auto* d = delegateInterface())
                        d->positionHistoryQuoterDidFinishLoadData(this, m_positions, m_result, indicator);
                }
            },
            [this, indicator](HttpRequestOperation*, const QString& error) {
                // The counter is left alone here, so after one failure it can no longer reach zero
                // in this load.
                tyLog(QStringLiteral("error msg: %1").arg(error));
                if (auto* d = delegateInterface())
                    d->positionHistoryQuoterFailLoadData(this, m_positions, error, indicator);
            });
        m_outstanding.append(op);
        op->start();
    }
}
