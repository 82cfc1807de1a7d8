/*
 * Drives the cash flow chart screen from stored ledger rows to pixels, tooltips and the share
 * picture. A test first calls book(), which writes the flows to the database and the cash to
 * UserDefaults, and then builds a Chart, which sets the clock and presents the screen; that order
 * matters, as the screen shows what is stored when it opens. The checks then read the first
 * series, the axes, the crosshair's tooltip and grabbed images. Clock, device orientation,
 * analytics records and notification observers are shared by the whole process, so init() and
 * Chart's destructor put back what later tests rely on.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "ProgressHUD.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "ChartTestSupport.h"
#include "Clock.h"
#include "Device.h"
#include "Images.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "ScreenTest.h"
#include "SqliteFile.h"
#include "TYCashFlowChatTooltip.h"
#include "TYChartViewController.h"
#include "TYSyncService.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"
#include "charts/ChartAxis.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"
#include "charts/NumberAxis.h"

#include "charts/ChartRange.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
struct Flow
{
    // 1 is money put in, which the chart draws as a negative column; 2 is money taken out, drawn
    // as a positive one.
    int type;
    double amount;
    // Written as yyyy-MM-dd, the form in which the chart's labels are expected too.
    QString day;
};
} // namespace

// The macro specialises a Qt template and must stand at global scope, so the unnamed namespace
// closes before it and opens again after it. The data tables need both types known to the
// meta-type system.
Q_DECLARE_METATYPE(Flow)
Q_DECLARE_METATYPE(ChartRange)

namespace {
// The closing flow takes its date from the clock, so the expected last label is 2014-06-10 in all
// the tests that read it.
const QDateTime kNow(QDate(2014, 6, 10), QTime(15, 30, 0));

// The ledger's rows: the demo rows retired, these stored, and the cash
// balance that makes up the closing flow (no live holdings).
void book(const QList<Flow>& flows, double cash)
{
    // QVERIFY returns only from book(), not from the test that called it: a failed statement is
    // recorded, yet the caller goes on to build its chart.
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set status = 2"), {}));
    for (const Flow& f : flows)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            QStringLiteral("insert into ty_cashflow (cashflow_type, amount, currency, happen_date, remarks, status, "
                           "total_assets) values (?, ?, 1, ?, '', 1, 0)"),
            {f.type, f.amount, f.day}));
    // Stored as text with two decimals, so 7300.4 becomes "7300.40".
    UserDefaults::setValue(TessalyWidget::kStockCashKey, QString::number(cash, 'f', 2));
}

// Looks through everything recorded since init() cleared the list; kind and name must match in the
// same record.
bool recorded(const QString& kind, const QString& name)
{
    const QList<Analytics::Record> records = Analytics::records();
    return std::any_of(records.begin(), records.end(),
                       [&](const Analytics::Record& r) { return r.kind == kind && r.name == name; });
}

// The chart presented over a portrait screen, as the ledger presents it.
struct Chart
{
    // Declared first and therefore destroyed last, after the destructor's body has put the shared
    // state back.
    ScreenTest st;
    ViewController* root = new ViewController();
    // A QPointer, so that closes() can see the screen deleted once it is dismissed; other code
    // must not use it after that.
    QPointer<TYChartViewController> chart = new TYChartViewController();

    Chart()
    {
        // The time must be set before the screen is presented, or the closing flow would carry
        // today's date.
        Clock::setNow(kNow);
        Clock::setInstantAnimations(true);
        st.show(root);
        chart->setModalTransitionStyle(ViewController::FlipHorizontal);
        root->presentViewController(chart, true);
        st.advance(1);
        render();
    }
    ~Chart()
    {
        // Back to portrait, as closes() leaves some rows in another orientation and the next test
        // would start from it.
        Device::currentDevice()->setOrientation(1);
        Clock::setInstantAnimations(false);
        Clock::resetNow();
    }
    ChartView* view() const { return chart->columnChart(); }
    void render()
    {
        view()->layoutIfNeeded();
        st.settle();
        st.advance(1);
    }
    ChartSeries* columns() const { return view()->series().value(0); }
    QStringList labels() const
    {
        QStringList out;
        for (const ChartDataPoint& p : columns()->dataPoints())
            out << p.xValue().toString();
        return out;
    }
    // One value per column in ledger order, with the closing flow last.
    QList<double> values() const
    {
        QList<double> out;
        for (const ChartDataPoint& p : columns()->dataPoints())
            out << p.yValue().toDouble();
        return out;
    }
    // Null if the crosshair carries some other kind of tooltip, which is why the test verifies it
    // before use.
    TYCashFlowChatTooltip* tooltip() const
    {
        return qobject_cast<TYCashFlowChatTooltip*>(view()->crosshair()->tooltip());
    }
    QPointF columnPixel(int index) const { return view()->pixelForPoint(columns(), index); }
};
} // namespace

class TestCashFlowChart : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so rows booked
    // for one case never reach the next.
    void init()
    {
        TestDatabase::installFresh();
        Analytics::clearRecords();
    }

    void layout()
    {
        book({{1, 10000, "2013-05-02"}}, 12000);
        Chart c;
        QCOMPARE(c.st.window()->interfaceOrientation() == 3 || c.st.window()->interfaceOrientation() == 4, true);
        QCOMPARE(c.chart->view()->frame().size(), QSizeF(480, 320));
        // 24 is 8 + 16, the bits for orientations 3 and 4, the same two that the calls below
        // accept.
        QCOMPARE(c.chart->supportedInterfaceOrientations(), 24);
        QVERIFY(c.chart->shouldAutorotateToInterfaceOrientation(3));
        QVERIFY(c.chart->shouldAutorotateToInterfaceOrientation(4));
        QVERIFY(!c.chart->shouldAutorotateToInterfaceOrientation(1));
        QVERIFY(!c.chart->shouldAutorotateToInterfaceOrientation(2));
        const QSizeF back = Images::named("btn_chart_back.png").size();
        const QSizeF share = Images::named("icon_share.png").size();
        QVERIFY(!back.isEmpty());
        QVERIFY(!share.isEmpty());
        QCOMPARE(c.chart->backButton()->frame(), QRectF(QPointF(20, 25), back));
        // The right edge lies at 460, so the margin of 20 mirrors the back button's on the
        // 480-point screen.
        QCOMPARE(c.chart->shareButton()->frame(), QRectF(QPointF(460 - share.width(), 25), share));
        QVERIFY(c.chart->shareButton()->showsTouchWhenHighlighted());
        QCOMPARE(c.chart->titleLabel()->frame(), QRectF(140, 12, 200, 45));
        QCOMPARE(c.chart->titleLabel()->text(), QString("现金流"));
        // The chart takes everything below the first 65 points: 320 - 65 = 255.
        QCOMPARE(c.view()->frame(), QRectF(0, 65, 480, 255));
        QVERIFY(!c.view()->autoRotates());
        QVERIFY(recorded("beginPage", "现金流大图界面"));
        // The axes as the screen sets them up.
        ChartAxis* x = c.view()->xAxis();
        QCOMPARE(x->kind(), ChartAxis::Category);
        // Six units wide, with one unit of room before the column at index 0.
        QCOMPARE(x->defaultRange(), ChartRange(-1, 5));
        QVERIFY(x->enableGesturePanning() && x->enableMomentumPanning());
        QVERIFY(!x->enableGestureZooming());
        auto* y = qobject_cast<NumberAxis*>(c.view()->yAxis());
        QVERIFY(y);
        // Axis figures carry neither decimals nor a thousands separator.
        QCOMPARE(y->formatLabel(12500), QString("12500"));
        QCOMPARE(y->formatLabel(-10500), QString("-10500"));
        QVERIFY(!y->enableGestureZooming());
        QVERIFY(c.columns()->crosshairEnabled());
        QVERIFY(!c.columns()->showInLegend());
    }

    void columnsAndRange_data()
    {
        QTest::addColumn<QList<Flow>>("flows");
        QTest::addColumn<double>("cash");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<ChartRange>("range");
        // The range leaves 500 beyond the extremes: -10000 - 500 = -10500 and 12000 + 500 = 12500.
        QTest::newRow("deposit and closing flow")
            << QList<Flow>{{1, 10000, "2013-05-02"}} << 12000.0 << QList<double>{-10000, 12000} << ChartRange(-10500, 12500);
        // Without a negative column the lower end is 0 and gets no margin; the upper end is 8523 +
        // 500 = 9023.
        QTest::newRow("withdrawals only start at 0")
            << QList<Flow>{{2, 3000, "2013-05-02"}, {2, 1000, "2013-08-02"}} << 8523.0 << QList<double>{3000, 1000, 8523}
            << ChartRange(0, 9023);
        // The column keeps the amount in single precision, hence the expected double(-10000.7f).
        // The range cuts it to -10000 before taking off 500; rounding would have given -10501.
        QTest::newRow("10000.7 truncates toward zero")
            << QList<Flow>{{1, 10000.7, "2013-05-02"}} << 12000.0 << QList<double>{double(-10000.7f), 12000}
            << ChartRange(-10500, 12500);
    }
    void columnsAndRange()
    {
        QFETCH(QList<Flow>, flows);
        QFETCH(double, cash);
        QFETCH(QList<double>, values);
        QFETCH(ChartRange, range);
        book(flows, cash);
        Chart c;
        QCOMPARE(c.values(), values);
        QCOMPARE(c.view()->yAxis()->defaultRange(), range);
        // The closing flow is the last entry and carries the full date and time of the clock, not
        // just the day.
        QCOMPARE(c.chart->cashFlowArray().last().happenDate(), kNow);
    }

    void columnColours()
    {
        book({{1, 10000, "2013-05-02"}}, 12000);
        Chart c;
        const QImage shot = c.st.grab();
        // Pixel y grows downwards, so the end of the negative deposit column has the larger value.
        const double bottom = c.view()->pixelForPoint(c.columns(), 0).y();
        const double top = c.view()->pixelForPoint(c.columns(), 1).y();
        QVERIFY(top < bottom);
        // Mid-height of each column, between its end and the zero line.
        ChartSurface* surface = c.view()->drawingSurface();
        const ChartRange shown = c.view()->yAxis()->range();
        const QRectF plot = c.view()->plotArea();
        // Zero lies as far down the plot as the maximum is of the span: for -10500 to 12500 that
        // is 12500 / 23000, about 54 percent of the height.
        const double zeroLine = plot.top() + plot.height() * shown.maximum() / shown.span();
        QVERIFY(top < zeroLine && zeroLine < bottom);
        // Column pixels are in the drawing surface's coordinates while the grabbed picture is read
        // in the window's, so each sample point is mapped first.
        const QPoint deposit = surface->mapTo(c.st.window(), QPointF(c.columnPixel(0).x(), (bottom + zeroLine) / 2).toPoint());
        const QPoint closing = surface->mapTo(c.st.window(), QPointF(c.columnPixel(1).x(), (top + zeroLine) / 2).toPoint());
        const QColor green = shot.pixelColor(deposit);
        const QColor red = shot.pixelColor(closing);
        // Accepts any colour between two ends, so the check does not hang on the exact height of
        // the sample.
        QVERIFY2(ChartTestSupport::colourBetween(green, QColor(0, 224, 47), QColor(0, 148, 0)), qPrintable(green.name()));
        QVERIFY2(ChartTestSupport::colourBetween(red, QColor(255, 0, 0), QColor(150, 14, 14)), qPrintable(red.name()));
    }

    void sameDayColumnsShareTheLabel()
    {
        book({{1, 5000, "2013-05-02"}, {2, 1000, "2013-05-02"}}, 6000);
        Chart c;
        // Two flows of one day stay two columns with the same label, although the axis is a
        // category axis; they are neither merged nor dropped.
        QCOMPARE(c.labels(), (QStringList{"2013-05-02", "2013-05-02", "2014-06-10"}));
    }

    void firstRenderShowsTheNewestColumns()
    {
        QList<Flow> eight;
        // Every third flow is a withdrawal (i = 2 and 5). Amounts run from 1000 to 1700 and dates
        // from 2013-01-03 to 2013-08-03, one a month, so the columns have distinct labels.
        for (int i = 0; i < 8; ++i)
            eight << Flow{i % 3 == 2 ? 2 : 1, 1000.0 + i * 100, QDate(2013, 1 + i, 3).toString("yyyy-MM-dd")};
        book(eight, 20000);
        Chart c;
        // The flag is already down after the constructor's render(), so the scroll to the newest
        // column has had its one chance.
        QVERIFY(!c.chart->firstRender());
        const ChartRange visible = c.view()->xAxis()->range();
        // The closing flow, the ninth column, at the right edge; the first columns out of sight.
        QVERIFY2(visible.maximum() >= 8 && visible.maximum() <= 8.6, qPrintable(QString::number(visible.maximum())));
        // A window still 6 wide that ends between 8 and 8.6 starts between 2 and 2.6, well past
        // the columns at 0 and 1.
        QVERIFY2(visible.minimum() > 1, qPrintable(QString::number(visible.minimum())));
        // Later renders leave a pan alone.
        c.view()->xAxis()->setRange(ChartRange(-1, 5));
        // Forces a fresh render after the range was moved by hand; a second automatic scroll would
        // show up as a changed range.
        c.view()->redraw();
        c.render();
        QCOMPARE(c.view()->xAxis()->range(), ChartRange(-1, 5));
    }

    void tooltip_data()
    {
        QTest::addColumn<QList<Flow>>("flows");
        QTest::addColumn<double>("cash");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QJsonValue>("syncedPrice");
        // An undefined price means that the row books no holding. The text names the direction, 投入
        // for money in and 取出 for money out, and shows the amount without sign: 7300.4 reads 7300.
        QTest::newRow("deposit and closing flow") << QList<Flow>{{1, 5000, "2013-05-02"}} << 7300.4
                                                  << QStringList{"2013-05-02 投入 : 5000", "2014-06-10 取出 : 7300"}
                                                  << QJsonValue(QJsonValue::Undefined);
        // 250.6 rounds up to 251, and with neither cash nor holdings the closing flow is still
        // shown, as 0.
        QTest::newRow("withdrawal and an empty book") << QList<Flow>{{2, 250.6, "2013-05-03"}} << 0.0
                                                      << QStringList{"2013-05-03 取出 : 251", "2014-06-10 取出 : 0"}
                                                      << QJsonValue(QJsonValue::Undefined);
        // An amount that rounds to nothing goes neither way.
        QTest::newRow("a closing flow that rounds to nothing") << QList<Flow>{{2, 250.6, "2013-05-03"}} << -0.4
                                                               << QStringList{"2013-05-03 取出 : 251", "2014-06-10 取出 : 0"}
                                                               << QJsonValue(QJsonValue::Undefined);
        // The closing flow values the holdings at the prices the book holds:
        // one the figure rule cannot show, kept by a book written before the
        // sync refused such prices, is a dash.
        QTest::newRow("a holding synced at 1e308") << QList<Flow>{{1, 5000, "2013-05-02"}} << 100.0
                                                   << QStringList{"2013-05-02 投入 : 5000", "2014-06-10 取出 : --"}
                                                   << QJsonValue(1e308);
        // The same case with the price sent as a JSON string, so a number in text form must end in
        // the dash too.
        QTest::newRow("a holding synced at \"1e300\"") << QList<Flow>{{1, 5000, "2013-05-02"}} << 100.0
                                                       << QStringList{"2013-05-02 投入 : 5000", "2014-06-10 取出 : --"}
                                                       << QJsonValue(QStringLiteral("1e300"));
    }
    void tooltip()
    {
        QFETCH(QList<Flow>, flows);
        QFETCH(double, cash);
        QFETCH(QStringList, texts);
        QFETCH(QJsonValue, syncedPrice);
        book(flows, cash);
        // The holding has to be stored before the Chart below is built, as its value goes into the
        // closing flow.
        if (!syncedPrice.isUndefined()) {
            const QJsonObject holding{{"pos_id", 1}, {"portfolio_id", 1}, {"symbol", "sh600000"}, {"name", "浦发银行"},
                                      {"buy_cost", 10}, {"total_cost", 1000}, {"amount", 100}, {"total_amount", 100},
                                      {"status", "LIVE"}, {"security_type", "STOCK"}, {"price", syncedPrice}, {"isDeleted", 0}};
            // Written as such a book took it: the record as the reply gave it.
            QList<TYPositionEntity> positions = TYSyncService::parsePositionSyncResponse(QJsonArray{holding});
            QVERIFY(TYSyncService::updatePositionWithSyncResult(positions));
        }
        Chart c;
        TYCashFlowChatTooltip* tip = c.tooltip();
        QVERIFY(tip);
        if (!syncedPrice.isUndefined()) {
            // The chart keeps its axis and its other columns.
            QVERIFY(c.view()->yAxis()->defaultRange().span() > 0);
            // The deposit's column keeps its value even though the closing flow has no figure to
            // show.
            QCOMPARE(c.values().first(), -5000.0);
            // The data tag becomes part of the picture's name, with spaces replaced, so the rows
            // do not overwrite each other's shots.
            c.st.shot(QStringLiteral("cashflow_chart_synced_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        }
        for (int i = 0; i < texts.size(); ++i) {
            // Texts and columns share their index: 0 is the booked flow and 1 the closing flow.
            // The same tooltip object is moved and refilled each time.
            QVERIFY(c.view()->showCrosshairAtPixel(c.columnPixel(i)));
            c.st.settle();
            QCOMPARE(tip->infoLabel()->text(), texts[i]);
            QVERIFY(tip->isShownOnScreen());
            // Top left of the plot, wherever the crosshair is.
            QCOMPARE(tip->frame(), QRectF(50, 5, 160, 20));
            // Inside the tooltip's 160 by 20 the text has 10 at each side and 5 above and below:
            // 160 - 20 = 140 and 20 - 10 = 10.
            QCOMPARE(tip->infoLabel()->frame(), QRectF(10, 5, 140, 10));
            QVERIFY(tip->label()->isHidden());
        }
    }

    void closes_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("closes");
        // Of the turns tried here, only the one to portrait closes the chart.
        QTest::newRow("portrait") << 1 << false << true;
        QTest::newRow("upside down") << 2 << false << false;
        QTest::newRow("other landscape") << 4 << false << false;
        QTest::newRow("face up") << 5 << false << false;
        // The device stays at 3, the landscape it was already in, so only the tap can have closed
        // the screen.
        QTest::newRow("back button") << 3 << true << true;
    }
    void closes()
    {
        QFETCH(int, orientation);
        QFETCH(bool, back);
        QFETCH(bool, closes);
        book({{1, 5000, "2013-05-02"}}, 100);
        // Counted before the chart exists, as the baseline for the checks that the screen takes
        // its observers away again.
        const int observers = NotificationCenter::defaultCenter()->observerCount();
        {
            Chart c;
            QVERIFY(NotificationCenter::defaultCenter()->observerCount() > observers);
            // Starts from landscape, so that the orientation set next is a real change for every
            // row but the back button's, and checks that this turn leaves the chart open.
            Device::currentDevice()->setOrientation(3);
            c.st.advance(1);
            QCOMPARE(c.root->presentedViewController(), c.chart.data());
            Device::currentDevice()->setOrientation(orientation);
            if (back)
                QVERIFY(c.st.tap(c.chart->backButton()));
            c.st.advance(1);
            QCOMPARE(c.root->presentedViewController() == nullptr, closes);
            if (closes) {
                c.st.settle();
                // Dismissal must also delete the controller; settling first gives a deferred
                // deletion the chance to run.
                QVERIFY(!c.chart);
                QCOMPARE(c.st.window()->interfaceOrientation(), 1);
                QVERIFY(recorded("endPage", "现金流大图界面"));
                // A screen that is gone hears no more turns.
                QCOMPARE(NotificationCenter::defaultCenter()->observerCount(), observers);
                // Turns the device with the screen already deleted: an observer left behind would
                // be called on a dead object here.
                Device::currentDevice()->setOrientation(3);
                Device::currentDevice()->setOrientation(1);
                c.st.advance(1);
            }
        }
        // Covers the rows in which the chart stayed open, too: there the observers must go when
        // Chart is destroyed at the end of the inner block.
        QCOMPARE(NotificationCenter::defaultCenter()->observerCount(), observers);
    }

    void share()
    {
        book({{1, 10000, "2013-03-01"}, {2, 3000, "2013-10-21"}}, 12500);
        Chart c;
        QVERIFY(c.st.tap(c.chart->shareButton()));
        const QList<Analytics::Record> records = Analytics::records();
        QVERIFY(std::any_of(records.begin(), records.end(), [](const Analytics::Record& r) {
            return r.kind == "event" && r.name == "shareFromCashChartView";
        }));
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, QString("#Kestova#赚点钱不容易，银子就是这么花出去的。@Kestova"));
        QCOMPARE(menu->content().title, QString("Kestova"));
        QCOMPARE(menu->content().contentType, 1);
        const QImage shared = menu->content().image.toImage();
        // The picture covers the whole screen, title and buttons included, not just the chart.
        QCOMPARE(shared.size(), QSize(480, 320));
        c.st.shot("cashflow_chart_share_menu");

        // The chart part of the picture is the chart as it draws, once and in place.
        const QImage chart = ChartSnapshot::snapshot(c.view()).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(chart.size(), QSize(480, 255));
        // The cut starts at y = 65, where layout() finds the chart view. A chart drawn a second
        // time or out of place would differ from its own snapshot.
        const QImage area = shared.copy(0, 65, 480, 255).convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        int coloured = 0;
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x) {
                const QColor a = area.pixelColor(x, y);
                // The comparison adds 1 for each pixel whose colour is more than 12 away, which
                // leaves room for small drawing differences.
                differing += ChartTestSupport::colourDistance(a, chart.pixelColor(x, y)) > 12;
                // Counts strongly red pixels, because two blank pictures would also match each
                // other.
                coloured += a.red() > 150 && a.green() < 60;
            }
        // Half a percent of the pixels may differ: 480 * 255 / 200 = 612.
        QVERIFY2(differing < chart.width() * chart.height() / 200, qPrintable(QString::number(differing)));
        QVERIFY2(coloured > 500, qPrintable(QString::number(coloured)));
        // Above the chart the screen's own view: the title on the dark background.
        const QImage title = shared.copy(c.chart->titleLabel()->frame().toRect());
        bool light = false;
        for (int y = 0; y < title.height() && !light; ++y)
            for (int x = 0; x < title.width() && !light; ++x)
                light = title.pixelColor(x, y).lightness() > 200;
        QVERIFY(light);

        menu->chooseTarget("email");
        ProgressHUD* hud = ProgressHUD::HUDForView(c.chart->view());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QString("分享成功"));
        // The message is still up after 1.9 seconds and gone by 3.1, so its display time may vary
        // within that window without failing the test.
        c.st.advance(1.9);
        QVERIFY(!hud->isHiding());
        c.st.advance(1.2);
        QVERIFY(ProgressHUD::allHUDsForView(c.chart->view()).isEmpty());
    }

    void looks()
    {
        book({{1, 10000, "2013-03-01"}, {1, 5000, "2013-07-15"}, {2, 3000, "2013-10-21"}, {1, 20000, "2014-01-06"},
              {2, 4500, "2014-03-18"}},
             31250.5);
        Chart c;
        // Index 4 is the last booked flow, the withdrawal of 4500; the closing flow follows at
        // index 5.
        QVERIFY(c.view()->showCrosshairAtPixel(c.columnPixel(4)));
        c.st.settle();
        c.st.shot("cashflow_chart_tooltip");
        for (Label* label : c.chart->view()->findChildren<Label*>()) {
            // Hidden and empty labels are skipped, as their width says nothing about what the user
            // sees.
            if (!label->isShownOnScreen() || label->text().isEmpty())
                continue;
            const QFontMetricsF fm(label->displayedFont());
            // The half point allows for fractional text widths; anything wider would be cut off or
            // squeezed.
            QVERIFY2(fm.horizontalAdvance(label->text()) <= label->bounds().width() + 0.5, qPrintable(label->text()));
        }
        // A null image would mean that the button's picture was not found, leaving nothing to see
        // on it.
        QVERIFY(!c.chart->backButton()->imageForState(Control::Normal).isNull());
        QVERIFY(!c.chart->shareButton()->imageForState(Control::Normal).isNull());
    }
};

TESSALY_TEST_MAIN(TestCashFlowChart)
#include "tst_cashflow_chart.moc"
