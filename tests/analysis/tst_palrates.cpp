/*
 * Checks the column chart of weekly, monthly and yearly rates, from rows in a test database to
 * what appears on screen. A test writes periods, and holdings where they matter, through PalBook
 * and then builds the Rates fixture, which hosts the page and lets it draw. Results are read back
 * from the chart's series, axes, tooltip, scene items or pixels. The order counts: the page reads
 * the store when it is shown, so rows stored later need an update call and a render. The database,
 * the analytics records, the share client and the clock's animation flag are shared between tests
 * and reset around them.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "ChartTestSupport.h"
#include "Clock.h"
#include "Endpoints.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "PageChecks.h"
#include "PalBook.h"
#include "PortfolioPageHost.h"
#include "ScreenTest.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "SqliteFile.h"
#include "TYPalBarChartTooltip.h"
#include "TYPalRateViewController.h"
#include "TestDatabase.h"
#include "Window.h"
#include "charts/ChartAxis.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <algorithm>
#include <cmath>

using PalBook::Holding;
using PalBook::Period;

namespace {
// Weeks from 2014-01-06 on, one per rate; the profit gives the stored rate
// back when the holdings float nothing (profit / 1000 x 100).
QList<Period> weeks(const QList<double>& rates)
{
    QList<Period> out;
    // A rate of 2.5 becomes a profit of 25 on 1000, and 25 / 1000 x 100 is 2.5 again. Dates run
    // upwards, so the last entry is also the newest row, which the range test relies on when it
    // changes rows.last().
    for (int i = 0; i < rates.size(); ++i)
        out << Period{QDate(2014, 1, 6).addDays(7 * i).toString(QStringLiteral("yyyy-MM-dd")), rates[i], rates[i] * 10, 1000};
    return out;
}

// The rates page hosted as the pager hosts it.
struct Rates
{
    ScreenTest st;
    // Filled by the constructor in this order, since the host is made from the page and the
    // navigation controller comes from the host. The fixture deletes none of them.
    TYPalRateViewController* page = nullptr;
    PortfolioPageHost* host = nullptr;
    NavigationController* nav = nullptr;

    Rates()
    {
        // The chart's pans run on the clock's instant animations here.
        Clock::setInstantAnimations(true);
        // The animation flag is set before this point because the first render already pans to the
        // newest period.
        page = new TYPalRateViewController();
        host = new PortfolioPageHost(page);
        nav = host->showIn(st);
        render();
    }
    // The flag belongs to the clock, not to this fixture, so it has to go off again here. A failed
    // QCOMPARE returns from the test function and the destructor still runs, which keeps the
    // setting out of the next test.
    ~Rates() { Clock::setInstantAnimations(false); }
    ChartView* chart() const { return page->columnChart(); }
    // Needed after an update and before the chart is read. The first settle lets the page finish
    // pending work, the layout pass brings the chart up to date, and the clock step with the
    // second settle lets through what the layout started. The null check allows for a page without
    // a chart.
    void render()
    {
        st.settle();
        if (chart())
            chart()->layoutIfNeeded();
        st.advance(1);
        st.settle();
    }
    // Takes the default range, not range(), which is the part in view and moves with a pan.
    ChartRange yRange() const { return chart()->yAxis()->defaultRange(); }
    // Gives the values of the first series, oldest period first. The chart must exist and hold a
    // series, because value(0) on an empty list is a null pointer; a series without points simply
    // gives an empty list.
    QList<double> drawnRates() const
    {
        QList<double> out;
        for (const ChartDataPoint& p : chart()->series().value(0)->dataPoints())
            out << p.yValue().toDouble();
        return out;
    }
    // Gives the x values as the page formats them, such as "01-06" for the week of 2014-01-06 or
    // "2013-03" for a month. Positions match those of drawnRates, as both walk the same points.
    QStringList labels() const
    {
        QStringList out;
        for (const ChartDataPoint& p : chart()->series().value(0)->dataPoints())
            out << p.xValue().toString();
        return out;
    }
    bool maskShown() const { return page->emptyMask() && page->emptyMask()->isShownOnScreen(); }
};
} // namespace

class TestPalRates : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so no row sees periods or
    // holdings stored by another. Clearing the records matters to the share test, which accepts
    // its event anywhere in the list.
    void init()
    {
        TestDatabase::installFresh();
        Analytics::clearRecords();
    }
    // Runs as well when a failed check has ended a test early, before it reached its own
    // menu->cancel().
    void cleanup() { ShareClient::end(); }

    void chartIsMadeOnceWhenThePageShows()
    {
        PalBook::storeWeeks(weeks({1.0, 2.0}));
        Rates r;
        QVERIFY(r.chart());
        // The page is 320 wide, and 480 - 214 leaves the chart 266 high. The share button checked
        // below starts 20 under it, at 286.
        QCOMPARE(r.chart()->frame(), QRectF(0, 0, 320, 480 - 214));
        QVERIFY(!r.chart()->autoRotates());
        QCOMPARE(r.chart()->xAxis()->defaultRange(), ChartRange(-1, 6));
        QCOMPARE(r.chart()->yAxis()->labelFormat(), QStringLiteral("%.0f%%"));
        QVERIFY(qobject_cast<TYPalBarChartTooltip*>(r.chart()->crosshair()->tooltip()));
        ChartSeries* columns = r.chart()->series().value(0);
        QVERIFY(columns && columns->crosshairEnabled() && !columns->showInLegend());
        QCOMPARE(columns->style()->color(QStringLiteral("areaColor")), QColor(255, 0, 0));
        QCOMPARE(columns->style()->color(QStringLiteral("areaColorBelowBaseline")), QColor(0, 224, 47));
        QCOMPARE(r.page->shareButton()->frame(), QRectF(280, 480 - 214 + 20, 24, 24));
        // QPointer turns null when the chart is deleted, so the comparison after the second
        // appearance fails even if a rebuilt chart landed at the same address.
        QPointer<ChartView> first(r.chart());
        r.page->viewDidAppear(false);
        QCOMPARE(r.chart(), first.data());
        QCOMPARE(r.page->selectedDimension(), 0);
    }

    // The expected bounds equal the lowest rate cut to a whole number less 5, but at most 0, and
    // the highest cut to a whole number plus 5, but at least 0. For 12.3 and -4.2 that is -4 - 5 =
    // -9 and 12 + 5 = 17. For 6.0 and 9.0 the lower bound would be 1 and becomes 0; for -7.5 alone
    // the upper would be -2 and becomes 0.
    void yRangeHoldsEveryColumn_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<double>("newestProfit");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("12.3 and -4.2") << QList<double>{12.3, -4.2} << -42.0 << -9.0 << 17.0;
        QTest::newRow("1.0 and 3.0") << QList<double>{1.0, 3.0} << 30.0 << -4.0 << 8.0;
        QTest::newRow("6.0 and 9.0") << QList<double>{6.0, 9.0} << 90.0 << 0.0 << 14.0;
        // The newest column is worked out before the range is taken.
        QTest::newRow("newest recomputed above the stored rate") << QList<double>{1.0, 2.0} << 300.0 << -4.0 << 35.0;
        QTest::newRow("one negative column") << QList<double>{-7.5} << -75.0 << -12.0 << 0.0;
    }
    void yRangeHoldsEveryColumn()
    {
        QFETCH(QList<double>, rates);
        QFETCH(double, newestProfit);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QList<Period> rows = weeks(rates);
        // Changes the profit but leaves the stored rate. A profit of 300 on 1000 makes the newest
        // column 30 although 2.0 is stored, and the upper bound follows to 35.
        rows.last().profit = newestProfit;
        PalBook::storeWeeks(rows);
        Rates r;
        QCOMPARE(r.yRange(), ChartRange(lower, upper));
        QCOMPARE(r.drawnRates().size(), rates.size());
    }

    void newestColumnIsWorkedOut_data()
    {
        QTest::addColumn<QList<Holding>>("holdings");
        QTest::addColumn<QList<Period>>("rows");
        QTest::addColumn<QList<double>>("expected");
        // Floating profit 300: (13 - 10) x 100.
        const QList<Holding> floating{Holding{.id = 1, .buyCost = 10, .amount = 100, .price = 13}};
        // The newest column is (profit + floating profit) / cost x 100. Here -300 + 300 is 0, so 0
        // is drawn in place of the stored 7.5, while the older row shows its stored 4.0.
        QTest::newRow("loss evened out by the floating profit")
            << floating << QList<Period>{{"2014-03-03", 4.0, 40, 1000}, {"2014-03-10", 7.5, -300, 2000}}
            << QList<double>{4.0, 0.0};
        // A single row counts as the newest: (100 + 300) / 2000 x 100 is 20, and the stored 99 is
        // not used.
        QTest::newRow("single row") << floating << QList<Period>{{"2014-03-10", 99, 100, 2000}} << QList<double>{20.0};
        // A cost of 0 has to give a flat 0, neither an infinite rate nor the stored 3.0.
        QTest::newRow("no cost") << floating << QList<Period>{{"2014-03-10", 3.0, 100, 0}} << QList<double>{0.0};
        // The older row shows that stored rates are taken as they are: its profit of 0 on 10 would
        // give 0, yet -1.0 is expected.
        QTest::newRow("no holdings") << QList<Holding>{}
                                     << QList<Period>{{"2014-03-03", -1.0, 0, 10}, {"2014-03-10", 2.5, -0.5, 1000}}
                                     << QList<double>{-1.0, double(-0.5f) / 1000 * 100};
    }
    void newestColumnIsWorkedOut()
    {
        QFETCH(QList<Holding>, holdings);
        QFETCH(QList<Period>, rows);
        QFETCH(QList<double>, expected);
        PalBook::storeHoldings(holdings);
        PalBook::storeWeeks(rows);
        Rates r;
        QCOMPARE(r.drawnRates(), expected);
        // Memory only: the store keeps the server's rate.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(),
                                    QStringLiteral("select rate from t_portfolio_weekly_rate order by week_date desc limit 1"))
                     .toDouble(),
                 rows.last().rate);
    }

    // The drop-down keeps the holdings it read; a synchronisation reads
    // them again, since it may have closed one.
    void holdingsAreReadAgainAfterASync()
    {
        // (11 - 10) x 100 is a floating profit of 100, which draws 10 on a cost of 1000.
        PalBook::storeHoldings({Holding{.id = 1, .buyCost = 10, .amount = 100, .price = 11}});
        PalBook::storeWeeks({{"2014-03-10", 0, 0, 1000}});
        Rates r;
        QCOMPARE(r.drawnRates(), QList<double>{10.0});
        // Adds a second holding beside the first, floating (20 - 10) x 100 = 1000.
        // updateChartDisplay still works with the holdings read earlier and stays at 10;
        // updateDisplay reads both, and (100 + 1000) / 1000 x 100 is 110.
        PalBook::storeHoldings({Holding{.id = 2, .buyCost = 10, .amount = 100, .price = 20}});
        r.page->updateChartDisplay(0);
        r.render();
        QCOMPARE(r.drawnRates(), QList<double>{10.0});
        r.page->updateDisplay();
        r.render();
        QCOMPARE(r.drawnRates().size(), 1);
        QVERIFY(qAbs(r.drawnRates().first() - 110.0) < 1e-4);
    }

    void tooltipStaysInTheCorner()
    {
        PalBook::storeWeeks({{"2014-03-08", 1.25, 12.5, 1000}, {"2014-03-15", 2.35, 23.5, 1000}, {"2014-03-22", -3.0, -30, 1000}});
        Rates r;
        ChartSeries* s = r.chart()->series().value(0);
        auto* tip = qobject_cast<TYPalBarChartTooltip*>(r.chart()->crosshair()->tooltip());
        QVERIFY(tip);
        // Visits the middle, first and last column, so a tooltip that followed the crosshair would
        // be caught moving either way. Its frame ends at 310, 10 short of the page's right edge.
        // Column 2 has to come last, because the checks after the loop read the text it leaves
        // behind.
        for (int i : {1, 0, 2}) {
            QVERIFY(r.chart()->showCrosshairAtPixel(r.chart()->pixelForPoint(s, i)));
            r.st.settle();
            QCOMPARE(tip->frame(), QRectF(210, 5, 100, 20));
            QCOMPARE(tip->infoLabel()->frame(), QRectF(10, 5, 80, 10));
            if (i == 1) {
                QCOMPARE(tip->infoLabel()->text(), QStringLiteral("03-15: 2.35%"));
                r.st.shot(QStringLiteral("pal_rates_tooltip"));
            }
        }
        QCOMPARE(tip->infoLabel()->text(), QStringLiteral("03-22: -3.00%"));
        QVERIFY(tip->isShownOnScreen());
        QVERIFY(!tip->label()->isShownOnScreen());
    }

    void monthsAndYearsFromTheDropDown()
    {
        QList<Period> months;
        // Ten months, 2013-03 to 2013-12, are more than the default x range of -1 to 6 can hold,
        // so the newest is reached by a pan.
        for (int i = 0; i < 10; ++i)
            months << Period{QDate(2013, 3, 1).addMonths(i).toString(QStringLiteral("yyyy-MM")), 1.0 + i, 10.0 + 10 * i, 1000};
        PalBook::storeMonths(months);
        PalBook::storeYears({{"2013", 8, 80, 1000}, {"2014", 3, 30, 1000}});
        PalBook::storeWeeks(weeks({1.0}));
        Rates r;
        QCOMPARE(r.labels(), QStringList{"01-06"});
        r.page->updateChartDisplay(1);
        r.render();
        QCOMPARE(r.page->selectedDimension(), 1);
        QCOMPARE(r.labels().size(), 10);
        QCOMPARE(r.labels().first(), QStringLiteral("2013-03"));
        QCOMPARE(r.labels().last(), QStringLiteral("2013-12"));
        // The first render after new data pans to the newest month.
        QCOMPARE(r.chart()->xAxis()->range().maximum(), r.chart()->xAxis()->dataRange().maximum());
        // A minimum above 0 means the first column has left the view: the chart panned and did not
        // just widen its range to fit.
        QVERIFY(r.chart()->xAxis()->range().minimum() > 0);
        QVERIFY(!r.page->firstRender());
        r.page->updateChartDisplay(2);
        r.render();
        QCOMPARE(r.labels(), QStringList({"2013", "2014"}));
        // Any other dimension changes nothing but the choice.
        r.page->updateChartDisplay(7);
        r.render();
        QCOMPARE(r.labels(), QStringList({"2013", "2014"}));
        // updateDisplay shows the last chosen dimension.
        r.page->updateChartDisplay(1);
        r.page->updateDisplay();
        r.render();
        QCOMPARE(r.labels().size(), 10);
    }

    // Each x label is read whole ("2013-07", not "201…") and none lies over
    // another, for weeks, months and years, also after a pan to the start.
    void xLabelsAreReadWhole_data()
    {
        // The longer lists overfill the default x range and make labels compete for room; two
        // months cover a chart with space to spare.
        QTest::addColumn<int>("dimension");
        QTest::addColumn<int>("count");
        QTest::newRow("week") << 0 << 12;
        QTest::newRow("month") << 1 << 14;
        QTest::newRow("year") << 2 << 9;
        QTest::newRow("two months") << 1 << 2;
    }
    void xLabelsAreReadWhole()
    {
        QFETCH(int, dimension);
        QFETCH(int, count);
        QList<Period> rows;
        for (int i = 0; i < count; ++i) {
            // Gives 3, -3, 5, -5 and so on, so labels are tried under columns on both sides of the
            // baseline.
            const double rate = i % 2 ? -2.0 - i : 3.0 + i;
            if (dimension == 0)
                rows << Period{QDate(2013, 11, 4).addDays(7 * i).toString("yyyy-MM-dd"), rate, rate * 10, 1000};
            else if (dimension == 1)
                rows << Period{QDate(2012, 11, 1).addMonths(i).toString("yyyy-MM"), rate, rate * 10, 1000};
            else
                rows << Period{QString::number(2006 + i), rate, rate * 10, 1000};
        }
        // The other two tables get empty lists, so the labels can come from the chosen dimension
        // alone.
        PalBook::storeWeeks(dimension == 0 ? rows : QList<Period>{});
        PalBook::storeMonths(dimension == 1 ? rows : QList<Period>{});
        PalBook::storeYears(dimension == 2 ? rows : QList<Period>{});
        Rates r;
        r.page->updateChartDisplay(dimension);
        r.render();
        const QStringList names = r.labels();
        QCOMPARE(names.size(), count);

        // Collects the visible texts in a band 60 high under the plot, sorts them from left to
        // right and holds them against the page's own labels. QVERIFY2 returns from the lambda and
        // not from the test, so a caller that goes on must first ask QTest::currentTestFailed().
        // The out list is filled after the checks have passed.
        auto check = [&](const QString& where, QStringList* out) {
            QChart* chart = r.chart()->qtChart();
            const QRectF plot = chart->mapRectToScene(chart->plotArea());
            QList<QGraphicsTextItem*> below;
            for (QGraphicsItem* item : chart->scene()->items())
                if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                    if (text->isVisible() && !text->toPlainText().isEmpty() && text->sceneBoundingRect().top() >= plot.bottom()
                        && text->sceneBoundingRect().bottom() < plot.bottom() + 60)
                        below << text;
            std::sort(below.begin(), below.end(), [](QGraphicsTextItem* a, QGraphicsTextItem* b) {
                return a->sceneBoundingRect().left() < b->sceneBoundingRect().left();
            });
            QStringList shown;
            for (QGraphicsTextItem* t : below)
                shown << t->toPlainText().remove(QChar(0x200B));
            const QString context = where + ": " + shown.join(" | ");
            // With no label or just one, the overlap loop below would have nothing to compare and
            // pass.
            QVERIFY2(shown.size() >= std::min(count, 2), qPrintable(context));
            for (const QString& text : shown)
                QVERIFY2(names.contains(text), qPrintable(context));
            for (int i = 1; i < below.size(); ++i)
                QVERIFY2(below[i - 1]->sceneBoundingRect().right() <= below[i]->sceneBoundingRect().left(),
                         qPrintable(context));
            // Each label stands under its own column.
            for (QGraphicsTextItem* t : below) {
                // indexOf returns the first match, so labels must differ within a list; the weeks,
                // months and years made above do not repeat.
                const int column = int(names.indexOf(t->toPlainText().remove(QChar(0x200B))));
                const QPointF foot = r.chart()->pixelForPoint(r.chart()->series().value(0), column);
                const QPointF centre = chart->mapFromScene(t->sceneBoundingRect().center());
                QVERIFY2(std::abs(centre.x() - foot.x()) < 4, qPrintable(context));
            }
            *out = shown;
        };
        // The first render ends at the newest period, which keeps its label.
        QStringList newest;
        check("newest", &newest);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(newest.contains(names.last()));
        ChartTestSupport::shoot(r.chart(), QStringLiteral("pal_rates_labels_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        ChartAxis* x = r.chart()->xAxis();
        // Keeps the span and moves the view to the lower limit, so the labels have as little room
        // as before.
        x->setRange(ChartRange(x->limits().minimum(), x->limits().minimum() + x->range().span()));
        r.render();
        QStringList start;
        check("start", &start);
    }

    void emptyListShowsTheMaskAfterTheNextUpdate()
    {
        Rates r;
        QVERIFY(r.maskShown());
        QCOMPARE(r.page->emptyMask()->frame(), QRectF(0, 0, 320, 480 - 214));
        auto* picture = r.page->emptyMask()->findChild<ImageView*>();
        QVERIFY(picture && picture->image().name() == QStringLiteral("emptysy.png"));
        const ChartRange before = r.yRange();
        // A synchronisation brings weeks.
        PalBook::storeWeeks(weeks({2.0, 4.0}));
        r.page->updateDisplay();
        r.render();
        QVERIFY(!r.maskShown());
        QCOMPARE(r.drawnRates().size(), 2);
        // A dimension without rows: no columns, the range stays, the mask waits.
        const ChartRange filled = r.yRange();
        // Without this difference, the later check that the range stays could not tell a kept
        // range from the one an empty chart starts with.
        QVERIFY(filled != before);
        // No years are stored. This call empties the columns but leaves the mask alone; the
        // updateDisplay further down brings it up, even without a render.
        r.page->updateChartDisplay(2);
        r.render();
        QCOMPARE(r.drawnRates().size(), 0);
        QCOMPARE(r.yRange(), filled);
        QVERIFY(!r.maskShown());
        r.page->updateDisplay();
        QVERIFY(r.maskShown());
        // The share button below the chart stays free of it.
        QVERIFY(r.page->shareButton()->isShownOnScreen());
        QVERIFY(!r.page->emptyMask()->frame().intersects(r.page->shareButton()->frame()));
    }

    void gainsRedLossesGreen()
    {
        PalBook::storeWeeks(weeks({3.5, -2.0, 5.0, -4.0, 6.0}));
        Rates r;
        const QImage shot = ChartTestSupport::shoot(r.chart(), QStringLiteral("pal_rates_chart"));
        r.st.shot(QStringLiteral("pal_rates"));
        ChartSeries* s = r.chart()->series().value(0);
        // A few points inside each column from the end that shows its value.
        auto colourInColumn = [&](int i, double inward) {
            // The point is in the drawing surface's coordinates while the picture shows the whole
            // chart, hence the mapTo. Since y grows downwards, inward is positive for a gain,
            // whose end is its top, and negative for a loss, whose end is its bottom.
            const QPointF end = r.chart()->pixelForPoint(s, i);
            const QPoint at = r.chart()->drawingSurface()->mapTo(r.chart(), (end + QPointF(0, inward)).toPoint());
            return shot.pixelColor(at);
        };
        for (int i : {0, 2, 4}) {
            const QColor c = colourInColumn(i, 6);
            QVERIFY2(c.red() > 120 && c.green() < 60 && c.blue() < 60, qPrintable(c.name()));
        }
        for (int i : {1, 3}) {
            // The loss colour (0, 224, 47) has some blue in it, so the blue limit is 90 here and
            // not 60 as for gains.
            const QColor c = colourInColumn(i, -6);
            QVERIFY2(c.green() > 120 && c.red() < 60 && c.blue() < 90, qPrintable(c.name()));
        }
        QString why;
        QVERIFY2(PageChecks::labelsFit(r.host->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(r.host->view(), &why), qPrintable(why));
    }

    void shareLaysTheColumnsTwentyFromTheLeft()
    {
        ShareClient::registerApp(Endpoints::value(QStringLiteral("shareApiKey")), {"weixin_session", "email"});
        PalBook::storeWeeks(weeks({3.5, -2.0, 5.0}));
        Rates r;
        QVERIFY(r.st.tap(r.page->shareButton()));
        bool logged = false;
        for (const Analytics::Record& rec : Analytics::records())
            logged = logged || (rec.kind == "event" && rec.name == QStringLiteral("shareFromPALView2nd"));
        QVERIFY(logged);
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, QStringLiteral("#我的收益不错吧！@Kestova"));
        const QImage shared = menu->content().image.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shared.size(), QSize(320, 480));
        // Both pictures are brought to one format, because QImage's equality looks at the format
        // as well as the pixels.
        const QImage drawn = ChartSnapshot::snapshot(r.chart()->drawingSurface()).toImage().convertToFormat(QImage::Format_ARGB32);
        // 20 from the left and 20 under the bars, cut off at the picture's edge.
        const int width = std::min(drawn.width(), 320 - 20);
        const int height = std::min(drawn.height(), 480 - 84);
        QCOMPARE(shared.copy(20, 84, width, height), drawn.copy(0, 0, width, height));
        menu->cancel();
        r.st.settle();
    }
};

// The class is declared in a .cpp file, so the .moc include below has to bring in the code that
// Q_OBJECT needs.
TESSALY_TEST_MAIN(TestPalRates)
#include "tst_palrates.moc"
