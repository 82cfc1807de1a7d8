#pragma once
#include "TYProfitData.h"
#include "TYStopRequest.h"
#include "TessalyDate.h"

#include <QList>
#include <optional>

// Why a return calculation gave no rate. The numbers are the values the
// calculation answers in place of a rate.
enum class TYXirrError {
    None = 0,
    NoList = 501,          // no payment list at all
    TooFewPayments = 502,  // fewer than two payments
    EarlierPayment = 503,  // a payment dated before the first one
    FirstIsWithdrawal = 504, // the first payment is money taken out
};

// The money-weighted annual return (XIRR) of a dated payment list, found by
// bisection on the present value, and the total profit.
class XIRRData
{
public:
    // list in date order; std::nullopt is "no list".
    explicit XIRRData(const std::optional<QList<TessalyDate>>& list);

    // The annual rate as a fraction (0.12 is 12 %), or one of the error
    // values 501.0-504.0; error() tells which. Asked to stop, it gives up
    // between two present-value sums and answers not a number, the rest
    // left as it was.
    double getXirr(const TYStopRequest& stop = {});
    // The plain sum of the payments.
    double calculatePAL() const;
    // Present value of the list at an annual rate.
    double getXNPVByRate(double rate);
    static double getOneValue(double payment, double rate, qint64 dateDistance);
    // Whether a rate from getXirr() is no answer at all: not a number, or
    // the search ran into one end of its interval (every payment on one
    // day, or a present value that never changes sign).
    static bool isUndefinedRate(double rate);

    // Of the last getXirr(): None when it gave a rate.
    TYXirrError error() const { return m_error; }
    // Present-value sums computed so far (for measuring).
    int xnpvEvaluations() const { return m_evaluations; }

    const TYProfitData& profitData() const { return m_profitData; }
    void setProfitData(const TYProfitData& data) { m_profitData = data; }
    qint64 startDays() const { return m_startDays; }

private:
    void fillRunDays();

    bool m_hasList = false;
    QList<TessalyDate> m_list;
    qint64 m_startDays = 0;
    TYProfitData m_profitData;
    TYXirrError m_error = TYXirrError::None;
    int m_evaluations = 0;

    // The list cut into runs of payments on one day: payments of a day share
    // one power per evaluation. Run k ends before entry m_runEnd[k].
    QList<qint64> m_runDays;
    QList<qsizetype> m_runEnd;
    QList<double> m_exponents;
};
