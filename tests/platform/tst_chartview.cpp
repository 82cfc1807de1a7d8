/*
 * Builds real ChartView charts from in-memory points and checks what comes out: the placed marks,
 * the axis ranges and labels, the response to taps and drags, and sampled pixels. A test fills a
 * ChartTestSource, which supplies points and series and also records delegate calls, then attaches
 * axes, shows the chart and calls layoutIfNeeded() so that ranges and geometry can be read at
 * once. Changes made later need another layoutIfNeeded() before marks are read again. The chart
 * and its source are shared by the tests as fixture members, and the animation clock is global, so
 * both are put back around each test.
 */
#include "ChartTestSupport.h"
#include "Clock.h"
#include "TestEnv.h"
#include "charts/CandlestickSeries.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartSurface.h"
#include "charts/ChartMarks.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/Crosshair.h"
#include "charts/CrosshairTooltip.h"
#include "charts/DarkChartTheme.h"
#include "charts/DateTimeAxis.h"
#include "charts/DonutRing.h"
#include "charts/DonutSeries.h"
#include "charts/LineSeries.h"
#include "charts/NumberAxis.h"
#include "charts/ScatterSeries.h"

#include <QCandlestickSeries>
#include <QCategoryAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextDocumentFragment>
#include <QRegularExpression>
#include <QSet>
#include <QChart>
#include "Label.h"
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <cmath>
#include <limits>
#include <memory>

using namespace ChartTestSupport;

// An axis that labels for ever (values so large that a step changes
// nothing) fails its test function within a minute rather than at
// ctest's time-out.
[[maybe_unused]] const bool kFunctionTimeout =
    qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT") || qputenv("QTEST_FUNCTION_TIMEOUT", "60000");

namespace {
// Test rows carry a kind as an int and the tests cast it back with Kind(kind), which spares the
// enum a meta-type registration.
enum class Kind { Column, Line, Scatter, Candle, Donut };

// Makes a series with its default look; callers that need colours, radii or a title set them
// before handing the series to the chart.
ChartSeries* newSeries(Kind kind)
{
    switch (kind) {
    case Kind::Column:
        return new ColumnSeries();
    case Kind::Line:
        return new LineSeries();
    case Kind::Scatter:
        return new ScatterSeries();
    case Kind::Candle:
        return new CandlestickSeries();
    case Kind::Donut:
        return new DonutSeries();
    }
    // Reached when an int from a test row was cast to a Kind that has no enumerator; the listed
    // kinds return inside the switch.
    return nullptr;
}

// Local midnight i days after 1 July 2013, so day(0) is that date, day(30) is 31 July and day(-1)
// is 30 June. Candle points and date axis ranges both build on it, which keeps the two aligned.
QDateTime day(int i)
{
    return QDateTime(QDate(2013, 7, 1).addDays(i), QTime(0, 0));
}

// Candles alternate rising and falling around a slow climb.
QList<ChartDataPoint> candles(int n)
{
    // Even indexes rise and odd ones fall. Candle 0 has base 10: open 10, close 11, high 11.4, low
    // 9.6. Candle 1 has base 10.2: open 11.2, close 10.2, high 11.6, low 9.8. High and low lie 0.4
    // outside the body each time, so these candles have a wick at both ends.
    QList<ChartDataPoint> out;
    for (int i = 0; i < n; ++i) {
        const double base = 10 + i * 0.2;
        const bool rising = i % 2 == 0;
        const double open = rising ? base : base + 1.0;
        const double close = rising ? base + 1.0 : base;
        out << ChartDataPoint::multiValue(day(i), {{"Open", open}, {"High", base + 1.4}, {"Low", base - 0.4}, {"Close", close}});
    }
    return out;
}

// Candles in flat colours without an outline, so that a pixel of a body
// tells which way its candle went.
CandlestickSeries* flatCandles(const QColor& rise, const QColor& fall)
{
    auto* c = new CandlestickSeries();
    c->style()->setValue("risingColor", rise);
    c->style()->setValue("fallingColor", fall);
    // An invalid variant clears the second colour. With a gradient left in place the middle of a
    // body would be a blend, and the tests that allow a colour distance of 2 would fail on a
    // correct chart.
    c->style()->setValue("risingColorGradient", QVariant());
    c->style()->setValue("fallingColorGradient", QVariant());
    c->style()->setValue("outlineWidth", 0);
    return c;
}

QList<ChartDataPoint> categoryPoints(const QList<double>& values, const QString& prefix = QStringLiteral("c"))
{
    // Labels are the prefix and the position, so {5, 6} becomes c0 = 5 and c1 = 6. They are
    // distinct within one list, which lets a test look a label up by its text. An empty list gives
    // a series without points.
    QList<ChartDataPoint> out;
    for (int i = 0; i < values.size(); ++i)
        out << ChartDataPoint(QStringLiteral("%1%2").arg(prefix).arg(i), values[i]);
    return out;
}

// Number of drawn items: Qt's, the slices of the chart's own donut rings
// and the columns and points of its own marks.
int qtItems(ChartView* chart)
{
    // Adds up two separate sources, so a mark drawn by the chart and by Qt as well would count
    // twice and fail the tests that expect the plain number of points. Marks count when they are
    // placed, not merely when they exist: a column outside the view or with value 0 is left out.
    int n = 0;
    for (ChartSeries* s : chart->series()) {
        if (DonutRing* ring = chart->donutRing(s))
            n += ring->count();
        if (ChartMarks* marks = chart->marks(s))
            n += marks->drawnMarks().size();
    }
    for (QAbstractSeries* s : chart->qtChart()->series()) {
        if (auto* c = qobject_cast<QCandlestickSeries*>(s)) {
            n += c->count();
        } else if (auto* x = qobject_cast<QXYSeries*>(s)) {
            // QXYSeries is the base of Qt's line and scatter series, so one cast covers both. Its
            // count is the number of points held, whether in view or not.
            n += x->count();
        }
    }
    return n;
}
} // namespace

// Qt Test calls the private slots in turn and runs a slot once per row of its _data slot, with
// init() and cleanup() around each run. A failed QVERIFY or QCOMPARE returns from the function it
// stands in, so nothing after it may be needed to restore shared state.
class TestChartView : public QObject
{
    Q_OBJECT
private:
    // The chart is given a plain pointer to the source. The helpers therefore replace the chart
    // first and the source second: when a test builds two charts in a row, the old chart goes
    // while its source still exists. cleanup() keeps the same order.
    std::unique_ptr<ChartView> chart;
    std::unique_ptr<ChartTestSource> source;

    // Builds and renders a chart of one kind, with one series for each inner list of points.
    // Without an x axis of its own the test gets a date axis for candles and a category axis for
    // the others; a donut gets no axes. The source is also the delegate, so its call log and
    // toggle count are filled. Returns the chart that the fixture owns.
    ChartView* make(Kind kind, const QList<QList<ChartDataPoint>>& points, ChartAxis* x = nullptr, QSize size = QSize(320, 200))
    {
        chart = std::make_unique<ChartView>(QRect(QPoint(0, 0), size));
        source = std::make_unique<ChartTestSource>();
        source->points = points;
        // The source keeps this function and runs it during a render, later than this line, so the
        // kind is captured by value.
        source->makeSeries = [kind](int) { return newSeries(kind); };
        chart->setDataSource(source.get());
        chart->setDelegate(source.get());
        if (kind != Kind::Donut) {
            chart->setXAxis(x ? x : (kind == Kind::Candle ? static_cast<ChartAxis*>(new DateTimeAxis()) : new CategoryAxis()));
            chart->setYAxis(new NumberAxis());
        }
        chart->show();
        // Forces the render now instead of at the next turn of the event loop. Callers read
        // series, marks, ranges and the plot area straight after make() returns.
        chart->layoutIfNeeded();
        return chart.get();
    }

    // Shows one series of the kind, titled, on a category axis and a number
    // axis, without a delegate.
    void showTitled(Kind kind, const QList<ChartDataPoint>& points, const QString& title, bool inLegend)
    {
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 200));
        source = std::make_unique<ChartTestSource>();
        source->points = {points};
        // Title and legend flag are captured by value because the function outlives this call, and
        // they are set before the chart receives the series, so the first render already knows
        // them.
        source->makeSeries = [kind, title, inLegend](int) {
            ChartSeries* s = newSeries(kind);
            s->setTitle(title);
            s->setShowInLegend(inLegend);
            return s;
        };
        chart->setDataSource(source.get());
        chart->setXAxis(new CategoryAxis());
        chart->setYAxis(new NumberAxis());
        chart->show();
        chart->layoutIfNeeded();
    }

    // Shows the chart on a category axis that shows slots -0.5 to 5 and
    // pans, and a number axis; its category axis.
    CategoryAxis* showOnPannableCategories()
    {
        auto* x = new CategoryAxis();
        // Slot k reaches from k - 0.5 to k + 0.5, so this range of 5.5 slots shows slots 0 to 4
        // whole and the left half of slot 5. The chart needs its data source before this helper is
        // called, since the helper also renders.
        x->setDefaultRange(ChartRange(-0.5, 5));
        x->setEnableGesturePanning(true);
        chart->setXAxis(x);
        chart->setYAxis(new NumberAxis());
        chart->show();
        chart->layoutIfNeeded();
        return x;
    }

    // A donut 110 points round with a 55-point hole, whose selected slice
    // stands out 10 points and turns to 3 o'clock; its ring.
    DonutRing* showDonut(const QList<ChartDataPoint>& points, bool selectable)
    {
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 260));
        source = std::make_unique<ChartTestSource>();
        source->points = {points};
        source->makeSeries = [selectable](int) {
            auto* d = new DonutSeries();
            d->setOuterRadius(110);
            d->setInnerRadius(55);
            // With selection off the same donut must ignore taps; the rest of the setup stays
            // equal so that a difference can come from nothing else.
            d->setSelectionMode(selectable ? ChartSeries::SelectionPointSingle : ChartSeries::SelectionNone);
            d->setSelectedPosition(0.0);
            d->selectedStyle()->setValue("protrusion", 10);
            return d;
        };
        chart->setDataSource(source.get());
        // Selection changes are reported to the delegate. Without this line the toggle count that
        // the tap tests compare would stay at 0.
        chart->setDelegate(source.get());
        chart->show();
        chart->layoutIfNeeded();
        // The series are made during the render, so the ring can be looked up once
        // layoutIfNeeded() has run. It belongs to the chart and must not be used after the chart
        // is replaced.
        return chart->donutRing(chart->series().first());
    }

private slots:
    // The clock settings are global. Instant animations let a test read an axis range right after
    // a pan; the one test that wants a running animation switches this off and raises the speed,
    // and the next init() undoes both.
    void init()
    {
        Clock::setInstantAnimations(true);
        Clock::setSpeed(1);
    }
    // The crosshair tests stop the clock by setting it to manual. Undoing that here rather than at
    // their end also works when one of them fails halfway and returns early.
    void cleanup()
    {
        Clock::setManual(false);
        chart.reset();
        source.reset();
    }

    // Counts are small enough to fit the default ranges, so the drawn number equals the number
    // given. The row with 0 columns checks that a series without points renders and draws nothing.
    void pointsGiveItems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("columns") << int(Kind::Column) << 7;
        QTest::newRow("line") << int(Kind::Line) << 12;
        QTest::newRow("scatter") << int(Kind::Scatter) << 3;
        QTest::newRow("candles") << int(Kind::Candle) << 30;
        QTest::newRow("donut") << int(Kind::Donut) << 4;
        QTest::newRow("empty columns") << int(Kind::Column) << 0;
    }
    void pointsGiveItems()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QList<double> values;
        // Values start at 1, not 0: a column of value 0 has no height, is not drawn and would be
        // absent from the count.
        for (int i = 0; i < count; ++i)
            values << 1 + i;
        const QList<ChartDataPoint> pts = Kind(kind) == Kind::Candle ? candles(count) : categoryPoints(values);
        make(Kind(kind), {pts});
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(chart->series().first()->dataPoints().size(), count);
        QCOMPARE(qtItems(chart.get()), count);
    }

    void renderStartedComesBeforeFinished()
    {
        make(Kind::Column, {categoryPoints({1, 2})});
        // A first render is full: the delegate hears its start, the series is asked for, and then
        // the end is reported.
        QCOMPARE(source->calls, QStringList({"started full", "series 0", "finished"}));
        source->calls.clear();
        // A redraw without a reload is partial. The series is kept rather than made anew, so
        // "series 0" does not appear between start and finish.
        chart->redraw();
        chart->layoutIfNeeded();
        QCOMPARE(source->calls, QStringList({"started partial", "finished"}));
        source->calls.clear();
        // Reload and redraw together must lead to a single full render, not a full one followed by
        // a partial one; a second pair of entries in the log would fail the comparison.
        chart->reloadData();
        chart->redraw();
        // Here no layoutIfNeeded() is called. QTRY_COMPARE runs the event loop until the log
        // matches or its time runs out, so this also shows that a scheduled render happens by
        // itself.
        QTRY_COMPARE(source->calls, QStringList({"started full", "series 0", "finished"}));
    }

    void defaultRangeSurvivesReload()
    {
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 200));
        source = std::make_unique<ChartTestSource>();
        source->points = {categoryPoints({12.3, 8.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0})};
        source->makeSeries = [](int) { return new ColumnSeries(); };
        // The default range is set from inside the render, at its start. It has to take effect in
        // that same render: the data reach 12.3 at most, yet the y axis must read 0 to 19 straight
        // after the first layout.
        source->onRenderStarted = [](ChartView* c, bool) { c->yAxis()->setDefaultRange(ChartRange(0, 19)); };
        chart->setDataSource(source.get());
        chart->setDelegate(source.get());
        CategoryAxis* x = showOnPannableCategories();
        QCOMPARE(chart->yAxis()->range(), ChartRange(0, 19));
        QCOMPARE(chart->xAxis()->range(), ChartRange(-0.5, 5));
        // The data extent is kept apart from the default range.
        QCOMPARE(chart->xAxis()->dataRange(), ChartRange(-0.5, 7.5));
        x->panBy(2);
        // Both ends move by 2, from -0.5 and 5 to 1.5 and 7. Eight categories end at 7.5, so the
        // pan is not cut short.
        QCOMPARE(chart->xAxis()->range(), ChartRange(1.5, 7));
        // A full reload drops the pan and returns to the default range. The start hook runs again
        // here and sets the same y range a second time, which must not disturb it.
        chart->reloadData();
        chart->redraw();
        chart->layoutIfNeeded();
        QCOMPARE(chart->yAxis()->range(), ChartRange(0, 19));
        QCOMPARE(chart->xAxis()->range(), ChartRange(-0.5, 5));
    }

    // Categories outside the visible range get no label: Qt would draw them
    // squeezed against the plot's edge, over the one that is there.
    void onlyCategoriesInViewAreLabelled()
    {
        QList<double> values;
        for (int i = 0; i < 8; ++i)
            values << 1 + i;
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-0.5, 5));
        x->setEnableGesturePanning(true);
        make(Kind::Column, {categoryPoints(values)}, x);
        auto labels = [this] {
            // Qt's own axis is inspected, because it is what draws the labels. The lookup is
            // repeated on each call of the lambda, so it holds even if a render replaces the axis
            // object.
            auto* axis = qobject_cast<QCategoryAxis*>(chart->qtChart()->axes(Qt::Horizontal).first());
            QList<double> ends;
            // Here a category's end value is the position its label stands at, so category 3
            // reports 3. Looking it up by text works because c0 to c7 are all different.
            for (const QString& l : axis->categoriesLabels())
                ends << axis->endValue(l);
            return ends;
        };
        // Category 5 has its centre exactly on the right end of the view, -0.5 to 5, and still
        // counts as in view. After a pan by 2 the view is 1.5 to 7, which drops 0 and 1 and lets
        // in 6 and 7.
        QCOMPARE(labels(), (QList<double>{0, 1, 2, 3, 4, 5}));
        x->panBy(2);
        chart->layoutIfNeeded();
        QCOMPARE(labels(), (QList<double>{2, 3, 4, 5, 6, 7}));
    }

    void repeatedCategoryLabelsGiveSeparateColumns()
    {
        make(Kind::Column, {{ChartDataPoint(QStringLiteral("2013-05-02"), -10000.0),
            ChartDataPoint(QStringLiteral("2013-05-02"), 3000.0), ChartDataPoint(QStringLiteral("2013-06-01"), 12000.0)}});
        QCOMPARE(qtItems(chart.get()), 3);
        ChartMarks* marks = chart->marks(chart->series().first());
        QVERIFY(marks);
        const QList<ChartMarks::Mark> drawn = marks->drawnMarks();
        QCOMPARE(drawn.size(), 3);
        // Each value in its own slot; the negative one below the baseline.
        QCOMPARE(drawn[0].index, 1);
        QCOMPARE(drawn[1].index, 2);
        QCOMPARE(drawn[2].index, 0);
        QVERIFY(!drawn[0].belowBaseline && !drawn[1].belowBaseline && drawn[2].belowBaseline);
        // 12000 / 3000 is 4, and the bounds of 3.9 and 4.1 leave room for rounding in the
        // geometry.
        QVERIFY(drawn[1].rect.height() > 3.9 * drawn[0].rect.height()); // 12000 against 3000
        QVERIFY(drawn[1].rect.height() < 4.1 * drawn[0].rect.height());
        auto* axis = qobject_cast<QCategoryAxis*>(chart->qtChart()->axes(Qt::Horizontal).first());
        QCOMPARE(axis->count(), 3);
        QStringList shown;
        // Qt's category axis takes a given label text once, so two equal dates can both be on it
        // when invisible zero-width spaces make them differ. These are removed before comparing
        // with what a reader sees.
        for (const QString& l : axis->categoriesLabels())
            shown << QString(l).remove(QChar(0x200B));
        QCOMPARE(shown, QStringList({"2013-05-02", "2013-05-02", "2013-06-01"}));
    }

    // The chart's own marks: each column and point lands where the axes
    // map it, after a pan too; only the slots and points in view are placed
    // (a column one slot either side of the view, clipped away, as Qt had
    // it), whatever the series' length.
    void marksLandWhereTheAxesMapThem_data()
    {
        // For columns the expected list is the slots the view touches plus one on each side.
        // Panned by 2 the view is 1.5 to 7, which touches slots 1 to 7, so 0 to 8 are placed.
        // Points get no such margin: the same view gives 2 to 7.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("pan");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QList<int>>("drawn");
        QTest::newRow("columns") << int(Kind::Column) << 0.0 << true << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("columns panned") << int(Kind::Column) << 2.0 << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        // A pan of a million slots is cut off at the end of the data. A thousand slots end at
        // 999.5, so the view becomes 994 to 999.5; it touches 994 to 999, the margin adds 993, and
        // there is no slot 1000 to add.
        QTest::newRow("columns at the end") << int(Kind::Column) << 1e6 << true << QList<int>{993, 994, 995, 996, 997, 998, 999};
        QTest::newRow("points") << int(Kind::Scatter) << 0.0 << true << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("points panned") << int(Kind::Scatter) << 2.0 << true << QList<int>{2, 3, 4, 5, 6, 7};
        QTest::newRow("hidden points") << int(Kind::Scatter) << 0.0 << false << QList<int>{};
    }
    void marksLandWhereTheAxesMapThem()
    {
        QFETCH(int, kind);
        QFETCH(double, pan);
        QFETCH(bool, shown);
        QFETCH(QList<int>, drawn);
        // A thousand values around the baseline: every third one below it, slot 3 empty.
        QList<double> values;
        // Magnitudes run from 5 to 11 and the sign turns negative where k % 3 is 1: slot 0 is 5,
        // slot 1 is -6, slot 2 is 7, slot 4 is -9. Both signs are thus in each view, and the 0 in
        // slot 3 covers the column that has no height.
        for (int k = 0; k < 1000; ++k)
            values << (k == 3 ? 0.0 : (k % 3 == 1 ? -1.0 : 1.0) * (5 + k % 7));
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 200));
        source = std::make_unique<ChartTestSource>();
        source->points = {categoryPoints(values)};
        source->makeSeries = [kind, shown](int) {
            ChartSeries* s = newSeries(Kind(kind));
            // Applies where the series' style has a pointStyle node; a series without one keeps
            // its default look.
            if (StyleNode* point = s->style()->child("pointStyle")) {
                point->setValue("showPoints", shown);
                point->setValue("radius", 4.0);
                point->setValue("color", QColor(Qt::transparent)); // no pen
                point->setValue("innerColor", QColor(Qt::red));
            }
            return s;
        };
        chart->setDataSource(source.get());
        showOnPannableCategories();
        // Panning after the first render makes the chart move marks it has already placed. A range
        // set before the first render would test just the initial placing.
        chart->xAxis()->panBy(pan);
        chart->layoutIfNeeded();

        ChartSeries* s = chart->series().first();
        ChartMarks* marks = chart->marks(s);
        QVERIFY(marks);
        // count() is the length of the series, while drawnMarks() holds the marks placed for the
        // current view. The difference, 1000 against at most 9 here, is what keeps long series
        // cheap.
        QCOMPARE(marks->count(), 1000);
        QCOMPARE(marks->isShown(), shown);
        const QRectF plot = chart->plotArea();
        // Clipped to the plot as Qt's series items were.
        QVERIFY(marks->flags() & QGraphicsItem::ItemClipsToShape);
        QCOMPARE(marks->sceneBoundingRect(), plot);

        const QList<ChartMarks::Mark> marksDrawn = marks->drawnMarks();
        QList<int> placed;
        for (const ChartMarks::Mark& m : marksDrawn)
            placed << m.index;
        // Columns come grouped by their side of the baseline, not by slot, so the indexes are put
        // in order before the comparison.
        std::sort(placed.begin(), placed.end());
        QList<int> expected = drawn;
        if (Kind(kind) == Kind::Column)
            expected.removeAll(3); // an empty column draws nothing
        QCOMPARE(placed, expected);

        const ChartRange rx = chart->xAxis()->range(), ry = chart->yAxis()->range();
        // Scene y grows downwards, hence the subtraction from the plot's bottom. With a y range of
        // -10 to 10, value 0 would lie half the plot's height above the bottom.
        const double zeroY = plot.bottom() - (0 - ry.minimum()) / ry.span() * plot.height();
        for (const ChartMarks::Mark& m : marksDrawn) {
            // pixelForPoint() gives the position the axes assign to a point, and the mark must
            // agree with it to a millionth of a pixel. For a column that is the middle in x and
            // the value's end in y, not the centre of the rectangle.
            const QPointF at = chart->pixelForPoint(s, m.index);
            const QString where = QStringLiteral("mark %1").arg(m.index);
            QVERIFY2(std::abs(m.rect.center().x() - at.x()) < 1e-6, qPrintable(where));
            if (Kind(kind) == Kind::Scatter) {
                QVERIFY2(std::abs(m.rect.center().y() - at.y()) < 1e-6, qPrintable(where));
                QCOMPARE(m.rect.size(), QSizeF(6, 6)); // a radius of 4 draws 6 across
                QVERIFY2(plot.contains(at), qPrintable(where));
                continue;
            }
            QCOMPARE(m.belowBaseline, values[m.index] < 0);
            // A lone column series takes 0.6 of its slot. The view spans 5.5 slots, so a plot 275
            // pixels wide would have slots of 50 and columns of 30.
            QVERIFY2(std::abs(m.rect.width() - 0.6 * plot.width() / rx.span()) < 1e-6, qPrintable(where));
            // From the baseline up to the value, or down to it.
            const double valueEnd = m.belowBaseline ? m.rect.bottom() : m.rect.top();
            const double baseEnd = m.belowBaseline ? m.rect.top() : m.rect.bottom();
            QVERIFY2(std::abs(valueEnd - at.y()) < 1e-6, qPrintable(where));
            QVERIFY2(std::abs(baseEnd - zeroY) < 1e-6, qPrintable(where));
        }
        // The row's tag goes into the picture's name with its spaces turned into dashes, so the
        // rows do not overwrite one another's pictures.
        shoot(chart.get(), QStringLiteral("chart-marks-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    }

    // Two column series share each slot side by side, as Qt's bar series did.
    void twoColumnSeriesShareTheirSlots()
    {
        make(Kind::Column, {categoryPoints({4, 5, 6}), categoryPoints({7, 8, 9})});
        ChartMarks* first = chart->marks(chart->series()[0]);
        ChartMarks* second = chart->marks(chart->series()[1]);
        QVERIFY(first && second);
        const QRectF plot = chart->plotArea();
        // Width of one slot in pixels. In a slot 100 wide with its middle at 50, the two columns
        // have their middles at 25 and 75 and are 30 wide each, which leaves a gap of 20 between
        // them.
        const double slot = plot.width() / chart->xAxis()->range().span();
        for (int k = 0; k < 3; ++k) {
            // Taking the k-th mark as slot k works here because the values are all positive, so
            // the list is not split by the baseline.
            const QRectF a = first->drawnMarks()[k].rect, b = second->drawnMarks()[k].rect;
            const double middle = chart->pixelForPoint(chart->series()[0], k).x();
            // Each in the middle of its half of the slot, 0.6 of that half wide.
            QVERIFY(std::abs(a.width() - 0.3 * slot) < 1e-6);
            QVERIFY(std::abs(b.width() - 0.3 * slot) < 1e-6);
            QVERIFY(std::abs(a.center().x() - (middle - 0.25 * slot)) < 1e-6);
            QVERIFY(std::abs(b.center().x() - (middle + 0.25 * slot)) < 1e-6);
        }
    }

    // Candles every `spacing` days from day(0) to day(199): only those whose
    // body can reach into the plot are placed, and one beyond each side; each
    // stands where the axes map it.
    void candlesLandWhereTheAxesMapThem_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<double>("from"); // days
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("pan"); // days, after the first render
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Candles 20 to 30 have their middle in the view and one more is placed on each side,
        // giving 19 to 31. In the next row the view starts at 20.5, so candle 20 is already the
        // extra one on the left.
        QTest::newRow("in view") << 1 << 20.0 << 30.0 << 0.0 << true << 19 << 31;
        QTest::newRow("between two candles") << 1 << 20.5 << 30.5 << 0.0 << true << 20 << 31;
        QTest::newRow("at the start") << 1 << -3.0 << 7.0 << 0.0 << true << 0 << 8;
        QTest::newRow("at the end") << 1 << 195.0 << 205.0 << 0.0 << true << 194 << 199;
        QTest::newRow("panned") << 1 << 20.0 << 30.0 << 35.0 << true << 54 << 66;
        QTest::newRow("panned back") << 1 << 120.0 << 130.0 << -100.0 << true << 19 << 31;
        // With two days between candles, days 40 to 60 are candles 20 to 30 by position, and the
        // extra ones make it 19 to 31. Mixing up days and positions would show here.
        QTest::newRow("every other day") << 2 << 40.0 << 60.0 << 0.0 << true << 19 << 31;
        QTest::newRow("zoomed out to all") << 1 << -1.0 << 200.0 << 0.0 << true << 0 << 199;
        // A last index below the first makes the loop that builds the expected list run zero
        // times, so nothing may be placed.
        QTest::newRow("hidden") << 1 << 20.0 << 30.0 << 0.0 << false << 0 << -1;
    }
    void candlesLandWhereTheAxesMapThem()
    {
        QFETCH(int, spacing);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, pan);
        QFETCH(bool, shown);
        QFETCH(int, first);
        QFETCH(int, last);
        // Rising and falling candles, a doji every fifth, some with no
        // upper or no lower wick.
        QList<ChartDataPoint> pts;
        // The three remainders overlap on purpose. Candle 10 has base 13 and is of the falling
        // kind (10 % 3 is 1), so it opens at 13.8; 10 % 5 is 0, so it closes there too; 10 % 7 is
        // 3, so its high is 13.8 as well. It is a flat body without an upper wick, with its low at
        // 12.4.
        for (int k = 0; k < 200; ++k) {
            const double base = 10 + (k % 13) * 0.3;
            const double open = k % 3 == 1 ? base + 0.8 : base;
            const double close = k % 5 == 0 ? open : (k % 3 == 1 ? base : base + 0.8);
            const double high = k % 7 == 3 ? std::max(open, close) : base + 1.5;
            const double low = k % 7 == 4 ? std::min(open, close) : base - 0.6;
            pts << ChartDataPoint::multiValue(day(k * spacing), {{"Open", open}, {"High", high}, {"Low", low}, {"Close", close}});
        }
        // Turns days after day(0) into the axis's unit, seconds since the epoch, at 86400 seconds
        // a day. Half days such as 20.5 work too.
        const auto seconds = [](double days) { return day(0).toMSecsSinceEpoch() / 1000.0 + days * 86400.0; };
        auto* dates = new DateTimeAxis();
        dates->setDefaultRange(ChartRange(seconds(from), seconds(to)));
        dates->setEnableGesturePanning(true);
        make(Kind::Candle, {pts}, dates);
        ChartSeries* s = chart->series().first();
        ChartMarks* marks = chart->marks(s);
        QVERIFY(marks);
        QCOMPARE(marks->kind(), ChartMarks::Candles);
        QCOMPARE(marks->count(), 200);
        // Pans after the first render, so placed candles have to be chosen anew. The range check
        // confirms that the pan was not cut off by the data or the default range; otherwise the
        // expected indexes would belong to another view.
        if (pan != 0) {
            chart->xAxis()->panBy(pan * 86400.0);
            chart->layoutIfNeeded();
            QCOMPARE(chart->xAxis()->range(), ChartRange(seconds(from + pan), seconds(to + pan)));
        }
        // Set on the marks directly and read back without a layout: hiding must empty the list of
        // placed marks at once.
        marks->setShown(shown);

        const QList<ChartMarks::Mark> drawn = marks->drawnMarks();
        QList<int> placed, expected;
        for (const ChartMarks::Mark& m : drawn)
            placed << m.index;
        for (int k = first; k <= last; ++k)
            expected << k;
        QCOMPARE(placed, expected); // in time order, the order they are painted in

        const QRectF plot = chart->plotArea();
        const ChartRange rx = chart->xAxis()->range(), ry = chart->yAxis()->range();
        // Maps a price to a scene y by hand, so the bodies and wicks are checked against the axis
        // range itself and not against the chart's own mapping.
        const auto yOf = [&](double v) { return plot.bottom() - (v - ry.minimum()) / ry.span() * plot.height(); };
        // 0.7 of the time between two candles, at least 1 and at most 30 pixels.
        const double width = std::clamp(0.7 * spacing * 86400.0 / rx.span() * plot.width(), 1.0, 30.0);
        for (const ChartMarks::Mark& m : drawn) {
            const ChartDataPoint& p = s->dataPoints()[m.index];
            const double open = p.value("Open"), close = p.value("Close");
            const double x = chart->pixelForPoint(s, m.index).x();
            const QString where = QStringLiteral("candle %1").arg(m.index);
            // For candles this flag means falling. A candle that closes where it opened is not
            // falling and is painted with the rising ones.
            QCOMPARE(m.belowBaseline, close < open);
            QVERIFY2(std::abs(m.rect.center().x() - x) < 1e-6, qPrintable(where));
            QVERIFY2(std::abs(m.rect.width() - width) < 1e-6, qPrintable(where));
            QVERIFY2(std::abs(m.rect.top() - yOf(std::max(open, close))) < 1e-6, qPrintable(where));
            QVERIFY2(std::abs(m.rect.bottom() - yOf(std::min(open, close))) < 1e-6, qPrintable(where));
            // Wicks run up to the high and down to the low from the body's
            // middle; a high or low at the body's edge has none.
            QCOMPARE(m.upperWick.isNull(), p.value("High") == std::max(open, close));
            QCOMPARE(m.lowerWick.isNull(), p.value("Low") == std::min(open, close));
            for (const QLineF& wick : {m.upperWick, m.lowerWick})
                if (!wick.isNull()) {
                    QVERIFY2(std::abs(wick.x1() - x) < 1e-6 && std::abs(wick.x2() - x) < 1e-6, qPrintable(where));
                }
            // A wick is stored from top to bottom. The upper one starts at the high and ends
            // exactly on the body's top edge, the lower one starts exactly on the bottom edge and
            // ends at the low.
            if (!m.upperWick.isNull()) {
                QVERIFY2(std::abs(m.upperWick.y1() - yOf(p.value("High"))) < 1e-6, qPrintable(where));
                QCOMPARE(m.upperWick.y2(), m.rect.top());
            }
            if (!m.lowerWick.isNull()) {
                QCOMPARE(m.lowerWick.y1(), m.rect.bottom());
                QVERIFY2(std::abs(m.lowerWick.y2() - yOf(p.value("Low"))) < 1e-6, qPrintable(where));
            }
        }
        shoot(chart.get(), QStringLiteral("chart-candles-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    }

    // The pixels: a rising body in the rising colour, a falling one in the
    // falling colour, wicks in the stick colour, nothing past the plot's
    // clip, and nothing at all from a hidden series.
    void candlesPaintTheirLook_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    void candlesPaintTheirLook()
    {
        QFETCH(bool, shown);
        // The three colours lie far apart, so a pixel within a distance of 2 of one of them cannot
        // be taken for another.
        const QColor rise(220, 30, 30), fall(30, 200, 60), stick(40, 80, 250);
        auto* dates = new DateTimeAxis();
        dates->setDefaultRange(day(10), day(20));
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 200));
        source = std::make_unique<ChartTestSource>();
        source->points = {candles(30)};
        source->makeSeries = [&](int) {
            CandlestickSeries* c = flatCandles(rise, fall);
            c->style()->setValue("stickColor", stick);
            // Three pixels wide, so the sampled position still hits the stick after it is rounded
            // to a whole pixel.
            c->style()->setValue("stickWidth", 3);
            return c;
        };
        chart->setDataSource(source.get());
        chart->setXAxis(dates);
        chart->setYAxis(new NumberAxis());
        chart->show();
        chart->layoutIfNeeded();
        ChartSeries* s = chart->series().first();
        chart->marks(s)->setShown(shown);
        const QImage shot = shoot(chart.get(), QStringLiteral("chart-candles-look-%1").arg(QTest::currentDataTag()));
        const QRectF plot = chart->plotArea();
        // Positions from the plot are in the drawing surface's coordinates while the picture shows
        // the whole chart, so they are mapped from the one to the other before a pixel is read.
        const auto pixel = [&](const QPointF& at) {
            return shot.pixelColor(chart->drawingSurface()->mapTo(chart.get(), at.toPoint()));
        };
        int bodies = 0;
        // Walks the whole series and not just the placed marks, so candles that should have left
        // no trace are looked at as well.
        for (int k = 0; k < s->dataPoints().size(); ++k) {
            const ChartDataPoint& p = s->dataPoints()[k];
            const QPointF close = chart->pixelForPoint(s, k);
            // pixelForPoint() gives the close; the open is reached from there. A rising candle
            // closes 1 above its open, so the open lies 1 / span of the plot's height further
            // down. For a falling candle the difference is negative and the open lies higher.
            const double yOpen = close.y() + (p.value("Close") - p.value("Open")) / chart->yAxis()->range().span() * plot.height();
            const QPointF body(close.x(), (close.y() + yOpen) / 2);
            const double yHigh = plot.bottom() - (p.value("High") - chart->yAxis()->range().minimum()) / chart->yAxis()->range().span() * plot.height();
            // Halfway between the high and the upper edge of the body, which is the smaller y of
            // open and close. There the stick is not covered by the body.
            const QPointF wick(close.x(), (yHigh + std::min(close.y(), yOpen)) / 2);
            const QColor look = p.value("Close") >= p.value("Open") ? rise : fall;
            const QString where = QStringLiteral("candle %1").arg(k);
            // Keeps 4 pixels away from the left and right edges, where a body is partly cut and
            // its middle may fall on the clip.
            if (plot.adjusted(4, 0, -4, 0).contains(body)) {
                ++bodies;
                // Compares the match with the shown flag, so the hidden row must fail to find the
                // colours at the same places where the shown row finds them.
                QVERIFY2((colourDistance(pixel(body), look) <= 2) == shown, qPrintable(where + " " + pixel(body).name()));
                QVERIFY2((colourDistance(pixel(wick), stick) <= 2) == shown, qPrintable(where + " " + pixel(wick).name()));
            } else if (body.x() < plot.left() - 8 && body.x() > 0) {
                // Left of the clip, which is the plot grown by the pen's width.
                QVERIFY2(colourDistance(pixel(body), look) > 40, qPrintable(where));
            }
        }
        // The view from day 10 to day 20 has eleven candles; those on day 10 and day 20 sit on the
        // edges and are left out, so 11 to 19 remain. Without this count the test could pass
        // having looked at nothing.
        QVERIFY(bodies >= 9);
    }

    // A date axis may end at the newest candle: that candle shows whole, its
    // body reaching past the plot's end into the margin. A candle whose
    // middle lies past the end is cut at the plot, as ever.
    void candleOnTheEndShowsWhole_data()
    {
        // Ten candles stand on days 0 to 9. With the end at 9.0 the newest has its middle exactly
        // on the plot's end and must be whole; at 8.8 its middle is 0.2 days outside and it must
        // be cut.
        QTest::addColumn<double>("end"); // the axis's end, in days after the first candle
        QTest::addColumn<bool>("whole");
        QTest::newRow("ending at the newest") << 9.0 << true;
        QTest::newRow("ending before the newest's middle") << 8.8 << false;
    }
    void candleOnTheEndShowsWhole()
    {
        QFETCH(double, end);
        QFETCH(bool, whole);
        const QColor rise(220, 30, 30), fall(30, 200, 60);
        auto* dates = new DateTimeAxis();
        dates->setDefaultRange(ChartRange(day(0).toSecsSinceEpoch() - 86400.0, day(0).toSecsSinceEpoch() + end * 86400.0));
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 200));
        source = std::make_unique<ChartTestSource>();
        source->points = {candles(10)};
        source->makeSeries = [&](int) { return flatCandles(rise, fall); };
        chart->setDataSource(source.get());
        chart->setXAxis(dates);
        chart->setYAxis(new NumberAxis());
        chart->show();
        chart->layoutIfNeeded();
        ChartSeries* s = chart->series().first();
        const QImage shot = shoot(chart.get(), QStringLiteral("chart-candle-on-the-end-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        const QRectF plot = chart->plotArea();
        ChartMarks::Mark newest;
        // Candle 9 is looked up by its index, and the comparison after the loop fails if it was
        // not placed at all.
        for (const ChartMarks::Mark& m : chart->marks(s)->drawnMarks())
            if (m.index == 9)
                newest = m;
        QCOMPARE(newest.index, 9);
        // Wide enough for a pixel of its body to lie clearly past the plot's end.
        QVERIFY2(newest.rect.right() > plot.right() + 6, qPrintable(QString::number(newest.rect.right() - plot.right())));
        // Three pixels in from the body's right edge, and so still more than 3 past the plot's
        // end: inside the body, outside the plot.
        const QPointF past(newest.rect.right() - 3, newest.rect.center().y());
        // Candle 9 is odd and therefore falls, so the colour sought is the falling one in both
        // rows.
        const QColor look = s->dataPoints()[9].value("Close") >= s->dataPoints()[9].value("Open") ? rise : fall;
        const QColor pixel = shot.pixelColor(chart->drawingSurface()->mapTo(chart.get(), past.toPoint()));
        QVERIFY2((colourDistance(pixel, look) <= 2) == whole, qPrintable(pixel.name()));
    }

    // A titled series keeps its legend entry although Qt draws none of its marks.
    void titledMarksKeepTheirLegendEntry_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inLegend");
        QTest::newRow("columns") << int(Kind::Column) << true;
        QTest::newRow("points") << int(Kind::Scatter) << true;
        QTest::newRow("columns left out") << int(Kind::Column) << false;
    }
    void titledMarksKeepTheirLegendEntry()
    {
        QFETCH(int, kind);
        QFETCH(bool, inLegend);
        showTitled(Kind(kind), categoryPoints({3, 4, 5}), QStringLiteral("净值"), inLegend);
        QStringList labels;
        // A null series asks Qt's legend for the markers of all series together, so an entry too
        // many would show as well as one that is gone.
        for (QLegendMarker* m : chart->qtChart()->legend()->markers(nullptr))
            labels << m->label();
        QCOMPARE(labels, inLegend ? QStringList{QStringLiteral("净值")} : QStringList{});
        // The entry draws nothing in the plot: the chart's own item does.
        QCOMPARE(qtItems(chart.get()), 3);
    }

    // A line breaks off at a point without a value (none handed, NaN or an
    // infinity) and starts again after it: drawn across, the gap would read
    // as a value on the line. A point alone between gaps is a dot.
    void lineBreaksOffWhereAPointHasNoValue_data()
    {
        // Gaps lists the points next to which the picture is searched for a stray line, dots the
        // points that must appear although no line reaches them. A point without a value at the
        // very start is not in gaps, as no line could come from its left.
        QTest::addColumn<QVariantList>("values"); // an invalid variant: no value
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QList<int>>("dots");
        const QVariant none;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("a gap between two stretches") << QVariantList{2.0, 2.0, none, 2.0, 2.0} << QList<int>{2} << QList<int>{};
        QTest::newRow("NaN") << QVariantList{2.0, 2.0, nan, 2.0, 2.0} << QList<int>{2} << QList<int>{};
        QTest::newRow("an infinity") << QVariantList{2.0, 2.0, -inf, 2.0, 2.0} << QList<int>{2} << QList<int>{};
        QTest::newRow("two days in a row") << QVariantList{2.0, none, none, 2.0, 2.0} << QList<int>{1, 2} << QList<int>{};
        QTest::newRow("points alone between gaps") << QVariantList{2.0, none, 2.0, none, 2.0} << QList<int>{1, 3}
                                                   << QList<int>{0, 2, 4};
        // The first point has no value, so the second has no neighbour to be joined to and must be
        // painted as a dot.
        QTest::newRow("a point after a gap at the start") << QVariantList{none, 2.0} << QList<int>{} << QList<int>{1};
    }
    void lineBreaksOffWhereAPointHasNoValue()
    {
        QFETCH(QVariantList, values);
        QFETCH(QList<int>, gaps);
        QFETCH(QList<int>, dots);
        QList<ChartDataPoint> points;
        for (qsizetype i = 0; i < values.size(); ++i)
            points << ChartDataPoint(QStringLiteral("c%1").arg(i), values[i]);
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 200));
        source = std::make_unique<ChartTestSource>();
        source->points = {points};
        source->makeSeries = [](int) {
            auto* line = new LineSeries();
            line->style()->setValue("lineColor", QColor(Qt::red));
            line->style()->setValue("lineWidth", 2);
            return line;
        };
        chart->setDataSource(source.get());
        chart->setXAxis(new CategoryAxis());
        chart->setYAxis(new NumberAxis());
        chart->show();
        chart->layoutIfNeeded();
        const QImage shot = shoot(chart.get(), QStringLiteral("chart-line-gap-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        const QPoint origin = chart->drawingSurface()->mapTo(chart.get(), QPoint(0, 0));
        const QRectF plot = chart->plotArea().translated(origin);
        const ChartRange x = chart->xAxis()->range();
        // Computes a point's x from the axis range, because pixelForPoint() gives a null position
        // for a point without a value and the search needs to know where that gap is.
        const auto xOf = [&](int i) { return plot.left() + (i - x.minimum()) / x.span() * plot.width(); };
        // Loose limits, so that pixels softened by antialiasing still count as red.
        const auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
        for (int i : gaps) {
            // Looks 6 pixels to each side of the gap through the full height of the plot. A line
            // drawn across would have to pass both columns, at whatever height it ran.
            for (double dx : {-6.0, 6.0}) {
                int reds = 0;
                for (int y = int(plot.top()); y <= int(plot.bottom()); ++y)
                    reds += red(shot.pixelColor(int(xOf(i) + dx), y));
                QVERIFY2(reds == 0, qPrintable(QStringLiteral("the line crosses point %1 at x %2").arg(i).arg(xOf(i) + dx)));
            }
        }
        ChartSeries* s = chart->series().value(0);
        QVERIFY(s);
        // NaN and the infinities are valid variants, so for them the gaps list decides; an invalid
        // variant is recognised by itself, which also covers the row that starts with one.
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(chart->pixelForPoint(s, i).isNull(), gaps.contains(i) || !values[i].isValid());
        for (int i : dots) {
            const QPoint at = (chart->pixelForPoint(s, i) + origin).toPoint();
            int reds = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    reds += red(shot.pixelColor(at + QPoint(dx, dy)));
            // Five of the nine pixels around the point must be red, which allows for a round dot
            // with soft corners but not for a stray pixel.
            QVERIFY2(reds >= 5, qPrintable(QStringLiteral("point %1 is not drawn").arg(i)));
        }
    }

    // Names come from outside: each is drawn as written, markup and
    // entities too, on the category axis and in the legend.
    void outsideNamesAreDrawnAsWritten_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("columns") << int(Kind::Column);
        QTest::newRow("line") << int(Kind::Line);
        QTest::newRow("points") << int(Kind::Scatter);
    }
    void outsideNamesAreDrawnAsWritten()
    {
        QFETCH(int, kind);
        // One name with a tag pair, one with an entity and one with a line break. Read as markup
        // they would appear as a bold character, as a<b and as two lines.
        const QStringList names{QStringLiteral("<b>粗</b>"), QStringLiteral("a&lt;b"), QStringLiteral("x<br>y")};
        const QString title = QStringLiteral("<i>净值</i> &amp;");
        QList<ChartDataPoint> points;
        for (qsizetype i = 0; i < names.size(); ++i)
            points << ChartDataPoint(names[i], double(3 + i));
        showTitled(Kind(kind), points, title, true);
        QVERIFY(chart->qtChart()->scene());

        QStringList drawn;
        // Chart labels are text items among many other kinds in the scene. QGraphicsItem is not a
        // QObject, so qobject_cast cannot be used on it and dynamic_cast picks the text items out.
        for (QGraphicsItem* item : chart->qtChart()->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                drawn << text->toPlainText();
        for (const QString& name : names)
            QVERIFY2(drawn.contains(name), qPrintable(name + QStringLiteral(" is drawn as: ") + drawn.join(QLatin1Char('|'))));
        // The legend, hidden here, draws its entry's label as the axis does.
        const QList<QLegendMarker*> markers = chart->qtChart()->legend()->markers();
        QCOMPARE(markers.size(), 1);
        // The marker holds its label as markup. Reading it as HTML and taking the plain text
        // repeats what drawing does, and the result must be the title as it was given.
        QCOMPARE(QTextDocumentFragment::fromHtml(markers.first()->label()).toPlainText(), title);
    }

    // A name too long for its slot is drawn shortened inside the chart, on
    // the first column as on the last one wholly in view (the view shows
    // columns 0 to 5, the sixth cut in half), with one column or several.
    void longNamesAreDrawnShortened_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("longOne");
        QTest::newRow("one column") << 1 << 0;
        QTest::newRow("first of three") << 3 << 0;
        // In a view from -0.5 to 5 the slot of column 4 is the last that fits; column 5 is cut in
        // half. The long name goes to column 4, where it is nearest the chart's right side while
        // still having a full slot.
        QTest::newRow("last whole one of six") << 6 << 4;
    }
    void longNamesAreDrawnShortened()
    {
        QFETCH(int, columns);
        QFETCH(int, longOne);
        QList<ChartDataPoint> points;
        // The long name has 300 characters, four Chinese ones followed by 296 letters, far more
        // than a chart 320 pixels wide can show on one line. The others are short and differ by
        // their number.
        for (int i = 0; i < columns; ++i)
            points << ChartDataPoint(i == longOne ? QStringLiteral("持仓名称") + QString(296, QLatin1Char('A')) : QStringLiteral("短%1").arg(i),
                                     double(3 + i));
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-0.5, 5));
        make(Kind::Column, {points}, x);
        const QRectF chartRect = chart->qtChart()->sceneBoundingRect();
        QStringList drawn;
        bool found = false;
        for (QGraphicsItem* item : chart->qtChart()->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            // Text items that are not visible would say nothing about what is drawn, so they are
            // passed over.
            if (!text || !text->isVisible())
                continue;
            drawn << text->toPlainText();
            // Shortening keeps the beginning of a name, so its first two characters identify it;
            // the other columns begin with a different one.
            if (!text->toPlainText().startsWith(QStringLiteral("持仓")))
                continue;
            found = true;
            // The character is the single ellipsis, U+2026, and not three full stops. The next
            // check makes sure the shortened text does not stick out of the chart, as it would if
            // it were centred on an outer column without regard to the edge.
            QVERIFY2(text->toPlainText().endsWith(QChar(0x2026)), qPrintable(text->toPlainText()));
            QVERIFY2(chartRect.contains(text->sceneBoundingRect()), qPrintable(text->toPlainText()));
        }
        QVERIFY2(found, qPrintable(drawn.join(QLatin1Char('|'))));
    }

    void unparsableDateIsSkipped()
    {
        QList<ChartDataPoint> pts = candles(3);
        // After both insertions the source holds: good, bad, bad, good, good. One bad point has an
        // invalid date-time, the other an empty variant, and both must be dropped.
        pts.insert(1, ChartDataPoint::multiValue(QDateTime(), {{"Open", 1}, {"High", 2}, {"Low", 0.5}, {"Close", 1.5}}));
        pts.insert(2, ChartDataPoint::multiValue(QVariant(), {{"Open", 1}, {"High", 2}, {"Low", 0.5}, {"Close", 1.5}}));
        make(Kind::Candle, {pts});
        QCOMPARE(chart->series().first()->dataPoints().size(), 3);
        QCOMPARE(qtItems(chart.get()), 3);
        // The second point that was kept stood at position 3 in the source. Delegate calls and
        // pixelForPoint() work with indexes, so they must not be renumbered when points are
        // dropped.
        QCOMPARE(chart->series().first()->dataPoints().at(1).index(), 3); // indexes stay the data source's
    }

    void labelHookCanBlankDonutSlice()
    {
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 260));
        source = std::make_unique<ChartTestSource>();
        // The values add up to 10001, so the slices are 0.01 and 99.99 percent. Rounded to whole
        // percent they read 0% and 100%.
        source->points = {{ChartDataPoint(100, 1.0), ChartDataPoint(100, 10000.0)}};
        source->makeSeries = [](int) {
            auto* d = new DonutSeries();
            d->setOuterRadius(110);
            d->setInnerRadius(55);
            return d;
        };
        QList<QString> defaults;
        // Runs while the chart prepares a label: the text already set is the default, and whatever
        // the hook leaves is used. The log of defaults also shows one call per slice, in order.
        source->onAlterLabel = [&defaults](Label* label, const ChartDataPoint& p, int) {
            defaults << label->text();
            // Blanks the tiny slice and gives the other two decimals: 10000 / 10001 * 100 is
            // 99.990001, written as 99.99%.
            label->setText(p.yValue().toDouble() < 2.0 ? QString() : QString::asprintf("%.2f%%", float(p.yValue().toDouble() / 10001.0 * 100)));
        };
        chart->setDataSource(source.get());
        chart->setDelegate(source.get());
        chart->show();
        chart->layoutIfNeeded();
        QCOMPARE(defaults, QList<QString>({"0%", "100%"})); // the series' "%.0f%%" before the hook
        DonutRing* ring = chart->donutRing(chart->series().first());
        QVERIFY(ring);
        QCOMPARE(ring->slice(0).label, QString());
        // An empty text switches the label off instead of leaving an empty one that is still
        // marked visible.
        QVERIFY(!ring->slice(0).labelVisible);
        QVERIFY(!ring->labelDrawn(0));
        QCOMPARE(ring->slice(1).label, QStringLiteral("99.99%"));
        QVERIFY(ring->labelDrawn(1));
    }

    void donutSelectionProtrudesAndTurns()
    {
        DonutRing* ring = showDonut({ChartDataPoint(100, 30.0), ChartDataPoint(100, 70.0)}, true);
        QVERIFY(ring);
        // The ring answers in scene coordinates and the tap expects pixels of the drawing surface,
        // so the position is converted on the way.
        QVERIFY(chart->tapAtPixel(chart->drawingSurface()->mapFromScene(ring->sliceMiddle(1))));
        QCOMPARE(source->toggles, 1);
        auto* donut = static_cast<DonutSeries*>(chart->series().first());
        QVERIFY(donut->dataPoints()[1].isSelected());
        QCOMPARE(ring->slice(1).protrusion, 10.0);
        QCOMPARE(ring->slice(0).protrusion, 0.0);
        // The middle of the selected slice now points right (90 degrees from 12 o'clock).
        const double mid = ring->startAngle(1) + ring->angleSpan(1) / 2;
        // Angles may be negative or beyond a full turn. Adding 720 before taking the remainder
        // brings them into 0 to 360 as long as they are above -720: a middle of -270 becomes 450
        // and then 90.
        QVERIFY2(std::abs(std::fmod(mid + 720.0, 360.0) - 90.0) < 0.5, qPrintable(QString::number(mid)));
        // Standing out, the slice is still where a tap finds it.
        QCOMPARE(ring->sliceAt(ring->sliceMiddle(1)), 1);
        // The middle is asked for again because the slice has turned and moved outwards since the
        // first tap. A second tap on a selected slice takes the selection back.
        QVERIFY(chart->tapAtPixel(chart->drawingSurface()->mapFromScene(ring->sliceMiddle(1))));
        QVERIFY(!donut->dataPoints()[1].isSelected());
        QCOMPARE(ring->slice(1).protrusion, 0.0);
    }

    // Taps through the drawing surface, as a finger gives them: one at a
    // slice's middle selects that slice, one in the hole or outside the ring
    // selects nothing; a series without selection ignores taps.
    void donutTapHitsTheSliceUnderIt_data()
    {
        // For the hole and the outside the slice column is -1 and is not read. An expected value
        // of -1 means that nothing may be selected.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("slice");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<int>("expected");
        QTest::newRow("first slice") << "middle" << 0 << true << 0;
        // 3 of 100 gives a span of 10.8 degrees, the narrowest slice here, so a small error in the
        // angle would select a neighbour.
        QTest::newRow("thin slice") << "middle" << 1 << true << 1;
        QTest::newRow("last slice") << "middle" << 3 << true << 3;
        QTest::newRow("hole") << "hole" << -1 << true << -1;
        QTest::newRow("outside the ring") << "outside" << -1 << true << -1;
        QTest::newRow("not selectable") << "middle" << 2 << false << -1;
    }
    void donutTapHitsTheSliceUnderIt()
    {
        QFETCH(QString, where);
        QFETCH(int, slice);
        QFETCH(bool, selectable);
        QFETCH(int, expected);
        Clock::setInstantAnimations(true);
        DonutRing* ring = showDonut({ChartDataPoint(100, 40.0), ChartDataPoint(100, 3.0), ChartDataPoint(100, 27.0),
                                     ChartDataPoint(100, 30.0)}, selectable);
        QVERIFY(ring);
        QCOMPARE(ring->count(), 4);
        // Qt's geometry: the ring in the middle of the plot, no wider than it, the hole its share.
        const QRectF plot = chart->plotArea();
        QCOMPARE(ring->centre(), plot.center());
        // The requested radius of 110 gives way when half the plot is smaller, so the expected
        // value is taken from the plot. The hole shrinks with it: 55 to 110 is one half, and that
        // ratio is kept.
        QCOMPARE(ring->radius(), std::min({110.0, plot.width() / 2, plot.height() / 2}));
        QCOMPARE(ring->holeRadius(), ring->radius() / 2);
        // Starts as a position inside the hole, half the hole's radius to the right of the centre.
        // The other two cases replace it; the outside one lies 3 pixels below the ring's lowest
        // point.
        QPointF at = ring->centre() + QPointF(ring->holeRadius() / 2, 0);
        if (where == "middle")
            at = ring->sliceMiddle(slice);
        else if (where == "outside")
            at = ring->centre() + QPointF(0, ring->radius() + 3);
        const QPoint pixel = chart->drawingSurface()->mapFromScene(at);
        // Goes through press and release on the chart instead of tapAtPixel(), so the path from
        // mouse event to selection is tested too.
        press(chart.get(), pixel);
        release(chart.get(), pixel);
        ChartSeries* s = chart->series().first();
        // Collects the positions of all selected slices in one string. Two slices selected at once
        // would give, say, 13 and differ from the expected single digit.
        QString selected;
        for (int k = 0; k < s->dataPoints().size(); ++k)
            if (s->dataPoints()[k].isSelected())
                selected += QString::number(k);
        QCOMPARE(selected, expected < 0 ? QString() : QString::number(expected));
        QCOMPARE(source->toggles, expected < 0 ? 0 : 1);
        // With -1 expected no k is equal to it, so all four slices must lie flat in the ring.
        for (int k = 0; k < ring->count(); ++k)
            QCOMPARE(ring->slice(k).protrusion, k == expected ? 10.0 : 0.0);
    }

    // A label is drawn only where its text fits inside its own slice: the
    // thin slices keep their texts but draw none, so no two labels overlap.
    void donutLabelsOfThinSlicesAreNotDrawn()
    {
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 260));
        source = std::make_unique<ChartTestSource>();
        // 66 and 4 side by side, as a book of two large holdings and many small ones gives them.
        QList<ChartDataPoint> points = {ChartDataPoint(100, 66.0), ChartDataPoint(100, 4.0)};
        // The values add up to 100, so each one is its own percentage: 66, 4, ten times 1, and 20.
        // That makes 13 slices, with the small ones at positions 2 to 11.
        for (int i = 0; i < 10; ++i)
            points << ChartDataPoint(100, 1.0);
        points << ChartDataPoint(100, 20.0);
        source->points = {points};
        source->makeSeries = [](int) {
            auto* d = new DonutSeries();
            d->setOuterRadius(110);
            d->setInnerRadius(55);
            return d;
        };
        chart->setDataSource(source.get());
        chart->show();
        chart->layoutIfNeeded();
        DonutRing* ring = chart->donutRing(chart->series().first());
        QVERIFY(ring);
        QCOMPARE(ring->count(), 13);
        QCOMPARE(ring->slice(0).label, QStringLiteral("66%"));
        QCOMPARE(ring->slice(1).label, QStringLiteral("4%"));
        QVERIFY(ring->labelDrawn(0));
        QVERIFY(ring->labelDrawn(12));
        // One percent is 3.6 degrees. Halfway between hole and rim, at a radius of 82.5, that is
        // an arc of about 5 pixels, too narrow for a label.
        for (int k = 2; k < 12; ++k) {
            // labelVisible says the label has a text and is wanted, labelDrawn() whether there is
            // room for it. The thin slices must have the first without the second.
            QVERIFY(ring->slice(k).labelVisible);
            QVERIFY2(!ring->labelDrawn(k), qPrintable(QString::number(k)));
        }
        // Goes through each pair once. A pair passes when one of the two is not drawn or their
        // rectangles are apart; so slice 1, with 4 percent, may draw its label or leave it out.
        for (int a = 0; a < ring->count(); ++a)
            for (int b = a + 1; b < ring->count(); ++b)
                QVERIFY2(!ring->labelDrawn(a) || !ring->labelDrawn(b) || !ring->labelRect(a).intersects(ring->labelRect(b)),
                         qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
        shoot(chart.get(), "chart-donut-thin-slices");
    }

    void panFollowsAxisSwitches_data()
    {
        QTest::addColumn<bool>("xPan");
        QTest::addColumn<bool>("yPan");
        QTest::newRow("x on, y off") << true << false;
        QTest::newRow("x off, y on") << false << true;
        QTest::newRow("both off") << false << false;
    }
    void panFollowsAxisSwitches()
    {
        QFETCH(bool, xPan);
        QFETCH(bool, yPan);
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-0.5, 5));
        x->setEnableGesturePanning(xPan);
        make(Kind::Column, {categoryPoints({5, 6, 7, 8, 9, 10, 11, 12, 13, 14})}, x);
        // The y axis is made inside make(), so its switches are set afterwards, and resetZoom()
        // then puts the new default range into effect. The data reach 14 while 0 to 10 is shown,
        // which leaves y something to pan to.
        chart->yAxis()->setEnableGesturePanning(yPan);
        chart->yAxis()->setDefaultRange(ChartRange(0, 10));
        chart->resetZoom();
        const ChartRange x0 = chart->xAxis()->range(), y0 = chart->yAxis()->range();
        const QPointF c = chart->plotArea().center();
        // One drag moves on both axes at once, 60 pixels left and 40 down. Downwards brings higher
        // values into view, where y still has room.
        drag(chart.get(), c, c + QPointF(-60, 40));
        // The left side is true when the range stayed as it was, and that must be so exactly when
        // panning is off for that axis.
        QCOMPARE(chart->xAxis()->range() == x0, !xPan);
        QCOMPARE(chart->yAxis()->range() == y0, !yPan);
        if (xPan) // dragging left brings later columns in, the width stays
            QVERIFY(chart->xAxis()->range().minimum() > x0.minimum());
        QCOMPARE(chart->xAxis()->range().span(), x0.span());
    }

    void panIsClampedToDefaultAndData()
    {
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-0.5, 5));
        x->setEnableGesturePanning(true);
        make(Kind::Column, {categoryPoints({1, 2, 3, 4, 5, 6, 7, 8})}, x);
        chart->xAxis()->panBy(100);
        // The view spans 5.5 slots and eight columns end at 7.5, so 7.5 - 5.5 gives a start of 2.
        // Both ends stop together: the view keeps its width instead of being squeezed against the
        // limit.
        QCOMPARE(chart->xAxis()->range(), ChartRange(2, 7.5));
        chart->xAxis()->panBy(-100);
        QCOMPARE(chart->xAxis()->range(), ChartRange(-0.5, 5));
    }

    void doubleTapResetsToDefault()
    {
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-0.5, 5));
        x->setEnableGesturePanning(true);
        x->setEnableGestureZooming(true);
        make(Kind::Column, {categoryPoints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}, x);
        chart->setDoubleTapResetsZoom(true);
        const QPointF c = chart->plotArea().center();
        drag(chart.get(), c, c + QPointF(-80, 0));
        chart->zoomAtPixel(c, 2.0);
        // Makes sure that the drag and the zoom really changed the view; otherwise the double tap
        // would have nothing to reset and the last check would pass by itself.
        QVERIFY(chart->xAxis()->range() != ChartRange(-0.5, 5));
        // The event goes to the viewport, the child widget in which a graphics view receives its
        // mouse events.
        QTest::mouseDClick(chart->drawingSurface()->viewport(), Qt::LeftButton, {}, c.toPoint());
        QCOMPARE(chart->xAxis()->range(), ChartRange(-0.5, 5));
    }

    void panToEndShowsNewestPoint()
    {
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-1, 6));
        make(Kind::Line, {categoryPoints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}, x);
        ChartSeries* s = chart->series().first();
        const QRectF plot = chart->plotArea();
        // Point 11 lies past the view of -1 to 6, so its appearance after the pan is the pan's
        // doing.
        QVERIFY(!plot.contains(chart->pixelForPoint(s, 11)));
        chart->xAxis()->panToEnd(true);
        // Twelve points end at 11.5 and the view is 7 wide, so it starts at 4.5. Animations are
        // instant here, so the range can be read straight after the animated call.
        QCOMPARE(chart->xAxis()->range(), ChartRange(4.5, 11.5));
        QVERIFY(plot.contains(chart->pixelForPoint(s, 11)));

        // On a date axis the padding after the newest date stays in view.
        auto* dates = new DateTimeAxis();
        dates->setRangePaddingHighDays(1);
        dates->setDefaultRange(day(0), day(10));
        // Replaces the chart and its source, so the series pointer taken above is no longer used
        // from here on.
        make(Kind::Candle, {candles(60)}, dates);
        chart->xAxis()->panToEnd(false);
        // The last of 60 candles stands on day(59); one day of padding takes the end to day(60).
        // The width stays at the 10 days of the default range.
        QCOMPARE(chart->xAxis()->range().maximum(), day(60).toMSecsSinceEpoch() / 1000.0);
        QCOMPARE(chart->xAxis()->range().span(), 10 * 86400.0);
    }

    void animatedPanRunsOnTheClock()
    {
        // Takes back what init() set, so that the pan runs as an animation, a thousand times
        // faster than normal.
        Clock::setInstantAnimations(false);
        Clock::setSpeed(1000);
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-1, 6));
        make(Kind::Column, {categoryPoints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}, x);
        chart->xAxis()->panToEnd(true);
        // Ten points end at 9.5 and the view is 7 wide, hence 2.5 to 9.5. The range gets there
        // over several turns of the event loop, which QTRY_COMPARE keeps running while it waits.
        QTRY_COMPARE(chart->xAxis()->range(), ChartRange(2.5, 9.5));
    }

    void crosshairPicksNearestPoint_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("on point 2") << 2 << QPointF(0, 0);
        // The view holds six slots, so a slot is a sixth of the plot's width, and 8 or 9 pixels
        // sideways stay nearer to the target than to its neighbour. The vertical offsets show that
        // the finger need not be on the line.
        QTest::newRow("left of point 5") << 5 << QPointF(-8, 12);
        QTest::newRow("right of point 0") << 0 << QPointF(9, -20);
    }
    void crosshairPicksNearestPoint()
    {
        QFETCH(int, target);
        QFETCH(QPointF, offset);
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-0.5, 5.5));
        make(Kind::Line, {categoryPoints({3, 9, 4, 8, 2, 7})}, x);
        ChartSeries* s = chart->series().first();
        s->setCrosshairEnabled(true);
        QList<ChartDataPoint> shown;
        // Records the point it is asked to show and then lets the base class do its work, so the
        // tooltip still appears and its visibility can be checked.
        struct Tip : CrosshairTooltip
        {
            QList<ChartDataPoint>* log;
            void showDataPoint(const ChartDataPoint& p, ChartSeries* series, ChartView* c) override
            {
                log->append(p);
                CrosshairTooltip::showDataPoint(p, series, c);
            }
        };
        auto* tip = new Tip;
        // The pointer has no initial value, so it must be set before the crosshair first shows a
        // point.
        tip->log = &shown;
        chart->crosshair()->setTooltip(tip);
        const QPointF at = chart->pixelForPoint(s, target) + offset;
        // With the clock on manual, time passes just through advance(). The length of the press no
        // longer depends on how fast the machine runs.
        Clock::setManual(true);
        press(chart.get(), at);
        Clock::advance(0.5); // the long press
        QVERIFY(chart->crosshair()->isShown());
        QCOMPARE(chart->crosshair()->dataPoint().index(), target);
        // A finger that rests on one point must cause one call, not one per tick or event.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().xValue().toString(), QStringLiteral("c%1").arg(target));
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->style(), chart->theme()->crosshairStyle());
        release(chart.get(), at);
        QVERIFY(!chart->crosshair()->isShown());
        QVERIFY(!tip->isVisible());
    }

    void crosshairIgnoresSeriesWithoutIt()
    {
        make(Kind::Column, {categoryPoints({3, 9, 4})});
        // The direct call reports failure, and the long press that follows takes the way through
        // events; both must respect a series whose crosshair is not enabled.
        QVERIFY(!chart->showCrosshairAtPixel(chart->plotArea().center()));
        Clock::setManual(true);
        press(chart.get(), chart->plotArea().center());
        Clock::advance(1.0); // well past a long press
        QVERIFY(!chart->crosshair()->isShown());
        release(chart.get(), chart->plotArea().center());
    }

    // However large or flat the values, a number axis labels a handful of
    // round values inside its range. At 1e17 or 1e308 adding a step to a
    // value changes nothing: an axis that stepped its way to the end of its
    // range never got there, and its labels grew without bound.
    void numberAxisLabelsStayFew_data()
    {
        // The fewest column is a lower bound for the number of labels; the upper bound of 10 is
        // the same for all rows.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("fewest");
        const double largest = std::numeric_limits<double>::max();
        // Past the figure bound every label is the dash, and one dash says it.
        QTest::newRow("flat at 1e308") << int(Kind::Line) << QList<double>{1e308, 1e308, 1e308} << 1;
        // Neighbouring doubles near 1e17 are 16 apart, so adding 1 to such a value gives the same
        // value back.
        QTest::newRow("flat at 1e17") << int(Kind::Line) << QList<double>{1e17, 1e17, 1e17} << 2;
        QTest::newRow("-1e308 to 1e308") << int(Kind::Line) << QList<double>{-1e308, 0, 1e308} << 1;
        // There is no finite double above this one. Widening the range around a flat value must
        // not run into infinity, which the check of the axis's ends at the bottom of the test
        // would catch.
        QTest::newRow("flat at the largest double") << int(Kind::Line) << QList<double>{largest, largest} << 1;
        QTest::newRow("flat at the lowest double") << int(Kind::Line) << QList<double>{-largest} << 1;
        // Narrower than the step any round value can take: one label.
        QTest::newRow("one step of precision at 1e17")
            << int(Kind::Line) << QList<double>{1e17, std::nextafter(1e17, largest)} << 1;
        QTest::newRow("candles flat at 1e308") << int(Kind::Candle) << QList<double>{1e308, 1e308} << 1;
        QTest::newRow("flat at 10") << int(Kind::Line) << QList<double>{10, 10} << 2;
    }
    void numberAxisLabelsStayFew()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, values);
        QFETCH(int, fewest);
        QList<ChartDataPoint> points;
        for (int i = 0; i < values.size(); ++i) {
            const double v = values[i];
            // A flat candle has the same value for all four prices and stands on a date; the other
            // kind uses a category. Both give a y range without height, which the axis has to
            // widen.
            points << (Kind(kind) == Kind::Candle
                           ? ChartDataPoint::multiValue(day(i), {{"Open", v}, {"High", v}, {"Low", v}, {"Close", v}})
                           : ChartDataPoint(QStringLiteral("c%1").arg(i), v));
        }
        make(Kind(kind), {points});
        QCOMPARE(chart->series().first()->dataPoints().size(), values.size());
        auto* axis = qobject_cast<QCategoryAxis*>(chart->qtChart()->axes(Qt::Vertical).first());
        QVERIFY(axis);
        const QStringList labels = axis->categoriesLabels();
        QVERIFY2(labels.size() >= fewest && labels.size() <= 10, qPrintable(labels.join(QLatin1Char(' '))));
        // Minus infinity lies below any finite position, so the first label passes the comparison
        // and later ones must lie strictly above the one before.
        double previous = -std::numeric_limits<double>::infinity();
        // Not anchored, so it finds 13 digits in a row anywhere in the label. Static, so the
        // pattern is compiled once for all rows.
        static const QRegularExpression thirteenDigits(QStringLiteral("\\d{13}"));
        for (const QString& label : labels) {
            QVERIFY2(!label.contains(QLatin1String("inf")) && !label.contains(QLatin1String("nan")), qPrintable(label));
            // Within the figure bound: at most twelve digits, or the dash.
            QVERIFY2(!thirteenDigits.match(label).hasMatch(), qPrintable(label));
            // The height at which the label stands, which has to lie within the ends of the axis.
            // A label outside would be drawn at the plot's edge, away from its value.
            const double at = axis->endValue(label);
            QVERIFY2(at > previous, qPrintable(label));
            QVERIFY2(at >= axis->min() && at <= axis->max(), qPrintable(label));
            previous = at;
        }
        QVERIFY(std::isfinite(axis->min()) && std::isfinite(axis->max()) && axis->min() < axis->max());
        shoot(chart.get(), QStringLiteral("chart-axis-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    }

    // A format with few decimals writes close round values alike: the axis
    // labels fewer of them rather than one figure at two heights.
    void numberLabelsNeverRepeat_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("format");
        // Round values 0.002 apart show the problem: 1.232 and 1.234 are both written 1.23. In the
        // other row 0 and 0.5 would both read 0.
        QTest::newRow("net values under %.2f") << QList<double>{1.2201, 1.2345, 1.2543, 1.2401} << "%.2f";
        QTest::newRow("small amounts under %.0f") << QList<double>{0, 1, 3} << "%.0f";
    }
    void numberLabelsNeverRepeat()
    {
        QFETCH(QList<double>, values);
        QFETCH(QString, format);
        QList<ChartDataPoint> points;
        for (int i = 0; i < values.size(); ++i)
            points << ChartDataPoint(QStringLiteral("c%1").arg(i), values[i]);
        // Taller than the other charts, so the axis has room for more labels and is more likely to
        // pick values that the format cannot tell apart.
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 320));
        source = std::make_unique<ChartTestSource>();
        source->points = {points};
        source->makeSeries = [](int) { return newSeries(Kind::Line); };
        chart->setDataSource(source.get());
        chart->setXAxis(new CategoryAxis());
        auto* y = new NumberAxis();
        y->setLabelFormat(format);
        chart->setYAxis(y);
        chart->show();
        chart->layoutIfNeeded();
        auto* axis = qobject_cast<QCategoryAxis*>(chart->qtChart()->axes(Qt::Vertical).first());
        QVERIFY(axis);
        QStringList shown;
        // Zero-width spaces are taken out first. They make labels differ for Qt while the reader
        // still sees the same figure twice. The loop takes a copy of each label because remove()
        // changes it.
        for (QString label : axis->categoriesLabels())
            shown << label.remove(QChar(0x200B));
        // Leaving out all labels but one would also avoid repeats; two at least must remain so
        // that the axis can be read.
        QVERIFY2(shown.size() >= 2, qPrintable(shown.join(QLatin1Char(' '))));
        QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()).size(), shown.size());
    }

    void numberLabelsFollowTheFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("%.0f currency") << "%.0f" << int(NumberAxis::CurrencyStyle) << 12.7 << "13";
        // A doubled percent sign in the format is written as one, and the value itself is not
        // multiplied.
        QTest::newRow("%.0f%% rates") << "%.0f%%" << int(NumberAxis::NoStyle) << 17.0 << "17%";
        QTest::newRow("%.2f") << "%.2f" << int(NumberAxis::CurrencyStyle) << 8.5 << "8.50";
        // A format of one's own overrides the percent style's scaling: 12500 stays 12500. Without
        // a format the style multiplies by 100, which the later percent rows rely on.
        QTest::newRow("percent style with %.0f keeps the value") << "%.0f" << int(NumberAxis::PercentStyle) << 12500.0 << "12500";
        // Printing with such a format would read an argument that was not passed, and %s would
        // take a number for a pointer. The axis falls back to its default writing instead.
        QTest::newRow("format reading two values is refused") << "%f %f" << int(NumberAxis::NoStyle) << 2.5 << "2.5";
        QTest::newRow("string format is refused") << "%s" << int(NumberAxis::NoStyle) << 2.0 << "2";
        // A label that reads as zero is not signed.
        QTest::newRow("%.2f just below zero") << "%.2f" << int(NumberAxis::NoStyle) << -0.001 << "0.00";
        QTest::newRow("currency just below zero") << "" << int(NumberAxis::CurrencyStyle) << -0.004 << "0.00";
        // -0.004 is -0.4 percent and rounds to zero, so the sign must go. The sign is judged by
        // the written text and not by the value: -0.01 under %.2f still shows a digit other than 0
        // and keeps it.
        QTest::newRow("percent just below zero") << "" << int(NumberAxis::PercentStyle) << -0.004 << "0%";
        QTest::newRow("negative zero") << "" << int(NumberAxis::NoStyle) << -0.0 << "0";
        QTest::newRow("a small loss keeps its sign") << "%.2f" << int(NumberAxis::NoStyle) << -0.01 << "-0.01";
        QTest::newRow("an exponent keeps its sign") << "" << int(NumberAxis::NoStyle) << -1e-5 << "-1e-05";
        // A label is a figure: past the figure bound it is a dash, however
        // short its format would write it.
        QTest::newRow("%.0f%% at 1e17") << "%.0f%%" << int(NumberAxis::NoStyle) << 2e16 << "--";
        QTest::newRow("%.0f at 1e308") << "%.0f" << int(NumberAxis::NoStyle) << 1e308 << "--";
        QTest::newRow("%.0f at -1e308") << "%.0f" << int(NumberAxis::NoStyle) << -1e308 << "--";
        QTest::newRow("twelve digits") << "%.0f" << int(NumberAxis::NoStyle) << 999999999999.0 << "999999999999";
        // The value itself is below 1e12, but %.0f rounds it up to 1000000000000, which has 13
        // digits. The bound therefore has to be applied to the rounded figure.
        QTest::newRow("rounded to thirteen digits") << "%.0f" << int(NumberAxis::NoStyle) << 999999999999.5 << "--";
        QTest::newRow("an exponent past the bound") << "" << int(NumberAxis::NoStyle) << 1e13 << "--";
        QTest::newRow("%e past the bound") << "%e" << int(NumberAxis::NoStyle) << 1e15 << "--";
        // The percent style makes 1e10 into 1e12, one digit too many. Testing the bound before the
        // multiplication would let it through.
        QTest::newRow("percent style past the bound") << "" << int(NumberAxis::PercentStyle) << 1e10 << "--";
        QTest::newRow("decimal style past the bound") << "" << int(NumberAxis::DecimalStyle) << -2e12 << "--";
    }
    void numberLabelsFollowTheFormat()
    {
        QFETCH(QString, format);
        QFETCH(int, style);
        QFETCH(double, value);
        QFETCH(QString, text);
        // Formatting depends on the axis's own settings alone, so no chart or data is needed.
        NumberAxis axis;
        axis.setLabelFormat(format);
        axis.setNumberStyle(NumberAxis::NumberStyle(style));
        QCOMPARE(axis.formatLabel(value), text);
    }

    void destroyedDataSourceIsNotCalled()
    {
        make(Kind::Column, {categoryPoints({1, 2, 3})});
        // Destroys the source while the chart still refers to it, the reverse of the usual order.
        // The reload that follows must notice this and render an empty chart without calling into
        // it.
        source.reset();
        chart->reloadData();
        chart->redraw();
        chart->layoutIfNeeded();
        QCOMPARE(chart->series().size(), 0);
    }

    void darkThemeShots()
    {
        // Candles: a rising body takes the rising colour, a falling one the falling colour.
        auto* dates = new DateTimeAxis();
        dates->setRangePaddingHighDays(1);
        // One day before the first of the 30 candles and one after the last, so none of them is
        // cut by the plot's sides.
        dates->setDefaultRange(day(-1), day(30));
        dates->style()->child("majorGridLineStyle")->setValue("showMajorGridLines", true);
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 200));
        source = std::make_unique<ChartTestSource>();
        source->points = {candles(30)};
        source->makeSeries = [](int) {
            auto* c = new CandlestickSeries();
            c->style()->setValue("risingColor", QColor(Qt::red));
            c->style()->setValue("fallingColor", QColor(Qt::green));
            // The second colour turns the body into a gradient, so a sampled pixel is somewhere
            // between the two colours and is tested with colourBetween() instead of for one exact
            // colour.
            c->style()->setValue("risingColorGradient", QColor(217, 73, 45));
            c->style()->setValue("fallingColorGradient", QColor(75, 170, 37));
            c->style()->setValue("outlineWidth", 0);
            c->style()->setValue("stickWidth", 1);
            return c;
        };
        chart->setDataSource(source.get());
        chart->setXAxis(dates);
        auto* y = new NumberAxis();
        y->style()->child("majorGridLineStyle")->setValue("showMajorGridLines", true);
        chart->setYAxis(y);
        chart->show();
        chart->layoutIfNeeded();
        QImage shot = shoot(chart.get(), "chart-candle-dark");
        ChartSeries* s = chart->series().first();
        // Candle 4 is even and rises, candle 5 is odd and falls, so one of each is sampled.
        for (int i : {4, 5}) {
            const ChartDataPoint& p = s->dataPoints()[i];
            const QPointF close = chart->pixelForPoint(s, i);
            // As the middle of the body is wanted, the open's y is derived from the close's: their
            // difference in value over the span, times the plot's height.
            const double yOpen = close.y() + (p.value("Close") - p.value("Open")) / chart->yAxis()->range().span() * chart->plotArea().height();
            const QPoint body = chart->drawingSurface()->mapTo(chart.get(), QPointF(close.x(), (close.y() + yOpen) / 2).toPoint());
            const QColor px = shot.pixelColor(body);
            if (p.value("Close") > p.value("Open"))
                QVERIFY2(colourBetween(px, Qt::red, QColor(217, 73, 45)), qPrintable(px.name()));
            else
                QVERIFY2(colourBetween(px, Qt::green, QColor(75, 170, 37)), qPrintable(px.name()));
        }

        // Columns: above 0 the gain colours, below it the loss colours.
        auto* x = new CategoryAxis();
        x->setDefaultRange(ChartRange(-1, 6));
        make(Kind::Column, {{ChartDataPoint("2013-05-02", -10000.0), ChartDataPoint("2013-05-02", 4000.0),
                                ChartDataPoint("2013-06-11", 8000.0), ChartDataPoint("2013-08-30", -3000.0),
                                ChartDataPoint("2013-09-12", 12000.0)}},
            x, QSize(480, 255)); // the landscape cash-flow chart's size
        // make() has already rendered these points as plain columns. Changing the function alone
        // does nothing; reloadData() below makes the chart ask for its series again, where a
        // redraw alone would keep the old ones.
        source->makeSeries = [](int) {
            auto* c = new ColumnSeries();
            c->style()->setValue("areaColor", QColor(255, 0, 0));
            c->style()->setValue("areaColorGradient", QColor(150, 14, 14));
            c->style()->setValue("areaColorBelowBaseline", QColor(0, 224, 47));
            c->style()->setValue("areaColorGradientBelowBaseline", QColor(0, 148, 0));
            c->style()->setValue("lineWidth", 0);
            return c;
        };
        chart->reloadData();
        chart->redraw();
        chart->layoutIfNeeded();
        shot = shoot(chart.get(), "chart-column-dark");
        s = chart->series().first();
        // Position 0 holds -10000 and position 2 holds 8000, one column on each side of the
        // baseline.
        for (int i : {0, 2}) {
            const QPointF top = chart->pixelForPoint(s, i);
            // The y of value 0, where a column starts. Halfway from there to the value's end lies
            // the middle of the column, whichever side it is on.
            const double zeroY = chart->plotArea().bottom() - (0 - chart->yAxis()->range().minimum()) / chart->yAxis()->range().span() * chart->plotArea().height();
            const QPoint mid = chart->drawingSurface()->mapTo(chart.get(), QPointF(top.x(), (top.y() + zeroY) / 2).toPoint());
            const QColor px = shot.pixelColor(mid);
            if (i == 2)
                QVERIFY2(colourBetween(px, QColor(255, 0, 0), QColor(150, 14, 14)), qPrintable(px.name()));
            else
                QVERIFY2(colourBetween(px, QColor(0, 224, 47), QColor(0, 148, 0)), qPrintable(px.name()));
        }

        // Line with a gradient area.
        auto* lx = new CategoryAxis();
        lx->setDefaultRange(ChartRange(-1, 6));
        make(Kind::Line, {{ChartDataPoint("03-01", 6.2), ChartDataPoint("03-02", 12.2), ChartDataPoint("03-03", 8.0),
                              ChartDataPoint("03-04", -2.5), ChartDataPoint("03-05", 5.1)}},
            lx);
        source->makeSeries = [](int) {
            auto* l = new LineSeries();
            const QColor purple = QColor::fromRgbF(0.412f, 0.347f, 0.653f);
            l->style()->setValue("lineColor", purple);
            l->style()->setValue("areaColor", purple);
            l->style()->setValue("showFill", true);
            l->style()->child("pointStyle")->setValue("showPoints", false);
            return l;
        };
        // The range -7 to 17 is wider than the data, -2.5 to 12.2, so line and fill stay clear of
        // the plot's top and bottom. It takes effect with the reload below.
        chart->yAxis()->setDefaultRange(ChartRange(-7, 17));
        chart->reloadData();
        chart->redraw();
        chart->layoutIfNeeded();
        shoot(chart.get(), "chart-line-dark");

        // Donut with labels, one slice selected.
        chart = std::make_unique<ChartView>(QRect(0, 0, 320, 266));
        source = std::make_unique<ChartTestSource>();
        // The values add up to 10001. The slice of 1 loses its label through the hook, and 5200 /
        // 10001 * 100 is written as 51.99%.
        source->points = {{ChartDataPoint(100, 1.0), ChartDataPoint(100, 5200.0), ChartDataPoint(100, 3100.0),
            ChartDataPoint(100, 1700.0)}};
        source->makeSeries = [](int) {
            auto* d = new DonutSeries();
            d->setOuterRadius(110);
            d->setInnerRadius(55);
            d->setSelectionMode(ChartSeries::SelectionPointSingle);
            d->setSelectedPosition(0.0);
            d->selectedStyle()->setValue("protrusion", 10);
            return d;
        };
        source->onAlterLabel = [](Label* label, const ChartDataPoint& p, int) {
            label->setText(p.yValue().toDouble() < 2.0 ? QString() : QString::asprintf("%.2f%%", p.yValue().toDouble() / 10001.0 * 100));
        };
        chart->setDataSource(source.get());
        chart->setDelegate(source.get());
        chart->setTitle(QStringLiteral("持仓分布与收益"));
        chart->show();
        chart->layoutIfNeeded();
        DonutRing* ring = chart->donutRing(chart->series().first());
        // Taken once and used for press and release alike. The slice turns and moves outwards when
        // it is selected, so its middle afterwards would be another position.
        const QPointF middle = chart->drawingSurface()->mapFromScene(ring->sliceMiddle(2));
        press(chart.get(), middle);
        release(chart.get(), middle);
        QVERIFY(chart->series().first()->dataPoints()[2].isSelected());
        shoot(chart.get(), "chart-donut-dark");
    }
};

// The class has Q_OBJECT and is defined in this source file, so moc's output for it is included
// below, after the full definition.
TESSALY_TEST_MAIN(TestChartView)
#include "tst_chartview.moc"
