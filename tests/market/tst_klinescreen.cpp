/*
 * Runs the landscape K-line screen as a user meets it: presented over a portrait host, turned,
 * touched and closed. A helper fixes the clock, fills the screen with made-up records, turns the
 * device and waits for the transition, and the tests then inspect the chart's range, styles and
 * tooltips. Security type 1 is drawn as candles and type 2 as a fund's net value line. Device
 * orientation, clock and analytics records are shared by the whole process, so the helper restores
 * the first two and init() clears the third.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "ChartTestSupport.h"
#include "Clock.h"
#include "Device.h"
#include "InterfaceOrientation.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "ScreenTest.h"
#include "TYFundChartTooltip.h"
#include "TYKLineViewController.h"
#include "TYStockChartTooltip.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"
#include "charts/ChartAxis.h"
#include "charts/ChartSeries.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"
#include "charts/CrosshairTooltip.h"

#include <QPointer>
#include <QScopeGuard>

namespace {
// One day after the default newest candle, so a window ending today differs from one ending at the
// last record.
const QDateTime kNow(QDate(2013, 7, 2), QTime(15, 0));

TYSecurity bar(const QString& date, double open, double high, double low, double close)
{
    TYSecurity s;
    s.setDateString(date);
    s.setOpenPrice(open);
    s.setHighPrice(high);
    s.setLowPrice(low);
    s.setClosePrice(close);
    return s;
}

// Newest first, one a day back from the newest, alternately rising and falling.
QList<TYSecurity> candles(int count, const QDate& newest = QDate(2013, 7, 1))
{
    QList<TYSecurity> out;
    for (int i = 0; i < count; ++i) {
        // The base price cycles from 10 to 11.8 over seven bars, and the high and low stay outside
        // the body. For i = 3 the base is 10.9 and the bar falls: open 11.4, close 10.9, high
        // 11.7, low 10.6, dated 2013-06-28 by default.
        const double base = 10 + (i % 7) * 0.3;
        const bool rising = i % 2 == 0;
        out << bar(newest.addDays(-i).toString("yyyyMMdd"), rising ? base : base + 0.5, base + 0.8,
                   base - 0.3, rising ? base + 0.5 : base);
    }
    return out;
}

// Only the date and the closing price are filled in, and the given order is kept, so a caller can
// pass unsorted records.
QList<TYSecurity> netValues(const QList<QPair<QString, double>>& points)
{
    QList<TYSecurity> out;
    for (const auto& p : points) {
        TYSecurity s;
        s.setDateString(p.first);
        s.setClosePrice(p.second);
        out << s;
    }
    return out;
}

// The chart screen presented over a plain portrait screen, as the detail
// screen presents it.
struct Presented
{
    // Declared first so that it is built before the controllers and destroyed last, after the
    // destructor body has used it to play the closing turn.
    ScreenTest st;
    ViewController* host = new ViewController();
    // A QPointer turns null when the screen is deleted, which lets a test see that closing really
    // freed it.
    QPointer<TYKLineViewController> chart = new TYKLineViewController();

    Presented(const QList<TYSecurity>& array, int rangeDays, int type)
    {
        // The clock is fixed and the records, range and type are set before presenting, so the
        // screen has them all when it appears.
        Clock::setNow(kNow);
        st.show(host);
        chart->setArray(array);
        chart->setRangeDays(rangeDays);
        chart->setSecurityType(type);
        chart->setModalTransitionStyle(ViewController::FlipHorizontal);
        // The device is turned before presenting, so the screen comes up in landscape.
        Device::currentDevice()->setOrientation(3);
        host->presentViewController(chart, true);
        st.advance(1);
        // Range and pixel positions are read straight after construction, so layout is forced here
        // and pending work is then allowed to finish.
        chart->chart()->layoutIfNeeded();
        st.settle();
    }
    ~Presented()
    {
        // Turning to portrait closes the screen if it is still open; the clock returns to normal
        // only after that has played out.
        Device::currentDevice()->setOrientation(1);
        st.advance(1);
        Clock::resetNow();
    }
};
} // namespace

class TestKLineScreen : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test and each data row, so the last record a test looks at comes from
        // its own screen.
        Analytics::clearRecords();
    }

    void window_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rangeDays");
        QTest::addColumn<int>("windowDays"); // 0: the records' own span
        QTest::addColumn<QDate>("newest");
        const QDate lastTradingDay(2013, 7, 1);
        // The window is 30 days for each unit of rangeDays: 1 gives 30, 5 gives 150 and 20 gives
        // 600.
        QTest::newRow("day") << 1 << 1 << 30 << lastTradingDay;
        QTest::newRow("week") << 1 << 5 << 150 << lastTradingDay;
        QTest::newRow("month") << 1 << 20 << 600 << lastTradingDay;
        // Suspended since March: the window ending now would hold no candle.
        QTest::newRow("day, suspended") << 1 << 1 << 30 << QDate(2013, 3, 15);
        QTest::newRow("week, suspended for a year") << 1 << 5 << 150 << QDate(2012, 6, 29);
        QTest::newRow("fund") << 2 << 1 << 0 << QDate();
        // A range of 20 would mean 600 days for candles; for a fund it must have no effect.
        QTest::newRow("fund given a month's range") << 2 << 20 << 0 << QDate();
    }
    void window()
    {
        QFETCH(int, type);
        QFETCH(int, rangeDays);
        QFETCH(int, windowDays);
        QFETCH(QDate, newest);
        // The fund records are deliberately out of date order. Taking the first and last list
        // entries as the range would give 2013-06-28 to 2013-03-01 instead of the true earliest
        // and latest dates.
        const QList<TYSecurity> records = type == 2
            ? netValues({{"20130628", 1.21}, {"20120105", 1.02}, {"20130301", 1.15}})
            : candles(60, newest);
        Presented p(records, rangeDays, type);
        ChartView* chart = p.chart->chart();
        QCOMPARE(p.chart->view()->frame().size(), QSizeF(480, 320));
        QCOMPARE(chart->frame().size(), QSizeF(480, 320));
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(chart->series()[0]->dataPoints().size(), records.size());
        QVERIFY(chart->series()[0]->crosshairEnabled());
        const ChartRange x = chart->xAxis()->range();
        if (windowDays > 0) {
            // The window closes at the newest candle, whatever the date today.
            const double end = QDateTime(newest, QTime(0, 0)).toSecsSinceEpoch();
            // For the day row this runs from midnight on 1 June to midnight on 1 July 2013.
            QCOMPARE(x, ChartRange(end - windowDays * 86400.0, end));
            int inView = 0;
            for (const ChartDataPoint& point : chart->series()[0]->dataPoints()) {
                const double at = point.xValue().toDateTime().toSecsSinceEpoch();
                inView += at >= x.minimum() && at <= x.maximum() ? 1 : 0;
            }
            // Daily candles, one on each end of the window.
            QCOMPARE(inView, std::min(60, windowDays + 1));
        } else {
            // A fund sets no explicit range, leaving the axis to fit the data.
            QVERIFY(!chart->xAxis()->defaultRange().isValid());
            // From the first record to the last.
            QCOMPARE(x, ChartRange(QDateTime(QDate(2012, 1, 5), QTime()).toSecsSinceEpoch(),
                                   QDateTime(QDate(2013, 6, 28), QTime()).toSecsSinceEpoch()));
        }
        QVERIFY(Analytics::records().size() >= 1);
        QCOMPARE(Analytics::records().last().name, QString("k线大图界面"));
    }

    void looksOfTheSeries()
    {
        {
            // The inner block destroys this screen before the second one is built. Both use the
            // same device and clock, and a later destructor would turn the device back under the
            // other screen.
            Presented p(candles(3), 1, 1);
            StyleNode* style = p.chart->chart()->series()[0]->style();
            QCOMPARE(style->color("risingColor"), QColor(Qt::red));
            QCOMPARE(style->color("fallingColor"), QColor(Qt::green));
            QCOMPARE(style->color("risingColorGradient"), QColor(217, 73, 45));
            QCOMPARE(style->color("fallingColorGradient"), QColor(75, 170, 37));
            // The fallback of -1 keeps a missing key from passing as a width of zero.
            QCOMPARE(style->real("outlineWidth", -1), 0.0);
            QCOMPARE(style->real("stickWidth"), 1.0);
        }
        Presented p(netValues({{"20130628", 1.21}, {"20130627", 1.2}}), 1, 2);
        StyleNode* style = p.chart->chart()->series()[0]->style();
        const QColor purple = QColor::fromRgbF(0.412f, 0.347f, 0.653f);
        for (const char* key : {"lineColor", "lineColorBelowBaseline", "areaLineColor", "areaLineColorBelowBaseline", "areaColor"})
            QCOMPARE(style->color(key), purple);
        // Alpha 0 makes the purple fill fade out completely at the gradient's end.
        QCOMPARE(style->color("areaColorGradient").alpha(), 0);
        QVERIFY(style->flag("showFill"));
        QVERIFY(!style->child("pointStyle")->flag("showPoints", true));
    }

    void turnsThatKeepItOpen_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("upside down") << 2;
        QTest::newRow("face up") << 5;
        QTest::newRow("face down") << 6;
        QTest::newRow("the other landscape") << 4;
    }
    void turnsThatKeepItOpen()
    {
        QFETCH(int, orientation);
        Presented p(candles(5), 1, 1);
        QVERIFY(InterfaceOrientation::isLandscape(p.st.window()->interfaceOrientation()));
        Device::currentDevice()->setOrientation(orientation);
        p.st.advance(1);
        // Still the same controller, so the turn neither closed the screen nor replaced it.
        QCOMPARE(p.host->presentedViewController(), p.chart.data());
        // Portrait alone closes it, and it is gone for good.
        Device::currentDevice()->setOrientation(1);
        p.st.advance(1);
        QVERIFY(!p.host->presentedViewController());
        QCOMPARE(p.st.window()->interfaceOrientation(), 1);
        // The closed screen is deleted only once pending work has run, so the pointer is checked
        // after settling.
        p.st.settle();
        QVERIFY(p.chart.isNull());
        QCOMPARE(Analytics::records().last().kind, QString("endPage"));
    }

    void nothingToDraw()
    {
        Presented p({}, 5, 1);
        ChartView* chart = p.chart->chart();
        // With no records the series still exists but is empty. A touch must find no point to
        // show, and the turn to portrait must still close the screen.
        QCOMPARE(chart->series().size(), 1);
        QVERIFY(chart->series()[0]->dataPoints().isEmpty());
        QVERIFY(!chart->showCrosshairAtPixel(QPointF(200, 100)));
        Device::currentDevice()->setOrientation(1);
        p.st.advance(1);
        QVERIFY(!p.host->presentedViewController());
    }

    void badDatesAreLeftOut()
    {
        QList<TYSecurity> records = candles(4);
        // One date in the wrong format and one null date: both records are dropped and the other
        // two of the four remain.
        records[1].setDateString("2013-06-30");
        records[2].setDateString(QString());
        Presented p(records, 1, 1);
        QCOMPARE(p.chart->chart()->series()[0]->dataPoints().size(), 2);
    }

    void crosshairShowsTheCandle()
    {
        Presented p(candles(10), 1, 1);
        ChartView* chart = p.chart->chart();
        // The cast gives null for any other tooltip class, so this also checks that candles get
        // the stock tooltip.
        auto* tip = qobject_cast<TYStockChartTooltip*>(chart->crosshair()->tooltip());
        QVERIFY(tip);
        ChartSeries* series = chart->series()[0];
        // Two points are tried to show that the text follows the crosshair while the tooltip stays
        // at the same place. Point 3 should read 2013-06-28 with a close of 10.90, which also ties
        // point order to record order.
        for (int i : {0, 3}) {
            QVERIFY(chart->showCrosshairAtPixel(chart->pixelForPoint(series, i)));
            // A copy: array() hands out a list of its own, gone at the end of the statement.
            const TYSecurity expected = p.chart->array().at(i);
            QCOMPARE(tip->label()->text(), QDate::fromString(expected.dateString(), "yyyyMMdd").toString("yyyy-MM-dd"));
            QCOMPARE(tip->closePriceLabel()->text(), QString::asprintf("收盘价: %.2f", expected.closePrice()));
            QCOMPARE(tip->frame().topLeft(), QPointF(30, 0));
            QVERIFY(tip->isShownOnScreen());
        }
        p.st.shot("kline_landscape_tooltip_unit");
    }

    void crosshairShowsTheNetValue()
    {
        Presented p(netValues({{"20130701", 1.23456}, {"20130628", 1.2}, {"20130627", 1.19}}), 1, 2);
        ChartView* chart = p.chart->chart();
        auto* tip = qobject_cast<TYFundChartTooltip*>(chart->crosshair()->tooltip());
        QVERIFY(tip);
        QVERIFY(chart->showCrosshairAtPixel(chart->pixelForPoint(chart->series()[0], 0)));
        // Net values are rounded to four decimals, so 1.23456 becomes 1.2346, on a second line
        // below the date.
        QCOMPARE(tip->label()->text(), QString("2013-07-01,\n1.2346"));
    }

    // Screens once shown and closed hear no more turns.
    void closedScreensHearNothing()
    {
        ScreenTest st;
        auto* host = new ViewController();
        st.show(host);
        // Counted after the host is on screen, so its own observers belong to the baseline.
        const int before = NotificationCenter::defaultCenter()->observerCount();
        // An observer left behind by each closed screen would add up over the three rounds.
        for (int round = 0; round < 3; ++round) {
            auto* chart = new TYKLineViewController();
            chart->setArray(candles(3));
            Device::currentDevice()->setOrientation(4);
            host->presentViewController(chart, true);
            st.advance(1);
            Device::currentDevice()->setOrientation(1);
            st.advance(1);
            QVERIFY(!host->presentedViewController());
        }
        // Closed screens are freed during settling, so counting earlier could still include their
        // observers.
        st.settle();
        QCOMPARE(NotificationCenter::defaultCenter()->observerCount(), before);
    }
};

TESSALY_TEST_MAIN(TestKLineScreen)
#include "tst_klinescreen.moc"
