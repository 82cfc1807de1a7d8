#pragma once
#include "TYCashFlow.h"
#include "TYInvestment.h"
#include "TYStopRequest.h"
#include "TessalyDate.h"
#include "XIRRData.h"

#include <QList>

// The book's total profit and money-weighted annual return. Safe to run on a
// worker thread: every call opens its own database connection, shared by
// the reads of that call alone, and the user defaults and the clock may be
// read from any thread. A call given a stop request looks at it between its
// steps; asked, it gives up and answers a figure that means nothing.
class TYXirrService
{
public:
    // The XIRR of the live cash flows plus the closing flow, or an error
    // value (501.0-504.0); *error, when given, tells which.
    static double calculateXirr(TYXirrError* error = nullptr, const TYStopRequest& stop = {});
    // The total profit of the flows: the sum of their payments.
    static double calculatePal(const QList<TYCashFlow>& cashFlows, const TYStopRequest& stop = {});
    static double xirrForCashFlows(const QList<TYCashFlow>& cashFlows, TYXirrError* error = nullptr);
    static double palForCashFlows(const QList<TYCashFlow>& cashFlows, const TYStopRequest& stop = {});
    // The cash balance under "kSTOCKCASH" (0 when absent).
    static double currentCashValue();
    // The flows in date order as dated payments.
    static QList<TessalyDate> convertCashFlow2TessalyDate(const QList<TYCashFlow>& cashFlows,
                                                          const TYStopRequest& stop = {});

    // Net liquidation value of legacy holdings: every element's fee becomes
    // the commission rate, then the value after selling costs.
    static double calculateNetValueForInvestments(QList<TYInvestment>& investments);
    // The market value of legacy holdings was never worked out: always 1.0,
    // whatever the holdings.
    static double calculateMarkectValueForInvestments(const QList<TYInvestment>& investments);

    // Whether a value answered in place of a rate is one of the error values.
    // A caller that must tell a genuine rate of 501.0 from an error passes
    // the error argument instead.
    static bool isXirrError(double value);
    static TYXirrError errorForXirr(double value);
};
