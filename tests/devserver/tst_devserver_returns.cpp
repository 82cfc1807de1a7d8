// The period rates and statistics of a book: a book begun before the
// generated prices move and traded on across their start gives the figures
// it always gave, and a book a hundred thousand times larger the same rates.
#include "DevReturns.h"
#include "DevTime.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// "BUY sh600030 1000 10.00 1990-03-05 5 0": side, symbol, shares, price, day, commission, tax.
QList<DevTrade> tradesOf(const QStringList& lines, qint64 scale = 1)
{
    QList<DevTrade> out;
    for (const QString& line : lines) {
        const QStringList w = line.split(QLatin1Char(' '));
        DevTrade t;
        // Ids follow list order from 1, because the size is read before the append: the first line
        // gets 0 + 1. The lines must therefore be written in the order the trades are meant to
        // happen.
        t.transId = out.size() + 1;
        t.type = w.at(0);
        t.symbol = w.at(1);
        t.name = t.symbol;
        t.securityType = t.symbol.startsWith(QLatin1String("of")) ? QStringLiteral("FUND") : QStringLiteral("STOCK");
        // The product is formed in 64 bits and only then narrowed, so each single trade must still
        // fit an int. The largest used here is 11 × 100,000,000 = 1,100,000,000, under the limit
        // of 2,147,483,647.
        t.amount = int(w.at(2).toLongLong() * scale);
        t.price = w.at(3).toDouble();
        // Every trade is stamped 10:00:00, so trades of one day differ only by their id and place
        // in the list.
        t.trTime = w.at(4) + QStringLiteral(" 10:00:00");
        t.commission = w.at(5).toDouble();
        t.tax = w.at(6).toDouble();
        out.append(t);
    }
    return out;
}

QString figures(const QJsonObject& o, const QStringList& keys)
{
    // The parts follow the order of the keys, not of the object, so the text can be compared
    // whole. A key the object lacks still leaves "key=" with nothing after it, which shows up as a
    // mismatch.
    QStringList parts;
    for (const QString& key : keys)
        parts << key + QLatin1Char('=') + o.value(key).toVariant().toString();
    return parts.join(QLatin1Char(' '));
}

QStringList rowsText(const QJsonArray& rows, const QString& key)
{
    QStringList out;
    for (const QJsonValue& v : rows)
        out << figures(v.toObject(), {key, QStringLiteral("rate"), QStringLiteral("profit"), QStringLiteral("totalCost")});
    return out;
}

const QStringList kStatistics = {
    "winRate", "loseRate", "lastWeekRate", "lastMonthRate", "transFrequency", "annualRate", "riskControl",
    "riskLevel", "topWinnerSecurity", "topLoserSecurity", "topWinnerRate", "topLoserRate", "avgRate",
    "drawdownRate", "drawdownDays", "sharpeRate", "standDev", "topDayRate"};
} // namespace

// Both tests build DevReturns directly from trades written as text, without a server, and compare
// its rows as text, so a change in any printed digit fails them.
class TestDevServerReturns : public QObject
{
    Q_OBJECT

private slots:
    void bookAcrossTheSeriesStartKeepsItsFigures();
    void ratesDoNotDependOnTheBooksSize();
};

void TestDevServerReturns::bookAcrossTheSeriesStartKeepsItsFigures()
{
    // The costs below can be checked by hand. Buying gives 1000 × 10 + 5 = 10005, then 15505 with
    // the fund and 16610 with sz000001. Selling 400 of sh600030 takes out 400 × 10.005 = 4002,
    // leaving 12608, and earns 4800 - 9.8 - 4002 = 788.2. In 2016 the 800 shares left cost 10008,
    // or 12.51 each, so selling 300 removes 3753 and earns 6600 - 11.6 - 3753 = 2835.4.
    const QList<DevTrade> trades = tradesOf({
        "BUY sh600030 1000 10.00 1990-03-05 5 0",
        "BUY of000001 5000 1.10 2012-07-02 0 0",
        "BUY sz000001 100 11.00 2014-06-02 5 0",
        "SELL sh600030 400 12.00 2014-12-31 5 4.8",
        "BUY sh600030 200 20.00 2015-01-10 5 0", // a Saturday
        "SELL of000001 5000 1.30 2015-03-02 0 0",
        "SELL sh600030 300 22.00 2016-05-04 5 6.6",
    });
    const DevReturns r(trades, QDate(1990, 3, 5), QDate(2016, 6, 30));

    const QStringList years = rowsText(r.yearRows(1, 0), QStringLiteral("year"));
    // Both end years count, 1990 and 2016, and years without a trade keep their row.
    QCOMPARE(years.size(), 27);
    // Before 2015 the prices stand at the base: only trades move the book.
    const QStringList expectedYears = {
        "year=1990 rate=114.8926 profit=0 totalCost=10005",
        "year=1991 rate=0 profit=0 totalCost=10005",
        "year=1992 rate=0 profit=0 totalCost=10005",
        "year=1993 rate=0 profit=0 totalCost=10005",
        "year=1994 rate=0 profit=0 totalCost=10005",
        "year=1995 rate=0 profit=0 totalCost=10005",
        "year=1996 rate=0 profit=0 totalCost=10005",
        "year=1997 rate=0 profit=0 totalCost=10005",
        "year=1998 rate=0 profit=0 totalCost=10005",
        "year=1999 rate=0 profit=0 totalCost=10005",
        "year=2000 rate=0 profit=0 totalCost=10005",
        "year=2001 rate=0 profit=0 totalCost=10005",
        "year=2002 rate=0 profit=0 totalCost=10005",
        "year=2003 rate=0 profit=0 totalCost=10005",
        "year=2004 rate=0 profit=0 totalCost=10005",
        "year=2005 rate=0 profit=0 totalCost=10005",
        "year=2006 rate=0 profit=0 totalCost=10005",
        "year=2007 rate=0 profit=0 totalCost=10005",
        "year=2008 rate=0 profit=0 totalCost=10005",
        "year=2009 rate=0 profit=0 totalCost=10005",
        "year=2010 rate=0 profit=0 totalCost=10005",
        "year=2011 rate=0 profit=0 totalCost=10005",
        "year=2012 rate=2.1296 profit=0 totalCost=15505",
        "year=2013 rate=0 profit=0 totalCost=15505",
        "year=2014 rate=-13.2315 profit=788.2 totalCost=12608",
        "year=2015 rate=-13.7426 profit=1000 totalCost=11113",
        "year=2016 rate=9.381 profit=2835.4 totalCost=7360",
    };
    QCOMPARE(years, expectedYears);

    const QJsonArray months = r.monthRows(1, 0);
    // March 1990 to February 2016 is 26 × 12 = 312 months, and March to June 2016 adds four.
    QCOMPARE(months.size(), 316);
    // The indexes count months from March 1990: 297 is 24 years and 9 months on, December 2014, so
    // 297 to 299 straddle the start of the generated prices. 314 and 315 are the last two months.
    const QStringList someMonths = rowsText(QJsonArray{months.at(0), months.at(297), months.at(298), months.at(299),
                                                       months.at(314), months.at(315)},
                                            QStringLiteral("yearmonth"));
    const QStringList expectedMonths = {
        "yearmonth=1990-03 rate=114.8926 profit=0 totalCost=10005",
        "yearmonth=2014-12 rate=-13.2769 profit=788.2 totalCost=12608",
        "yearmonth=2015-01 rate=-6.6208 profit=0 totalCost=16613",
        "yearmonth=2015-02 rate=-2.764 profit=0 totalCost=16613",
        "yearmonth=2016-05 rate=42.8677 profit=2835.4 totalCost=7360",
        "yearmonth=2016-06 rate=7.9342 profit=0 totalCost=7360",
    };
    QCOMPARE(someMonths, expectedMonths);

    const QJsonArray weeks = r.weekRows(1, 0);
    // Weeks are named by their Monday. The book begins on Monday 1990-03-05, and 2016-06-27 lies
    // 1373 weeks later, hence 1374 rows.
    const QStringList lastWeeks = rowsText(QJsonArray{weeks.at(weeks.size() - 2), weeks.last()}, QStringLiteral("weekDate"));
    const QStringList expectedWeeks = {
        "weekDate=2016-06-20 rate=0.538 profit=0 totalCost=7360",
        "weekDate=2016-06-27 rate=3.7834 profit=0 totalCost=7360",
    };
    QCOMPARE(weeks.size(), 1374);
    QCOMPARE(lastWeeks, expectedWeeks);

    const QJsonArray curve = r.weeklyCurve();
    QCOMPARE(curve.size(), weeks.size());
    // The last point carries the book's end date, Thursday 06-30, and not the Monday that names
    // the week's row.
    QCOMPARE(figures(curve.last().toObject(), {QStringLiteral("ratetime"), QStringLiteral("rate")}),
             QStringLiteral("ratetime=06-30 rate=79.6693"));

    // winRate is 100 although sz000001 stands at -22.2624: the three sales all gained, and
    // sz000001 is never sold. topDayRate repeats the rate of the first month and year.
    QCOMPARE(figures(r.statistics(1, 0), kStatistics),
             QStringLiteral("winRate=100 loseRate=0 lastWeekRate=1.9313 lastMonthRate=7.9342 transFrequency=0.01 "
                            "annualRate=2.2493 riskControl=53 riskLevel=3 topWinnerSecurity=sh600030 "
                            "topLoserSecurity=sz000001 topWinnerRate=77.5156 topLoserRate=-22.2624 avgRate=24.4783 "
                            "drawdownRate=46.9384 drawdownDays=486 sharpeRate=0.1645 standDev=23.6607 topDayRate=114.8926"));
}

void TestDevServerReturns::ratesDoNotDependOnTheBooksSize()
{
    // 22 buys of 100,000,000 shares: 2.2 billion, past what 32 bits count.
    QStringList lines;
    // The days cycle through 2, 3 and 4 January, padded to two digits. Commission and tax stay 0
    // because a fixed fee would weigh more on the small book and make the rates differ.
    for (int i = 0; i < 22; ++i)
        lines << QStringLiteral("BUY sz000002 1 10.00 2024-01-%1 0 0").arg(2 + i % 3, 2, 10, QLatin1Char('0'));
    lines << QStringLiteral("SELL sz000002 11 11.00 2024-03-01 0 0");
    // Same trades, two scales: 22,000 shares bought here against 2,200,000,000 in the large book.
    const DevReturns small(tradesOf(lines, 1000), QDate(2024, 1, 2), QDate(2024, 6, 28));
    const DevReturns large(tradesOf(lines, 100000000), QDate(2024, 1, 2), QDate(2024, 6, 28));
    const QStringList rateKeys = {QStringLiteral("rate")};
    auto rates = [&rateKeys](const QJsonArray& rows) {
        QStringList out;
        for (const QJsonValue& v : rows)
            out << figures(v.toObject(), rateKeys);
        return out;
    };
    // The rates are compared as text, so the books must agree in every printed digit. Amounts such
    // as profit and totalCost are left out, since they do grow with the book.
    QCOMPARE(rates(large.monthRows(1, 0)), rates(small.monthRows(1, 0)));
    QCOMPARE(rates(large.weekRows(1, 0)), rates(small.weekRows(1, 0)));
    QCOMPARE(figures(large.statistics(1, 0), kStatistics), figures(small.statistics(1, 0), kStatistics));
    // The book did not lose everything on its first day.
    QVERIFY(large.totalReturn() > -0.5);
    // Buying costs 22 × 100,000,000 × 10 = 2.2e10 and the sale of 11 of the 22 lots removes half
    // of it. The remaining 1.1e10 is itself past 32 bits.
    QCOMPARE(large.yearRows(1, 0).first().toObject().value(QStringLiteral("totalCost")).toDouble(), 1.1e10);
}

TESSALY_TEST_MAIN(TestDevServerReturns)
#include "tst_devserver_returns.moc"
