// XIRR over 10, 1,000 and 100,000 payments spread over ten years: median time
// per solve, present-value sums per solve, and the ratio against summing one
// power per payment (the baseline in the same run).
#include "TYCashFlow.h"
#include "TYXirrService.h"
#include "TessalyDate.h"
#include "XIRRData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kDays = 3650;

QList<TessalyDate> makePayments(int count)
{
    QRandomGenerator rng(42);
    const QDate first(2014, 1, 1);
    QList<TessalyDate> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Spread evenly over ten years; the first pays in, the last takes all out.
        const QDate d = first.addDays(qint64(i) * (kDays - 1) / std::max(1, count - 1));
        TessalyDate entry(d.year(), d.month(), d.day());
        double payment;
        if (i == 0)
            payment = -100000.0;
        else if (i == count - 1)
            payment = 50.0 * count + 150000.0;
        else
            payment = (rng.bounded(3) == 0 ? 1.0 : -1.0) * (10 + rng.bounded(90));
        entry.setPayment(payment);
        list.append(entry);
    }
    return list;
}

// One power per payment: what the solver did before payments of a day shared one.
double naiveXnpv(const QList<TessalyDate>& list, const QList<qint64>& days, double rate)
{
    double sum = 0.0;
    for (qsizetype i = 0; i < list.size(); ++i)
        sum += XIRRData::getOneValue(list.at(i).getPayment(), rate, days.at(i) - days.first());
    return sum;
}

double naiveSolve(const QList<TessalyDate>& list)
{
    QList<qint64> days;
    for (const TessalyDate& e : list)
        days.append(e.getBornTime());
    double low = -0.999999, high = 0.0;
    if (naiveXnpv(list, days, 0.0) > 0.0) {
        low = 0.0;
        high = 999999999.9;
    }
    double mid = 0.0;
    for (int i = 0; i < 50; ++i) {
        mid = (low + high) * 0.5;
        const double v = naiveXnpv(list, days, mid);
        if (mid > -1e-7 && mid < 1e-7)
            break;
        (v > 0.0 ? low : high) = mid;
    }
    return mid;
}

template <class F>
double medianMs(int runs, F&& f)
{
    QList<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        times.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.info=false"));

    std::printf("%10s %14s %12s %14s %12s %10s\n", "payments", "solve ms", "pv sums", "ns/payment", "baseline ms",
                "speed-up");
    for (const int count : {10, 1000, 100000}) {
        const QList<TessalyDate> list = makePayments(count);
        const int runs = count >= 100000 ? 9 : 51;
        double xirr = 0.0;
        int evaluations = 0;
        const double solveMs = medianMs(runs, [&] {
            XIRRData data(list);
            xirr = data.getXirr();
            evaluations = data.xnpvEvaluations();
        });
        double baseline = 0.0;
        const double baselineMs = medianMs(std::max(3, runs / 3), [&] { baseline = naiveSolve(list); });
        if (baseline != xirr || TYXirrService::isXirrError(xirr)) {
            std::fprintf(stderr, "results differ: %.17g vs %.17g\n", xirr, baseline);
            return 1;
        }
        std::printf("%10d %14.3f %12d %14.1f %12.3f %9.1fx   xirr=%.7f\n", count, solveMs, evaluations,
                    solveMs * 1e6 / count, baselineMs, baselineMs / solveMs, xirr);
    }
    return 0;
}
