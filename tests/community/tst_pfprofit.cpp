/*
 * Tests the page that draws a portfolio's daily profit rates as a line chart. A Chart shows the
 * page in a host, and its show() passes a portfolio in and lets the chart lay out and finish its
 * pan before anything is read. The tests check the axis ranges, the day labels and the tooltip,
 * how rates that can't be drawn are left out, and the drawn pixels themselves. Positions come from
 * pixelForPoint() in the coordinates of the drawing surface, so they have to be mapped to the
 * chart before they are used on a picture of it.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "ChartTestSupport.h"
#include "Clock.h"
#include "Label.h"
#include "PortfolioPageHost.h"
#include "ScreenTest.h"
#include "TYPFLineChartCrosshairTooltip.h"
#include "TYPFProfitViewController.h"
#include "TYPortfolioService.h"
#include "Window.h"
#include "charts/ChartAxis.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"

#include <QCategoryAxis>
#include <QChart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// Gives the values consecutive days from the first date on, so the value at index i belongs to
// 2014-03-01 plus i days by default.
QJsonArray ratesOf(const QList<double>& values, const QDate& first = QDate(2014, 3, 1))
{
    QJsonArray out;
    for (int i = 0; i < values.size(); ++i)
        out.append(QJsonObject{{"ratetime", first.addDays(i).toString("yyyy-MM-dd")}, {"rate", values[i]}});
    return out;
}

// Uses the service's own parser; the list it returns must hold an entry for first().
TYPortfolioEntity portfolio(const QJsonObject& o)
{
    return TYPortfolioService::parsePortfolioListString(QJsonArray{o}).first();
}

// Takes numbers that a QJsonArray can hold. Rates that need raw text, such as "NaN", are built in
// the tests themselves.
TYPortfolioEntity withRates(const QList<double>& values)
{
    return portfolio(QJsonObject{{"por_id", 7}, {"rateslist", ratesOf(values)}});
}

// The purple of the line, given in fractions as red 0.412, green 0.347 and blue 0.653. The pixel
// tests look for it within a tolerance, since smoothed edges blend with the background.
const QColor kSeries = QColor::fromRgbF(0.412f, 0.347f, 0.653f);

// The shared set-up for this page. It starts no server, because the portfolios are handed in
// directly.
struct Chart
{
    ScreenTest st;
    TYPFProfitViewController* page = nullptr;
    PortfolioPageHost* host = nullptr;

    // Instant animations are switched on before the page is made, so that its very first pan
    // already runs on the test's clock.
    Chart()
    {
        // The chart's pans run on the clock's instant animations here.
        Clock::setInstantAnimations(true);
        page = new TYPFProfitViewController();
        host = new PortfolioPageHost(page);
        host->showIn(st);
    }
    // The setting is global, so it is taken back here and doesn't leak into the next test.
    ~Chart() { Clock::setInstantAnimations(false); }
    ChartView* chart() const { return page->columnChart(); }
    // Shows a portfolio and lets the chart render it and finish its pan.
    void show(const TYPortfolioEntity& p)
    {
        page->updateDisplay(p);
        chart()->layoutIfNeeded();
        st.advance(1);
        st.settle();
    }
    ChartRange yRange() const { return chart()->yAxis()->range(); }
};
} // namespace

class TestPFProfit : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnv::freshHome(); }

    // The chart is there once the page has appeared, before any portfolio. This fixes its set-up:
    // panning on both axes, zooming on neither.
    void chartIsMadeWhenThePageShows()
    {
        Chart c;
        QVERIFY(c.chart());
        // The chart has 320 by 266 points: the screen's 480 less 214 for what lies around it.
        QCOMPARE(c.chart()->frame(), QRectF(0, 0, 320, 480 - 214));
        QVERIFY(!c.chart()->autoRotates());
        QVERIFY(qobject_cast<TYPFLineChartCrosshairTooltip*>(c.chart()->crosshair()->tooltip()));
        // From -1 to 6 is seven slots wide; the tests with few days count on all their points
        // being in view.
        QCOMPARE(c.chart()->xAxis()->defaultRange(), ChartRange(-1, 6));
        QVERIFY(c.chart()->xAxis()->enableGesturePanning());
        QVERIFY(!c.chart()->xAxis()->enableGestureZooming());
        QVERIFY(c.chart()->yAxis()->enableGesturePanning());
        QVERIFY(!c.chart()->yAxis()->enableGestureZooming());
        QCOMPARE(c.chart()->yAxis()->labelFormat(), QString("%.0f%%"));
        // Appearing again makes no second chart.
        QPointer<ChartView> first(c.chart());
        c.page->viewDidAppear(false);
        QCOMPARE(c.chart(), first.data());
        bool logged = false;
        for (const Analytics::Record& r : Analytics::records())
            logged = logged || (r.kind == "beginPage" && r.name == "组合收益图界面");
        QVERIFY(logged);
    }

    // The rows fit one rule: the lowest rate less 5 and the highest plus 5, each cut towards zero,
    // with a lower end of 0 at most. For 3.7 and 12.2 that is -1.3 and 17.2, so -1 to 17.
    void yRangeFollowsTheRates_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        // 6.2 - 5 = 1.2 would leave zero out of view, so the lower end is held at 0.
        QTest::newRow("6.2 12.2 8.0") << QList<double>{6.2, 12.2, 8.0} << 0.0 << 17.0;
        QTest::newRow("3.7 12.2") << QList<double>{3.7, 12.2} << -1.0 << 17.0;
        QTest::newRow("-12.4 6.1") << QList<double>{-12.4, 6.1} << -17.0 << 11.0;
        QTest::newRow("all 0") << QList<double>{0, 0, 0} << -5.0 << 5.0;
        // The extremes aren't at the ends of the list, so a range taken from the first and last
        // rate fails. -20.9 - 5 = -25.9 is cut to -25, and -2.5 + 5 = 2.5 to 2, so zero stays in
        // view here too.
        QTest::newRow("unsorted, all negative") << QList<double>{-2.5, -20.9, -7} << -25.0 << 2.0;
        QTest::newRow("exactly 5") << QList<double>{5, 5} << 0.0 << 10.0;
    }
    void yRangeFollowsTheRates()
    {
        QFETCH(QList<double>, rates);
        QFETCH(double, lower);
        QFETCH(double, upper);
        Chart c;
        c.show(withRates(rates));
        QCOMPARE(c.yRange(), ChartRange(lower, upper));
        QCOMPARE(c.chart()->series().size(), 1);
        QCOMPARE(c.chart()->series().first()->dataPoints().size(), rates.size());
    }

    // Three forms of having no rates. The last is a lone rate object without its array; its 40
    // must not reach the axis.
    void noRatesKeepTheRange_data()
    {
        QTest::addColumn<QJsonValue>("rateslist");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("empty") << QJsonValue(QJsonArray{});
        QTest::newRow("not an array") << QJsonValue(QJsonObject{{"ratetime", "2014-03-05"}, {"rate", 40}});
    }
    void noRatesKeepTheRange()
    {
        QFETCH(QJsonValue, rateslist);
        Chart c;
        // Shows real rates first, so that there is a range to keep that differs from the one a new
        // chart would have.
        c.show(withRates({3.7, 12.2}));
        QCOMPARE(c.yRange(), ChartRange(-1, 17));
        QJsonObject o{{"por_id", 7}};
        // Undefined stands for a reply that lacks the key.
        if (!rateslist.isUndefined())
            o.insert("rateslist", rateslist);
        c.show(portfolio(o));
        // The series stays but is emptied, so no point of the former portfolio is left on the
        // chart.
        QCOMPARE(c.chart()->series().size(), 1);
        QCOMPARE(c.chart()->series().first()->dataPoints().size(), 0);
        QCOMPARE(c.yRange(), ChartRange(-1, 17));
    }

    // Follows the dates into the axis labels and the tooltip, including two dates that aren't in
    // the usual form.
    void labelsAndTooltip()
    {
        Chart c;
        const QJsonArray rates{QJsonObject{{"ratetime", "2014-03-04"}, {"rate", 1.0}},
                               QJsonObject{{"ratetime", "2014-03-05"}, {"rate", 5.126}},
                               QJsonObject{{"ratetime", "201403"}, {"rate", 2.0}},
                               QJsonObject{{"ratetime", "2014-3-6"}, {"rate", -1.0}}};
        c.show(portfolio(QJsonObject{{"por_id", 7}, {"rateslist", rates}}));
        ChartSeries* s = c.chart()->series().value(0);
        QVERIFY(s);
        QCOMPARE(s->dataPoints().size(), 4);
        // The label is the date from its sixth character on, which cuts off the year and its dash:
        // "2014-03-04" gives "03-04", and the shorter "2014-3-6" gives "3-6".
        QCOMPARE(s->dataPoints()[0].xValue().toString(), QString("03-04"));
        QCOMPARE(s->dataPoints()[1].xValue().toString(), QString("03-05"));
        // Shorter than seven characters: an empty label, the point still drawn.
        QCOMPARE(s->dataPoints()[2].xValue().toString(), QString());
        QCOMPARE(s->dataPoints()[2].yValue().toDouble(), 2.0);
        QCOMPARE(s->dataPoints()[3].xValue().toString(), QString("3-6"));
        // Each label is drawn under its own point; the empty one draws nothing.
        const QImage drawn = c.chart()->grab().toImage();
        // The plot area is given in the drawing surface's coordinates, while the picture is of the
        // whole chart, so it is moved by the surface's position.
        const QRectF plot = c.chart()->plotArea().translated(c.chart()->drawingSurface()->mapTo(c.chart(), QPoint(0, 0)));
        // Counts bright pixels in a strip 25 wide and 16 high, starting 4 below the plot, where
        // the day labels are. The chart's background has a grey value of 36, well below the limit
        // of 110, so what counts is the lighter text.
        auto inkUnder = [&](double x) {
            int ink = 0;
            for (int y = int(plot.bottom()) + 4; y < int(plot.bottom()) + 20; ++y)
                for (int dx = -12; dx <= 12; ++dx)
                    ink += qGray(drawn.pixel(int(x) + dx, y)) > 110;
            return ink;
        };
        const double step = plot.width() / c.chart()->xAxis()->range().span();
        // Turns a category into an x position. It subtracts the range's start, so it stays right
        // if the chart has panned.
        auto xOf = [&](double category) { return plot.left() + (category - c.chart()->xAxis()->range().minimum()) * step; };
        QVERIFY(inkUnder(xOf(0)) > 10);
        QVERIFY(inkUnder(xOf(1)) > 10);
        QCOMPARE(inkUnder(xOf(2)), 0);
        QVERIFY(inkUnder(xOf(3)) > 10);
        // One slot before the first day there is no point and so no label. Adding 12 makes the
        // strip begin at that category's position instead of being centred on it.
        QCOMPARE(inkUnder(xOf(-1) + 12), 0);

        // Points at the second day's own position, so the crosshair must pick that day and round
        // its 5.126 to 5.13%.
        QVERIFY(c.chart()->showCrosshairAtPixel(c.chart()->pixelForPoint(s, 1)));
        c.st.settle();
        CrosshairTooltip* tip = c.chart()->crosshair()->tooltip();
        QCOMPARE(tip->label()->text(), QString("03-05: 5.13%"));
        // The label must be as wide as its text in the font really drawn, and the tooltip must
        // reach the label's right edge, or the figure would be cut.
        QVERIFY(tip->label()->frame().width() >= QFontMetricsF(tip->label()->displayedFont()).horizontalAdvance(tip->label()->text()));
        QVERIFY(tip->frame().width() >= tip->label()->frame().right());
        c.st.shot("pf_profit_tooltip");
    }

    // A server's rate past the figure bound, or one sent as a text that
    // reads as no number ("NaN", "inf"), keeps its day but is no point: the
    // axis stays within what it can label, and every point's tooltip reads
    // its own day, the day after such a rate's too.
    void hostileRatesAreNotDrawn_data()
    {
        QTest::addColumn<QString>("rates"); // each day's "rate" as the reply writes it, from 03-01 on
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<QStringList>("tooltips"); // of the points drawn, in order
        // The ranges follow from the drawn rates alone: 1.5 - 5 = -3.5 is cut to -3, and 2.5 + 5 =
        // 7.5 to 7. If the 1e308 took part, the upper end would be far off.
        QTest::newRow("1e308") << "1.5, 1e308, 2.5" << -3.0 << 7.0 << QStringList{"03-01: 1.50%", "03-03: 2.50%"};
        QTest::newRow("1e17") << "3.0, 1e17" << -2.0 << 8.0 << QStringList{"03-01: 3.00%"};
        QTest::newRow("-1e308") << "1.5, -1e308, 2.5, 4.0" << -3.0 << 9.0
                                << QStringList{"03-01: 1.50%", "03-03: 2.50%", "03-04: 4.00%"};
        // -1e12 is already too large, while tooltipReadsTheRate() expects 999999999999.4 to be
        // drawn, so the bound lies between the two. The range comes from the 6.0 alone: a lower
        // end held at 0, and 6 + 5 = 11.
        QTest::newRow("just past the bound") << "-1e12, 6.0" << 0.0 << 11.0 << QStringList{"03-02: 6.00%"};
        QTest::newRow("text NaN") << R"(1.5, "NaN", 2.5)" << -3.0 << 7.0 << QStringList{"03-01: 1.50%", "03-03: 2.50%"};
        QTest::newRow("text nan, spaces first") << R"(1.5, " nan", 2.5)" << -3.0 << 7.0 << QStringList{"03-01: 1.50%", "03-03: 2.50%"};
        QTest::newRow("text inf") << R"(3.0, "inf")" << -2.0 << 8.0 << QStringList{"03-01: 3.00%"};
        QTest::newRow("text -inf") << R"(1.5, "-inf", 2.5, 4.0)" << -3.0 << 9.0
                                   << QStringList{"03-01: 1.50%", "03-03: 2.50%", "03-04: 4.00%"};
        QTest::newRow("text Infinity, first") << R"("Infinity", 6.0)" << 0.0 << 11.0 << QStringList{"03-02: 6.00%"};
        QTest::newRow("text -Infinity, last") << R"(6.0, 7.0, "-Infinity")" << 0.0 << 12.0 << QStringList{"03-01: 6.00%", "03-02: 7.00%"};
        QTest::newRow("text past the largest double") << R"(1.5, "1e999", 2.5)" << -3.0 << 7.0
                                                      << QStringList{"03-01: 1.50%", "03-03: 2.50%"};
        // Readable texts are rates as before.
        QTest::newRow("text 2.5") << R"(1.5, "2.5")" << -3.0 << 7.0 << QStringList{"03-01: 1.50%", "03-02: 2.50%"};
        // None drawn: the range stays as it was, as with no rates.
        QTest::newRow("none drawn") << "1e308, -1e17" << -1.0 << 17.0 << QStringList{};
        QTest::newRow("none readable") << R"("NaN", "inf")" << -1.0 << 17.0 << QStringList{};
    }
    void hostileRatesAreNotDrawn()
    {
        QFETCH(QString, rates);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(QStringList, tooltips);
        // The brackets turn the row's list into a JSON array, so numbers and texts are parsed as
        // they would be in a reply.
        const QJsonArray values = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(rates).toUtf8()).array();
        // A typing error in a row would parse to an empty array, and the loops below would then
        // pass without checking anything.
        QVERIFY(!values.isEmpty());
        QJsonArray list;
        QStringList days;
        for (qsizetype i = 0; i < values.size(); ++i) {
            days << QDate(2014, 3, 1).addDays(i).toString("MM-dd");
            list.append(QJsonObject{{"ratetime", QDate(2014, 3, 1).addDays(i).toString("yyyy-MM-dd")}, {"rate", values[i]}});
        }
        Chart c;
        c.show(withRates({3.7, 12.2}));
        c.show(portfolio(QJsonObject{{"por_id", 7}, {"rateslist", list}}));
        ChartSeries* s = c.chart()->series().value(0);
        QVERIFY(s);
        // Days whose rate can't be drawn still count as data points, so index i in the series
        // stays index i in the reply.
        QCOMPARE(s->dataPoints().size(), values.size());

        // The y axis writes figures only.
        static const QRegularExpression bad(QStringLiteral("inf|nan|\\d{13}"), QRegularExpression::CaseInsensitiveOption);
        auto* yAxis = qobject_cast<QCategoryAxis*>(c.chart()->qtChart()->axes(Qt::Vertical).value(0));
        QVERIFY(yAxis);
        QVERIFY(!yAxis->categoriesLabels().isEmpty());
        for (const QString& label : yAxis->categoriesLabels())
            QVERIFY2(!bad.match(label).hasMatch(), qPrintable(label));

        // Each point drawn shows its own day and rate; a day without one has
        // no point to stop at, but keeps its place on the x axis.
        QStringList shown;
        for (qsizetype i = 0; i < values.size(); ++i) {
            QCOMPARE(s->dataPoints()[i].xValue().toString(), days[i]);
            // The expected tooltips decide which days must be drawn: a day counts as drawn if a
            // tooltip starts with its label and a colon.
            const bool drawn = std::any_of(tooltips.cbegin(), tooltips.cend(),
                                           [&](const QString& t) { return t.startsWith(days[i] + ':'); });
            const QPointF at = c.chart()->pixelForPoint(s, int(i));
            // A null position is how the chart says that a day has no point.
            QCOMPARE(at.isNull(), !drawn);
            if (!drawn)
                continue;
            // One pixel of tolerance on each side, for points that lie on the edge of the plot.
            QVERIFY(c.chart()->plotArea().adjusted(-1, -1, 1, 1).contains(at));
            QVERIFY(c.chart()->showCrosshairAtPixel(at));
            c.st.settle();
            shown << c.chart()->crosshair()->tooltip()->label()->text();
        }
        // Checks texts and order together. If the undrawn days shifted the index, "03-03: 2.50%"
        // would come out under another day.
        QCOMPARE(shown, tooltips);
        QCOMPARE(c.yRange(), ChartRange(lower, upper));
        if (QTest::currentDataTag() == QLatin1String("1e308"))
            c.st.shot("pf_profit_1e308");
    }

    // A day without a rate is a gap in the line and its fill, not a value
    // the line passes through; a day with one between two gaps is a dot.
    void aDayWithoutARateIsAGap_data()
    {
        QTest::addColumn<QString>("rates");
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QList<int>>("dots");
        QTest::newRow("1e308 between two") << "1.5, 1e308, 2.5, 4.0" << QList<int>{1} << QList<int>{};
        QTest::newRow("text NaN between two") << R"(1.5, "NaN", 2.5, 4.0)" << QList<int>{1} << QList<int>{};
        QTest::newRow("a day alone between gaps") << R"("NaN", 3.0, "inf", 5.0, 6.0)" << QList<int>{0, 2} << QList<int>{1};
    }
    void aDayWithoutARateIsAGap()
    {
        QFETCH(QString, rates);
        QFETCH(QList<int>, gaps);
        QFETCH(QList<int>, dots);
        const QJsonArray values = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(rates).toUtf8()).array();
        QJsonArray list;
        for (qsizetype i = 0; i < values.size(); ++i)
            list.append(QJsonObject{{"ratetime", QDate(2014, 3, 1).addDays(i).toString("yyyy-MM-dd")}, {"rate", values[i]}});
        Chart c;
        c.show(portfolio(QJsonObject{{"por_id", 7}, {"rateslist", list}}));
        // Five days or fewer: the seven slots in view hold them all.
        QVERIFY(c.chart()->xAxis()->range().minimum() <= -0.5);
        const QImage shot = ChartTestSupport::shoot(c.chart(), QStringLiteral("pf_profit_gap_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        const QPoint origin = c.chart()->drawingSurface()->mapTo(c.chart(), QPoint(0, 0));
        const QRectF plot = c.chart()->plotArea().translated(origin);
        const double slot = plot.width() / c.chart()->xAxis()->range().span();
        const auto xOf = [&](int day) { return plot.left() + (day - c.chart()->xAxis()->range().minimum()) * slot; };
        // The series' purple, or its fill's blend of purple and the background:
        // blue well above red, which neither the background nor the grey grid has.
        const auto ofTheSeries = [](const QColor& colour) { return colour.blue() - colour.red() > 16; };
        for (int day : gaps) {
            // A little either side of the day's grid line.
            for (double dx : {-6.0, 6.0}) {
                const int x = int(xOf(day) + dx);
                int tinted = 0;
                for (int y = int(plot.top()) + 1; y < int(plot.bottom()) - 1; ++y)
                    tinted += ofTheSeries(shot.pixelColor(x, y));
                QVERIFY2(tinted == 0, qPrintable(QStringLiteral("day %1: %2 pixels of the line at x %3").arg(day).arg(tinted).arg(x)));
            }
        }
        ChartSeries* s = c.chart()->series().value(0);
        for (int day : dots) {
            // pixelForPoint() answers in surface coordinates; adding the origin moves the point to
            // the picture's.
            const QPointF at = c.chart()->pixelForPoint(s, day);
            QVERIFY(!at.isNull());
            const QPoint p = (at + origin).toPoint();
            // Takes the closest colour among nine pixels, since rounding may put the dot's centre
            // one pixel off.
            int best = 255;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    best = std::min(best, ChartTestSupport::colourDistance(shot.pixelColor(p + QPoint(dx, dy)), kSeries));
            QVERIFY2(best <= 24, qPrintable(QStringLiteral("day %1 is not drawn: %2").arg(day).arg(best)));
        }
    }

    // A chart that has shown no rate yet, given none it can draw, takes the
    // range of no rates: its axis labels distinct figures from 0 to 10 %.
    void freshChartWithoutARateToDraw_data()
    {
        QTest::addColumn<QJsonValue>("rateslist");
        QTest::newRow("none readable") << QJsonValue(QJsonArray{QJsonObject{{"ratetime", "2014-03-01"}, {"rate", "NaN"}},
                                                                QJsonObject{{"ratetime", "2014-03-02"}, {"rate", "inf"}}});
        QTest::newRow("none within the bound") << QJsonValue(QJsonArray{QJsonObject{{"ratetime", "2014-03-01"}, {"rate", 1e308}}});
        QTest::newRow("no rates") << QJsonValue(QJsonValue::Undefined);
    }
    void freshChartWithoutARateToDraw()
    {
        QFETCH(QJsonValue, rateslist);
        Chart c;
        QJsonObject o{{"por_id", 7}};
        if (!rateslist.isUndefined())
            o.insert("rateslist", rateslist);
        c.show(portfolio(o));
        // Not -5 to 5, which is the range for rates that are all 0; having no rate at all is a
        // case of its own.
        QCOMPARE(c.yRange(), ChartRange(0, 10));
        auto* yAxis = qobject_cast<QCategoryAxis*>(c.chart()->qtChart()->axes(Qt::Vertical).value(0));
        QVERIFY(yAxis);
        QStringList labels;
        // Copies each label in order to strip U+200B, a zero-width space. Labels that differ by
        // that character alone look the same to the user, so they must count as equal in the check
        // for distinct ones.
        for (QString label : yAxis->categoriesLabels())
            labels << label.remove(QChar(0x200B));
        QVERIFY2(labels.size() >= 3, qPrintable(labels.join(' ')));
        // A set drops duplicates, so equal sizes mean that no two visible labels are the same.
        QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
        QVERIFY2(labels.contains("0%") && labels.contains("10%"), qPrintable(labels.join(' ')));
        c.st.shot(QStringLiteral("pf_profit_nothing_drawn_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    // The tooltip reads the rate as the reply gave it, in double precision.
    void tooltipReadsTheRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("tooltip");
        // Single precision can't carry these figures: 999999999999.4 would become 999999995904,
        // and 123456789.123 would become 123456792. Either would show in the tooltip.
        QTest::newRow("twelve digits") << 999999999999.4 << "03-01: 999999999999.40%";
        QTest::newRow("nine digits and decimals") << 123456789.123 << "03-01: 123456789.12%";
        // -0.004 rounds to zero and must lose its minus sign too.
        QTest::newRow("just below zero") << -0.004 << "03-01: 0.00%";
    }
    void tooltipReadsTheRate()
    {
        QFETCH(double, rate);
        QFETCH(QString, tooltip);
        Chart c;
        // The rate under test is the first of two days, so its label is 03-01.
        c.show(withRates({rate, 1.0}));
        ChartSeries* s = c.chart()->series().value(0);
        QVERIFY(s);
        const QPointF at = c.chart()->pixelForPoint(s, 0);
        QVERIFY(!at.isNull());
        QVERIFY(c.chart()->showCrosshairAtPixel(at));
        c.st.settle();
        QCOMPARE(c.chart()->crosshair()->tooltip()->label()->text(), tooltip);
    }

    // With more days than fit, showing a portfolio pans to the latest ones.
    void firstRenderEndsAtTheNewest()
    {
        Chart c;
        // Ten days against seven slots in view, so there is something to pan over. The values just
        // go up and down; their size doesn't matter here.
        QList<double> ten;
        for (int i = 0; i < 10; ++i)
            ten << 2.0 + i * 1.5 - (i % 3) * 2.0;
        c.show(withRates(ten));
        QVERIFY(!c.page->firstRender());
        const ChartRange x = c.chart()->xAxis()->range();
        QCOMPARE(x.maximum(), c.chart()->xAxis()->dataRange().maximum());
        // The last day has index 9, and half a slot follows it, so the view runs from 2.5 to 9.5.
        QCOMPARE(x.maximum(), 9.5);
        QCOMPARE(x.span(), 7.0);

        // A later render keeps where the user panned to; new data pans again.
        c.chart()->xAxis()->setRange(ChartRange(-1, 6));
        c.chart()->redraw();
        c.chart()->layoutIfNeeded();
        c.st.advance(1);
        QCOMPARE(c.chart()->xAxis()->range(), ChartRange(-1, 6));
        // The same rates again. It is the call of updateDisplay() that counts as new data, not a
        // change in the values.
        c.show(withRates(ten));
        QCOMPARE(c.chart()->xAxis()->range().maximum(), 9.5);
    }

    // Reads the drawn picture: the line at its points, the fill under it and the plain background.
    void lineDrawnInTheSeriesColour()
    {
        Chart c;
        c.show(withRates({1.0, 6.0, 3.5, 8.0, 4.0, 7.5, 9.0}));
        const QImage shot = ChartTestSupport::shoot(c.chart(), "pf_profit_chart");
        c.st.shot("pf_profit");
        ChartSeries* s = c.chart()->series().value(0);
        int onLine = 0;
        // Five inner points; the first and the last day are left out. Each is compared by the best
        // match among nine pixels, which allows for rounding and smoothed edges.
        for (int i = 1; i < 6; ++i) {
            const QPointF at = c.chart()->pixelForPoint(s, i);
            QVERIFY(!at.isNull());
            // The picture is of the whole chart, so the surface position is mapped to it first.
            const QPoint p = c.chart()->drawingSurface()->mapTo(c.chart(), at.toPoint());
            int best = 255;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    best = std::min(best, ChartTestSupport::colourDistance(shot.pixelColor(p + QPoint(dx, dy)), kSeries));
            onLine += best <= 24;
        }
        QCOMPARE(onLine, 5);
        // Under the line the gradient lies between the series colour and the background.
        const QPointF at = c.chart()->pixelForPoint(s, 3);
        const QPoint below = c.chart()->drawingSurface()->mapTo(c.chart(), (at + QPointF(0, 20)).toPoint());
        QVERIFY2(ChartTestSupport::colourBetween(shot.pixelColor(below), QColor(36, 36, 36), kSeries, 10),
                 qPrintable(shot.pixelColor(below).name()));
        // The background itself would also pass as lying between the two colours, so this check
        // proves that something was filled in.
        QVERIFY(ChartTestSupport::colourDistance(shot.pixelColor(below), QColor(36, 36, 36)) > 10);
        // The chart's own background.
        QCOMPARE(shot.pixelColor(2, 2), QColor(36, 36, 36));
    }
};

TESSALY_TEST_MAIN(TestPFProfit)
#include "tst_pfprofit.moc"
