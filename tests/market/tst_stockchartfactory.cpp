/*
 * Checks the charts that StockChartFactory builds and the Datasource that fills them. The factory
 * tests ask for a chart or a single series and read back its axes, styles and gesture flags. The
 * datasource tests put records into a Datasource, hand it to a chart and lay the chart out, which
 * makes the chart ask for its series and points and lets the source set both axis windows. One
 * test calls the source directly, without a layout, to see what it answers for each series and
 * point index.
 */
#include "Clock.h"
#include "Datasource.h"
#include "StockChartFactory.h"
#include "TYSecurity.h"
#include "TestEnv.h"
#include "charts/BandSeries.h"
#include "charts/CandlestickSeries.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/DateTimeAxis.h"
#include "charts/NumberAxis.h"

#include <memory>

namespace {
// The date goes in as text and is not checked here, so a test can pass one that does not parse.
TYSecurity record(const QString& date, double open, double high, double low, double close, double volume = 0)
{
    TYSecurity s;
    s.setDateString(date);
    s.setOpenPrice(open);
    s.setHighPrice(high);
    s.setLowPrice(low);
    s.setClosePrice(close);
    s.setDealsVolume(volume);
    return s;
}

// Local midnight in seconds since the epoch, the unit in which the x axis counts.
double seconds(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0)).toMSecsSinceEpoch() / 1000.0;
}
} // namespace

class TestStockChartFactory : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setInstantAnimations(true); }

    void seriesForKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::newRow("band") << "band" << int(StyleNode::BandSeries);
        QTest::newRow("stock") << "stock" << int(StyleNode::CandlestickSeries);
        QTest::newRow("volume") << "volume" << int(StyleNode::ColumnSeries);
        // -1 stands for no series: keys match by exact letter case.
        QTest::newRow("letter case differs") << "Stock" << -1;
        QTest::newRow("upper case") << "VOLUME" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void seriesForKey()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        std::unique_ptr<ChartView> chart(StockChartFactory::candlestickChartForStockData(QRectF(0, 0, 320, 200)));
        // The series is not added to the chart, so the test owns it; declared after the chart, it
        // is destroyed first.
        std::unique_ptr<ChartSeries> s(StockChartFactory::seriesForKey(chart.get(), key));
        // Nothing below may touch a null series.
        if (kind < 0) {
            QVERIFY(!s);
            return;
        }
        QVERIFY(s);
        QCOMPARE(int(s->kind()), kind);
        if (key == QLatin1String("volume")) {
            // Equal area colours make a flat grey fill, and the line's alpha of 0 leaves the
            // columns without a visible outline.
            QCOMPARE(s->style()->color("areaColor"), QColor::fromRgbF(0.4f, 0.4f, 0.4f));
            QCOMPARE(s->style()->color("areaColorGradient"), QColor::fromRgbF(0.4f, 0.4f, 0.4f));
            QCOMPARE(s->style()->color("lineColor").alpha(), 0);
            QVERIFY(s->animationEnabled());
        }
        if (key == QLatin1String("band")) {
            QCOMPARE(s->entryAnimation(), ChartSeries::EntryFade);
            QCOMPARE(s->style()->settings(), chart->theme()->seriesStyle(StyleNode::BandSeries, 0)->settings());
        }
    }

    void factoryConfiguresTheChart()
    {
        std::unique_ptr<ChartView> chart(StockChartFactory::candlestickChartForStockData(QRectF(0, 0, 320, 200)));
        QCOMPARE(chart->frame(), QRectF(0, 0, 320, 200));
        QVERIFY(chart->doubleTapResetsZoom());
        QCOMPARE(chart->xAxis()->kind(), ChartAxis::DateTime);
        // Five days of room on the high side, 432000 on an axis that counts seconds.
        QCOMPARE(chart->xAxis()->rangePaddingHigh(), 5 * 86400.0);
        QVERIFY(!chart->xAxis()->defaultRange().isValid());
        auto* y = qobject_cast<NumberAxis*>(chart->yAxis());
        QVERIFY(y);
        QCOMPARE(y->defaultRange(), ChartRange(0, 50));
        QCOMPARE(y->formatLabel(12.345), QStringLiteral("12.35"));
        for (ChartAxis* a : {chart->xAxis(), chart->yAxis()})
            QVERIFY(a->enableGesturePanning() && a->enableGestureZooming() && a->enableMomentumPanning()
                && a->enableMomentumZooming());
        QVERIFY(!chart->dataSource());
    }

    void datasourceWindows_data()
    {
        QTest::addColumn<QList<TYSecurity>>("records");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Without records the price axis falls back to 10 to 40.
        QTest::newRow("no records") << QList<TYSecurity>() << 10.0 << 40.0;
        // The window spans the records' lowest low, 8.5, and highest high, 12.0, wherever they
        // stand in the list.
        QTest::newRow("any order") << QList<TYSecurity>{record("20130703", 9, 10.5, 8.9, 10), record("20130701", 9, 12.0, 8.5, 11),
                                          record("20130702", 9.5, 9.8, 9.2, 9.6)}
                                   << 8.5 << 12.0;
    }
    void datasourceWindows()
    {
        QFETCH(QList<TYSecurity>, records);
        QFETCH(double, low);
        QFETCH(double, high);
        std::unique_ptr<ChartView> chart(StockChartFactory::candlestickChartForStockData(QRectF(0, 0, 320, 200)));
        Datasource source;
        source.setStockHistoryRecords(records);
        chart->setDataSource(&source);
        chart->show();
        chart->layoutIfNeeded();
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(chart->series().first()->kind(), StyleNode::CandlestickSeries);
        QCOMPARE(chart->series().first()->dataPoints().size(), records.size());
        QCOMPARE(chart->yAxis()->range(), ChartRange(low, high));
        // The date window is fixed: it ends on 1 July 2013 although one row holds records of 2 and
        // 3 July.
        QCOMPARE(chart->xAxis()->range(), ChartRange(seconds(2006, 1, 1), seconds(2013, 7, 1)));
        // Asked again, the windows are set again.
        chart->yAxis()->setRange(ChartRange(0, 20));
        chart->reloadData();
        chart->redraw();
        chart->layoutIfNeeded();
        QCOMPARE(chart->yAxis()->range(), ChartRange(low, high));
    }

    void datasourcePoints()
    {
        ChartView chart(QRectF(0, 0, 320, 200));
        auto* first = new NumberAxis();
        auto* second = new NumberAxis();
        chart.setYAxis(first);
        chart.addYAxis(second);
        Datasource source;
        source.setStockHistoryRecords({record("20130701", 10.5, 11.236, 10.1, 11, 23500000), record("2013-07-02", 1, 2, 0.5, 1.5)});
        // The chart is told of one series, though the source also answers for further indices.
        QCOMPARE(source.numberOfSeriesInChart(&chart), 1);
        QCOMPARE(source.numberOfDataPointsForSeriesAtIndex(&chart, 1), 2);
        // The arguments are the point's index, then the series' index.
        const ChartDataPoint candle = source.dataPointAtIndex(&chart, 0, 0);
        QCOMPARE(candle.xValue().toDateTime(), QDateTime(QDate(2013, 7, 1), QTime(0, 0)));
        QCOMPARE(candle.value("High"), 11.236);
        QCOMPARE(candle.value("Close"), 11.0);
        // Volume is given in millions: 23500000 becomes 23.5.
        QCOMPARE(source.dataPointAtIndex(&chart, 0, 1).yValue().toDouble(), 23.5);
        QVERIFY(!source.dataPointAtIndex(&chart, 0, 2).isMultiValue());
        QVERIFY(source.dataPointAtIndex(&chart, 0, 3).isNull());
        QVERIFY(source.dataPointAtIndex(&chart, 5, 0).isNull());
        // A date that does not parse leaves the point without x.
        QVERIFY(source.dataPointAtIndex(&chart, 1, 0).xValue().isNull());
        // Candles go to the second y axis and volume to the first, so the order of setYAxis and
        // addYAxis above matters.
        QCOMPARE(source.yAxisForSeriesAtIndex(&chart, 0), second);
        QCOMPARE(source.yAxisForSeriesAtIndex(&chart, 1), first);
        std::unique_ptr<ChartSeries> volume(source.seriesAtIndex(&chart, 1));
        QCOMPARE(volume->kind(), StyleNode::ColumnSeries);
        QVERIFY(!source.seriesAtIndex(&chart, 3));
    }
};

TESSALY_TEST_MAIN(TestStockChartFactory)
#include "tst_stockchartfactory.moc"
