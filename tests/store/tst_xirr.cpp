/*
 * Checks the calculation of a yearly rate of return from dated payments, from the date type up to
 * the service. Cash flows are sorted, turned into dated payments with money in as negative
 * amounts, and solved by bisection on their present value. The tests look at the rate found, the
 * number of sums needed, the error codes returned in place of a rate, and the day numbers used for
 * discounting. Others cover total profit, the stored cash value and the initial fund. Clock and
 * stored settings are shared state, put back to a known start before each run.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "LogCapture.h"
#include "TYCashFlowService.h"
#include "TYConfiguration.h"
#include "TYXirrService.h"
#include "TessalyDate.h"
#include "UserDefaults.h"
#include "XIRRData.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>
#include <thread>

using Payments = QList<QPair<int, double>>; // day offset from the first day, payment

// Lets a QVariant, and with it a test data column, hold this enum. The macro specialises a Qt
// template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(TYXirrError)

namespace {
// 2014 and 2015 have no leap day, so offset 365 is 1 January 2015, exactly one year of
// discounting.
const QDate kBase(2014, 1, 1);

// Keeps the order given and does not sort, so that a table can describe a series with an entry
// dated before its first one. Negative amounts are money paid in.
QList<TessalyDate> dated(const Payments& payments, const QDate& base = kBase)
{
    QList<TessalyDate> list;
    for (const auto& [offset, amount] : payments) {
        const QDate d = base.addDays(offset);
        TessalyDate entry(d.year(), d.month(), d.day());
        entry.setPayment(amount);
        list.append(entry);
    }
    return list;
}

// The amount is positive in both directions and the type carries the sign: type 1 is money in and
// becomes a negative payment, type 2 is money out and becomes a positive one. The closing value is
// passed as a type 2 flow with id 0.
TYCashFlow flow(qint32 id, int type, double amount, const QDateTime& when)
{
    TYCashFlow f;
    f.setCashFlowId(id);
    f.setCashFlowTypeId(type);
    f.setAmount(amount);
    f.setHappenDate(when);
    return f;
}

// Local midnight, the start of the day in the system's zone.
QDateTime day(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay();
}
} // namespace

// Functions ending in _data fill the table for the function of the same name without that ending,
// which then runs once per row and reads its columns with QFETCH by name.
class TestXirr : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void solvesTheBisection_data();
    void solvesTheBisection();
    void undefinedRateAtTheBound_data();
    void undefinedRateAtTheBound();
    void solveAskedToStopGivesUpBetweenSums_data();
    void solveAskedToStopGivesUpBetweenSums();
    void errorValues_data();
    void errorValues();
    void errorValuesAreDistinguishable();
    void sharedPowersKeepTheTermByTermSum_data();
    void sharedPowersKeepTheTermByTermSum();
    void dayNumbersPast2038();
    void distinctDaysOverLongSpans_data();
    void distinctDaysOverLongSpans();

    void tessalyDateFromText_data();
    void tessalyDateFromText();
    void tessalyDateFromCashFlow();
    void tessalyDateTodayFollowsTheClock();

    void sameDayMoneyInFirst();
    void sameDayWithdrawalDoesNotOpenTheSeries();
    void totalProfitIsTheSumOfPayments();
    void currentCashValue_data();
    void currentCashValue();

    void initialFundOnNewYear_data();
    void initialFundOnNewYear();

    void sameResultOnAWorkerThread();
};

void TestXirr::init()
{
    // Runs before each data row too. Rows that expect no kFIRSTENTRYINVALID flag or no stored fund
    // depend on finding nothing left over from an earlier row.
    TestEnv::freshHome();
    Clock::resetNow();
}

// The evaluation counts are one sum more than the halvings: 50 + 1 = 51, and 24 + 1 = 25 for
// break-even. The width 999999999.9 halved fifty times leaves about 8.9e-7, which is why a gain of
// 10 % is expected as 0.0999991 and not as 0.1. The break-even figure -5.96e-8 is about -1/2^24,
// the 24th midpoint on the way from -1 to 0.
void TestXirr::solvesTheBisection_data()
{
    QTest::addColumn<Payments>("payments");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("evaluations");
    QTest::addColumn<double>("profit");

    // The rate found after all fifty halvings of [0, 999999999.9] is just below 10 %.
    QTest::newRow("gain of 10%") << Payments{{0, -10000}, {365, 11000}} << 0.0999991 << 1e-7 << 51 << 1000.0;
    QTest::newRow("loss of 10%") << Payments{{0, -10000}, {365, 9000}} << -0.1 << 1e-12 << 51 << -1000.0;
    // Present value 0 at rate 0: the midpoints close in on 0 and stop at the 24th.
    QTest::newRow("break-even") << Payments{{0, -10000}, {365, 10000}} << -5.96e-8 << 1e-9 << 25 << 0.0;
    // Payments on the first day are not discounted.
    QTest::newRow("same first day") << Payments{{0, -6000}, {0, -4000}, {365, 11000}} << 0.0999991 << 1e-7 << 51
                                    << 1000.0;
}

void TestXirr::solvesTheBisection()
{
    QFETCH(Payments, payments);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    QFETCH(int, evaluations);
    QFETCH(double, profit);

    XIRRData data(dated(payments));
    // The solve comes first: error, evaluation count and profit data read below are what it leaves
    // in the object.
    const double xirr = data.getXirr();
    QVERIFY2(qAbs(xirr - expected) < tolerance, qPrintable(QString::number(xirr, 'g', 17)));
    QCOMPARE(data.error(), TYXirrError::None);
    QVERIFY(!TYXirrService::isXirrError(xirr));
    QCOMPARE(data.xnpvEvaluations(), evaluations);
    QCOMPARE(data.calculatePAL(), profit);
    QCOMPARE(data.profitData().xirr(), xirr);
    QCOMPARE(data.profitData().profitValue(), profit);
    // The last payment stands for the present worth of the holding, and its day for the date of
    // the result: 11000 on 1 January 2015 in the first row.
    QCOMPARE(data.profitData().currentValue(), payments.last().second);
    QCOMPARE(data.profitData().date(), kBase.addDays(payments.last().first).startOfDay());
}

// Separates a rate that exists from a search that merely ended. The counterexamples include a loss
// and a tenfold gain, a rate of about 9, so neither a negative nor a high figure alone may count
// as undefined.
void TestXirr::undefinedRateAtTheBound_data()
{
    QTest::addColumn<Payments>("payments");
    QTest::addColumn<bool>("undefined");
    // Every payment on one day: no rate moves the present value, and the
    // search runs into an end of its interval.
    QTest::newRow("one day, gain") << Payments{{0, -10000}, {0, 78051}} << true;
    QTest::newRow("one day, loss") << Payments{{0, -10000}, {0, 9000}} << true;
    QTest::newRow("gain of 10%") << Payments{{0, -10000}, {365, 11000}} << false;
    QTest::newRow("loss of 10%") << Payments{{0, -10000}, {365, 9000}} << false;
    QTest::newRow("break-even") << Payments{{0, -10000}, {365, 10000}} << false;
    QTest::newRow("tenfold in a year") << Payments{{0, -10000}, {365, 100000}} << false;
}

void TestXirr::undefinedRateAtTheBound()
{
    QFETCH(Payments, payments);
    QFETCH(bool, undefined);
    XIRRData data(dated(payments));
    const double xirr = data.getXirr();
    // An undefined rate is not an error. A caller that looks only at error() would take the end of
    // the interval for a result, so it has to ask isUndefinedRate() as well.
    QCOMPARE(data.error(), TYXirrError::None);
    QVERIFY2(XIRRData::isUndefinedRate(xirr) == undefined, qPrintable(QString::number(xirr, 'g', 17)));
    // NaN is also what a stopped solve answers, so that outcome is covered by the same question.
    QVERIFY(XIRRData::isUndefinedRate(std::numeric_limits<double>::quiet_NaN()));
    QVERIFY(XIRRData::isUndefinedRate(std::numeric_limits<double>::infinity()));
}

void TestXirr::solveAskedToStopGivesUpBetweenSums_data()
{
    QTest::addColumn<int>("sums");
    // The solve below takes 51 present-value sums when it is not stopped.
    QTest::newRow("before the first sum") << 0;
    QTest::newRow("after the first sum") << 1;
    QTest::newRow("half way") << 25;
    // With 50 of 51 sums done the rate is nearly settled, yet it must still be given up.
    QTest::newRow("before the last sum") << 50;
}

// Asked to stop once so many sums are done, the solve does no further sum,
// answers no rate and keeps nothing of the search as its result.
void TestXirr::solveAskedToStopGivesUpBetweenSums()
{
    QFETCH(int, sums);
    XIRRData data(dated({{0, -10000}, {120, -2500}, {365, 13000}}));
    // The request looks at the solver's own counter through a reference, so it turns true at a
    // known point without threads or timing. With sums = 0 it is true from the start and no sum is
    // done at all.
    const double xirr = data.getXirr(TYStopRequest([&data, sums] { return data.xnpvEvaluations() >= sums; }));
    // NaN equals nothing, not even itself, so it has to be tested with isnan.
    QVERIFY2(std::isnan(xirr), qPrintable(QString::number(xirr, 'g', 17)));
    QCOMPARE(data.xnpvEvaluations(), sums);
    QCOMPARE(data.error(), TYXirrError::None);
    // Still the initial values: a midpoint of the abandoned search must not appear here as a rate.
    QCOMPARE(data.profitData().xirr(), 0.0);
    QCOMPARE(data.profitData().profitValue(), 0.0);
}

// hasList separates a list that is absent from one that is empty, which give different errors. The
// last column tells whether the solve also sets the stored flag kFIRSTENTRYINVALID; too few
// payments and a leading withdrawal do so, a missing list and an earlier payment do not.
void TestXirr::errorValues_data()
{
    QTest::addColumn<bool>("hasList");
    QTest::addColumn<Payments>("payments");
    QTest::addColumn<TYXirrError>("error");
    QTest::addColumn<bool>("flagsFirstEntry");

    QTest::newRow("no list") << false << Payments{} << TYXirrError::NoList << false;
    QTest::newRow("empty list") << true << Payments{} << TYXirrError::TooFewPayments << true;
    // Checked before the sign of the first payment.
    QTest::newRow("one withdrawal") << true << Payments{{0, 500}} << TYXirrError::TooFewPayments << true;
    QTest::newRow("first is a withdrawal") << true << Payments{{0, 500}, {10, -100}} << TYXirrError::FirstIsWithdrawal
                                           << true;
    // The series is opened by day 10, so the payment on day 0 would lie before the start from
    // which days are counted.
    QTest::newRow("entry before the first") << true << Payments{{10, -500}, {0, -100}, {20, 700}}
                                            << TYXirrError::EarlierPayment << false;
}

void TestXirr::errorValues()
{
    QFETCH(bool, hasList);
    QFETCH(Payments, payments);
    QFETCH(TYXirrError, error);
    QFETCH(bool, flagsFirstEntry);

    // nullopt stands for no list at all; wrapping the other branch in optional gives both the same
    // type.
    XIRRData data(hasList ? std::optional(dated(payments)) : std::nullopt);
    const double value = data.getXirr();
    // The error travels in the return value itself as the enum's number, for example 504 for
    // FirstIsWithdrawal, and errorForXirr() turns it back.
    QCOMPARE(value, double(error));
    QCOMPARE(data.error(), error);
    QCOMPARE(TYXirrService::errorForXirr(value), error);
    QVERIFY(TYXirrService::isXirrError(value));
    QCOMPARE(UserDefaults::boolValue(QStringLiteral("kFIRSTENTRYINVALID")), flagsFirstEntry);
    // Input is checked before the search, so a rejected series costs no present-value sum.
    QCOMPARE(data.xnpvEvaluations(), 0);
}

void TestXirr::errorValuesAreDistinguishable()
{
    // A series whose first flow is a withdrawal answers 504 through the service
    // too, and the caller learns it is an error without comparing numbers.
    TYXirrError error = TYXirrError::None;
    // The deposit of February is listed first, yet the answer is FirstIsWithdrawal: the service
    // sorts by date before solving, which brings the withdrawal of 1 January to the front.
    const double value = TYXirrService::xirrForCashFlows(
        {flow(2, 1, 1000, day(2014, 2, 1)), flow(1, 2, 300, day(2014, 1, 1))}, &error);
    QCOMPARE(value, 504.0);
    QCOMPARE(error, TYXirrError::FirstIsWithdrawal);

    // A genuine rate reports no error; near-zero and negative rates are rates.
    TYXirrService::xirrForCashFlows({flow(1, 1, 1000, day(2014, 1, 1)), flow(2, 2, 1000, day(2015, 1, 1))}, &error);
    // error still held FirstIsWithdrawal from the call above, so a successful call must write None
    // and not leave the variable alone.
    QCOMPARE(error, TYXirrError::None);
    QVERIFY(!TYXirrService::isXirrError(0.0));
    QVERIFY(!TYXirrService::isXirrError(-0.1));
    // Being large doesn't make a value an error; a rate may lie close to a code such as 504
    // without being one.
    QVERIFY(!TYXirrService::isXirrError(501.5));
}

// The offsets grow by about 2700 days on average over the 400 payments, a little over seven years.
// That carries the second row through the summer-time years and the third past January 2038.
void TestXirr::sharedPowersKeepTheTermByTermSum_data()
{
    QTest::addColumn<QDate>("base");
    QTest::newRow("2014") << kBase;
    // Shanghai kept summer time from 1986 to 1991: local midnight moves.
    QTest::newRow("summer-time years") << QDate(1985, 11, 1);
    QTest::newRow("across 2038") << QDate(2036, 6, 1);
}

// Compares the solver's present value with a plain loop that discounts payment by payment. The
// generator has a fixed seed, so the same payments come up on each run and a failure can be
// repeated.
void TestXirr::sharedPowersKeepTheTermByTermSum()
{
    QFETCH(QDate, base);
    // Many payments on few days, unevenly spread: the per-day power must give
    // exactly the figure of discounting each payment on its own, with day
    // numbers taken one by one.
    QRandomGenerator rng(7);
    Payments payments{{0, -50000}};
    int offset = 0;
    for (int i = 0; i < 400; ++i) {
        // Two times out of three the day stays the same, so several payments share one power;
        // otherwise it moves on by 1 to 39 days, the upper bound being exclusive.
        offset += rng.bounded(3) == 0 ? rng.bounded(1, 40) : 0;
        // The sign is drawn at random and amounts reach 99999 / 7, about 14285.57, so deposits and
        // withdrawals mix within a day.
        payments.append({offset, (rng.bounded(2) ? 1 : -1) * rng.bounded(1, 100000) / 7.0});
    }
    const QList<TessalyDate> list = dated(payments, base);
    XIRRData data(list);
    // The rates include 0, where nothing is discounted, a value just above -1, where the base of
    // the power is almost 0, and 499999999.95, the first midpoint of the search interval up to
    // 999999999.9.
    for (const double rate : {0.0, 0.0999991, -0.5, -0.999999, 3.25, 499999999.95}) {
        double expected = 0.0;
        // Days are counted from the first entry of the list, as the difference of two day numbers,
        // so the first payment has exponent 0.
        for (const TessalyDate& entry : list)
            expected += XIRRData::getOneValue(entry.getPayment(), rate, entry.getBornTime() - list.first().getBornTime());
        QCOMPARE(data.getXNPVByRate(rate), expected); // bit for bit, not fuzzy
    }
}

// A day number is the time of local midnight in seconds divided by 86400. For 2 January 1970 in
// UTC+8 that midnight is 57600 seconds after the epoch, and 57600 / 86400 gives 0 in whole
// numbers. Only differences between such numbers matter for discounting.
void TestXirr::dayNumbersPast2038()
{
    // 2038-01-19 03:14:08 UTC no longer fits 32-bit seconds.
    const TessalyDate before(2037, 12, 31);
    const TessalyDate after(2038, 2, 1);
    // One day to 1 January, then the 31 days of January: 32. A wrap of 32-bit seconds in between
    // would give a large negative difference.
    QCOMPARE(after.getBornTime() - before.getBornTime(), qint64(32));
    QCOMPARE(TessalyDate(2100, 3, 1).getBornTime(), QDate(2100, 3, 1).startOfDay().toSecsSinceEpoch() / 86400);
    // In UTC+8 local midnight lies 8 hours before the UTC day starts.
    QCOMPARE(TessalyDate(1970, 1, 2).getBornTime(), qint64(0));
    // 30 February doesn't exist; such a date gets day 0 instead of being moved into March.
    QCOMPARE(TessalyDate(2014, 2, 30).getBornTime(), qint64(0));

    // The second payment falls on 1 June 2038, past the limit, and must give the same rate as the
    // like pair in 2014.
    XIRRData data(dated({{0, -10000}, {365, 11000}}, QDate(2037, 6, 1)));
    QVERIFY(qAbs(data.getXirr() - 0.0999991) < 1e-7);
}

// Counts include the opening payment, so the last offset is (count - 1) * step. The rows end in
// September 1951, July 1992, January 1931 and June 2046, each beyond the transitions it is meant
// to cross.
void TestXirr::distinctDaysOverLongSpans_data()
{
    QTest::addColumn<QDate>("base");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    // One payment a day or every few days over spans that cross the zone's
    // transitions: the local offset of 1900, summer time in the 1940s and
    // from 1986 to 1991, and days past 2038.
    QTest::newRow("daily through the 1940s") << QDate(1938, 1, 1) << 5000 << 1;
    QTest::newRow("daily through 1986 to 1991") << QDate(1985, 6, 1) << 2600 << 1;
    QTest::newRow("every fifth day from 1890") << QDate(1890, 1, 1) << 3000 << 5;
    QTest::newRow("every third day across 2038") << QDate(2030, 1, 1) << 2000 << 3;
}

// Here every payment has a day of its own, the opposite of sharedPowersKeepTheTermByTermSum(), so
// no power can serve two payments and each day number along the span is put to use.
void TestXirr::distinctDaysOverLongSpans()
{
    QFETCH(QDate, base);
    QFETCH(int, count);
    QFETCH(int, step);
    QRandomGenerator rng(3);
    Payments payments{{0, -1e6}};
    // Starts at 1 because the opening payment already holds day 0. About two in three payments are
    // deposits.
    for (int i = 1; i < count; ++i)
        payments.append({i * step, (rng.bounded(3) ? -1 : 1) * rng.bounded(1, 5000) / 3.0});
    const QList<TessalyDate> list = dated(payments, base);
    XIRRData data(list);
    for (const double rate : {0.0, 0.0431, -0.25, 2.5}) {
        double expected = 0.0;
        // The reference takes each day number from the entry itself, without relying on the days
        // being evenly spaced.
        for (const TessalyDate& entry : list)
            expected += XIRRData::getOneValue(entry.getPayment(), rate, entry.getBornTime() - list.first().getBornTime());
        QCOMPARE(data.getXNPVByRate(rate), expected); // bit for bit, not fuzzy
    }
}

// Shows that the text is read by position: year, month and day from their places, with either
// separator. A time and zone after the date are ignored, so 23:59:59 +0000 stays on the 9th
// although it is already the 10th in Shanghai.
void TestXirr::tessalyDateFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("dayOfMonth");
    QTest::addColumn<QString>("stringTime");

    QTest::newRow("dashes") << "2014-01-09" << 2014 << 1 << 9 << "2014/01/09";
    QTest::newRow("slashes") << "2014/11/30" << 2014 << 11 << 30 << "2014/11/30";
    QTest::newRow("with time") << "2014-03-09 23:59:59 +0000" << 2014 << 3 << 9 << "2014/03/09";
    // Parts that are missing or not numeric become 0 rather than an error. The text form pads
    // month and day to two digits but not the year, hence 0/00/00.
    QTest::newRow("too short") << "2014-1" << 2014 << 1 << 0 << "2014/01/00";
    QTest::newRow("empty") << "" << 0 << 0 << 0 << "0/00/00";
    QTest::newRow("not a date") << "abcd-ef-gh" << 0 << 0 << 0 << "0/00/00";
}

void TestXirr::tessalyDateFromText()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, dayOfMonth);
    QFETCH(QString, stringTime);

    const TessalyDate date(text);
    QCOMPARE(date.getYear(), year);
    QCOMPARE(date.getMonth(), month);
    QCOMPARE(date.getDay(), dayOfMonth);
    // Text carries no amount, so the payment stays 0 until setPayment() is called.
    QCOMPARE(date.getPayment(), 0.0);
    QCOMPARE(date.getStringTime(), stringTime);
}

void TestXirr::tessalyDateFromCashFlow()
{
    const TessalyDate in(flow(1, 1, 2500.5, day(2014, 5, 6)));
    QCOMPARE(in.getStringTime(), QStringLiteral("2014/05/06"));
    // A deposit changes sign on conversion: 2500.5 paid in becomes -2500.5. The withdrawal below
    // keeps its sign.
    QCOMPARE(in.getPayment(), -2500.5);
    QCOMPARE(in.getDate(), day(2014, 5, 6));

    // The local day counts, not the UTC one: 01:00 in Shanghai is the day before in UTC.
    const TessalyDate out(flow(2, 2, 700, QDateTime(QDate(2014, 5, 6), QTime(1, 0))));
    QCOMPARE(out.getStringTime(), QStringLiteral("2014/05/06"));
    QCOMPARE(out.getPayment(), 700.0);

    // No date: every field stays 0 and the solver sees day 0.
    const TessalyDate none(flow(3, 1, 100, QDateTime()));
    QCOMPARE(none.getYear(), 0);
    // The flow's amount of 100 is dropped along with the date, so an undated flow adds nothing to
    // a sum of payments.
    QCOMPARE(none.getPayment(), 0.0);
    QVERIFY(!none.getDate().isValid());
}

// A date built without arguments is today by the test clock, not by the system's, so results that
// depend on today can be fixed.
void TestXirr::tessalyDateTodayFollowsTheClock()
{
    Clock::setNow(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 30)));
    QCOMPARE(TessalyDate().getStringTime(), QStringLiteral("2031/12/31"));
    QCOMPARE(TessalyDate().getPayment(), 0.0);
}

// Flows of one day are ordered with money in before money out, and by id within the same
// direction. On 1 January that gives deposits 3 and 5, then withdrawal 4, although 4 lies between
// them by id. The closing flow comes last despite its id 0; it also carries the time 15:30, while
// the others are at midnight.
void TestXirr::sameDayMoneyInFirst()
{
    Clock::setNow(QDateTime(QDate(2014, 6, 1), QTime(15, 30)));
    const QList<TYCashFlow> flows{
        flow(0, 2, 9000, Clock::now()),       // closing flow
        flow(7, 2, 100, day(2014, 6, 1)),     // withdrawal today
        flow(6, 1, 300, day(2014, 6, 1)),     // deposit today
        flow(4, 2, 200, day(2014, 1, 1)),
        flow(5, 1, 1000, day(2014, 1, 1)),
        flow(3, 1, 500, day(2014, 1, 1)),
    };
    QList<qint32> ids;
    for (const TYCashFlow& f : TYCashFlowService::sortedCashFlows(flows, true))
        ids.append(f.cashFlowId());
    QCOMPARE(ids, (QList<qint32>{3, 5, 4, 6, 7, 0}));

    // Descending order is the exact reverse, so money out then stands before money in on the same
    // day.
    ids.clear();
    for (const TYCashFlow& f : TYCashFlowService::sortedCashFlows(flows, false))
        ids.append(f.cashFlowId());
    QCOMPARE(ids, (QList<qint32>{0, 7, 6, 4, 5, 3}));
}

void TestXirr::sameDayWithdrawalDoesNotOpenTheSeries()
{
    // Stored in this order (the withdrawal has the smaller id); the deposit
    // must still come first, or the series would start with money taken out.
    const QList<TYCashFlow> flows{flow(1, 2, 200, day(2014, 1, 1)), flow(2, 1, 10000, day(2014, 1, 1)),
                                  flow(0, 2, 10800, day(2015, 1, 1))};
    TYXirrError error = TYXirrError::None;
    const double xirr = TYXirrService::xirrForCashFlows(flows, &error);
    QCOMPARE(error, TYXirrError::None);
    // Net 9800 in, 10800 out a year later.
    QVERIFY2(qAbs(xirr - (10800.0 / 9800.0 - 1.0)) < 1e-6, qPrintable(QString::number(xirr)));
    // The deposit opens the converted series, which keeps the solve from answering
    // FirstIsWithdrawal. Together with the 200 taken out that day it makes the net 9800, and 10800
    // / 9800 - 1 is about 0.102.
    QCOMPARE(TYXirrService::convertCashFlow2TessalyDate(flows).first().getPayment(), -10000.0);
}

// Deposits count negative and withdrawals positive, so the plain sum is the profit: 13000 - 10000
// - 4000 + 2500 = 1500. The flows are not in date order, which makes no difference to a sum.
// Unlike the rate, the profit has a value even for an empty list or a single flow.
void TestXirr::totalProfitIsTheSumOfPayments()
{
    const QList<TYCashFlow> flows{flow(1, 1, 10000, day(2014, 1, 1)), flow(2, 2, 2500, day(2014, 3, 1)),
                                  flow(3, 1, 4000, day(2014, 2, 1)), flow(0, 2, 13000, day(2014, 9, 1))};
    // closing value - money in + money out
    QCOMPARE(TYXirrService::calculatePal(flows), 13000.0 - 10000.0 - 4000.0 + 2500.0);
    QCOMPARE(TYXirrService::palForCashFlows({}), 0.0);
    // No error case: a lone closing flow is its own profit.
    QCOMPARE(TYXirrService::calculatePal({flow(0, 2, 8523, day(2014, 9, 1))}), 8523.0);
}

// The stored setting may be text or a number. Text that is no number counts as 0, the same as no
// setting, so a caller can't tell these cases apart.
void TestXirr::currentCashValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("expected");
    QTest::newRow("absent") << QVariant() << 0.0;
    QTest::newRow("default text") << QVariant(QStringLiteral("8523")) << 8523.0;
    QTest::newRow("decimal text") << QVariant(QStringLiteral("1234.56")) << 1234.56;
    QTest::newRow("number") << QVariant(2500.25) << 2500.25;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0.0;
}

void TestXirr::currentCashValue()
{
    QFETCH(QVariant, stored);
    QFETCH(double, expected);
    // In the first row this stores an invalid QVariant, which has to read back as if the key were
    // absent.
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), stored);
    QCOMPARE(TYXirrService::currentCashValue(), expected);
}

// The stored fund is inserted as a deposit dated 1 January 2014, in front of the first entry later
// than that day. An entry on 1 January itself stays ahead of it. When no entry is later, as with
// 2013-12-01 and 2014-01-01, or the list is empty, nothing is inserted even though a fund is
// stored.
void TestXirr::initialFundOnNewYear_data()
{
    QTest::addColumn<QVariant>("fund");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QStringList>("expectedDays");
    QTest::addColumn<QList<double>>("expectedPayments");

    const QStringList year{"2014-01-01", "2014-03-03", "2014-05-09"};
    QTest::newRow("no fund stored") << QVariant() << year << year << QList<double>{-1, -2, -3};
    QTest::newRow("after the new-year entry")
        << QVariant(QStringLiteral("10000")) << year << QStringList{"2014-01-01", "2014-01-01", "2014-03-03", "2014-05-09"}
        << QList<double>{-1, -10000, -2, -3};
    QTest::newRow("all later") << QVariant(QStringLiteral("500.5")) << QStringList{"2014-02-01", "2014-02-02"}
                               << QStringList{"2014-01-01", "2014-02-01", "2014-02-02"} << QList<double>{-500.5, -1, -2};
    QTest::newRow("none later") << QVariant(QStringLiteral("10000")) << QStringList{"2013-12-01", "2014-01-01"}
                                << QStringList{"2013-12-01", "2014-01-01"} << QList<double>{-1, -2};
    QTest::newRow("empty") << QVariant(QStringLiteral("10000")) << QStringList{} << QStringList{} << QList<double>{};
}

void TestXirr::initialFundOnNewYear()
{
    QFETCH(QVariant, fund);
    QFETCH(QStringList, days);
    QFETCH(QStringList, expectedDays);
    QFETCH(QList<double>, expectedPayments);

    // 1 January of this year is where the fund is expected.
    Clock::setNow(QDateTime(QDate(2014, 6, 1), QTime(9, 0)));
    // An invalid value means that no fund is stored at all, so the setter must not be called.
    if (fund.isValid())
        TYConfiguration::setInitialFund(fund);
    QList<TessalyDate> list;
    for (int i = 0; i < days.size(); ++i) {
        TessalyDate entry(days.at(i));
        // Payments -1, -2, -3 mark the original positions, so the result shows both where the fund
        // went in and that the other entries kept their order.
        entry.setPayment(-(i + 1));
        list.append(entry);
    }
    const QList<TessalyDate> result = TYConfiguration::getNewTessalyDateArrayBy(list);
    QStringList resultDays;
    QList<double> resultPayments;
    for (const TessalyDate& entry : result) {
        resultDays.append(entry.getDate().toString(QStringLiteral("yyyy-MM-dd")));
        resultPayments.append(entry.getPayment());
    }
    QCOMPARE(resultDays, expectedDays);
    QCOMPARE(resultPayments, expectedPayments);
}

void TestXirr::sameResultOnAWorkerThread()
{
    QList<TYCashFlow> flows;
    // Every third flow is a withdrawal. Flows lie 9 days apart, the last at offset 199 * 9 = 1791
    // in November 2018, so the closing flow of June 2019 ends the series.
    for (int i = 0; i < 200; ++i)
        flows.append(flow(i + 1, i % 3 == 2 ? 2 : 1, 1000 + i * 13.5, day(2014, 1, 1).addDays(i * 9)));
    flows.append(flow(0, 2, 400000, day(2019, 6, 1)));

    const double onMain = TYXirrService::xirrForCashFlows(flows);
    const double profitOnMain = TYXirrService::calculatePal(flows);
    double onWorker = 0.0;
    double profitOnWorker = 0.0;
    // The thread writes its results into local variables by reference; they may be read only after
    // join(), which also keeps them alive long enough.
    std::thread worker([&] {
        onWorker = TYXirrService::xirrForCashFlows(flows);
        profitOnWorker = TYXirrService::calculatePal(flows);
    });
    worker.join();
    // An error code would be equal on both threads as well, so the comparison means something only
    // once a real rate is confirmed.
    QVERIFY(!TYXirrService::isXirrError(onMain));
    QCOMPARE(onWorker, onMain);
    QCOMPARE(profitOnWorker, profitOnMain);
}

TESSALY_TEST_MAIN(TestXirr)
#include "tst_xirr.moc"
