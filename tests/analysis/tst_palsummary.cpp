#include "TestEnv.h"

#include "ActivityIndicator.h"
#include "Analytics.h"
#include "Button.h"
#include "CFormat.h"
#include "ChartSnapshot.h"
#include "ChartTestSupport.h"
#include "Clock.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "PageChecks.h"
#include "PalBook.h"
#include "PortfolioPageHost.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "SqliteFile.h"
#include "Endpoints.h"
#include "TYCashFlowService.h"
#include "TYLegendStrip.h"
#include "TYLegendView.h"
#include "TYPalViewController.h"
#include "TYXirrService.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"
#include "charts/ChartSurface.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/DonutRing.h"
#include "charts/DonutSeries.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>

using PalBook::Holding;
using PalBook::Period;
using Result = TYPalViewController::TotalResult;

namespace {
// A stand-in for the return calculation: call n waits until the test opens
// gate n, then answers results[n], or until its run is asked to stop, then
// answers nothing. It notes on which thread it ran. It does not go while a
// call is inside it.
struct Calculation
{
    static constexpr int kGates = 4;
    std::array<QSemaphore, kGates> gates;
    QList<Result> results;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::atomic<int> stopped{0};
    QMutex mutex;
    QList<QThread*> threads;

    Calculation() = default;
    Calculation(const Calculation&) = delete;
    Calculation& operator=(const Calculation&) = delete;
    ~Calculation()
    {
        // A test that failed before its page went may leave a call waiting.
        openAll();
        if (!QTest::qWaitFor([this] { return finished.load() == started.load(); }, 20000))
            qFatal("a return run is still inside the calculation's stand-in");
    }

    TYPalViewController::TotalCalculation function()
    {
        return [this](const TYStopRequest& stop) -> std::optional<Result> {
            const int n = started.fetch_add(1);
            {
                QMutexLocker lock(&mutex);
                threads << QThread::currentThread();
            }
            // A semaphore cannot also hear the run's stop, so the wait looks
            // for it between short waits; a test that fails before opening
            // the gate never hangs the program.
            const QDeadlineTimer patience(20000);
            bool asked = false;
            while (n < kGates && !gates[n].tryAcquire(1, 5) && !patience.hasExpired()) {
                if (stop.isAsked()) {
                    asked = true;
                    stopped.fetch_add(1);
                    break;
                }
            }
            const Result r = results.value(n);
            finished.fetch_add(1);
            return asked ? std::nullopt : std::optional<Result>(r);
        };
    }
    void open(int n) { gates[n].release(); }
    void openAll()
    {
        for (auto& g : gates)
            g.release(1);
    }
};

// The real return calculation, held at its look number `at` until its run is
// asked to stop. It tells the test when it gets there, and notes whether the
// stop came while it was held, how many more looks it made after that one,
// and whether it handed on figures. It reads the run's stop request through
// its own, so the run sees the request as the real work would.
struct HeldCalculation
{
    explicit HeldCalculation(int at)
        : at(at)
    {
    }
    const int at;
    QSemaphore reached;
    std::atomic<int> looks{0};
    std::atomic<int> looksAfter{0};
    std::atomic<bool> askedWhileHeld{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> gaveFigures{false};

    TYPalViewController::TotalCalculation function()
    {
        return [this](const TYStopRequest& stop) {
            const std::optional<Result> result = TYPalViewController::calculateTotalResult(TYStopRequest([this, &stop] {
                const int n = looks.fetch_add(1);
                if (n == at) {
                    reached.release();
                    // Nothing signals the stop, so the hold looks for it
                    // between short waits; a test that fails before the page
                    // goes never hangs the program.
                    QSemaphore never;
                    const QDeadlineTimer patience(20000);
                    while (!stop.isAsked() && !patience.hasExpired())
                        never.tryAcquire(1, 5);
                    askedWhileHeld = stop.isAsked();
                } else if (n > at) {
                    looksAfter.fetch_add(1);
                }
                return stop.isAsked();
            }));
            gaveFigures = result.has_value();
            ended = true;
            return result;
        };
    }
};

// The summary page hosted as the pager hosts it: a child screen filling the
// area below the navigation bar.
struct Summary
{
    ScreenTest st;
    TYPalViewController* page = nullptr;
    PortfolioPageHost* host = nullptr;
    NavigationController* nav = nullptr;

    Summary()
    {
        page = new TYPalViewController();
        host = new PortfolioPageHost(page);
        nav = host->showIn(st);
        settle();
    }
    // Lets the donut render and the return run (if any) come back.
    void settle()
    {
        st.settle();
        if (page && page->donutChart())
            page->donutChart()->layoutIfNeeded();
        st.settle();
    }
    DonutRing* ring() const
    {
        ChartView* chart = page->donutChart();
        return chart->series().isEmpty() ? nullptr : chart->donutRing(chart->series().first());
    }
    int legendCount() const { return int(page->legendScrollView()->entries().size()); }
    // The item that shows holding i, the strip moved to the pair that holds it.
    TYLegendView* legendItem(int i) const
    {
        TYLegendStrip* strip = page->legendScrollView();
        const double pair = strip->frame().width();
        const double x = std::floor(i * strip->itemWidth() / pair) * pair;
        strip->setContentOffset(QPointF(std::min(x, strip->maximumContentOffset().x()), 0));
        return strip->itemForEntry(i);
    }
    QStringList rows() const
    {
        return {page->weekLabel()->text(), page->monthLabel()->text(), page->quarterLabel()->text(),
                page->totalLabel()->text()};
    }
    bool maskShown() const { return page->emptyMask() && page->emptyMask()->isShownOnScreen(); }
};

QString expectedTotal(double pal, double xirr)
{
    // As the C library writes it: a profit of exactly x.5 goes to the even neighbour.
    return CFormat::asprintf("%.0f(%.2f%%)", pal, xirr * 100);
}

// Whether a profit page is left once what its runs' answers queued, its own
// deletion included, has been handled.
bool aPageIsLeft()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return QCoreApplication::instance()->findChild<TYPalViewController*>() != nullptr;
}
} // namespace

class TestPalSummary : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        Analytics::clearRecords();
    }
    void cleanup()
    {
        TYPalViewController::setTotalCalculation({});
        ShareClient::end();
    }

    void noHoldingShowsEmptyRows_data()
    {
        QTest::addColumn<bool>("cashFlows");
        QTest::addColumn<bool>("periods");
        QTest::newRow("demo ledger, no periods") << true << false;
        QTest::newRow("empty ledger") << false << false;
        QTest::newRow("cash flows and period rows") << true << true;
    }
    void noHoldingShowsEmptyRows()
    {
        QFETCH(bool, cashFlows);
        QFETCH(bool, periods);
        if (!cashFlows)
            PalBook::clearCashFlows();
        if (periods) {
            PalBook::storeWeeks({{"2014-03-10", 1.5, 150, 10000}});
            PalBook::storeYears({{"2014", 9.0, 900, 10000}});
        }
        // Sold holdings are not live ones.
        PalBook::storeHoldings({Holding{.id = 9, .status = QStringLiteral("SOLD")}});
        Calculation calc;
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QCOMPARE(s.rows(), QStringList({"0 (0%)", "0 (0%)", "0 (0%)", "0 (0%)"}));
        QCOMPARE(calc.started.load(), 0);
        QCOMPARE(s.page->totalRunsInFlight(), 0);
        QVERIFY(!s.page->totalIndicator()->isAnimating());
        // The mask with its picture covers the chart area.
        QVERIFY(s.maskShown());
        QCOMPARE(s.page->emptyMask()->frame(), QRectF(0, 0, 320, 460 - 164));
        auto* picture = s.page->emptyMask()->findChild<ImageView*>();
        QVERIFY(picture && !picture->image().isNull());
        QCOMPARE(picture->image().name(), QStringLiteral("emptysy.png"));
        QCOMPARE(picture->frame().y(), 70.0);
        QCOMPARE(picture->frame().center().x(), 160.0);
        QCOMPARE(s.legendCount(), 0);
        QVERIFY(s.page->legendScrollView()->visibleItems().isEmpty());
        // A synchronisation answered afterwards changes none of it.
        s.page->updateDisplay();
        QCOMPARE(s.rows(), QStringList({"0 (0%)", "0 (0%)", "0 (0%)", "0 (0%)"}));
        QCOMPARE(calc.started.load(), 0);
        if (!cashFlows && !periods)
            s.st.shot(QStringLiteral("pal_summary_mask"));
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.host->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.host->view(), &why), qPrintable(why));
    }

    void periodRows_data()
    {
        QTest::addColumn<QList<Holding>>("holdings");
        QTest::addColumn<QList<Period>>("weeks");
        QTest::addColumn<QList<Period>>("months");
        QTest::addColumn<QList<Period>>("years");
        QTest::addColumn<QStringList>("expected");
        const Holding flat{.id = 1, .buyCost = 10, .amount = 100, .price = 10};
        // Floating profit 200 in all: (12 - 10) x 100 + (9 - 10) x 0.
        const QList<Holding> gaining{Holding{.id = 1, .buyCost = 10, .amount = 100, .price = 12},
                                     Holding{.id = 2, .buyCost = 10, .amount = 0, .price = 9}};
        QTest::newRow("rounded profit and rate") << QList<Holding>{flat} << QList<Period>{{"2014-03-10", 0, 1234.4, 21786}}
                                                 << QList<Period>{} << QList<Period>{}
                                                 << QStringList{"1234(5.67%)", "0 (0%)", "0 (0%)"};
        QTest::newRow("same floating profit in every row")
            << gaining << QList<Period>{{"2014-03-10", 0, 100, 1000}} << QList<Period>{{"2014-03", 0, -500, 2000}}
            << QList<Period>{{"2014", 0, 800, 4000}} << QStringList{"300(30.00%)", "-300(-15.00%)", "1000(25.00%)"};
        QTest::newRow("latest period wins, stored rate ignored")
            << QList<Holding>{flat}
            << QList<Period>{{"2014-03-10", 77, 40, 1000}, {"2014-02-24", 1, 1, 10}, {"2014-03-03", 1, 1, 10}}
            << QList<Period>{{"2013-12", 5, 5, 10}, {"2014-01", 0, -20, 400}}
            << QList<Period>{{"2014", 0, 30, 600}, {"2013", 5, 5, 10}}
            << QStringList{"40(4.00%)", "-20(-5.00%)", "30(5.00%)"};
        QTest::newRow("no cost to divide by") << gaining << QList<Period>{{"2014-03-10", 0, 50, 0}}
                                              << QList<Period>{{"2014-03", 0, 0, 0}} << QList<Period>{}
                                              << QStringList{"250(0.00%)", "200(0.00%)", "0 (0%)"};
    }
    void periodRows()
    {
        QFETCH(QList<Holding>, holdings);
        QFETCH(QList<Period>, weeks);
        QFETCH(QList<Period>, months);
        QFETCH(QList<Period>, years);
        QFETCH(QStringList, expected);
        PalBook::storeHoldings(holdings);
        PalBook::storeWeeks(weeks);
        PalBook::storeMonths(months);
        PalBook::storeYears(years);
        Calculation calc;
        calc.results = {Result{1, 0.01, TYXirrError::None}};
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QCOMPARE(s.rows().mid(0, 3), expected);
        // Only the to-date spinner is left turning, and only until its run answers.
        QVERIFY(!s.page->weekIndicator()->isAnimating());
        QVERIFY(!s.page->monthIndicator()->isAnimating());
        QVERIFY(!s.page->quarterIndicator()->isAnimating());
        QTRY_COMPARE(s.page->totalLabel()->text(), QStringLiteral("1(1.00%)"));
        QVERIFY(!s.page->totalIndicator()->isAnimating());
        QVERIFY(!s.maskShown());
    }

    void donutSlicesAndLegend()
    {
        PalBook::storeHoldings({Holding{.id = 1, .name = "小盘股", .buyCost = 11.5, .amount = 100, .price = 10, .totalCost = 1.9,
                                        .profit = 29.5},
                                Holding{.id = 2, .name = "大盘股", .buyCost = 5, .amount = 2000, .price = 5.5,
                                        .totalCost = 10000.7},
                                Holding{.id = 3, .name = "基金", .buyCost = 1, .amount = 10, .price = 1, .totalCost = 2000}});
        // Floating profit F = -150 + 1000 + 0 = 850 in every period row.
        PalBook::storeWeeks({{"2014-03-10", 0, 150, 10000}});
        PalBook::storeMonths({{"2014-03", 0, -350, 5000}});
        PalBook::storeYears({{"2014", 0, 1150, 20000}});
        Calculation calc;
        calc.results = {Result{5230.6, 0.1234, TYXirrError::None}};
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(s.rows(), QStringList({"1000(10.00%)", "500(10.00%)", "2000(10.00%)", "5231(12.34%)"}));
        // The sum keeps the stored costs; only the slices cut them to whole numbers.
        QCOMPARE(s.page->totalInvestmentAmount(), 12002.6f);
        DonutRing* ring = s.ring();
        QVERIFY(ring);
        QCOMPARE(ring->count(), 3);
        QCOMPARE(ring->slice(0).value, 1.0);
        QCOMPARE(ring->slice(1).value, 10000.0);
        // Below 2 the slice has no label; the others their share in single precision.
        QCOMPARE(ring->slice(0).label, QString());
        QVERIFY(!ring->slice(0).labelVisible);
        QCOMPARE(ring->slice(1).label, QStringLiteral("83.32%"));
        QCOMPARE(ring->slice(2).label, QStringLiteral("16.66%"));
        QVERIFY(ring->labelDrawn(1) && ring->labelDrawn(2));
        QCOMPARE(ring->slice(1).labelColor, QColor(Qt::white));
        QCOMPARE(s.page->donutChart()->title(), QStringLiteral("持仓分布与收益"));
        QCOMPARE(s.page->donutChart()->frame(), QRectF(0, 0, 320, 460 - 194));

        QCOMPARE(s.legendCount(), 3);
        QCOMPARE(s.legendItem(0)->nameLabel()->text(), QStringLiteral("小盘股"));
        QCOMPARE(s.legendItem(0)->palLabel()->text(), QStringLiteral("-120.50"));
        QCOMPARE(s.legendItem(1)->palLabel()->text(), QStringLiteral("1000.00"));
        QCOMPARE(s.legendItem(1)->frame(), QRectF(160, 0, 160, 30));
        QCOMPARE(s.page->legendScrollView()->contentSize(), QSizeF(480, 30));
        QCOMPARE(s.page->legendScrollView()->frame(), QRectF(0, 460 - 194, 320, 30));
        const QVariantList colours = s.page->donutChart()->theme()->seriesStyle(StyleNode::DonutSeries, 0)
                                         ->value(QStringLiteral("flavourColors")).toList();
        QVERIFY(colours.size() >= 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(s.legendItem(i)->indicatorView()->backgroundColor().color(), colours[i].value<QColor>());
            QCOMPARE(s.legendItem(i)->frame(), QRectF(i * 160, 0, 160, 30));
            QCOMPARE(ring->slice(i).brush.color(), colours[i].value<QColor>());
        }
        QCOMPARE(s.legendItem(2)->nameLabel()->text(), QStringLiteral("基金"));
        s.page->legendScrollView()->setContentOffset(QPointF(0, 0));
        s.settle();
        QTRY_VERIFY(!s.page->totalIndicator()->isAnimating());
        s.st.shot(QStringLiteral("pal_summary"));
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.host->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.host->view(), &why), qPrintable(why));
        QVERIFY(s.page->shareButton() && s.page->shareButton()->isShownOnScreen());
        QCOMPARE(s.page->shareButton()->superview(), static_cast<View*>(s.page->donutChart()));
    }

    // Five holdings with long names and large figures: every legend item at
    // rest shows whole, its figure in full at the strip's font size, and a
    // hint under the donut tells that the strip scrolls sideways and where.
    void legendItemsAreReadableAndWhole()
    {
        PalBook::storeHoldings({Holding{.id = 1, .name = "中国平安", .buyCost = 50, .amount = 1000, .price = 46.28568, .totalCost = 50000},
                                Holding{.id = 2, .name = "贵州茅台酒股份", .buyCost = 100, .amount = 1000, .price = 223.45678, .totalCost = 100000},
                                Holding{.id = 3, .name = "华夏大盘精选混合基金", .buyCost = 1.5, .amount = 20000, .price = 1.2, .totalCost = 30000,
                                        .profit = -120.5},
                                Holding{.id = 4, .name = "招商银行", .buyCost = 10, .amount = 500, .price = 12, .totalCost = 5000},
                                Holding{.id = 5, .name = "万科Ａ", .buyCost = 9, .amount = 300, .price = 8.5, .totalCost = 2700}});
        Calculation calc;
        calc.results = {Result{1000, 0.1, TYXirrError::None}};
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(s.legendCount(), 5);
        TYLegendStrip* strip = s.page->legendScrollView();
        QCOMPARE(strip->itemForEntry(0)->palLabel()->text(), QStringLiteral("-3714.32"));
        QCOMPARE(strip->itemForEntry(1)->palLabel()->text(), QStringLiteral("123456.78"));

        const auto checkAtRest = [&](const QString& hint) {
            const double x = strip->contentOffset().x();
            QVERIFY2(std::fmod(x, 160) == 0, qPrintable(QString::number(x)));
            QCOMPARE(s.page->legendHint()->text(), hint);
            QVERIFY(s.page->legendHint()->isShownOnScreen());
            QCOMPARE(strip->visibleItems().size(), 2);
            for (TYLegendView* item : strip->visibleItems()) {
                const QRectF f = item->frame();
                // In view: whole, never cut by the strip's edge.
                QVERIFY(f.left() >= x && f.right() <= x + 320);
                Label* figure = item->palLabel();
                QCOMPARE(figure->displayedFont().pixelSize(), figure->font().pixelSize());
                QVERIFY2(QFontMetricsF(figure->displayedFont()).horizontalAdvance(figure->text()) <= figure->bounds().width() + 0.5,
                         qPrintable(figure->text()));
                QVERIFY(figure->frame().right() <= f.width());
                // The name beside it, never under it, and never below a size that reads.
                QVERIFY(item->nameLabel()->frame().right() <= figure->frame().left());
                QVERIFY(item->nameLabel()->displayedFont().pixelSize() >= 12);
            }
        };
        checkAtRest(QStringLiteral("1/3 ›"));
        s.st.shot(QStringLiteral("pal_legend_five_first"));

        // A slow drag that ends between two items settles on whole items.
        const QPointF at = strip->convertToWindow(QPointF(300, 15));
        s.st.drag(at, at - QPointF(200, 0), 40);
        s.st.advance(2);
        s.settle();
        checkAtRest(QStringLiteral("‹ 2/3 ›"));
        strip->setContentOffset(QPointF(strip->maximumContentOffset().x(), 0));
        s.settle();
        checkAtRest(QStringLiteral("‹ 3/3"));
        s.st.shot(QStringLiteral("pal_legend_five_last"));
    }

    // A long book: the strip holds only the items in view, each showing its
    // own holding at its own place, however far it is scrolled.
    void legendMakesOnlyTheItemsInView()
    {
        QList<Holding> holdings;
        for (int i = 0; i < 400; ++i)
            holdings << Holding{.id = i + 1, .name = QStringLiteral("股票%1").arg(i), .buyCost = 10, .amount = 100,
                                .price = 10, .totalCost = 1000, .profit = double(i)};
        PalBook::storeHoldings(holdings);
        Calculation calc;
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        TYLegendStrip* strip = s.page->legendScrollView();
        QTRY_COMPARE(s.legendCount(), 400);
        QCOMPARE(strip->contentSize(), QSizeF(400 * 160, 30));
        // Steps that end between items as well as on them, and back.
        QList<double> offsets;
        for (double x = 0; x <= strip->maximumContentOffset().x(); x += 1000.5)
            offsets << x;
        offsets << strip->maximumContentOffset().x() << 7 << 0;
        for (const double x : std::as_const(offsets)) {
            strip->setContentOffset(QPointF(x, 0));
            const int first = int(x / 160);
            const int last = std::min(399, int(std::ceil((x + 320) / 160)) - 1);
            const QList<TYLegendView*> shown = strip->visibleItems();
            QCOMPARE(shown.size(), last - first + 1);
            for (int i = first; i <= last; ++i) {
                TYLegendView* item = strip->itemForEntry(i);
                QVERIFY(item && item->isShownOnScreen());
                QCOMPARE(item->frame(), QRectF(i * 160, 0, 160, 30));
                QCOMPARE(item->nameLabel()->text(), QStringLiteral("股票%1").arg(i));
                QCOMPARE(item->palLabel()->text(), CFormat::asprintf("%.2f", double(i)));
            }
            QVERIFY(!strip->itemForEntry(first - 1) && !strip->itemForEntry(last + 1));
            // No more items than three in view need, shown or waiting.
            QVERIFY2(strip->findChildren<TYLegendView*>().size() <= 3,
                     qPrintable(QString::number(strip->findChildren<TYLegendView*>().size())));
        }
        // A drag through the strip shows the same holdings as the offsets do.
        const QPointF at = strip->convertToWindow(QPointF(300, 15));
        s.st.drag(at, at - QPointF(250, 0), 20);
        s.st.advance(2);
        s.settle();
        const int first = int(strip->contentOffset().x() / 160);
        QCOMPARE(strip->itemForEntry(first)->nameLabel()->text(), QStringLiteral("股票%1").arg(first));
        QVERIFY(strip->findChildren<TYLegendView*>().size() <= 3);
    }

    // A figure of twelve digits before the point fits its item whole: it
    // shrinks, then drops its decimals, and is never cut with "…".
    void legendFigureOfTwelveDigitsIsNeverCut()
    {
        PalBook::storeHoldings({Holding{.id = 1, .name = "贵州茅台酒股份", .buyCost = 0, .amount = 1, .price = 123456789012.34,
                                        .totalCost = 5000},
                                Holding{.id = 2, .name = "乙", .buyCost = 0, .amount = 1, .price = 987654321098.76,
                                        .totalCost = 5000}});
        Calculation calc;
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(s.legendCount(), 2);
        const QStringList whole{QStringLiteral("123456789012"), QStringLiteral("987654321099")};
        for (int i = 0; i < 2; ++i) {
            Label* figure = s.legendItem(i)->palLabel();
            const QString drawn = figure->displayedText();
            QVERIFY2(!drawn.contains(QChar(0x2026)), qPrintable(drawn));
            QVERIFY2(QFontMetricsF(figure->displayedFont()).horizontalAdvance(drawn) <= figure->bounds().width() + 0.5,
                     qPrintable(drawn));
            // Never smaller than the name beside it may grow.
            QVERIFY(figure->displayedFont().pixelSize() >= 12);
            // The whole number stands: at most its decimals are gone.
            QVERIFY2(drawn == figure->text() || drawn == whole[i], qPrintable(figure->text() + QStringLiteral(" -> ") + drawn));
        }
        QCOMPARE(s.legendItem(0)->palLabel()->text(), QStringLiteral("123456789012.34"));
        s.page->legendScrollView()->setContentOffset(QPointF(0, 0));
        s.settle();
        s.st.shot(QStringLiteral("pal_legend_twelve_digits"));
    }

    void sliceLabels_data()
    {
        QTest::addColumn<QList<double>>("costs");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("a slice below 2 has no label") << QList<double>{1, 10000} << QStringList{"", "99.99%"};
        QTest::newRow("an even split") << QList<double>{2500, 2500, 5000} << QStringList{"25.00%", "25.00%", "50.00%"};
        QTest::newRow("a single holding") << QList<double>{42.9} << QStringList{"97.90%"};
    }
    void sliceLabels()
    {
        QFETCH(QList<double>, costs);
        QFETCH(QStringList, labels);
        QList<Holding> holdings;
        for (int i = 0; i < costs.size(); ++i)
            holdings << Holding{.id = i + 1, .totalCost = costs[i]};
        PalBook::storeHoldings(holdings);
        Calculation calc;
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        DonutRing* ring = s.ring();
        QVERIFY(ring);
        QStringList shown;
        for (int k = 0; k < ring->count(); ++k)
            shown << ring->slice(k).label;
        QCOMPARE(shown, labels);
    }

    void totalRowWaitsForItsRun()
    {
        PalBook::storeHoldings({Holding{}});
        Calculation calc;
        calc.results = {Result{5230.6, 0.1234, TYXirrError::None}, Result{-80.2, -0.05, TYXirrError::None}};
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(calc.started.load(), 1);
        // Until the run answers, the text stays and the spinner turns.
        s.st.advance(1);
        QCOMPARE(s.page->totalLabel()->text(), QString());
        QVERIFY(s.page->totalIndicator()->isAnimating());
        QVERIFY(s.page->totalIndicator()->isShownOnScreen());
        calc.open(0);
        QTRY_COMPARE(s.page->totalLabel()->text(), QStringLiteral("5231(12.34%)"));
        QVERIFY(!s.page->totalIndicator()->isAnimating());
        QCOMPARE(s.page->palAmountTotal(), 5230.6);
        QCOMPARE(s.page->palRateTotal(), 0.1234);
        {
            QMutexLocker lock(&calc.mutex);
            QCOMPARE(calc.threads.size(), 1);
            QVERIFY(calc.threads.first() != QCoreApplication::instance()->thread());
        }
        // A later run: the old text stays while it works.
        s.page->updateDisplay();
        QTRY_COMPARE(calc.started.load(), 2);
        QCOMPARE(s.page->totalLabel()->text(), QStringLiteral("5231(12.34%)"));
        QVERIFY(s.page->totalIndicator()->isAnimating());
        calc.open(1);
        QTRY_COMPARE(s.page->totalLabel()->text(), QStringLiteral("-80(-5.00%)"));
        {
            QMutexLocker lock(&calc.mutex);
            QVERIFY(calc.threads[1] != QCoreApplication::instance()->thread());
        }
    }

    void onlyTheNewestRunShows_data()
    {
        QTest::addColumn<bool>("newerFirst");
        QTest::newRow("newer run answers first") << true;
        QTest::newRow("older run answers first") << false;
    }
    void onlyTheNewestRunShows()
    {
        QFETCH(bool, newerFirst);
        PalBook::storeHoldings({Holding{}});
        Calculation calc;
        calc.results = {Result{111, 0.01, TYXirrError::None}, Result{222, 0.02, TYXirrError::None}};
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(calc.started.load(), 1);
        s.page->updateDisplay(); // as after a synchronisation
        QTRY_COMPARE(calc.started.load(), 2);
        const int first = newerFirst ? 1 : 0;
        const int second = newerFirst ? 0 : 1;
        calc.open(first);
        QTRY_COMPARE(calc.finished.load(), 1);
        QTRY_COMPARE(s.page->totalRunsInFlight(), 1);
        QCOMPARE(s.page->totalLabel()->text(), newerFirst ? QStringLiteral("222(2.00%)") : QString());
        QCOMPARE(s.page->totalIndicator()->isAnimating(), !newerFirst);
        calc.open(second);
        QTRY_COMPARE(s.page->totalRunsInFlight(), 0);
        QCOMPARE(s.page->totalLabel()->text(), QStringLiteral("222(2.00%)"));
        QCOMPARE(s.page->palAmountTotal(), 222.0);
        QVERIFY(!s.page->totalIndicator()->isAnimating());
    }

    void runOfHoldingsSinceSoldIsDropped()
    {
        PalBook::storeHoldings({Holding{}});
        Calculation calc;
        calc.results = {Result{999, 0.5, TYXirrError::None}};
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(calc.started.load(), 1);
        // The holding is sold; the page is shown again before the run answers.
        s.page->viewWillDisappear(false);
        QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update t_position set status = 'SOLD'"), {}));
        s.page->viewWillAppear(false);
        s.page->viewDidAppear(false);
        QCOMPARE(s.rows(), QStringList({"0 (0%)", "0 (0%)", "0 (0%)", "0 (0%)"}));
        calc.open(0);
        QTRY_COMPARE(s.page->totalRunsInFlight(), 0);
        QCOMPARE(s.page->totalLabel()->text(), QStringLiteral("0 (0%)"));
    }

    void resultOfAGonePageIsDropped()
    {
        PalBook::storeHoldings({Holding{}});
        Calculation calc;
        calc.results = {Result{1, 0.01, TYXirrError::None}};
        TYPalViewController::setTotalCalculation(calc.function());
        {
            Summary s;
            QTRY_COMPARE(calc.started.load(), 1);
        }
        calc.open(0);
        QTRY_COMPARE(calc.finished.load(), 1);
        // The run's answer is delivered to nobody; nothing is left behind.
        QVERIFY(!aPageIsLeft());
    }

    // A page that goes while its total is being worked out stops the run and
    // waits for it: once the page is gone, nothing of the run is left
    // running, and what it was given (here the stand-in, gone right after)
    // is never touched again.
    void pageGoneWhileATotalIsWorkedOut()
    {
        PalBook::storeHoldings({Holding{}});
        auto calc = std::make_unique<Calculation>();
        calc->results = {Result{1, 0.01, TYXirrError::None}, Result{2, 0.02, TYXirrError::None}};
        TYPalViewController::setTotalCalculation(calc->function());
        auto s = std::make_unique<Summary>();
        QTRY_COMPARE(calc->started.load(), 1);
        s->page->updateDisplay();
        QTRY_COMPARE(calc->started.load(), 2);
        QCOMPARE(s->page->totalRunsInFlight(), 2);
        const QPointer<TYPalViewController> page = s->page;
        s.reset();
        QVERIFY(!page);
        // Neither gate was opened: both runs ended because the page stopped them.
        QCOMPARE(calc->finished.load(), 2);
        QCOMPARE(calc->stopped.load(), 2);
        TYPalViewController::setTotalCalculation({});
        calc.reset();
        QVERIFY(!aPageIsLeft());
    }

    // What the application does once its event loop has ended: every run
    // still working is stopped and waited for, the page still standing.
    void runsAreWaitedForWhenTheApplicationEnds()
    {
        PalBook::storeHoldings({Holding{}});
        Calculation calc;
        calc.results = {Result{1, 0.01, TYXirrError::None}};
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(calc.started.load(), 1);
        TYPalViewController::waitForRunningTotals();
        QCOMPARE(calc.finished.load(), 1);
        QCOMPARE(calc.stopped.load(), 1);
        QTRY_COMPARE(s.page->totalRunsInFlight(), 0);
        // A run that was stopped hands the page nothing to show.
        QCOMPARE(s.page->totalLabel()->text(), QString());
    }

    // A page that goes while its run is inside a long ledger, as far into
    // the run's work as the row says: the run, held at that look until the
    // page asks it to stop, gives up there and hands on nothing, so the page
    // waits for one step of the work, not for the rest of the ledger.
    void pageGoneWhileItsTotalIsInsideALongLedger_data()
    {
        QTest::addColumn<double>("into");
        QTest::newRow("at its first look") << 0.0;
        // Points spread over the whole run, each pass over the ledger among them.
        for (int sixteenth = 1; sixteenth < 16; sixteenth += 2)
            QTest::addRow("%d/16 in", sixteenth) << sixteenth / 16.0;
        QTest::newRow("at its last look") << 1.0;
    }
    void pageGoneWhileItsTotalIsInsideALongLedger()
    {
        QFETCH(double, into);
        constexpr int kFlows = 2000;
        // More than a run leaving the steps it is in looks on its way out,
        // far fewer than the flows left after any look.
        constexpr int kLooksOnTheWayOut = 8;
        PalBook::clearCashFlows();
        PalBook::storeDailyCashFlows(kFlows, QStringLiteral("2000-01-03"));
        PalBook::storeHoldings({Holding{.amount = 1000, .price = 200}});
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("150000"));
        // A whole run never asked to stop gives the returns service's figures,
        // and looks at the request between the flows, not only between steps.
        int looks = 0;
        const std::optional<Result> whole = TYPalViewController::calculateTotalResult(TYStopRequest([&looks] {
            ++looks;
            return false;
        }));
        QVERIFY(whole);
        TYXirrError error = TYXirrError::None;
        QCOMPARE(whole->xirr, TYXirrService::calculateXirr(&error));
        QCOMPARE(whole->error, error);
        QCOMPARE(whole->pal, TYXirrService::calculatePal(TYCashFlowService::allCashFlows()));
        QVERIFY2(looks > kFlows, qPrintable(QStringLiteral("%1 looks").arg(looks)));

        HeldCalculation held(std::min(looks - 1, int(looks * into)));
        TYPalViewController::setTotalCalculation(held.function());
        auto s = std::make_unique<Summary>();
        QVERIFY(held.reached.tryAcquire(1, 20000));
        const QPointer<TYPalViewController> page = s->page;
        s.reset();
        QVERIFY(!page);
        QVERIFY(held.ended);
        QVERIFY(held.askedWhileHeld);
        QVERIFY(!held.gaveFigures);
        QVERIFY2(held.looksAfter <= kLooksOnTheWayOut,
                 qPrintable(QStringLiteral("%1 looks after the stop").arg(held.looksAfter.load())));
        QVERIFY(!aPageIsLeft());
    }

    void errorValuesShowNoRate_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<double>("pal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no list") << int(TYXirrError::NoList) << 0.0 << "0(--)";
        // Only the closing flow: the user has entered no cash flow.
        QTest::newRow("too few payments") << int(TYXirrError::TooFewPayments) << 1234.6 << "--(--)";
        QTest::newRow("earlier payment") << int(TYXirrError::EarlierPayment) << -50.4 << "-50(--)";
        QTest::newRow("first is a withdrawal") << int(TYXirrError::FirstIsWithdrawal) << 3000.0 << "3000(--)";
    }

    // Every flow on one day: the solver ends at the end of its interval,
    // which is no rate, whatever number it hands back.
    void ratesAtTheSolverBoundShowNoRate_data()
    {
        QTest::addColumn<double>("xirr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper bound") << 999999999.9 * (1 - std::ldexp(1.0, -50)) << "68051(--)";
        QTest::newRow("lower bound") << -0.999999 + std::ldexp(1.0, -50) << "68051(--)";
        QTest::newRow("not a number") << std::nan("") << "68051(--)";
        QTest::newRow("a real rate") << 0.2674 << "68051(26.74%)";
    }
    void ratesAtTheSolverBoundShowNoRate()
    {
        QFETCH(double, xirr);
        QFETCH(QString, expected);
        PalBook::storeHoldings({Holding{}});
        Calculation calc;
        calc.results = {Result{68051.0, xirr, TYXirrError::None}};
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(s.page->totalLabel()->text(), expected);
    }
    void errorValuesShowNoRate()
    {
        QFETCH(int, error);
        QFETCH(double, pal);
        QFETCH(QString, expected);
        PalBook::storeHoldings({Holding{}});
        Calculation calc;
        calc.results = {Result{pal, double(error), TYXirrError(error)}};
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_COMPARE(s.page->totalLabel()->text(), expected);
        QCOMPARE(s.page->palRateTotal(), double(error));
    }

    void realRunMatchesTheReturnsService_data()
    {
        QTest::addColumn<bool>("startsWithWithdrawal");
        QTest::newRow("deposits first") << false;
        QTest::newRow("withdrawal first") << true;
    }
    void realRunMatchesTheReturnsService()
    {
        QFETCH(bool, startsWithWithdrawal);
        Clock::setNow(QDateTime(QDate(2014, 3, 14), QTime(15, 0)));
        PalBook::clearCashFlows();
        if (startsWithWithdrawal)
            PalBook::storeCashFlow(2, 500, QStringLiteral("2012-12-01"));
        PalBook::storeCashFlow(1, 10000, QStringLiteral("2013-01-04"));
        PalBook::storeCashFlow(1, 5000, QStringLiteral("2013-06-03"));
        PalBook::storeCashFlow(2, 2000, QStringLiteral("2013-11-20"));
        PalBook::storeHoldings({Holding{.id = 1, .buyCost = 10, .amount = 1000, .price = 11.2, .totalCost = 10000},
                                Holding{.id = 2, .buyCost = 4, .amount = 500, .price = 3.5, .totalCost = 2000}});
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("1234.5"));
        TYXirrError error = TYXirrError::None;
        const double xirr = TYXirrService::calculateXirr(&error);
        const double pal = TYXirrService::calculatePal(TYCashFlowService::allCashFlows());
        QCOMPARE(error != TYXirrError::None, startsWithWithdrawal);
        Summary s;
        const QString expected = startsWithWithdrawal ? CFormat::asprintf("%.0f(--)", pal) : expectedTotal(pal, xirr);
        QTRY_COMPARE(s.page->totalLabel()->text(), expected);
        QCOMPARE(s.page->palAmountTotal(), pal);
        QCOMPARE(s.page->palRateTotal(), xirr);
        Clock::resetNow();
    }

    void updateDisplayReadsTheSyncedBook()
    {
        PalBook::storeHoldings({Holding{.id = 1, .name = "甲", .totalCost = 3000},
                                Holding{.id = 2, .name = "乙", .totalCost = 1000}});
        PalBook::storeWeeks({{"2014-03-03", 0, 10, 1000}});
        Calculation calc;
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QCOMPARE(s.page->weekLabel()->text(), QStringLiteral("10(1.00%)"));
        QCOMPARE(s.ring()->count(), 2);
        const int renders = s.page->donutChart()->renderCount();

        // A synchronisation brings a holding and a new week.
        PalBook::storeHoldings({Holding{.id = 3, .name = "丙", .buyCost = 1, .amount = 100, .price = 2, .totalCost = 100}});
        PalBook::storeWeeks({{"2014-03-10", 0, 40, 2000}});
        s.page->updateDisplay();
        s.settle();
        // Rows, donut and legend are those of the book after the
        // synchronisation (F = 100).
        QCOMPARE(s.page->weekLabel()->text(), QStringLiteral("140(7.00%)"));
        QCOMPARE(s.ring()->count(), 3);
        QVERIFY(s.page->donutChart()->renderCount() > renders);
        QCOMPARE(s.page->chartDataSource().size(), 3);
        QCOMPARE(s.legendCount(), 3);
        QTRY_COMPARE(calc.started.load(), 2);

        // Leaving and coming back reloads the holdings and rebuilds the legend.
        auto* other = new ViewController();
        s.nav->pushViewController(other, false);
        s.settle();
        QVERIFY(s.page->firstRender());
        s.nav->popViewController(false);
        s.settle();
        QVERIFY(!s.page->firstRender());
        QCOMPARE(s.ring()->count(), 3);
        QCOMPARE(s.legendCount(), 3);
        QCOMPARE(s.legendItem(2)->nameLabel()->text(), QStringLiteral("丙"));
        QCOMPARE(s.page->weekLabel()->text(), QStringLiteral("140(7.00%)"));
        int begins = 0, ends = 0;
        for (const Analytics::Record& r : Analytics::records()) {
            begins += r.kind == "beginPage" && r.name == TYPalViewController::kPageName;
            ends += r.kind == "endPage" && r.name == TYPalViewController::kPageName;
        }
        QCOMPARE(begins, 2);
        QCOMPARE(ends, 1);
    }

    void sliceTapSelectsAndTurnsToAngleZero()
    {
        Clock::setInstantAnimations(true);
        PalBook::storeHoldings({Holding{.id = 1, .totalCost = 3000}, Holding{.id = 2, .totalCost = 1000}});
        Calculation calc;
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        ChartView* chart = s.page->donutChart();
        auto* donut = qobject_cast<DonutSeries*>(chart->series().value(0));
        QVERIFY(donut);
        // A tap on the slice's middle, on the drawing surface as a finger gives it.
        DonutRing* ring = s.ring();
        const QPointF middle = chart->drawingSurface()->mapFromScene(ring->sliceMiddle(1));
        ChartTestSupport::press(chart, middle);
        ChartTestSupport::release(chart, middle);
        s.settle();
        QVERIFY(donut->dataPoints()[1].isSelected());
        QVERIFY(!donut->dataPoints()[0].isSelected());
        QCOMPARE(ring->slice(1).protrusion, 10.0);
        QCOMPARE(ring->slice(0).protrusion, 0.0);
        const double after = ring->startAngle(1) + ring->angleSpan(1) / 2;
        // Angle 0 points right: 90 degrees from 12 o'clock.
        QVERIFY2(std::abs(std::fmod(after + 720.0, 360.0) - 90.0) < 0.5, qPrintable(QString::number(after)));
        Clock::setInstantAnimations(false);
    }

    void shareSendsTheScreenWithTheDonut()
    {
        ShareClient::registerApp(Endpoints::value(QStringLiteral("shareApiKey")), {"weixin_session", "email"});
        PalBook::storeHoldings({Holding{.id = 1, .totalCost = 3000}, Holding{.id = 2, .totalCost = 1000}});
        Calculation calc;
        calc.openAll();
        TYPalViewController::setTotalCalculation(calc.function());
        Summary s;
        QTRY_VERIFY(!s.page->totalIndicator()->isAnimating());
        const QImage before = s.st.grab();
        QVERIFY(s.st.tap(s.page->shareButton()));
        bool logged = false;
        for (const Analytics::Record& r : Analytics::records())
            logged = logged || (r.kind == "event" && r.name == QStringLiteral("shareFromPalView"));
        QVERIFY(logged);
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, QStringLiteral("#Kestova#来看看我的持仓分布与收益。@Kestova"));
        QCOMPARE(menu->content().title, QStringLiteral("Kestova"));
        QCOMPARE(menu->content().url, Endpoints::value(QStringLiteral("shareUrl")));
        QCOMPARE(menu->content().contentType, 1);
        const QImage shared = menu->content().image.toImage();
        QCOMPARE(shared.size(), QSize(320, 480));
        // The chart's area in the picture is the donut as drawn.
        ChartSurface* surface = s.page->donutChart()->drawingSurface();
        const QImage drawn = ChartSnapshot::snapshot(surface).toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint at = surface->mapTo(s.st.window(), QPoint(0, 0));
        QCOMPARE(shared.copy(QRect(at, drawn.size())).convertToFormat(QImage::Format_ARGB32), drawn);
        // The navigation bar is in the picture as well (the status bar is the window's, not the screen's).
        QCOMPARE(shared.copy(0, 20, 320, 44).convertToFormat(QImage::Format_ARGB32),
                 before.copy(0, 20, 320, 44).convertToFormat(QImage::Format_ARGB32));
        menu->chooseTarget(QStringLiteral("email"));
        s.st.settle();
        ProgressHUD* hud = ProgressHUD::HUDForView(s.page->view());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QStringLiteral("分享成功"));
        s.st.advance(1.9);
        QVERIFY(ProgressHUD::HUDForView(s.page->view()));
        s.st.advance(0.5);
        QVERIFY(!ProgressHUD::HUDForView(s.page->view()));
    }
};

TESSALY_TEST_MAIN(TestPalSummary)
#include "tst_palsummary.moc"
