/*
 * Drives the stock and fund detail screen as a user would and checks its figures, charts, requests
 * and watchlist rows against replies from a loopback server. Feeds holds the reply texts, status
 * codes and the switches that hold a reply back; Detail owns a Feeds and the screen and fixes the
 * clock. A test builds a Detail, adjusts its feeds, calls show() and then waits for the quote or
 * the candles, because replies arrive after show() returns. Network status, database, analytics
 * records and animation mode outlive a single test, so init() resets them.
 */
#include "TestEnv.h"

#include "ActivityIndicator.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "ChartSnapshot.h"
#include "ChartTestSupport.h"
#include "Clock.h"
#include "Device.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Images.h"
#include "InterfaceOrientation.h"
#include "Label.h"
#include "LogCapture.h"
#include "PageChecks.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "SqliteFile.h"
#include "TYKLineViewController.h"
#include "TYPosDetailViewController.h"
#include "TYStockChartTooltip.h"
#include "TYFundChartTooltip.h"
#include "TYStockDetailViewController.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"
#include "charts/ChartAxis.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>

using Fields = QMap<int, QString>;
using Texts = QMap<QString, QString>;

// An axis that labels for ever (values so large that a step changes
// nothing) fails its test function within three minutes rather than at
// ctest's time-out.
[[maybe_unused]] const bool kFunctionTimeout =
    qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT") || qputenv("QTEST_FUNCTION_TIMEOUT", "180000");

namespace {
// The default bars end on 1 July, the day before this moment, so a window that ends at the newest
// bar can be told from one that ends now.
const QDateTime kNow(QDate(2013, 7, 2), QTime(15, 0));
const QString kStock = QStringLiteral("sh600030");
// The fund's code takes three forms: of000001 on the screen and in the watchlist, s_jj000001 in
// the quote request and 000001 in the K-line request.
const QString kFund = QStringLiteral("of000001");

// ---- feed replies ----------------------------------------------------------------

// A single-quote record of the stock layout: 46 "~" fields, the feed's own name in field 1.
QString stockQuote(const QMap<int, QString>& fields)
{
    // Fields not given stay "0", and the map's keys are field indices, which have to lie within 0
    // to 45. With {3, "12.34"} the record starts 0~某股份~600030~12.34~0. The name in field 1 differs
    // from the screen's own on purpose: quoteRequest checks that the screen's name wins.
    QStringList f(46, QStringLiteral("0"));
    f[1] = QStringLiteral("某股份");
    f[2] = QStringLiteral("600030");
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        f[it.key()] = it.value();
    return QStringLiteral("v_%1=\"%2\";\n").arg(kStock, f.join(QLatin1Char('~')));
}

// The same for a fund, with 23 fields, so keys run from 0 to 22. The record's name is written out
// here and does not follow kFund.
QString fundQuote(const QMap<int, QString>& fields)
{
    QStringList f(23, QStringLiteral("0"));
    f[1] = QStringLiteral("某基金");
    f[2] = QStringLiteral("000001");
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        f[it.key()] = it.value();
    return QStringLiteral("v_s_jj000001=\"%1\";\n").arg(f.join(QLatin1Char('~')));
}

// The default quote agrees with itself: 12.34 - 12.00 = 0.34, and 0.34 / 12.00 = 2.83%.
const QMap<int, QString> kStockFields = {{3, "12.34"}, {4, "12.00"}, {5, "12.05"}, {31, "0.34"}, {32, "2.83"}};

// One candle as the K-line feed describes it; klineReply turns it into JSON. Nothing here checks
// that low and high enclose the other two prices, so tests can build impossible bars.
struct Bar
{
    QDate date;
    double open, high, low, close;
};

// Bars a step apart back from the newest, alternately rising and falling.
QList<Bar> bars(int count, int stepDays = 1, const QDate& newest = QDate(2013, 7, 1))
{
    QList<Bar> out;
    for (int i = 0; i < count; ++i) {
        // The level climbs in nine steps from 10 to 12 and starts again. Bar 0 opens at 10 and
        // closes at 10.6; bar 1 has base 10.25, opens at 10.85 and closes at 10.25, with high
        // 11.15 and low 9.95. Even bars rise and odd ones fall, which looksStock relies on when it
        // samples colours.
        const double base = 10 + (i % 9) * 0.25;
        const bool rising = i % 2 == 0;
        out << Bar{newest.addDays(-i * stepDays), rising ? base : base + 0.6, base + 0.9, base - 0.3,
                   rising ? base + 0.6 : base};
    }
    return out;
}

// Builds the K-line reply from a private copy of the bars. They are shuffled unless the caller
// says otherwise, so a test that expects the newest bar first proves that the screen sorts by
// date. The seed is fixed, which keeps the order the same from run to run.
QString klineReply(QList<Bar> list, bool shuffle = true)
{
    if (shuffle) {
        QRandomGenerator rng(7);
        std::shuffle(list.begin(), list.end(), rng);
    }
    QJsonArray items;
    for (const Bar& b : list)
        items.append(QJsonObject{{"date", b.date.toString("yyyyMMdd")}, {"jrkp", b.open}, {"zgcj", b.high},
                                 {"zdcj", b.low}, {"zjcj", b.close}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"kList", items}}).toJson(QJsonDocument::Compact));
}

// Each item is one text of date, value + 1 and value, for example 2013-06-28,2.2345,1.2345. The
// added 1 makes it visible if the second number is read in place of the third. The points stay in
// the order given.
QString fundReply(const QList<QPair<QDate, double>>& points)
{
    QJsonArray items;
    for (const auto& p : points)
        items.append(QStringLiteral("%1,%2,%3").arg(p.first.toString("yyyy-MM-dd")).arg(p.second + 1).arg(p.second));
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"jzdata", items}}).toJson(QJsonDocument::Compact));
}

// The loopback single-quote feed and K-line endpoint.
struct Feeds
{
    FakeServer server;
    // Read when a request comes in, not when the server starts, so a test can change it between
    // two requests. A reply already held keeps the text it was built with.
    QString quote = stockQuote(kStockFields);
    int quoteStatus = 200;
    // While this is set, quote replies are built but wait on the server until releaseHeld().
    bool holdQuote = false;
    QHash<QString, QString> kline; // by period: "DAY", "WEEK", "MONTH", "n"
    // A period without an entry answers 200.
    QHash<QString, int> klineStatus;
    // The periods whose replies are held back. Changing the set affects later requests, not
    // replies that are already held.
    QSet<QString> holdKLine;

    Feeds()
    {
        QVERIFY(server.start());
        // Both addresses are set here, in the constructor of Detail's first member, so they are in
        // place before the screen exists.
        server.useAsHost("TESSALY_QUOTE_SINGLE_HOST");
        server.useAsMakerServer();
        // 60 days, 40 weeks and 30 months: three different counts, so a test can tell by the size
        // which period it got.
        kline["DAY"] = klineReply(bars(60));
        kline["WEEK"] = klineReply(bars(40, 7));
        kline["MONTH"] = klineReply(bars(30, 30));
        // The handler keeps a pointer to this Feeds, so the object has to stay where it was built
        // for as long as the server runs.
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path.startsWith(QStringLiteral("/q="))) {
                // The quote goes out in GBK bytes, as its header says, while the K-line replies
                // below are UTF-8. Sending the Chinese names in the wrong one would garble them.
                FakeReply reply = FakeReply::raw(FakeServer::gbk(quote), "text/html; charset=GBK");
                reply.status = quoteStatus;
                reply.hold = holdQuote;
                return reply;
            }
            if (r.path == QStringLiteral("/tessaly/kchart.jsp")) {
                const QString period = r.queryItems().queryItemValue("period");
                // A period with no entry in kline is answered with an empty body and status 200,
                // not with an error.
                FakeReply reply = FakeReply::raw(kline.value(period).toUtf8(), "application/json;charset=UTF-8");
                reply.status = klineStatus.value(period, 200);
                reply.hold = holdKLine.contains(period);
                return reply;
            }
            // Other paths get no reply from this handler.
            return std::nullopt;
        });
    }
    // The quote requests so far, oldest first as the server lists them. Tests count them to prove
    // that an action did or did not ask again.
    QList<RecordedRequest> quotes() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(QStringLiteral("/q=")))
                out << r;
        return out;
    }
    // An empty period means the K-line requests of all periods; otherwise just those whose period
    // parameter matches exactly.
    QList<RecordedRequest> klines(const QString& period = QString()) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path == QStringLiteral("/tessaly/kchart.jsp")
                && (period.isEmpty() || r.queryItems().queryItemValue("period") == period))
                out << r;
        return out;
    }
};

// The position detail screen as far as the detail page talks to it.
class RecordingFather : public TYPosDetailViewController
{
public:
    // One entry per call, in order, so the size tells how often the page reported and the entry
    // which view it named.
    QList<View*> hidden;
    // A bare view: the real screen's pages (another market page among them)
    // would send requests of their own to the feeds under test.
    void loadView() override { setView(new View(QRectF(0, 0, 320, 416))); }
    // The base class's set-up is skipped, as there are no pages to set up on the bare view.
    void viewDidLoad() override {}
    // Notes the call and then lets the base class do its work, so that tests can also check that
    // the spinner on the father's view is really gone.
    void viewHideHud(View* view) override
    {
        hidden << view;
        TYPosDetailViewController::viewHideHud(view);
    }
};

// ---- the screen ------------------------------------------------------------------------

struct Detail
{
    // Declared first, so it is built before the screen and destroyed after the ScreenTest: the
    // server is there for as long as the screen is shown.
    Feeds feeds;
    ScreenTest st;
    NavigationController* nav = nullptr;
    TYStockDetailViewController* detail = new TYStockDetailViewController();

    // Type 1 is a stock and type 2 a fund. Status 1 is a holding, 2 a security in the watchlist
    // and 3 one that is not in it; belowTheGrid shows what each puts under the grid. The defaults
    // give a stock that can be added.
    explicit Detail(int type = 1, int status = 3)
    {
        // Set before the screen loads, because the date windows of charts without data end at the
        // current time.
        Clock::setNow(kNow);
        detail->setStockSymbol(type == 2 ? kFund : kStock);
        detail->setStockName(type == 2 ? QStringLiteral("测试基金") : QStringLiteral("测试股份"));
        detail->setSecurityType(type);
        detail->setStockStatus(status);
        if (type == 2) {
            // Field 6 is the change and field 5 the rate. They fit the two newest net values
            // below: 1.2345 - 1.2468 = -0.0123, which is -0.99% of 1.2468. The first date in the
            // list is the newest.
            feeds.quote = fundQuote({{3, "1.2345"}, {4, "3.4567"}, {5, "-0.99"}, {6, "-0.0123"}});
            feeds.kline["n"] = fundReply({{QDate(2013, 6, 28), 1.2345}, {QDate(2013, 6, 27), 1.2468},
                                          {QDate(2013, 6, 26), 1.2401}, {QDate(2013, 6, 25), 1.2202}});
        }
    }
    // The device's orientation and the clock outlive this object. Turning upright first and
    // letting a second pass gives an open landscape chart time to close; after that the real time
    // comes back.
    ~Detail()
    {
        Device::currentDevice()->setOrientation(1);
        st.advance(1);
        Clock::resetNow();
    }
    // Puts the screen on a navigation controller and lets it settle. The replies may still be
    // under way when this returns, so tests call waitForQuote() or waitForDay() before they read
    // figures or candles.
    void show()
    {
        nav = new NavigationController(detail);
        st.show(nav);
        st.settle();
    }
    void waitForQuote()
    {
        // The security is set by a readable quote alone. A test whose quote is refused or fails
        // has to wait for something else, such as the log line.
        QTRY_VERIFY(detail->security().has_value());
        st.advance(1); // the overlay's fade
    }
    // Waits for the first chart data. A fund keeps its net values in resultArray and a stock its
    // day candles in dayArray; the other one stays empty. An empty list counts as arrived, so this
    // also works for a reply without bars.
    void waitForDay()
    {
        if (detail->securityType() == 2)
            QTRY_VERIFY(detail->resultArray().has_value());
        else
            QTRY_VERIFY(detail->dayArray().has_value());
    }
    // Away and back, as the landscape chart or a pushed screen makes it.
    void appearAgain()
    {
        // Both moves are made without animation, and each is left to settle, so the screen goes
        // through a full disappearance and a full appearance.
        nav->pushViewController(new ViewController(), false);
        st.settle();
        nav->popViewController(false);
        st.settle();
    }
    // The text of the overlay on the screen, or an empty text when there is none. Tests that need
    // to know that no overlay is left ask allHUDsForView instead.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(detail->view());
        return hud ? hud->labelText() : QString();
    }
    // Taps the middle of a segment in window coordinates, so the touch takes the same way as a
    // finger's. For stocks alone: a fund's screen has no segmented control.
    void tapSegment(int index)
    {
        SegmentedControl* seg = detail->segmentedControl();
        st.tap(seg->convertToWindow(seg->rectForSegment(index).center()));
    }
    // Lays the charts out at once instead of waiting for the next paint, so that points, ranges
    // and render counts can be read. A stock has three candle charts and a fund one line chart;
    // the ones that do not exist are null and skipped.
    void render()
    {
        for (ChartView* c : {detail->candleChartDay(), detail->candleChartWeek(), detail->candleChartMonth(), detail->lineChart()})
            if (c)
                c->layoutIfNeeded();
        st.settle();
    }
    // The chart may be presented by the detail screen or by the navigation controller around it,
    // so both are asked. The result is null when nothing is presented or when it is a screen of
    // another kind.
    TYKLineViewController* landscape() const
    {
        ViewController* shown = detail->presentedViewController() ? detail->presentedViewController()
                                                                  : nav->presentedViewController();
        return qobject_cast<TYKLineViewController*>(shown);
    }
    // Turns the phone sideways: the landscape screen with its chart laid
    // out, or null when none came.
    TYKLineViewController* turnToLandscape()
    {
        // Orientation 3 is one of the two sideways positions and 4 the other; 1 is upright.
        Device::currentDevice()->setOrientation(3);
        st.advance(1);
        TYKLineViewController* big = landscape();
        if (big) {
            big->chart()->layoutIfNeeded();
            st.settle();
        }
        return big;
    }
};

// Collects the text of each figure label under a short name, for stocks and funds alike. Labels
// the screen did not create are null and left out, so a stock gives 14 entries and a fund 10, and
// a test can compare the size to prove that none is missing. The text is the full one, not what a
// narrow label displays.
QMap<QString, QString> figures(TYStockDetailViewController* d)
{
    QMap<QString, QString> out;
    const QList<QPair<const char*, Label*>> labels = {
        {"price", d->currentPriceLabel()}, {"change", d->currentFloatLabel()}, {"last", d->lastPriceLabel()},
        {"open", d->openPriceLabel()}, {"volume", d->dealVolumnLabel()}, {"turnover", d->turnoverRateLabel()},
        {"high", d->highPriceLabel()}, {"low", d->lowPriceLabel()}, {"amount", d->dealAmountLabel()},
        {"marketValue", d->markectValueLabel()}, {"pe", d->peRationLabel()}, {"inner", d->sellLabel()},
        {"outer", d->buyLabel()}, {"floatValue", d->valueLabel()},
        {"fundPrice", d->fundCurrentPriceLabel()}, {"fundChange", d->fundCurrentFloatLabel()},
        {"fundValue", d->fundValueLabe()}, {"investStyle", d->investStyleLabe()}, {"fundType", d->fundTypeLabe()},
        {"fundStyle", d->fundStyleLabe()}, {"quantity", d->fundQuantityLabe()}, {"assets", d->fundAssetValueLabe()},
        {"buyStatus", d->fundBuyStatusLabe()}, {"sellStatus", d->fundSellStatusLabe()}};
    for (const auto& l : labels)
        if (l.second)
            out.insert(QString::fromLatin1(l.first), l.second->text());
    return out;
}

// The watchlist table as lines of code|name|status|price|type, in the order the rows were
// inserted. The price is written in its short form, so 12.34 stays 12.34 and a missing price reads
// 0.
QStringList watchRows()
{
    QStringList out;
    for (const QVariantList& r : SqliteFile::rows(TestDatabase::path(),
             "select symbol_code, name, status, price, watch_type from ty_watchlist order by id"))
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(r[0].toString(), r[1].toString(), r[2].toString())
                   .arg(r[3].toDouble()).arg(r[4].toInt());
    return out;
}

// Checks that no visible image view or untitled button lacks its picture. Image views without
// width are skipped, and a button passes with either a foreground or a background image. A failed
// check leaves just this helper, so callers ask currentTestFailed() afterwards.
void verifyImagesLoaded(View* root)
{
    for (ImageView* image : root->findChildren<ImageView*>())
        if (image->isShownOnScreen() && image->frame().width() > 0)
            QVERIFY2(!image->image().isNull(), qPrintable(QString("empty image at %1,%2").arg(image->frame().x()).arg(image->frame().y())));
    for (Button* button : root->findChildren<Button*>())
        if (button->isShownOnScreen() && button->titleForState(Control::Normal).isEmpty())
            QVERIFY2(!button->imageForState(Control::Normal).isNull() || !button->backgroundImageForState(Control::Normal).isNull(),
                     qPrintable(QString("button without image at %1,%2").arg(button->frame().x()).arg(button->frame().y())));
}

// The date under the end of a chart's date axis, as the axis labels it.
QString lastDateLabel(ChartView* chart)
{
    // The axis's upper end in the axis's own format. An empty text means that the first horizontal
    // axis is not a date axis.
    auto* dates = qobject_cast<QDateTimeAxis*>(chart->qtChart()->axes(Qt::Horizontal).first());
    return dates ? dates->max().toString(dates->format()) : QString();
}

// The y pixel of a price on a chart's drawing surface.
double priceY(ChartView* chart, double price)
{
    // Screen y grows downwards, so the price's share of the range is taken off the bottom edge.
    // With a range of 10 to 12 on a plot 100 px high whose bottom is at 200, a price of 11 lies at
    // 200 - 0.5 * 100 = 150.
    const QRectF plot = chart->plotArea();
    const ChartRange r = chart->yAxis()->range();
    return plot.bottom() - (price - r.minimum()) / r.span() * plot.height();
}

// A drag where Qt delivers it: to the visible widget under the finger.
QWidget* dragAt(Window* window, const QPointF& from, const QPointF& to)
{
    // The widget is looked up once, at the start of the drag, and gets all the events that follow
    // even if the finger leaves it. Null means that nothing lies there and no event was sent.
    QWidget* target = window->childAt(from.toPoint());
    if (!target)
        return nullptr;
    // The points come in window coordinates and are turned into the target's own for the event,
    // with the global position beside them.
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        const QPointF local = target->mapFrom(window, at.toPoint());
        QMouseEvent e(type, local, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Six even steps, the third halfway and the last at the end point, so the gesture code sees a
    // movement and not one jump.
    for (int i = 1; i <= 6; ++i)
        send(QEvent::MouseMove, from + (to - from) * (i / 6.0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    return target;
}

// Whether an analytics record of this kind and name was made since the records were last cleared.
bool began(const QString& kind, const QString& name)
{
    const QList<Analytics::Record> records = Analytics::records();
    return std::count_if(records.begin(), records.end(),
                         [&](const Analytics::Record& r) { return r.kind == kind && r.name == name; }) > 0;
}

// Counts records of kind "event" alone; a page record with the same name is not included.
int eventCount(const QString& name)
{
    const QList<Analytics::Record> records = Analytics::records();
    return int(std::count_if(records.begin(), records.end(),
                             [&](const Analytics::Record& r) { return r.kind == "event" && r.name == name; }));
}
} // namespace

class TestStockDetail : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. It gives an empty watchlist, an online
    // network status and no analytics records. Animations take their time by default here, because
    // many tests advance the clock and look halfway; the tests about looks turn them off
    // themselves.
    void init()
    {
        TestDatabase::installFresh();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        Analytics::clearRecords();
        Clock::setInstantAnimations(false);
    }

    // ---- the frame ---------------------------------------------------------------------

    void titles()
    {
        Detail d;
        d.show();
        // The name set apart from the code beside it.
        QCOMPARE(d.detail->title(), QStringLiteral("\u2068测试股份\u2069  sh600030"));
        View* titleView = d.detail->navigationItem()->titleView();
        QVERIFY(titleView);
        // The two labels fill the title view from the top: the name runs from 5 to 27, and the
        // code follows at 27 without a gap. The code is shown without its market prefix.
        QCOMPARE(titleView->frame().size(), QSizeF(100, 44));
        QCOMPARE(d.detail->titleNameLabel()->text(), QString("测试股份"));
        QCOMPARE(d.detail->titleNameLabel()->frame(), QRectF(0, 5, 100, 22));
        QCOMPARE(d.detail->titleSymbolLabel()->text(), QString("600030"));
        QCOMPARE(d.detail->titleSymbolLabel()->frame(), QRectF(0, 27, 100, 12));
        QVERIFY(d.detail->titleSymbolLabel()->isShownOnScreen());
        // Back goes back.
        auto* first = new ViewController();
        // As the root screen the page has nothing to go back to, so a first screen is put under it
        // before the back button is tapped.
        d.nav->setViewControllers({first, d.detail}, false);
        d.st.settle();
        QVERIFY(d.st.tap(d.detail->navigationItem()->leftBarButtonItem()->customView()));
        d.st.advance(1);
        QCOMPARE(d.nav->topViewController(), first);
    }

    // The status decides what follows the grid: 1 the holding's footer, 2 the remove button, 3 the
    // add button. Other values, such as 0 and 4, leave the place empty.
    void belowTheGrid_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown"); // "footer", "remove", "add" or ""
        QTest::newRow("stock, holding") << 1 << 1 << "footer";
        QTest::newRow("stock, in the watchlist") << 1 << 2 << "remove";
        QTest::newRow("stock, not in the watchlist") << 1 << 3 << "add";
        QTest::newRow("stock, status 0") << 1 << 0 << "";
        QTest::newRow("stock, status 4") << 1 << 4 << "";
        QTest::newRow("fund, not in the watchlist") << 2 << 3 << "add";
        QTest::newRow("fund, holding") << 2 << 1 << "footer";
    }
    // Checks that just the wanted controls exist, not merely that the others are hidden: before a
    // tap the unused ones have not been created. The share button comes with the add or the remove
    // button and is missing beside a footer.
    void belowTheGrid()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(QString, shown);
        Detail d(type, status);
        d.show();
        // The grid's last row ends at 381 on the phone's screen; what follows starts there.
        const Label* anchor = type == 1 ? d.detail->buyTitleLabel() : d.detail->fundBuyStatusTitleLabe();
        QCOMPARE(anchor->frame().y() + anchor->frame().height(), 381.0);
        QCOMPARE(d.detail->buyPriceLabel() != nullptr, shown == "footer");
        QCOMPARE(d.detail->removeButton() != nullptr, shown == "remove");
        QCOMPARE(d.detail->addButton() != nullptr, shown == "add");
        const QList<Button*> shares = d.detail->shareButtons();
        QCOMPARE(shares.size(), shown == "add" || shown == "remove" ? 1 : 0);
        if (shown == "remove")
            QCOMPARE(d.detail->removeButton()->frame(), QRectF(251, 381, 44, 30));
        if (shown == "add")
            QCOMPARE(d.detail->addButton()->frame().topLeft(), QPointF(280, 381));
        if (!shares.isEmpty()) {
            QCOMPARE(shares[0]->frame().topLeft(), QPointF(10, 386));
            // The button takes the size of its picture, so a new picture changes the button with
            // it.
            QCOMPARE(shares[0]->frame().size(), Images::named("icon_share.png").size());
            QVERIFY(shares[0]->isShownOnScreen());
        }
        if (shown == "footer") {
            const QList<Label*> row = {d.detail->buyPriceTitleLabel(), d.detail->buyPriceLabel(), d.detail->buyAmountTitleLabel(),
                                       d.detail->buyAmountLabel(), d.detail->investMarkectValueTitleLabel(),
                                       d.detail->investMarkectValueLabel()};
            // Three pairs of title and value in one row, 15 px below the end of the grid.
            const QList<double> xs = {10, 70, 115, 175, 220, 265};
            for (int i = 0; i < row.size(); ++i) {
                QCOMPARE(row[i]->frame().topLeft(), QPointF(xs[i], 396));
                QVERIFY(row[i]->isShownOnScreen());
            }
            QCOMPARE(d.detail->buyPriceTitleLabel()->text(), QString("买入成本"));
            QCOMPARE(d.detail->buyPriceTitleLabel()->textColor(), QColor(128, 166, 234));
        }
    }

    // Follows one security through add, remove and add again. The database keeps a single row
    // whose status changes between 1 and 2, and the screen keeps its two buttons and swaps which
    // of them is shown.
    void watchlistAddRemoveAdd()
    {
        Detail d(1, 3);
        d.show();
        // The row stores the price known at the moment of the tap, so the quote has to be there
        // first; otherwise the row would hold 0.
        d.waitForQuote();
        // A guarded pointer, so that the later comparisons show the same button coming back and
        // not a new one.
        QPointer<Button> add = d.detail->addButton();
        QVERIFY(d.st.tap(add));
        QCOMPARE(watchRows(), QStringList{"sh600030|测试股份|1|12.34|1"});
        QCOMPARE(d.hudText(), QStringLiteral("\u2068测试股份\u2069-添加自选成功"));
        QVERIFY(!add->isShownOnScreen());
        QPointer<Button> remove = d.detail->removeButton();
        QVERIFY(remove && remove->isShownOnScreen());
        QCOMPARE(remove->frame().topLeft(), QPointF(251, 381));
        // The toast stays a second.
        d.st.advance(0.4);
        QCOMPARE(d.hudText(), QStringLiteral("\u2068测试股份\u2069-添加自选成功"));
        d.st.advance(0.3);
        QVERIFY(ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
        d.st.advance(0.5);

        QVERIFY(d.st.tap(remove));
        // Removing does not delete the row: it stays with status 2 and keeps its price.
        QCOMPARE(watchRows(), QStringList{"sh600030|测试股份|2|12.34|1"});
        QCOMPARE(d.hudText(), QStringLiteral("\u2068测试股份\u2069-取消自选成功"));
        QCOMPARE(d.detail->addButton(), add.data());
        QVERIFY(add->isShownOnScreen());
        QVERIFY(!remove->isShownOnScreen());
        d.st.advance(1.1);

        QVERIFY(d.st.tap(add));
        // Adding again sets the same row back to status 1. A second row would show up here as a
        // second line.
        QCOMPARE(watchRows(), QStringList{"sh600030|测试股份|1|12.34|1"});
        QCOMPARE(d.detail->removeButton(), remove.data());
        QVERIFY(remove->isShownOnScreen());
        QCOMPARE(d.hudText(), QStringLiteral("\u2068测试股份\u2069-添加自选成功"));
    }

    // Two ways for the write to fail: there is no database file, or there is one without the
    // tables.
    void watchlistFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("add, no database") << 3 << false << QStringLiteral("\u2068测试股份\u2069-添加自选失败");
        QTest::newRow("add, database without tables") << 3 << true << QStringLiteral("\u2068测试股份\u2069-添加自选失败");
        QTest::newRow("remove, no database") << 2 << false << QStringLiteral("\u2068测试股份\u2069-取消自选失败");
        QTest::newRow("remove, database without tables") << 2 << true << QStringLiteral("\u2068测试股份\u2069-取消自选失败");
    }
    // A failed write must leave the screen as it was: the tapped button stays, and its counterpart
    // is not even created.
    void watchlistFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, fileExists);
        QFETCH(QString, message);
        Detail d(1, status);
        d.show();
        d.waitForQuote();
        // The database is broken after the screen has loaded, so that the tap is the first thing
        // to meet it.
        TestDatabase::installBroken(fileExists);
        Button* button = status == 3 ? d.detail->addButton() : d.detail->removeButton();
        QVERIFY(d.st.tap(button));
        QCOMPARE(d.hudText(), message);
        QVERIFY(button->isShownOnScreen());
        QVERIFY(!(status == 3 ? d.detail->removeButton() : d.detail->addButton()));
        d.st.advance(1.1);
        QVERIFY(ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
    }

    // The last column is the type, 1 for a stock and 2 for a fund, and the price before it is 0
    // because no quote has arrived.
    void addBeforeTheFirstQuote_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("row");
        QTest::newRow("stock") << 1 << "sh600030|测试股份|1|0|1";
        QTest::newRow("fund") << 2 << "of000001|测试基金|1|0|2";
    }
    // Adding must work while the first quote is still out, with a price of 0 rather than no row.
    void addBeforeTheFirstQuote()
    {
        QFETCH(int, type);
        QFETCH(QString, row);
        Detail d(type, 3);
        d.feeds.holdQuote = true;
        d.show();
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        // The loading overlay covers the screen; the add button waits under it.
        QCOMPARE(d.hudText(), QString("股票数据获取中"));
        // Called directly, because a tap would land on the overlay.
        d.detail->handleAddWatchlistButtonTapped();
        QCOMPARE(watchRows(), QStringList{row});
        QVERIFY(d.detail->removeButton());
        d.feeds.server.releaseHeld();
        d.waitForQuote();
    }

    // The text before the quote is amount times stored price, 1000 * 11.00 = 11000.00; the one
    // after it is amount times the new price, 1000 * 12.34 = 12340.00. In the second row the
    // result lies near 5.6 million, where single-precision numbers are 0.5 apart, hence the .50.
    void footer_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<Fields>("quote");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("1000 at 12.34") << 1000 << 11.0 << QMap<int, QString>{{3, "12.34"}, {4, "12.00"}} << "11000.00" << "12340.00";
        // Single precision: the double product would read 5638235.52.
        QTest::newRow("123456 at 45.67") << 123456 << 45.0 << QMap<int, QString>{{3, "45.67"}, {4, "45.00"}} << "5555520.00" << "5638235.50";
        // A price of 0 means that nothing has been traded yet. The last close in field 4 takes its
        // place: 200 * 8.50 = 1700.00 and not 0.00.
        QTest::newRow("no trade yet today") << 200 << 8.0 << QMap<int, QString>{{3, "0"}, {4, "8.50"}} << "1600.00" << "1700.00";
    }
    // Checks the holding's market value twice, first from the stored position and then from the
    // quote. The position has to be set before show(), and the quote is held back so that the
    // first value can be read at all.
    void footer()
    {
        QFETCH(int, amount);
        QFETCH(double, storedPrice);
        QFETCH(Fields, quote);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Detail d(1, 1);
        TYPositionEntity position;
        position.setAmount(amount);
        position.setBuy_cost(10.256);
        position.setPrice(storedPrice);
        d.detail->setPosition(position);
        d.feeds.quote = stockQuote(quote);
        d.feeds.holdQuote = true;
        d.show();
        // The cost of 10.256 is rounded to two decimals.
        QCOMPARE(d.detail->buyPriceLabel()->text(), QString("10.26"));
        QCOMPARE(d.detail->buyAmountLabel()->text(), QString::number(amount));
        QCOMPARE(d.detail->investMarkectValueLabel()->text(), before);
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        d.feeds.server.releaseHeld();
        d.waitForQuote();
        QCOMPARE(d.detail->investMarkectValueLabel()->text(), after);
    }

    // A figure too long for its place shrinks to three quarters of its size
    // (10 px for 13), then loses its decimals, then reads "--": it is never
    // cut with "…", which reads as another number ("1234…").
    void figuresAreNeverCut_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<Texts>("shown"); // what some labels show: the text, fitted
        QTest::newRow("fits") << Fields{{3, "45.67"}, {4, "45.10"}, {36, "812"}} << qint64(1000)
                              << Texts{{"volume", "812手"}, {"price", "45.67"}};
        QTest::newRow("twelve digits")
            << Fields{{3, "999999999999.99"}, {4, "45.10"}, {36, "123456789012"}, {39, "123456789012.34"},
                      {33, "123456789.12"}, {7, "123456789012"}}
            << qint64(12345678) << Texts{{"volume", "--"}, {"pe", "--"}, {"outer", "--"}};
    }
    // Feeds very short and very long figures to a holding's screen and checks what each label
    // really draws. Status 1 is used so that the three figures of the footer are covered too.
    void figuresAreNeverCut()
    {
        QFETCH(Fields, fields);
        QFETCH(qint64, amount);
        QFETCH(Texts, shown);
        Detail d(1, 1);
        TYPositionEntity position;
        position.setAmount(amount);
        position.setBuy_cost(41.5);
        position.setPrice(44.0);
        d.detail->setPosition(position);
        d.feeds.quote = stockQuote(fields);
        d.show();
        d.waitForQuote();
        TYStockDetailViewController* s = d.detail;
        const QList<Label*> figures = {s->currentPriceLabel(), s->currentFloatLabel(), s->lastPriceLabel(),
                                       s->openPriceLabel(), s->dealVolumnLabel(), s->turnoverRateLabel(),
                                       s->highPriceLabel(), s->lowPriceLabel(), s->dealAmountLabel(),
                                       s->markectValueLabel(), s->peRationLabel(), s->sellLabel(), s->buyLabel(),
                                       s->valueLabel(), s->buyPriceLabel(), s->buyAmountLabel(),
                                       s->investMarkectValueLabel()};
        for (Label* label : figures) {
            // The label must be marked as a figure, since that is what sets it apart from names,
            // which may be cut.
            QVERIFY2(label->showsFigure(), qPrintable(label->text()));
            const QString text = label->displayedText();
            QVERIFY2(!text.contains(QStringLiteral("…")), qPrintable(text));
            const QFont font = label->displayedFont();
            QVERIFY2(font.pixelSize() >= 10, qPrintable(label->text()));
            // Measured with the font the label draws with, which may be smaller than the one it
            // was given.
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(text) <= label->bounds().width(), qPrintable(text));
            // The text itself, the text without its decimals, or a dash.
            if (text != label->text() && text != QStringLiteral("--"))
                QVERIFY2(label->text().contains(QLatin1Char('.')) && !text.contains(QLatin1Char('.')),
                         qPrintable(label->text() + QStringLiteral(" as ") + text));
        }
        // The rows name a few labels whose displayed text is known exactly; for the others the
        // general rule above is enough.
        const QMap<QString, Label*> named = {{"volume", s->dealVolumnLabel()}, {"price", s->currentPriceLabel()},
                                             {"pe", s->peRationLabel()}, {"outer", s->buyLabel()}};
        for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
            QCOMPARE(named.value(it.key())->displayedText(), it.value());
        // Names keep their ellipsis: the title row is no figure.
        QVERIFY(!s->highPriceTitleLabel()->showsFigure());
        if (QByteArray(QTest::currentDataTag()) == "twelve digits")
            d.st.shot("detail_stock_twelve_digits");
    }

    // ---- the grids -----------------------------------------------------------------------

    void stockGrid_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<Texts>("shown");
        QTest::addColumn<QString>("arrow");
        // Shows which field feeds which label: 7 is the outer volume and 8 the inner, 36 the
        // volume in lots, 37 the amount, 44 the floating value and 45 the market value. The last
        // two are rounded to one decimal, so 1234.56 reads 1234.6亿.
        const QMap<int, QString> full = {{3, "12.34"}, {4, "11.99"}, {5, "12.01"}, {7, "4322"}, {8, "5678"},
                                         {31, "0.35"}, {32, "1.2"}, {33, "12.5"}, {34, "11.8"}, {36, "812"},
                                         {37, "10234"}, {38, "0.5"}, {39, "15.3"}, {44, "987.64"}, {45, "1234.56"}};
        QTest::newRow("rising") << full
                                << QMap<QString, QString>{{"price", "12.34"}, {"change", "0.35(1.20%)"}, {"last", "11.99"},
                                                          {"open", "12.01"}, {"volume", "812手"}, {"turnover", "0.50%"},
                                                          {"high", "12.50"}, {"low", "11.80"}, {"amount", "10234万"},
                                                          {"marketValue", "1234.6亿"}, {"pe", "15.30"}, {"inner", "5678"},
                                                          {"outer", "4322"}, {"floatValue", "987.6亿"}}
                                << "icon_up_big.png";
        QTest::newRow("falling") << QMap<int, QString>{{31, "-0.2"}, {32, "-1.5"}}
                                 << QMap<QString, QString>{{"change", "-0.20(-1.50%)"}} << "icon_down_big.png";
        // No change counts as up for the arrow, which has no neutral picture for a known figure.
        QTest::newRow("unchanged") << QMap<int, QString>{{31, "0"}, {32, "0"}}
                                   << QMap<QString, QString>{{"change", "0.00(0.00%)"}} << "icon_up_big.png";
        // One cent is the smallest fall that the two decimals can show, and it turns the arrow.
        QTest::newRow("a cent down") << QMap<int, QString>{{31, "-0.01"}, {32, "-0.08"}}
                                     << QMap<QString, QString>{{"change", "-0.01(-0.08%)"}} << "icon_down_big.png";
        // A change that rounds to zero is no fall.
        QTest::newRow("a tenth of a cent down") << QMap<int, QString>{{31, "-0.001"}, {32, "-0.01"}}
                                                << QMap<QString, QString>{{"change", "0.00(-0.01%)"}} << "icon_up_big.png";
        // In the row above the rate still reads -0.01% beside an up arrow: the arrow goes by the
        // price change as written, not by the rate. Here both round to zero, and neither keeps a
        // minus sign.
        QTest::newRow("rounds to zero") << QMap<int, QString>{{31, "-0.001"}, {32, "-0.001"}}
                                        << QMap<QString, QString>{{"change", "0.00(0.00%)"}} << "icon_up_big.png";
        // Figures no label can hold are dashes, and no arrow points beside them.
        QTest::newRow("hostile") << QMap<int, QString>{{3, "1e30"}, {31, "-1e30"}, {32, "1e20"}, {36, "1e18"},
                                                       {45, "3e38"}, {7, "99999999999999"}}
                                 << QMap<QString, QString>{{"price", "--"}, {"change", "--(--)"}, {"volume", "--"},
                                                           {"marketValue", "--"}, {"outer", "--"}, {"last", "0.00"}}
                                 << "";
        // Beyond single precision, as the feed's figures are read, is no 0.
        QTest::newRow("beyond single precision") << QMap<int, QString>{{3, "1e300"}, {4, "1e308"}, {5, "1e39"},
                                                                       {31, "-1e300"}, {32, "1e300"}}
                                                 << QMap<QString, QString>{{"price", "--"}, {"last", "--"}, {"open", "--"},
                                                                           {"change", "--(--)"}}
                                                 << "";
        // Volumes are counts of lots: a negative or fractional one is no figure.
        QTest::newRow("negative counts") << QMap<int, QString>{{36, "-5"}, {7, "-1"}, {8, "2.5"}}
                                         << QMap<QString, QString>{{"volume", "--"}, {"outer", "--"}, {"inner", "--"}}
                                         << "icon_up_big.png";
    }
    // Loads a quote with the given fields and compares just the labels the row names; what the
    // other labels show is left open.
    void stockGrid()
    {
        QFETCH(Fields, fields);
        QFETCH(Texts, shown);
        QFETCH(QString, arrow);
        Detail d;
        d.feeds.quote = stockQuote(fields);
        d.show();
        d.waitForQuote();
        const QMap<QString, QString> now = figures(d.detail);
        for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
            QCOMPARE(now.value(it.key()), it.value());
        // An image that was not set has an empty name, so the rows without an arrow go through the
        // same comparison, and the next line makes sure that the image is really null.
        QCOMPARE(d.detail->indicatorImgView()->image().name(), arrow);
        QCOMPARE(d.detail->indicatorImgView()->image().isNull(), arrow.isEmpty());
        // The rows without an arrow are the ones with impossible figures, so they are also checked
        // for fit and kept as a picture.
        if (arrow.isEmpty()) {
            QString why;
            QVERIFY2(PageChecks::labelsFit(d.detail->view(), &why), qPrintable(why));
            d.st.shot("detail_stock_hostile");
        }
        // No figure changes colour with the sign.
        QCOMPARE(d.detail->currentFloatLabel()->textColor(), QColor(239, 239, 239));
    }

    // A quote with a price below zero is no quote: the grid shows no "-5.00";
    // it waits for the next quote, as after a failed one.
    void negativeQuoteShowsNoFigure_data()
    {
        // One bad price is enough to refuse the whole quote, whichever field it stands in: the
        // current price, the day's low or a fund's net value.
        QTest::addColumn<int>("type");
        QTest::addColumn<Fields>("fields");
        QTest::newRow("stock price -5") << 1 << Fields{{3, "-5"}};
        QTest::newRow("stock low -5") << 1 << Fields{{34, "-5"}};
        QTest::newRow("fund price -5") << 2 << Fields{{3, "-5"}, {4, "3.4567"}};
        QTest::newRow("fund net value -5") << 2 << Fields{{3, "1.2345"}, {4, "-5"}};
    }
    // A refused quote leaves no value to wait for, so the test waits for the request, the server's
    // marker and a second of clock time before it looks.
    void negativeQuoteShowsNoFigure()
    {
        QFETCH(int, type);
        QFETCH(Fields, fields);
        Detail d(type);
        d.feeds.quote = type == 2 ? fundQuote(fields) : stockQuote(fields);
        d.show();
        QTRY_COMPARE(d.feeds.quotes().size(), 1);
        QVERIFY(d.feeds.server.waitForMarker());
        d.st.advance(1);
        QVERIFY(!d.detail->security().has_value());
        const QMap<QString, QString> now = figures(d.detail);
        // This search for a minus sign also rules out the "--" of a figure that is too large: the
        // labels must not claim to know anything.
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            QVERIFY2(!it.value().contains(QLatin1Char('-')), qPrintable(it.key() + ": " + it.value()));
        // Neutral until a figure arrives: no arrow beside no price.
        QVERIFY(d.detail->indicatorImgView()->image().isNull());
        // The row's tag becomes part of the file name, with the spaces replaced, so each row keeps
        // its own picture.
        d.st.shot(QStringLiteral("detail_negative_quote_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    // Pins the stock page's geometry on a screen 320 wide. Most frames are checked by their top
    // left corner alone, as the size of a label may follow its text.
    void stockLayout()
    {
        Detail d;
        d.show();
        TYStockDetailViewController* s = d.detail;
        QCOMPARE(s->view()->frame().width(), 320.0);
        QCOMPARE(s->viewHeader()->frame(), QRectF(0, 0, 320, 296));
        QCOMPARE(s->scrollView()->contentSize(), QSizeF(320, 416));
        QCOMPARE(s->indicatorImgView()->frame().topLeft(), QPointF(10, 14));
        // The second column starts at 130, so the large price must end before it.
        QVERIFY(s->currentPriceLabel()->frame().right() < 130);
        QCOMPARE(s->currentPriceLabel()->frame().y(), 10.0);
        QCOMPARE(s->currentFloatLabel()->frame().y(), 41.0);
        const QList<QPair<Label*, QPointF>> header = {
            {s->lastCloseTitleLabel(), {130, 15}}, {s->lastPriceLabel(), {175, 15}},
            {s->openPriceTitleLabel(), {230, 15}}, {s->openPriceLabel(), {275, 15}},
            {s->dealVolumnTitleLabel(), {130, 45}}, {s->dealVolumnLabel(), {175, 45}},
            {s->turnoverRateTitleLabel(), {230, 45}}, {s->turnoverRateLabel(), {275, 45}}};
        for (const auto& p : header)
            QCOMPARE(p.first->frame().topLeft(), p.second);
        const QList<QList<Label*>> rows = {
            {s->highPriceTitleLabel(), s->highPriceLabel(), s->lowPriceTitleLabel(), s->lowPriceLabel(),
             s->dealAmountTitleLabel(), s->dealAmountLabel()},
            {s->markectValueTitleLabel(), s->markectValueLabel(), s->peRatioTitleLabel(), s->peRationLabel(),
             s->sellTitleLabel(), s->sellLabel()},
            {s->buyTitleLabel(), s->buyLabel(), s->valueTitleLabel(), s->valueLabel()}};
        const QList<QList<double>> xs = {{10, 55, 110, 155, 210, 255}, {10, 55, 110, 155, 210, 255}, {10, 55, 110, 170}};
        // The rows are 30 px apart from 306 on. The third lies at 366, and belowTheGrid expects it
        // to end at 381. Its last value stands at 170 instead of 155, since the title before it
        // has four characters.
        for (int r = 0; r < rows.size(); ++r)
            for (int i = 0; i < rows[r].size(); ++i) {
                QCOMPARE(rows[r][i]->frame().topLeft(), QPointF(xs[r][i], 306 + 30 * r));
                QCOMPARE(rows[r][i]->superview(), s->scrollView());
            }
        const QStringList titles = {s->highPriceTitleLabel()->text(), s->lowPriceTitleLabel()->text(),
                                    s->dealAmountTitleLabel()->text(), s->markectValueTitleLabel()->text(),
                                    s->peRatioTitleLabel()->text(), s->sellTitleLabel()->text(),
                                    s->buyTitleLabel()->text(), s->valueTitleLabel()->text()};
        QCOMPARE(titles, (QStringList{"最高", "最低", "成交额", "市值", "市盈率", "内盘", "外盘", "流通市值"}));
        QCOMPARE(s->segmentedControl()->frame(), QRectF(40, 256, 240, s->segmentedControl()->frame().height()));
        QCOMPARE(s->segmentedControl()->selectedSegmentIndex(), 0);
        // The chart area begins at 71 and ends 12 px above the segmented control at 256, which
        // makes it 173 high.
        QCOMPARE(s->candleChartView()->frame(), QRectF(0, 71, 320, 256 - 12 - 71));
        // The marker with its title belongs to the fund's line chart.
        QVERIFY(!s->marker());
    }

    // A fund's change is written with four decimals and its rate with two. A fall too small for
    // four decimals reads 0.0000 and keeps the up arrow, as with stocks; figures out of range read
    // as dashes without an arrow.
    void fundGrid_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("arrow");
        QTest::newRow("falling") << "-0.0123" << "-0.99" << "-0.0123(-0.99%)" << "icon_down_big.png";
        QTest::newRow("rising") << "0.0123" << "0.99" << "0.0123(0.99%)" << "icon_up_big.png";
        QTest::newRow("unchanged") << "0" << "0" << "0.0000(0.00%)" << "icon_up_big.png";
        QTest::newRow("a hundredth of a tick down") << "-0.000001" << "-0.0001" << "0.0000(0.00%)" << "icon_up_big.png";
        QTest::newRow("1e308") << "1e308" << "-1e308" << "--(--)" << "";
    }
    // The rows vary the change and the rate; the other fields stay fixed and are checked in each
    // row.
    void fundGrid()
    {
        QFETCH(QString, change);
        QFETCH(QString, rate);
        QFETCH(QString, shown);
        QFETCH(QString, arrow);
        Detail d(2);
        // Fields 16 to 20 are texts that pass through unchanged. Fields 21 and 22 are divided by
        // 10000 for display: 2500.0 becomes 0.25亿份 and 5000.0 becomes 0.50亿元.
        d.feeds.quote = fundQuote({{3, "1.2345"}, {4, "3.4567"}, {5, rate}, {6, change}, {16, "开放申购"},
                                   {17, "开放赎回"}, {18, "混合型"}, {19, "稳健"}, {20, "成长"}, {21, "2500.0"},
                                   {22, "5000.0"}});
        d.show();
        d.waitForQuote();
        const QMap<QString, QString> expected = {{"fundPrice", "1.2345"}, {"fundChange", shown},
                                                 {"fundValue", "3.4567"}, {"investStyle", "成长"},
                                                 {"fundType", "混合型"}, {"fundStyle", "稳健"},
                                                 {"quantity", "0.25亿份"}, {"assets", "0.50亿元"},
                                                 {"buyStatus", "开放申购"}, {"sellStatus", "开放赎回"}};
        const QMap<QString, QString> now = figures(d.detail);
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QCOMPARE(now.value(it.key()), it.value());
        // The arrow follows the sign, as a stock's does.
        QCOMPARE(d.detail->indicatorImgView()->image().name(), arrow);
        QCOMPARE(d.detail->indicatorImgView()->image().isNull(), arrow.isEmpty());
        QCOMPARE(d.detail->fundCurrentFloatLabel()->textColor(), QColor(239, 239, 239));
        QCOMPARE(d.detail->security()->symbol(), kFund);
        QCOMPARE(d.detail->security()->name(), QString("测试基金"));
        // One picture is enough, and it should include the chart, so this row also waits for the
        // net values.
        if (QByteArray(QTest::currentDataTag()) == "falling") {
            d.waitForDay();
            d.st.advance(1);
            d.st.shot("detail_fund_falling");
        }
    }

    // Pins the fund page's geometry. In place of the segmented control there is a coloured marker
    // with a title, which acts as the legend of the line chart.
    void fundLayout()
    {
        Detail d(2);
        d.show();
        TYStockDetailViewController* s = d.detail;
        QVERIFY(!s->segmentedControl());
        QCOMPARE(s->marker()->frame(), QRectF(130, 281, 10, 10));
        QCOMPARE(s->titleLabel()->frame(), QRectF(145, 276, 45, 15));
        QCOMPARE(s->titleLabel()->text(), QString("单位净值"));
        // The same colour as the line itself, which fundChart checks: the two have to be changed
        // together.
        QCOMPARE(s->marker()->backgroundColor().color(), QColor::fromRgbF(0.412f, 0.347f, 0.653f));
        QCOMPARE(s->fundValueTitleLabe()->frame().topLeft(), QPointF(200, 15));
        QCOMPARE(s->fundValueLabe()->frame().topLeft(), QPointF(260, 15));
        QCOMPARE(s->investStyleTitleLabe()->frame().topLeft(), QPointF(200, 45));
        QCOMPARE(s->investStyleLabe()->frame().topLeft(), QPointF(260, 45));
        const QList<QList<Label*>> rows = {{s->fundTypeTitleLabe(), s->fundTypeLabe(), s->fundStyleTitleLabe(), s->fundStyleLabe()},
                                           {s->fundQuantityTitleLabe(), s->fundQuantityLabe(), s->fundAssetValueTitleLabe(), s->fundAssetValueLabe()},
                                           {s->fundBuyStatusTitleLabe(), s->fundBuyStatusLabe(), s->fundSellStatusTitleLabe(), s->fundSellStatusLabe()}};
        for (int r = 0; r < 3; ++r) {
            const QList<double> xs = {10, 70, 165, 225};
            for (int i = 0; i < 4; ++i)
                QCOMPARE(rows[r][i]->frame().topLeft(), QPointF(xs[i], 306 + 30 * r));
            // The values in the third row are 50 wide, against 70 in the rows above.
            QCOMPARE(rows[r][1]->frame().width(), r == 2 ? 50.0 : 70.0);
        }
        // The chart ends 5 px above the marker at 281 and so is 205 high, taller than a stock's.
        QCOMPARE(s->candleChartView()->frame(), QRectF(0, 71, 320, 281 - 5 - 71));
    }

    void beforeTheFirstQuote_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("stock") << 1;
        QTest::newRow("fund") << 2;
    }
    // Holds the first quote back and looks at the waiting screen: blank labels, no arrow and a
    // dimmed spinner. The reply then takes the overlay away.
    void beforeTheFirstQuote()
    {
        QFETCH(int, type);
        Detail d(type);
        d.feeds.holdQuote = true;
        d.show();
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        const QMap<QString, QString> now = figures(d.detail);
        // Counted first, because the loop below would also pass over an empty map.
        QCOMPARE(now.size(), type == 1 ? 14 : 10);
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            QVERIFY2(it.value().isEmpty(), qPrintable(it.key()));
        // No figure, no arrow: a rise shown before the quote is a rise nobody quoted.
        QVERIFY(d.detail->indicatorImgView()->image().isNull());
        ProgressHUD* hud = ProgressHUD::HUDForView(d.detail->view());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QString("股票数据获取中"));
        QCOMPARE(hud->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(hud->dimBackground());
        d.feeds.server.releaseHeld();
        d.waitForQuote();
        QVERIFY(ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
    }

    // ---- loading -------------------------------------------------------------------------

    void quoteRequest_data()
    {
        // A stock is asked for by its own code; a fund's of000001 is turned into s_jj000001.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::newRow("stock") << 1 << "/q=sh600030";
        QTest::newRow("fund") << 2 << "/q=s_jj000001";
    }
    // Showing the page asks for the quote exactly once. The test then checks that the security
    // carries the screen's code, name and type, since the reply's record holds a different name
    // and a code without its prefix.
    void quoteRequest()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        Detail d(type);
        d.show();
        d.waitForQuote();
        QCOMPARE(d.feeds.quotes().size(), 1);
        QCOMPARE(d.feeds.quotes()[0].path, path);
        // The feed's own name and code give way to the screen's.
        QCOMPARE(d.detail->security()->symbol(), d.detail->stockSymbol());
        QCOMPARE(d.detail->security()->name(), d.detail->stockName());
        QCOMPARE(d.detail->security()->securityTypeId(), type);
    }

    // A reply without a quote in it (a word, a cut record) is no quote of
    // 0.00: the figures stay blank as before the first quote, and the
    // failure is logged.
    void unreadableQuoteLeavesTheFiguresBlank_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("reply");
        QTest::newRow("stock, a word") << 1 << "v_sh600030=\"garbage\";\n";
        // Five fields where a stock's record has 46: the price is there, but the record as a whole
        // is not accepted.
        QTest::newRow("stock, cut short") << 1 << "v_sh600030=\"1~某股份~600030~12.34~12.00\";\n";
        QTest::newRow("fund, not a quote") << 2 << "<html>bad gateway</html>";
        QTest::newRow("fund, a word") << 2 << "v_s_jj000001=\"NaN\";\n";
    }
    // Covers replies that arrive with status 200 but cannot be read. The log line is what the test
    // waits for, since the security stays empty.
    void unreadableQuoteLeavesTheFiguresBlank()
    {
        QFETCH(int, type);
        QFETCH(QString, reply);
        // Made before the screen, so that no line the screen logs is missed.
        LogCapture log;
        Detail d(type);
        d.feeds.quote = reply;
        d.show();
        QTRY_VERIFY(log.contains("error msg: the quote reply holds no quote"));
        d.st.advance(1);
        QVERIFY(ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
        QVERIFY(!d.detail->security());
        const QMap<QString, QString> now = figures(d.detail);
        QCOMPARE(now.size(), type == 1 ? 14 : 10);
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            QVERIFY2(it.value().isEmpty(), qPrintable(it.key() + ": " + it.value()));
        QVERIFY(d.detail->indicatorImgView()->image().isNull());
    }

    // A server error on the first load ends like an unreadable reply: the overlay goes, the
    // figures stay blank and no arrow appears.
    void failedFirstQuote()
    {
        LogCapture log;
        Detail d;
        d.feeds.quoteStatus = 500;
        d.show();
        QTRY_VERIFY(log.contains("error msg: "));
        d.st.advance(1);
        QVERIFY(ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
        QVERIFY(!d.detail->security());
        QVERIFY(d.detail->currentPriceLabel()->text().isEmpty());
        QVERIFY(d.detail->indicatorImgView()->image().isNull());
    }

    // The day candles and a fund's net values are loaded when the page is shown; week and month
    // are loaded when their segment is chosen. The fund's code is sent without its "of".
    void klineRequests_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("fullcode");
        QTest::addColumn<QString>("period");
        QTest::newRow("day") << 1 << 0 << "StocksHistoryData" << "sh600030" << "DAY";
        QTest::newRow("week") << 1 << 1 << "StocksHistoryData" << "sh600030" << "WEEK";
        QTest::newRow("month") << 1 << 2 << "StocksHistoryData" << "sh600030" << "MONTH";
        QTest::newRow("fund") << 2 << 0 << "FundsHistoryData" << "000001" << "n";
    }
    // Checks the parameters of the K-line request. The number 269 and the type "dwjz" are sent for
    // stocks and funds alike.
    void klineRequests()
    {
        QFETCH(int, type);
        QFETCH(int, segment);
        QFETCH(QString, op);
        QFETCH(QString, fullcode);
        QFETCH(QString, period);
        Detail d(type);
        d.show();
        d.waitForDay();
        if (segment > 0)
            d.tapSegment(segment);
        // Waits for the request and not for the reply, as the parameters are all that is looked
        // at.
        QTRY_COMPARE(d.feeds.klines(period).size(), 1);
        const QUrlQuery q = d.feeds.klines(period)[0].queryItems();
        QCOMPARE(q.queryItemValue("op"), op);
        QCOMPARE(q.queryItemValue("fullcode"), fullcode);
        QCOMPARE(q.queryItemValue("num"), QString("269"));
        QCOMPARE(q.queryItemValue("type"), QString("dwjz"));
        QVERIFY(q.hasQueryItem("date"));
        // For week and month the day request made on showing comes on top, hence two.
        QCOMPARE(d.feeds.klines().size(), segment > 0 ? 2 : 1);
    }

    // At most 60 candles are kept, with 60 and 61 on either side of the limit. No bars at all is a
    // valid reply that gives an empty list.
    void klinesKept_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("kept");
        QTest::newRow("269") << 269 << 60;
        QTest::newRow("45") << 45 << 45;
        QTest::newRow("60") << 60 << 60;
        QTest::newRow("61") << 61 << 60;
        QTest::newRow("none") << 0 << 0;
    }
    // The reply is shuffled, so keeping the right 60 means sorting by date before cutting. The
    // loop checks that day i lies exactly i days before 1 July.
    void klinesKept()
    {
        QFETCH(int, sent);
        QFETCH(int, kept);
        Detail d;
        d.feeds.kline["DAY"] = klineReply(bars(sent));
        d.show();
        d.waitForDay();
        const QList<TYSecurity> day = *d.detail->dayArray();
        QCOMPARE(day.size(), kept);
        // The newest, newest first.
        for (int i = 0; i < day.size(); ++i)
            QCOMPARE(day[i].dateString(), QDate(2013, 7, 1).addDays(-i).toString("yyyyMMdd"));
        d.render();
        QCOMPARE(d.detail->candleChartDay()->series()[0]->dataPoints().size(), kept);
    }

    // Unlike a stock's candles, a fund's net values are neither cut to 60 nor sorted.
    void fundKeepsEveryPointInOrder()
    {
        Detail d(2);
        QList<QPair<QDate, double>> points;
        // 37 and 300 share no divisor, so each of the 300 days turns up once in a scattered order:
        // 0, 37, 74 and so on, with i = 9 giving 333 % 300 = 33. The value tells which i a point
        // came from.
        for (int i = 0; i < 300; ++i)
            points << qMakePair(QDate(2012, 1, 1).addDays((i * 37) % 300), 1 + i / 1000.0);
        d.feeds.kline["n"] = fundReply(points);
        d.show();
        d.waitForDay();
        const QList<TYSecurity> kept = *d.detail->resultArray();
        QCOMPARE(kept.size(), 300);
        for (int i = 0; i < 300; ++i) {
            // The dates arrive with dashes and are kept without them.
            QCOMPARE(kept[i].dateString(), points[i].first.toString("yyyyMMdd"));
            QCOMPARE(kept[i].closePrice(), points[i].second);
        }
    }

    // Opens the page offline, then goes online and lets the page appear again. Offline it shows a
    // text and asks the server for nothing; on the next appearance it catches up on the candles,
    // though not on the quote.
    void offlineThenBack()
    {
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        auto* father = new RecordingFather();
        Detail d;
        d.detail->setFather(father);
        auto guard = qScopeGuard([father] { delete father; });
        d.show();
        QCOMPARE(d.hudText(), QString("网络连接已断开"));
        QCOMPARE(ProgressHUD::HUDForView(d.detail->view())->mode(), int(ProgressHUD::Text));
        // The message is still there after 1.9 seconds and gone after 2.2.
        d.st.advance(1.9);
        QVERIFY(!ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
        d.st.advance(0.3);
        QVERIFY(ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
        QVERIFY(d.feeds.server.waitForMarker());
        QCOMPARE(d.feeds.server.requestCount(), 0);
        // The father is told when a load ends. Offline none was started, so it has heard nothing
        // yet.
        QVERIFY(father->hidden.isEmpty());

        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        d.appearAgain();
        d.waitForDay();
        QCOMPARE(d.feeds.klines("DAY").size(), 1);
        QCOMPARE(d.feeds.quotes().size(), 0);
        QCOMPARE(father->hidden.size(), 1);
    }

    // The first load, day candles or net values, reports to the father whether it succeeds or
    // fails. Week and month loads do not report at all.
    void fatherHears_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("told"); // after the load of the segment
        QTest::newRow("day candles") << 1 << 0 << 200 << 1;
        QTest::newRow("day candles failing") << 1 << 0 << 500 << 1;
        QTest::newRow("fund net values") << 2 << 0 << 200 << 1;
        QTest::newRow("fund net values failing") << 2 << 0 << 500 << 1;
        QTest::newRow("week candles") << 1 << 1 << 200 << 0;
        QTest::newRow("month candles failing") << 1 << 2 << 500 << 0;
    }
    // For the first segment the test ends once the father has been told. For week and month it
    // waits for that first report, puts a new spinner on the father's view and then checks that
    // the later load leaves it alone.
    void fatherHears()
    {
        QFETCH(int, type);
        QFETCH(int, segment);
        QFETCH(int, status);
        QFETCH(int, told);
        LogCapture log;
        auto* father = new RecordingFather();
        auto guard = qScopeGuard([father] { delete father; });
        // The father's own spinner, which the first chart load ends.
        ProgressHUD::showHUDAddedTo(father->view(), false);
        Detail d(type);
        d.detail->setFather(father);
        // The status is set for the one period under test; the others keep answering 200.
        d.feeds.klineStatus[type == 2 ? "n" : segment == 0 ? "DAY" : segment == 1 ? "WEEK" : "MONTH"] = status;
        d.show();
        if (segment == 0) {
            QTRY_COMPARE(father->hidden.size(), told);
            QCOMPARE(father->hidden[0], father->view());
            QVERIFY(ProgressHUD::allHUDsForView(father->view()).isEmpty());
            QCOMPARE(d.detail->indicator()->isAnimating(), false);
            if (status != 200)
                QVERIFY(log.contains("error msg: "));
            return;
        }
        // The day load reports first. Without this wait its report could be taken for one from the
        // week or month load.
        QTRY_COMPARE(father->hidden.size(), 1);
        ProgressHUD::showHUDAddedTo(father->view(), false);
        const QString period = segment == 1 ? "WEEK" : "MONTH";
        // Held back so that the indicator can be seen turning before the reply comes.
        d.feeds.holdKLine = {period};
        d.tapSegment(segment);
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        QVERIFY(d.detail->indicator()->isAnimating());
        d.feeds.server.releaseHeld();
        QTRY_VERIFY(!d.detail->indicator()->isAnimating());
        QVERIFY(d.feeds.server.waitForMarker());
        // told is 0 in these rows, so the count must still be 1, and the new spinner must still be
        // there.
        QCOMPARE(father->hidden.size(), 1 + told);
        QCOMPARE(ProgressHUD::allHUDsForView(father->view()).size(), 1);
    }

    // A failed day load is tried again at the next appearance, and once it has succeeded later
    // appearances ask no more.
    void dayAskedUntilItArrives()
    {
        Detail d;
        d.feeds.klineStatus["DAY"] = 500;
        d.show();
        QTRY_COMPARE(d.feeds.klines("DAY").size(), 1);
        // The indicator stops when the failure has been dealt with. Just before that, a missing
        // list would prove nothing.
        QTRY_VERIFY(!d.detail->indicator()->isAnimating());
        QVERIFY(!d.detail->dayArray());
        d.feeds.klineStatus["DAY"] = 200;
        d.appearAgain();
        d.waitForDay();
        QCOMPARE(d.feeds.klines("DAY").size(), 2);
        d.appearAgain();
        d.appearAgain();
        QVERIFY(d.feeds.server.waitForMarker());
        // One failed and one good request; the two appearances after that added none.
        QCOMPARE(d.feeds.klines().size(), 2);
        QCOMPARE(d.feeds.quotes().size(), 1);
    }

    // Just the successful pull changes the price and sets the update time. Offline and on a server
    // error the old 12.34 stays.
    void pull_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("price"); // shown afterwards
        QTest::addColumn<bool>("updated");
        QTest::newRow("online") << true << 200 << "13.10" << true;
        QTest::newRow("offline") << false << 200 << "12.34" << false;
        QTest::newRow("failing") << true << 500 << "12.34" << false;
    }
    // Pulls the page down by hand and follows the reload to its end. The new quote is held back so
    // that the loading state can be seen, and at the end a later pull must work after each of the
    // three outcomes.
    void pull()
    {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QString, price);
        QFETCH(bool, updated);
        LogCapture log;
        Detail d;
        d.show();
        d.waitForQuote();
        d.waitForDay();
        d.st.advance(10);
        d.feeds.quote = stockQuote({{3, "13.10"}, {4, "12.34"}});
        d.feeds.quoteStatus = status;
        d.feeds.holdQuote = true;
        if (!online)
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        // A pull on the header, clear of the chart.
        d.st.drag(QPointF(60, 80), QPointF(60, 300), 12);
        // The reload starts with the release of the finger and does not wait for a reply.
        QVERIFY(d.detail->reloading());
        QCOMPARE(d.detail->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        if (online) {
            QTRY_COMPARE(d.feeds.server.heldCount(), 1);
            QCOMPARE(d.feeds.quotes().size(), 2);
            d.feeds.server.releaseHeld();
            QTRY_VERIFY(!d.detail->reloading());
        } else {
            // Offline no request goes out, and the reload ends by itself after about 10 ms: it is
            // still running after 5 and over after 11.
            QCOMPARE(d.hudText(), QString("网络连接已断开"));
            d.st.advance(0.005);
            QVERIFY(d.detail->reloading());
            d.st.advance(0.006);
            QVERIFY(!d.detail->reloading());
            QCOMPARE(d.feeds.quotes().size(), 1);
        }
        QCOMPARE(d.detail->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QCOMPARE(d.detail->currentPriceLabel()->text(), price);
        // The first load does not set the time, so in the rows that fail it is still invalid.
        QCOMPARE(d.detail->lastUpdateTime().isValid(), updated);
        if (updated)
            QCOMPARE(d.detail->lastUpdateTime(), Clock::now());
        QCOMPARE(log.contains("error msg: "), status != 200);
        // The K-lines are never part of a pull.
        QCOMPARE(d.feeds.klines().size(), 1);
        // A later pull starts again.
        d.feeds.holdQuote = false;
        d.feeds.quoteStatus = 200;
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        d.st.advance(3);
        // Called directly this time: what counts is that the earlier pull has left nothing behind
        // that blocks a new one.
        d.detail->refreshHeaderDidTriggerRefresh(d.detail->refreshHeaderView());
        QTRY_COMPARE(d.detail->currentPriceLabel()->text(), QString("13.10"));
    }

    // Two quote requests are out at once and the later one is answered first. The page does not
    // compare the age of the requests: whichever reply comes last is shown, so the held 11.00
    // replaces 12.00.
    void overlappingQuotesLastReplyWins()
    {
        Detail d;
        d.feeds.holdQuote = true;
        d.feeds.quote = stockQuote({{3, "11.00"}});
        d.show();
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        // A pull while the first load is out: its reply comes first.
        d.feeds.holdQuote = false;
        d.feeds.quote = stockQuote({{3, "12.00"}});
        d.detail->refreshHeaderDidTriggerRefresh(d.detail->refreshHeaderView());
        QTRY_COMPARE(d.detail->currentPriceLabel()->text(), QString("12.00"));
        // The pull ends with its own reply, although the first load is still waiting.
        QVERIFY(!d.detail->reloading());
        d.feeds.server.releaseHeld();
        QTRY_COMPARE(d.detail->currentPriceLabel()->text(), QString("11.00"));
    }

    // Switching shows a chart by setting its alpha to 1 and the others' to 0. A period is loaded
    // when it is first chosen, and coming back to it uses the list already there.
    void periodSwitchLoadsOnce()
    {
        Detail d;
        d.show();
        d.waitForDay();
        TYStockDetailViewController* s = d.detail;
        QCOMPARE(s->candleChartDay()->alpha(), 1.0);
        QCOMPARE(s->candleChartWeek()->alpha(), 0.0);
        d.tapSegment(1);
        QCOMPARE(s->selectedIndex(), 1);
        QTRY_VERIFY(s->weekArray().has_value());
        // The 40 weeks are below the limit of 60 and are all kept.
        QCOMPARE(s->weekArray()->size(), 40);
        QCOMPARE(s->candleChartWeek()->alpha(), 1.0);
        QCOMPARE(s->candleChartDay()->alpha(), 0.0);
        QCOMPARE(s->candleChartMonth()->alpha(), 0.0);
        d.tapSegment(0);
        QCOMPARE(s->candleChartDay()->alpha(), 1.0);
        QCOMPARE(s->candleChartWeek()->alpha(), 0.0);
        d.tapSegment(1);
        QCOMPARE(s->candleChartWeek()->alpha(), 1.0);
        QCOMPARE(s->candleChartDay()->alpha(), 0.0);
        // The counts below would also look right if a second request were still on its way, so the
        // server is waited for first.
        QVERIFY(d.feeds.server.waitForMarker());
        QCOMPARE(d.feeds.klines("WEEK").size(), 1);
        QCOMPARE(d.feeds.klines("DAY").size(), 1);
    }

    // Chooses month while the day and week replies are still held. When they arrive they must fill
    // their own lists without bringing their charts to the front.
    void lateRepliesKeepTheChosenChart()
    {
        Detail d;
        d.feeds.holdKLine = {"DAY"};
        d.show();
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        TYStockDetailViewController* s = d.detail;
        // Nothing loaded yet: the three empty charts lie opaque on each other.
        for (ChartView* c : {s->candleChartDay(), s->candleChartWeek(), s->candleChartMonth()})
            QCOMPARE(c->alpha(), 1.0);
        // This replaces the set, so a new day request would pass, but the day reply already held
        // stays held.
        d.feeds.holdKLine = {"WEEK"};
        d.tapSegment(1);
        QTRY_COMPARE(d.feeds.server.heldCount(), 2);
        d.feeds.holdKLine.clear();
        d.tapSegment(2);
        QTRY_VERIFY(s->monthArray().has_value());
        QCOMPARE(s->candleChartMonth()->alpha(), 1.0);
        QCOMPARE(s->candleChartWeek()->alpha(), 0.0);
        d.feeds.server.releaseHeld();
        QTRY_VERIFY(s->weekArray().has_value() && s->dayArray().has_value());
        QVERIFY(d.feeds.server.waitForMarker());
        // Both late replies have been stored by now, and the chosen segment and the three alphas
        // are as before.
        QCOMPARE(s->selectedIndex(), 2);
        QCOMPARE(s->candleChartMonth()->alpha(), 1.0);
        QCOMPARE(s->candleChartWeek()->alpha(), 0.0);
        QCOMPARE(s->candleChartDay()->alpha(), 0.0);
        QCOMPARE(s->weekArray()->size(), 40);
    }

    // Leaving week and coming back before its reply has arrived asks a second time. As with
    // quotes, the reply that lands last is the one kept, even if it answers the older request.
    void secondWeekRequestLastReplyWins()
    {
        // Declared before the Detail, because the handler refers to it and the server goes with
        // the Detail.
        int weekAsked = 0;
        Detail d;
        d.show();
        d.waitForDay();
        // Replaces the handler of Feeds: from here on it answers week requests and nothing else.
        // The first reply has 12 bars and the second 30, so the size tells which of them was
        // stored.
        d.feeds.server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.queryItems().queryItemValue("period") != "WEEK")
                return std::nullopt;
            ++weekAsked;
            // The first week reply is held back and lands after the second.
            FakeReply reply = FakeReply::raw(klineReply(bars(weekAsked == 1 ? 12 : 30, 7)).toUtf8(), "application/json");
            reply.hold = weekAsked == 1;
            return reply;
        });
        d.tapSegment(1);
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        d.tapSegment(0);
        d.tapSegment(1);
        QTRY_VERIFY(d.detail->weekArray().has_value());
        QCOMPARE(weekAsked, 2);
        QCOMPARE(d.detail->weekArray()->size(), 30);
        d.feeds.server.releaseHeld();
        // The held first reply overwrites the 30 bars with its 12.
        QTRY_COMPARE(d.detail->weekArray()->size(), 12);
    }

    // ---- the landscape chart ----------------------------------------------------------------

    void openingRule_data()
    {
        // Turning the phone to 3 or 4 opens the chart if the page is allowed to and is on top.
        // records is the number of points handed over, and range grows with the period: 1 for day
        // and fund, 5 for week, 20 for month.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("segment");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<int>("records"); // -1: nothing opens
        QTest::addColumn<int>("range");
        QTest::newRow("day, turned left") << 1 << 0 << true << 3 << false << 60 << 1;
        QTest::newRow("week, turned right") << 1 << 1 << true << 4 << false << 40 << 5;
        QTest::newRow("month") << 1 << 2 << true << 3 << false << 30 << 20;
        QTest::newRow("fund") << 2 << 0 << true << 4 << false << 4 << 1;
        QTest::newRow("upside down") << 1 << 0 << true << 2 << false << -1 << 0;
        QTest::newRow("face up") << 1 << 0 << true << 5 << false << -1 << 0;
        QTest::newRow("face down") << 1 << 0 << true << 6 << false << -1 << 0;
        QTest::newRow("not its page") << 1 << 0 << false << 3 << false << -1 << 0;
        QTest::newRow("covered by another screen") << 1 << 0 << true << 3 << true << -1 << 0;
    }
    // Brings the page to the given state, turns the phone and checks what opens. For a chart that
    // opens, it then turns back upright and checks that the detail page is active again.
    void openingRule()
    {
        QFETCH(int, type);
        QFETCH(int, segment);
        QFETCH(bool, allowed);
        QFETCH(int, orientation);
        QFETCH(bool, covered);
        QFETCH(int, records);
        QFETCH(int, range);
        Detail d(type);
        d.detail->setShouldShowBigChart(allowed);
        d.show();
        d.waitForDay();
        if (segment > 0) {
            d.tapSegment(segment);
            // The landscape chart gets the list as it is at the moment of turning, so the period
            // must have been loaded.
            QTRY_VERIFY(segment == 1 ? d.detail->weekArray().has_value() : d.detail->monthArray().has_value());
        }
        if (covered) {
            d.nav->pushViewController(new ViewController(), false);
            d.st.settle();
        }
        // Cleared just before the turn, so the event counted below comes from it.
        Analytics::clearRecords();
        Device::currentDevice()->setOrientation(orientation);
        d.st.advance(1);
        TYKLineViewController* chart = d.landscape();
        QCOMPARE(chart != nullptr, records >= 0);
        QCOMPARE(eventCount("rotateToDisplayBigChart"), records >= 0 ? 1 : 0);
        if (!chart) {
            // If nothing opens, the interface stays upright as well.
            QCOMPARE(d.st.window()->interfaceOrientation(), 1);
            return;
        }
        QCOMPARE(chart->nibName(), QString("TYKLineViewController"));
        QCOMPARE(chart->array().size(), records);
        QCOMPARE(chart->rangeDays(), range);
        QCOMPARE(chart->securityType(), type);
        QCOMPARE(chart->modalTransitionStyle(), int(ViewController::FlipHorizontal));
        QVERIFY(InterfaceOrientation::isLandscape(d.st.window()->interfaceOrientation()));
        // The page counts as inactive while the landscape chart lies over it.
        QVERIFY(!d.detail->vcIsActive());
        // Upright again: closed, and the detail screen is back.
        Device::currentDevice()->setOrientation(1);
        d.st.advance(1);
        QVERIFY(!d.landscape());
        QVERIFY(d.detail->vcIsActive());
    }

    // While the landscape chart is open, further turns between the two sides, and laying the phone
    // flat with 5, keep the same chart. Neither a second one nor a second event may come of them.
    void onlyOneAtATime()
    {
        Detail d;
        d.show();
        d.waitForDay();
        Analytics::clearRecords();
        Device::currentDevice()->setOrientation(3);
        d.st.advance(1);
        QPointer<TYKLineViewController> first = d.landscape();
        QVERIFY(first);
        for (int o : {4, 3, 5, 4}) {
            Device::currentDevice()->setOrientation(o);
            d.st.advance(1);
            // Compared by pointer: a chart that was closed and opened again would look the same
            // but be another object.
            QCOMPARE(d.landscape(), first.data());
        }
        QCOMPARE(eventCount("rotateToDisplayBigChart"), 1);
        QVERIFY(!first->presentedViewController());
    }

    // Opens and closes the chart three times, on alternating sides, and checks that nothing is
    // left behind by it.
    void openedAndClosedThrice()
    {
        Detail d;
        d.show();
        d.waitForDay();
        QList<QPointer<TYKLineViewController>> opened;
        for (int round = 0; round < 3; ++round) {
            Device::currentDevice()->setOrientation(round % 2 ? 4 : 3);
            d.st.advance(1);
            QVERIFY(d.landscape());
            opened << d.landscape();
            Device::currentDevice()->setOrientation(1);
            d.st.advance(1);
            QVERIFY(!d.landscape());
        }
        d.st.settle();
        // The guarded pointers have turned null, which shows that each closed chart was deleted
        // and not just hidden.
        for (const auto& gone : opened)
            QVERIFY(gone.isNull());
        // Opening the chart and coming back asked for no new candles.
        QCOMPARE(d.feeds.klines().size(), 1);
        // If each round had left a listener behind, this fourth turn would record more than one
        // event.
        Analytics::clearRecords();
        Device::currentDevice()->setOrientation(3);
        d.st.advance(1);
        QVERIFY(d.landscape());
        QCOMPARE(eventCount("rotateToDisplayBigChart"), 1);
        QVERIFY(began("beginPage", "k线大图界面"));
    }

    // Turning the phone before the candles have arrived opens a chart without points instead of
    // refusing to open.
    void notLoadedYetOpensEmpty()
    {
        Detail d;
        d.feeds.holdKLine = {"DAY"};
        d.show();
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        Device::currentDevice()->setOrientation(4);
        d.st.advance(1);
        TYKLineViewController* chart = d.landscape();
        QVERIFY(chart);
        QVERIFY(chart->array().isEmpty());
        chart->chart()->layoutIfNeeded();
        // The series itself exists; it just has no points.
        QVERIFY(chart->chart()->series()[0]->dataPoints().isEmpty());
        Device::currentDevice()->setOrientation(1);
        d.st.advance(1);
        QVERIFY(!d.landscape());
        // Back on the detail screen the day candles are asked for once more.
        QTRY_COMPARE(d.feeds.klines("DAY").size(), 2);
        d.feeds.server.releaseHeld();
    }

    // ---- the charts ------------------------------------------------------------------------

    void chartsMadeOnce_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("stock") << 1;
        QTest::newRow("fund") << 2;
    }
    // The charts are built with the page, three for a stock and one for a fund, and later
    // appearances must reuse them.
    void chartsMadeOnce()
    {
        QFETCH(int, type);
        Detail d(type);
        d.show();
        d.waitForDay();
        TYStockDetailViewController* s = d.detail;
        // Just the direct children, so that the list holds the charts laid into this view and
        // nothing nested deeper.
        const QList<ChartView*> made = s->candleChartView()->findChildren<ChartView*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(made.size(), type == 1 ? 3 : 1);
        QCOMPARE(s->lineChart() != nullptr, type == 2);
        QCOMPARE(s->candleChartDay() != nullptr, type == 1);
        for (ChartView* c : made) {
            QCOMPARE(c->frame(), QRectF(0, 0, s->candleChartView()->frame().width(), s->candleChartView()->frame().height()));
            QVERIFY(!c->autoRotates());
        }
        d.appearAgain();
        d.appearAgain();
        // Equal lists of pointers: the same objects in the same order.
        QCOMPARE(s->candleChartView()->findChildren<ChartView*>(Qt::FindDirectChildrenOnly), made);
        if (type == 1) {
            // Windows of 30, 150 and 600 days: the day's, loaded, ends at its
            // newest candle; the others, not loaded yet, end now.
            const double dayEnd = QDateTime(QDate(2013, 7, 1), QTime(0, 0)).toSecsSinceEpoch();
            QCOMPARE(s->candleChartDay()->xAxis()->defaultRange(), ChartRange(dayEnd - 30 * 86400.0, dayEnd));
            const double now = kNow.toSecsSinceEpoch();
            QCOMPARE(s->candleChartWeek()->xAxis()->defaultRange(), ChartRange(now - 150 * 86400.0, now));
            QCOMPARE(s->candleChartMonth()->xAxis()->defaultRange(), ChartRange(now - 600 * 86400.0, now));
            QVERIFY(s->candleChartDay()->doubleTapResetsZoom());
            ChartAxis* y = s->candleChartDay()->yAxis();
            // The price axis of a candle chart can be moved but not zoomed.
            QVERIFY(y->enableGesturePanning() && !y->enableGestureZooming());
        }
    }

    // The series runs from the newest candle backwards, so point 0 is 1 July and point 59 is 3
    // May. Anything that looks up a candle by index relies on this order.
    void newestCandleIsPointZero()
    {
        Detail d;
        d.show();
        d.waitForDay();
        d.render();
        ChartView* chart = d.detail->candleChartDay();
        const QList<ChartDataPoint>& points = chart->series()[0]->dataPoints();
        QCOMPARE(points.size(), 60);
        QCOMPARE(points[0].xValue().toDateTime().date(), QDate(2013, 7, 1));
        QCOMPARE(points[59].xValue().toDateTime().date(), QDate(2013, 5, 3));
        QVERIFY(!chart->series()[0]->crosshairEnabled());
        // 30 of the 60 days in view; the older ones are a pan away.
        const ChartRange data = chart->xAxis()->dataRange();
        QVERIFY(data.minimum() < chart->xAxis()->range().minimum());
    }

    // A stock suspended since March, or a long holiday: the day chart opens
    // on its newest candles, not on an empty month ending today.
    void suspendedStockOpensOnItsNewestCandles_data()
    {
        QTest::addColumn<QDate>("newest");
        QTest::addColumn<int>("segment");
        QTest::newRow("day, suspended since March") << QDate(2013, 3, 15) << 0;
        QTest::newRow("day, after a holiday") << QDate(2013, 6, 7) << 0;
        QTest::newRow("week, suspended for a year") << QDate(2012, 6, 29) << 1;
    }
    // Moves the newest bar into the past and checks that the window follows it, for the default
    // range as well as for the range shown.
    void suspendedStockOpensOnItsNewestCandles()
    {
        QFETCH(QDate, newest);
        QFETCH(int, segment);
        Detail d;
        // Both periods are moved, since the day candles are loaded in each row, including the one
        // about weeks.
        d.feeds.kline["DAY"] = klineReply(bars(60, 1, newest));
        d.feeds.kline["WEEK"] = klineReply(bars(40, 7, newest));
        d.show();
        d.waitForQuote();
        d.waitForDay();
        ChartView* chart = d.detail->candleChartDay();
        if (segment == 1) {
            d.tapSegment(1);
            QTRY_VERIFY(d.detail->weekArray().has_value());
            chart = d.detail->candleChartWeek();
        }
        d.render();
        // At the newest candle: the axis's last date is the candle's own.
        const double end = QDateTime(newest, QTime(0, 0)).toSecsSinceEpoch();
        // The window's length is fixed by the period; its end alone depends on the data.
        const double window = (segment == 1 ? 150 : 30) * 86400.0;
        QCOMPARE(chart->xAxis()->defaultRange(), ChartRange(end - window, end));
        const ChartRange shown = chart->xAxis()->range();
        QCOMPARE(shown, ChartRange(end - window, end));
        int inView = 0;
        for (const ChartDataPoint& point : chart->series()[0]->dataPoints()) {
            const double at = point.xValue().toDateTime().toSecsSinceEpoch();
            inView += at >= shown.minimum() && at <= shown.maximum() ? 1 : 0;
        }
        // Both ends of the window stand on a bar.
        QCOMPARE(inView, segment == 1 ? 22 : 31);
        QCOMPARE(lastDateLabel(chart), newest.toString("MM-dd"));
        if (QByteArray(QTest::currentDataTag()) == "day, suspended since March")
            d.st.shot("detail_stock_suspended_day");
    }

    // A bar wrongly dated years ahead does not take the day window away from
    // the real bars; one dated tomorrow (the feed's time zone) still counts.
    void futureBarDoesNotHideTheChart_data()
    {
        QTest::addColumn<QDate>("stray");
        QTest::addColumn<QDate>("last"); // the newest bar the window ends on
        QTest::addColumn<int>("inView");
        QTest::newRow("2099-01-01") << QDate(2099, 1, 1) << QDate(2013, 7, 1) << 31;
        QTest::newRow("tomorrow") << QDate(2013, 7, 3) << QDate(2013, 7, 3) << 30;
    }
    // The stray bar stays in the series in both rows; what differs is whether the window may end
    // on it.
    void futureBarDoesNotHideTheChart()
    {
        QFETCH(QDate, stray);
        QFETCH(QDate, last);
        QFETCH(int, inView);
        Detail d;
        // 59 real bars and the stray one make 60, so the limit on kept candles drops none of them.
        QList<Bar> list = bars(59);
        list << Bar{stray, 10.2, 11.0, 10.0, 10.8};
        d.feeds.kline["DAY"] = klineReply(list);
        d.show();
        d.waitForQuote();
        d.waitForDay();
        d.render();
        ChartView* chart = d.detail->candleChartDay();
        QCOMPARE(chart->series()[0]->dataPoints().size(), 60);
        const double end = QDateTime(last, QTime(0, 0)).toSecsSinceEpoch();
        QCOMPARE(chart->xAxis()->range(), ChartRange(end - 30 * 86400.0, end));
        int shown = 0;
        for (const ChartDataPoint& point : chart->series()[0]->dataPoints()) {
            const double at = point.xValue().toDateTime().toSecsSinceEpoch();
            shown += at >= end - 30 * 86400.0 && at <= end ? 1 : 0;
        }
        // Ending on 1 July the window reaches back to 1 June and holds 31 bars. Ending on 3 July
        // it starts on 3 June and holds the stray bar and the 29 from 3 June to 1 July, as 2 July
        // has none.
        QCOMPARE(shown, inView);
        QCOMPARE(lastDateLabel(chart), last.toString("MM-dd"));
        if (stray.year() == 2099)
            d.st.shot("detail_stock_future_bar");
    }

    // ---- replies no figure can show ------------------------------------------------------------

    // A K-line bar with a price no label can show is left out, and the screen
    // shows what else the reply held: an axis stepping across 1e308 froze
    // the screen for good. The price axis keeps a handful of labels.
    void klinesBeyondTheFigureRule_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("candles");
        // Sixty bars with all four prices equal, so that the price range has no height of its own.
        const auto flat = [](double price) {
            QList<Bar> list = bars(60);
            for (Bar& b : list)
                b.open = b.high = b.low = b.close = price;
            return klineReply(list);
        };
        QTest::newRow("equal bars at 1e308") << flat(1e308) << 0;
        QTest::newRow("flat at 1e17") << flat(1e17) << 0;
        QList<Bar> wide = bars(60);
        for (Bar& b : wide) {
            b.low = -1e308;
            b.high = 1e308;
        }
        QTest::newRow("from -1e308 to 1e308") << klineReply(wide) << 0;
        QList<Bar> one = bars(60);
        one[5].high = 1e308;
        // One bad price removes its own bar and leaves the 59 others.
        QTest::newRow("one bar at 1e308 among 59") << klineReply(one) << 59;
        QString text = klineReply(bars(60));
        // Swaps the number for a text: the feed's prices may come as either, and the same bound
        // has to hold for both.
        text.replace(QRegularExpression(QStringLiteral("\"zgcj\":[0-9.]+")), QStringLiteral("\"zgcj\":\"1e300\""));
        QTest::newRow("highs as text 1e300") << text << 0;
        // A price that reads as no number is no candle at 0.00.
        const auto asText = [](const char* key, const QString& text, int count) {
            QJsonArray items;
            const QList<Bar> list = bars(60);
            for (int i = 0; i < list.size(); ++i) {
                const Bar& b = list[i];
                QJsonObject o{{"date", b.date.toString("yyyyMMdd")}, {"jrkp", b.open}, {"zgcj", b.high}, {"zdcj", b.low}, {"zjcj", b.close}};
                // The first count bars get the text and the rest keep their numbers.
                if (i < count)
                    o[QLatin1String(key)] = text;
                items.append(o);
            }
            return QString::fromUtf8(QJsonDocument(QJsonObject{{"kList", items}}).toJson(QJsonDocument::Compact));
        };
        QTest::newRow("closes as text NaN") << asText("zjcj", "NaN", 60) << 0;
        QTest::newRow("opens as text inf") << asText("jrkp", "inf", 60) << 0;
        QTest::newRow("one low as text -Infinity among 59") << asText("zdcj", "-Infinity", 1) << 59;
        // The largest price tried that still counts as a figure: all 60 bars are kept.
        QTest::newRow("flat just under the bound") << flat(999999999999.0) << 60;
    }
    // Loads the reply as day candles and checks how many are left, that the chart has been drawn
    // and that its price axis has between one and ten labels.
    void klinesBeyondTheFigureRule()
    {
        QFETCH(QString, reply);
        QFETCH(int, candles);
        Detail d;
        d.feeds.kline["DAY"] = reply;
        d.show();
        d.waitForQuote();
        d.waitForDay();
        d.render();
        ChartView* chart = d.detail->candleChartDay();
        // The bars are already missing from the list, not just from the drawing.
        QCOMPARE(d.detail->dayArray()->size(), candles);
        QCOMPARE(chart->series()[0]->dataPoints().size(), candles);
        QVERIFY(chart->renderCount() >= 1);
        auto* prices = qobject_cast<QCategoryAxis*>(chart->qtChart()->axes(Qt::Vertical).first());
        QVERIFY(prices);
        const QStringList labels = prices->categoriesLabels();
        QVERIFY2(!labels.isEmpty() && labels.size() <= 10, qPrintable(labels.join(QLatin1Char(' '))));
        // Just above the largest price allowed in the rows, 999999999999, which leaves the axis
        // some room beyond the data.
        for (const QString& label : labels)
            QVERIFY2(std::abs(prices->endValue(label)) < 1.1e12, qPrintable(label));
        // The grid reads as for any stock.
        QCOMPARE(d.detail->currentPriceLabel()->text(), QStringLiteral("12.34"));
        QVERIFY(d.detail->segmentedControl()->isShownOnScreen());
        if (QByteArray(QTest::currentDataTag()) == "equal bars at 1e308")
            d.st.shot("detail_stock_kline_1e308");
        if (QByteArray(QTest::currentDataTag()) == "one bar at 1e308 among 59")
            d.st.shot("detail_stock_kline_one_1e308");
    }

    // The landscape chart's boxes write the K-line reply's figures by the
    // rule: a price that rounds to zero reads 0.00. A price below zero,
    // however little, is no bar or net value at all.
    void landscapeBoxesWriteFiguresByTheRule_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("texts"); // stock: open, close, high, low; fund: the box's text
        QTest::newRow("stock") << 1 << QStringList{"开盘价: 0.00", "收盘价: 0.00", "最高价: 0.00", "最低价: 0.00"};
        QTest::newRow("fund") << 2 << QStringList{"2013-06-28,\n0.0000"};
    }
    // Opens the landscape chart over a reply with good and bad values and reads the box at point
    // 0, the newest.
    void landscapeBoxesWriteFiguresByTheRule()
    {
        QFETCH(int, type);
        QFETCH(QStringList, texts);
        Clock::setInstantAnimations(true);
        Detail d(type);
        if (type == 2) {
            // The net value of 1e308 and the one just below zero are dropped, which leaves two.
            // The newest, 0.00001, reads 0.0000 with four decimals.
            d.feeds.kline["n"] = fundReply({{QDate(2013, 6, 28), 0.00001}, {QDate(2013, 6, 27), 1e308},
                                            {QDate(2013, 6, 26), 1.2401}, {QDate(2013, 6, 25), -0.00001}});
        } else {
            // 61 bars, of which the second and third are made unusable. That 59 are left shows
            // that bad bars are taken out before the list is cut to 60; cutting first would leave
            // 58.
            QList<Bar> list = bars(61);
            list[0] = Bar{QDate(2013, 7, 1), 0.001, 0.004, 0, 0.001};
            list[1].open = 1e308;
            list[2].low = -0.001;
            d.feeds.kline["DAY"] = klineReply(list);
        }
        d.show();
        d.waitForDay();
        TYKLineViewController* big = d.turnToLandscape();
        QVERIFY(big);
        ChartView* chart = big->chart();
        QCOMPARE(chart->series()[0]->dataPoints().size(), type == 2 ? 2 : 59);
        QVERIFY(chart->showCrosshairAtPixel(chart->pixelForPoint(chart->series()[0], 0)));
        CrosshairTooltip* tip = chart->crosshair()->tooltip();
        // A stock's box has a label for each price, while a fund's box puts date and value into
        // one text.
        if (auto* stock = qobject_cast<TYStockChartTooltip*>(tip)) {
            QCOMPARE(stock->label()->text(), QStringLiteral("2013-07-01"));
            QCOMPARE((QStringList{stock->openPriceLabel()->text(), stock->closePriceLabel()->text(),
                                  stock->highPriceLabel()->text(), stock->lowPriceLabel()->text()}),
                     texts);
        } else {
            QVERIFY(qobject_cast<TYFundChartTooltip*>(tip));
            QCOMPARE(QStringList{tip->label()->text()}, texts);
        }
        ScreenChecks::verifyLabelsFit(big->view(), ScreenChecks::LabelText::EachLine);
    }

    // The holding's terms in the footer come from the book, which the maker's
    // server fills: written by the same rule as the quote.
    void footerWritesTheBookByTheRule_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("price");
        QTest::addColumn<QStringList>("texts"); // cost, amount, value
        // All three are too large to show, and so is their product.
        QTest::newRow("1e308") << qint64(1e13) << 1e308 << 1e308 << QStringList{"--", "--", "--"};
        // Small negative figures round to 0.00 without a minus sign. The value is 100 * -0.00001 =
        // -0.001, which also reads 0.00.
        QTest::newRow("just below zero") << qint64(100) << -0.001 << -0.00001 << QStringList{"0.00", "100", "0.00"};
        // A "*" means that the text is not compared in this row.
        QTest::newRow("a negative count") << qint64(-5) << 12.5 << 10.0 << QStringList{"12.50", "--", "*"};
    }
    // The quote is held back, so the three labels show what the position says and nothing from the
    // feed.
    void footerWritesTheBookByTheRule()
    {
        QFETCH(qint64, amount);
        QFETCH(double, cost);
        QFETCH(double, price);
        QFETCH(QStringList, texts);
        Detail d(1, 1);
        TYPositionEntity position;
        position.setAmount(amount);
        position.setBuy_cost(cost);
        position.setPrice(price);
        d.detail->setPosition(position);
        d.feeds.holdQuote = true;
        d.show();
        const QList<Label*> labels = {d.detail->buyPriceLabel(), d.detail->buyAmountLabel(),
                                      d.detail->investMarkectValueLabel()};
        QStringList shown;
        for (int i = 0; i < labels.size(); ++i) {
            QVERIFY(labels[i]->showsFigure());
            shown << (texts[i] == QLatin1String("*") ? texts[i] : labels[i]->text());
        }
        QCOMPARE(shown, texts);
        QTRY_COMPARE(d.feeds.server.heldCount(), 1);
        d.feeds.server.releaseHeld();
        d.waitForQuote();
    }

    // A bar whose date does not parse stays in the list of candles but gets no point in the chart:
    // five in the list, four drawn.
    void undatedBarsAreLeftOut()
    {
        Detail d;
        // Not shuffled, though the replacement below would work either way, as it goes by the
        // date's text: 30 June is written with dashes.
        QString reply = klineReply(bars(5), false);
        reply.replace("20130630", "2013-06-30");
        d.feeds.kline["DAY"] = reply;
        d.show();
        d.waitForDay();
        d.render();
        QCOMPARE(d.detail->dayArray()->size(), 5);
        QCOMPARE(d.detail->candleChartDay()->series()[0]->dataPoints().size(), 4);
    }

    // Follows the line chart from a page that has been loaded but not shown to the finished
    // drawing. The marker and its title stay invisible until the chart has rendered once.
    void fundChart()
    {
        Detail d(2);
        // The position detail reads the page's view before it shows it.
        View* page = d.detail->view();
        QVERIFY(page);
        QCOMPARE(d.detail->marker()->alpha(), 0.0);
        QCOMPARE(d.detail->titleLabel()->alpha(), 0.0);
        QVERIFY(d.detail->firstRender());
        d.show();
        d.waitForDay();
        d.render();
        ChartView* chart = d.detail->lineChart();
        QVERIFY(chart->renderCount() >= 1);
        QVERIFY(!d.detail->firstRender());
        QCOMPARE(d.detail->marker()->alpha(), 1.0);
        QCOMPARE(d.detail->titleLabel()->alpha(), 1.0);
        // The fallback is true, so a flag that was never set would fail here as well.
        QVERIFY(!chart->xAxis()->style()->child("majorGridLineStyle")->flag("showMajorGridLines", true));
        // Without a default window the axis takes its range from the data.
        QVERIFY(!chart->xAxis()->defaultRange().isValid());
        // From the oldest net value to the newest, not a day past it.
        QCOMPARE(chart->xAxis()->range(), ChartRange(QDateTime(QDate(2013, 6, 25), QTime()).toSecsSinceEpoch(),
                                                     QDateTime(QDate(2013, 6, 28), QTime()).toSecsSinceEpoch()));
        QCOMPARE(lastDateLabel(chart), QStringLiteral("06-28"));
        QVERIFY(chart->legendHidden());
        QVERIFY(chart->title().isEmpty());
        QCOMPARE(chart->series()[0]->dataPoints().size(), 4);
        QCOMPARE(chart->series()[0]->style()->color("lineColor"), QColor::fromRgbF(0.412f, 0.347f, 0.653f));
        QVERIFY(!chart->series()[0]->crosshairEnabled());
        ChartAxis* y = chart->yAxis();
        // A fund's price axis stands still, while a stock's can be moved.
        QVERIFY(!y->enableGesturePanning() && !y->enableGestureZooming());
    }

    // The three candle charts lie on top of each other, so a drag must reach the visible one.
    // Month is loaded after week and week is then chosen again, so the chart loaded last is not
    // the one shown.
    void panMovesTheShownChart()
    {
        Detail d;
        d.show();
        d.waitForDay();
        d.tapSegment(1);
        QTRY_VERIFY(d.detail->weekArray().has_value());
        d.tapSegment(2);
        QTRY_VERIFY(d.detail->monthArray().has_value());
        d.tapSegment(1);
        d.render();
        TYStockDetailViewController* s = d.detail;
        const ChartRange week = s->candleChartWeek()->xAxis()->range();
        const ChartRange month = s->candleChartMonth()->xAxis()->range();
        const ChartRange day = s->candleChartDay()->xAxis()->range();
        const QPointF centre = s->candleChartView()->convertToWindow(s->candleChartView()->bounds().center());
        // Dragging 120 px to the right brings older dates into view, so the lower end of the
        // week's range must fall.
        QWidget* touched = dragAt(d.st.window(), centre - QPointF(60, 0), centre + QPointF(60, 0));
        QVERIFY(touched);
        // The touched widget must belong to the week chart. The ranges alone could not tell a drag
        // that landed elsewhere from one that was ignored.
        QVERIFY(s->candleChartWeek()->isAncestorOf(touched));
        QVERIFY(s->candleChartWeek()->xAxis()->range().minimum() < week.minimum());
        QCOMPARE(s->candleChartMonth()->xAxis()->range(), month);
        QCOMPARE(s->candleChartDay()->xAxis()->range(), day);
    }

    void shareTheShownChart_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("segment");
        QTest::newRow("day") << 1 << 0;
        QTest::newRow("week") << 1 << 1;
        QTest::newRow("month") << 1 << 2;
        QTest::newRow("fund") << 2 << 0;
    }
    // Shares the page through the menu and compares the saved picture, pixel by pixel, with the
    // chart that the chosen segment shows.
    void shareTheShownChart()
    {
        QFETCH(int, type);
        QFETCH(int, segment);
        Clock::setInstantAnimations(true);
        Detail d(type);
        d.show();
        d.waitForQuote();
        d.waitForDay();
        // Goes through the periods one after the other, so those before the chosen one are loaded
        // too.
        for (int p = 1; p <= segment; ++p) {
            d.tapSegment(p);
            QTRY_VERIFY(p == 1 ? d.detail->weekArray().has_value() : d.detail->monthArray().has_value());
        }
        d.render();
        QCOMPARE(d.detail->shareButtons().size(), 1);
        QVERIFY(d.st.tap(d.detail->shareButtons().first()));
        QCOMPARE(eventCount("shareFromDetailView"), 1);
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        const QString name = type == 2 ? "测试基金" : "测试股份";
        // The name stands between two direction marks, the same pair that the title and the toasts
        // put around it.
        QCOMPARE(menu->content().description, QString("#Kestova#%1的行情看起来不错。@Kestova").arg(QChar(0x2068) + name + QChar(0x2069)));
        QCOMPARE(menu->content().title, QString("Kestova"));
        QCOMPARE(menu->content().contentType, 1);

        // The image's chart area is the chart the segment shows, read from its surface.
        ChartView* shown = d.detail->sharedChart();
        const QList<ChartView*> periods = {d.detail->candleChartDay(), d.detail->candleChartWeek(), d.detail->candleChartMonth()};
        QCOMPARE(shown, type == 2 ? d.detail->lineChart() : periods[segment]);
        // Taken before anything is chosen in the menu. Both pictures are brought to the same pixel
        // format, so that the comparison is about colours and not about how they are stored.
        const QImage expected = ChartSnapshot::snapshot(shown->drawingSurface()).toImage().convertToFormat(QImage::Format_RGB32);
        ChartSurface* surface = shown->drawingSurface();
        // The shared picture shows the navigation controller's view, so the chart's place is
        // worked out relative to that view.
        const QPoint at = surface->mapTo(d.nav->view(), QPoint(0, 0));

        QSignalSpy done(menu, &QObject::destroyed);
        QString saved;
        menu->chooseTarget(ShareClient::targets().first());
        d.st.settle();
        const QStringList files = QDir(ShareClient::picturesFolder()).entryList({"*.png"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        saved = QDir(ShareClient::picturesFolder()).filePath(files.first());
        const QImage image = QImage(saved).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(320, 480));
        const QImage area = image.copy(QRect(at, expected.size()));
        QVERIFY(area == expected);
        if (type == 1) {
            // Not one of the other periods' charts.
            ChartView* other = segment == 0 ? d.detail->candleChartWeek() : d.detail->candleChartDay();
            // The other chart is transparent while it is not chosen. It is made opaque and laid
            // out first, so that the comparison is with a real drawing.
            other->setAlpha(1);
            other->layoutIfNeeded();
            QVERIFY(area != ChartSnapshot::snapshot(other->drawingSurface()).toImage().convertToFormat(QImage::Format_RGB32));
        }
        QCOMPARE(d.hudText(), QString("分享成功"));
        d.st.advance(2.1);
        QVERIFY(ProgressHUD::allHUDsForView(d.detail->view()).isEmpty());
        // The next row expects to find exactly one picture in the folder.
        QDir(ShareClient::picturesFolder()).removeRecursively();
    }

    // ---- how it looks --------------------------------------------------------------------------

    void looksStock()
    {
        Clock::setInstantAnimations(true);
        Detail d(1, 3);
        d.feeds.quote = stockQuote({{3, "12.34"}, {4, "11.99"}, {5, "12.01"}, {7, "43216"}, {8, "56784"},
                                    {31, "0.35"}, {32, "2.92"}, {33, "12.50"}, {34, "11.80"}, {36, "812345"},
                                    {37, "100234"}, {38, "0.85"}, {39, "15.30"}, {44, "987.64"}, {45, "1234.56"}});
        d.show();
        d.waitForQuote();
        d.waitForDay();
        d.render();
        ScreenChecks::verifyLabelsFit(d.nav->view(), ScreenChecks::LabelText::EachLine);
        // A failed check inside the helper returns from the helper alone, so the test has to stop
        // here by itself.
        if (QTest::currentTestFailed())
            return;
        verifyImagesLoaded(d.detail->view());
        if (QTest::currentTestFailed())
            return;
        const QImage shot = d.st.grab();
        d.st.shot("detail_stock_day");
        ChartView* chart = d.detail->candleChartDay();
        ChartSeries* series = chart->series()[0];
        // Point 0 rises, point 1 falls.
        for (int i : {0, 1}) {
            // Samples the middle of the candle's body, halfway between open and close. Point 0
            // opens at 10 and closes at 10.6, so the pixel lies at 10.3; it must be reddish for
            // the rise, and point 1 greenish for the fall. The limits leave room for the body's
            // shading.
            const QList<TYSecurity> day = *d.detail->dayArray();
            const double x = chart->pixelForPoint(series, i).x();
            const double y = (priceY(chart, day[i].openPrice()) + priceY(chart, day[i].closePrice())) / 2;
            const QColor body = shot.pixelColor(chart->drawingSurface()->mapTo(d.st.window(), QPointF(x, y).toPoint()));
            if (i == 0)
                QVERIFY2(body.red() > 180 && body.green() < 110 && body.blue() < 90, qPrintable(body.name()));
            else
                QVERIFY2(body.green() > 140 && body.red() < 110 && body.blue() < 90, qPrintable(body.name()));
        }

        d.tapSegment(1);
        QTRY_VERIFY(d.detail->weekArray().has_value());
        d.render();
        d.st.shot("detail_stock_week");

        // With the toast up, the labels are checked once more.
        QVERIFY(d.st.tap(d.detail->addButton()));
        ScreenChecks::verifyLabelsFit(d.nav->view(), ScreenChecks::LabelText::EachLine);
        if (QTest::currentTestFailed())
            return;
        d.st.shot("detail_add_toast");
    }

    // The page of a holding: the stored position gives the footer its first figures, and the quote
    // then replaces the market value with 12345 * 45.67, about 563796.
    void looksFooter()
    {
        Clock::setInstantAnimations(true);
        Detail d(1, 1);
        TYPositionEntity position;
        // A market value that fits its width at the smallest size allowed;
        // a longer one is cut (figuresKeepAReadableSize).
        position.setAmount(12345);
        position.setBuy_cost(41.5);
        position.setPrice(44.0);
        d.detail->setPosition(position);
        d.feeds.quote = stockQuote({{3, "45.67"}, {4, "45.10"}, {31, "0.57"}, {32, "1.26"}});
        d.show();
        d.waitForQuote();
        d.waitForDay();
        d.render();
        ScreenChecks::verifyLabelsFit(d.nav->view(), ScreenChecks::LabelText::EachLine);
        if (QTest::currentTestFailed())
            return;
        verifyImagesLoaded(d.detail->view());
        if (QTest::currentTestFailed())
            return;
        d.st.shot("detail_stock_footer");
    }

    // The fund page with all its text fields filled and a longer curve.
    void looksFund()
    {
        Clock::setInstantAnimations(true);
        Detail d(2, 3);
        d.feeds.quote = fundQuote({{3, "1.2345"}, {4, "3.4567"}, {5, "-0.99"}, {6, "-0.0123"}, {16, "开放申购"},
                                   {17, "开放赎回"}, {18, "混合型"}, {19, "稳健"}, {20, "成长"}, {21, "2500.0"},
                                   {22, "5000.0"}});
        QList<QPair<QDate, double>> points;
        // One point a day back from 28 June. The sine repeats after about 57 points, so the curve
        // shows two waves over a slow drift and not a straight line.
        for (int i = 0; i < 120; ++i)
            points << qMakePair(QDate(2013, 6, 28).addDays(-i), 1.2 + 0.05 * std::sin(i / 9.0) + i * 0.0004);
        d.feeds.kline["n"] = fundReply(points);
        d.show();
        d.waitForQuote();
        d.waitForDay();
        d.render();
        ScreenChecks::verifyLabelsFit(d.nav->view(), ScreenChecks::LabelText::EachLine);
        if (QTest::currentTestFailed())
            return;
        verifyImagesLoaded(d.detail->view());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d.detail->marker()->isShownOnScreen());
        d.st.shot("detail_fund");
    }

    void looksLandscape_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("stock") << 1;
        QTest::newRow("fund") << 2;
    }
    // Opens the landscape chart, places the crosshair on the third point and checks the kind of
    // box that appears and the fit of its labels.
    void looksLandscape()
    {
        QFETCH(int, type);
        Clock::setInstantAnimations(true);
        Detail d(type);
        if (type == 2) {
            QList<QPair<QDate, double>> points;
            for (int i = 0; i < 120; ++i)
                points << qMakePair(QDate(2013, 6, 28).addDays(-i), 1.2 + 0.05 * std::sin(i / 9.0));
            d.feeds.kline["n"] = fundReply(points);
        }
        d.show();
        d.waitForDay();
        TYKLineViewController* big = d.turnToLandscape();
        QVERIFY(big);
        ChartView* chart = big->chart();
        // The pixel is worked out from the point itself, so this holds whatever the size of the
        // chart.
        QVERIFY(chart->showCrosshairAtPixel(chart->pixelForPoint(chart->series()[0], 2)));
        CrosshairTooltip* tip = chart->crosshair()->tooltip();
        QVERIFY(tip->isShownOnScreen());
        if (type == 1)
            QVERIFY(qobject_cast<TYStockChartTooltip*>(tip));
        else
            QVERIFY(qobject_cast<TYFundChartTooltip*>(tip));
        ScreenChecks::verifyLabelsFit(big->view(), ScreenChecks::LabelText::EachLine);
        if (QTest::currentTestFailed())
            return;
        d.st.shot(type == 1 ? "detail_landscape_stock" : "detail_landscape_fund");
    }
};

// The class is declared in a source file, so the output of Qt's meta-object compiler is included
// below it.
TESSALY_TEST_MAIN(TestStockDetail)
#include "tst_stockdetail.moc"
