// XIRR over 10, 1,000 and 100,000 payments spread over ten years: median time
// per solve, present-value sums per solve, and the ratio against summing one
// power per payment (the baseline in the same run).
// Then the app's own call, as the profit summary makes it, on cash flows in
// the real database on distinct days: calculateXirr, then calculatePal of a
// fresh allCashFlows; everything that is not the solve, against the solve.
#include "Clock.h"
#include "TYCashFlow.h"
#include "TYCashFlowService.h"
#include "TYDataBaseManager.h"
#include "TYDatabase.h"
#include "TYXirrService.h"
#include "TessalyDate.h"
#include "UserDefaults.h"
#include "XIRRData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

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

// count live cash flows, one a day, ending the day before "now"; the first
// puts money in, the rest go either way.
bool storeCashFlows(int count, const QDate& today)
{
    auto db = TYDataBaseManager::openConnection();
    if (!db)
        return false;
    QRandomGenerator rng(11);
    bool ok = db->executeUpdate(QStringLiteral("delete from ty_cashflow")) && db->beginTransaction();
    const QDate first = today.addDays(-count);
    for (int i = 0; ok && i < count; ++i) {
        const int type = i == 0 || rng.bounded(3) != 0 ? 1 : 2;
        const double amount = i == 0 ? 1e6 : 10 + rng.bounded(900);
        ok = db->executeUpdate(QStringLiteral("INSERT INTO ty_cashflow(cashflow_type,amount,currency,happen_date,remarks,"
                                              "modified_date,created_date,status,total_assets) VALUES(?,?,1,?,?,?,?,1,0)"),
                               {type, amount, first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), QString(),
                                QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-01-01 00:00:00")});
    }
    return ok && db->commit();
}

int appCallTable()
{
    // A private documents and settings folder, so the benchmark never
    // touches a real installation.
    QTemporaryDir home;
    for (const char* sub : {"config", "data", "cache"})
        QDir().mkpath(home.path() + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    const QDateTime now(QDate(2026, 6, 1), QTime(15, 30));
    Clock::setNow(now);
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("2000000"));

    std::printf("\nthe app's call (calculateXirr, then calculatePal of allCashFlows), cash flows on distinct days\n");
    std::printf("%10s %12s %12s %14s %8s\n", "payments", "app call ms", "solve ms", "rest / solve", "goal");
    for (const int count : {1000, 10000, 100000}) {
        if (!storeCashFlows(count, now.date())) {
            std::fprintf(stderr, "could not store %d cash flows\n", count);
            return 1;
        }
        const QList<TessalyDate> list = TYXirrService::convertCashFlow2TessalyDate(TYCashFlowService::allCashFlows());
        if (list.size() != count + 1) {
            std::fprintf(stderr, "read %lld payments of %d\n", qlonglong(list.size()), count + 1);
            return 1;
        }
        const int runs = count >= 100000 ? 7 : 21;
        double solved = 0.0;
        const double solveMs = medianMs(runs, [&] { solved = XIRRData(list).getXirr(); });
        double xirr = 0.0;
        double pal = 0.0;
        const double appMs = medianMs(runs, [&] {
            xirr = TYXirrService::calculateXirr();
            pal = TYXirrService::calculatePal(TYCashFlowService::allCashFlows());
        });
        if (xirr != solved || TYXirrService::isXirrError(xirr) || pal != XIRRData(list).calculatePAL()) {
            std::fprintf(stderr, "results differ: %.17g vs %.17g\n", xirr, solved);
            return 1;
        }
        const double rest = (appMs - solveMs) / solveMs;
        std::printf("%10d %12.2f %12.2f %13.1f%% %8s   xirr=%.7f\n", count, appMs, solveMs, rest * 100.0, "<= 15%", xirr);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Day numbers follow the local calendar of the app's market, as in the tests.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.debug=false\ntessaly.info=false"));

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
    return appCallTable();
}
