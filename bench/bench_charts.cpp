// Day K-line charts of 60, 269 and 2,000 candles: build and draw offscreen,
// then one pan step; medians of several runs and the ratio to 60 candles.
// Then each chart zoomed out to show all its candles, drawn and panned as
// the screen draws it (a synchronous repaint of the shown chart into its
// window), beside a peer: the fastest plain QPainter drawing of the same
// candles, each a filled rectangle and a line, into an image of the same
// size. The ratio of the two is the median of the ratios of rounds that time
// one chart step and then one peer drawing, so that a machine's drift between
// two runs of steps does not move it; it is printed as it comes, with the
// goal and whether it was met. All of it twice: with TZ not set, and set.
#include "Clock.h"
#include "TYKLineChart.h"
#include "TYSecurity.h"
#include "charts/ChartAxis.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/DarkChartTheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {
struct Candle
{
    double seconds; // the day's local midnight, seconds since 1970
    double open, high, low, close;
};

// Day bars, newest first, fed to the chart as the stock detail screen feeds
// its day chart.
class Candles : public ChartDataSource
{
public:
    explicit Candles(int n)
    {
        const QDate end(2013, 7, 1);
        double price = 20;
        for (int i = 0; i < n; ++i) {
            const double open = price;
            const double close = price * (1 + ((i * 7919) % 11 - 5) / 200.0);
            // Worked out once: a local time's offset is asked of the C
            // library, which without TZ reads the zone file again each time.
            const Candle c{end.addDays(-i).startOfDay().toMSecsSinceEpoch() / 1000.0, open,
                           std::max(open, close) * 1.01, std::min(open, close) * 0.99, close};
            candles << c;
            TYSecurity bar;
            bar.setDateString(end.addDays(-i).toString(QStringLiteral("yyyyMMdd")));
            bar.setOpenPrice(c.open);
            bar.setHighPrice(c.high);
            bar.setLowPrice(c.low);
            bar.setClosePrice(c.close);
            bars << bar;
            price = close;
        }
    }
    int numberOfSeriesInChart(ChartView*) override { return 1; }
    ChartSeries* seriesAtIndex(ChartView*, int) override { return TYKLineChart::candleSeries(); }
    int numberOfDataPointsForSeriesAtIndex(ChartView*, int) override { return int(bars.size()); }
    ChartDataPoint dataPointAtIndex(ChartView*, int i, int) override { return TYKLineChart::candlePoint(bars.value(i)); }
    QList<TYSecurity> bars;
    QList<Candle> candles;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double elapsedMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

struct Paired
{
    double stepMs, peerMs, ratio;
};

// Rounds of one step and then one peer drawing: the medians of each and of
// the rounds' own ratios.
Paired pairedMs(int rounds, const std::function<void()>& step, const std::function<void()>& peer)
{
    QList<double> steps, peers, ratios;
    for (int r = 0; r < rounds; ++r) {
        const double s = elapsedMs(step);
        const double p = elapsedMs(peer);
        steps << s;
        peers << p;
        ratios << s / p;
    }
    return {median(steps), median(peers), median(ratios)};
}

// The raster engine's own format, in which the window the chart is shown in
// is drawn; a peer drawing into another format (RGBA8888 took about seven
// times as long for antialiased paths) would flatter the chart.
constexpr QImage::Format kDrawingFormat = QImage::Format_ARGB32_Premultiplied;

// The same candles in the same plot rectangle and value ranges, drawn as
// plainly and as fast as QPainter draws them, antialiased as the chart is:
// each candle a filled rectangle and a line, into an image kept from one
// drawing to the next as a window's is. One antialiased path per colour
// took about twice as long at 2,000 candles.
class Peer
{
public:
    Peer(const QList<Candle>& candles, const QSize& size)
        : m_candles(candles)
        , m_image(size, kDrawingFormat)
    {
    }
    const QImage& draw(const QRectF& plot, double xMin, double xMax, double yMin, double yMax)
    {
        m_image.fill(Qt::black);
        QPainter p(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(plot);
        const double perSecond = plot.width() / (xMax - xMin);
        const double perUnit = plot.height() / (yMax - yMin);
        const double bodyWidth = std::clamp(0.7 * 86400.0 * perSecond, 1.0, 30.0);
        const auto y = [&](double v) { return plot.bottom() - (v - yMin) * perUnit; };
        const QColor colours[2] = {Qt::green, Qt::red};
        QPen pens[2] = {QPen(colours[0], 1), QPen(colours[1], 1)};
        for (QPen& pen : pens)
            pen.setCosmetic(true);
        for (const Candle& c : m_candles) {
            const double x = plot.left() + (c.seconds - xMin) * perSecond;
            if (x < plot.left() - bodyWidth || x > plot.right() + bodyWidth)
                continue;
            const int rising = c.close >= c.open ? 1 : 0;
            const double top = y(std::max(c.open, c.close));
            const double bottom = y(std::min(c.open, c.close));
            p.setPen(pens[rising]);
            p.drawLine(QPointF(x, y(c.high)), QPointF(x, y(c.low)));
            p.fillRect(QRectF(x - bodyWidth / 2, top, bodyWidth, std::max(bottom - top, 1.0)), colours[rising]);
        }
        return m_image;
    }

private:
    QList<Candle> m_candles;
    QImage m_image;
};

// The chart as the screen draws it: laid out, then painted at once into its
// exposed window's backing store, children and all.
void drawAsTheScreen(ChartView& chart)
{
    chart.layoutIfNeeded();
    chart.repaint();
}

// The stock detail screen's day chart: its theme, its axes with the 30-day
// window ending at the newest bar, its candle series.
void buildChart(ChartView& chart, Candles& source)
{
    chart.setTheme(new DarkChartTheme());
    chart.setDoubleTapResetsZoom(true);
    chart.setAutoRotates(false);
    TYKLineChart::configureAxes(&chart, 30 * 86400, source.bars);
    chart.setDataSource(&source);
    chart.show();
    // A window paints only once it is exposed, which the platform tells
    // through the event loop: until then a repaint draws nothing at all.
    for (int i = 0; i < 1000 && !(chart.windowHandle() && chart.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!chart.windowHandle() || !chart.windowHandle()->isExposed())
        std::exit(1);
    chart.layoutIfNeeded();
}

// Every figure of the program, in the time zone set now.
int measure()
{
    const int runs = 9;
    double baseRender = 0, basePan = 0;
    std::printf("the default 31-day window\n");
    std::printf("%8s %14s %14s %10s %10s\n", "candles", "render ms", "pan step ms", "render x", "pan x");
    for (int n : {60, 269, 2000}) {
        Candles source(n);
        QList<double> render, pan;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            ChartView chart(QRectF(0, 0, 320, 200));
            buildChart(chart, source);
            drawAsTheScreen(chart);
            render << t.nsecsElapsed() / 1e6;
            t.restart();
            chart.panByPixels(QPointF(40, 0));
            drawAsTheScreen(chart);
            pan << t.nsecsElapsed() / 1e6;
            if (chart.series().isEmpty())
                return 1;
        }
        const double mr = median(render), mp = median(pan);
        if (n == 60) {
            baseRender = mr;
            basePan = mp;
        }
        std::printf("%8d %14.2f %14.2f %10.2f %10.2f\n", n, mr, mp, mr / baseRender, mp / basePan);
    }

    std::printf("\nzoomed out to all candles, drawn as the screen draws them, against the peer (a filled rectangle\n"
                "and a line per candle, plain QPainter)\n");
    std::printf("%8s %12s %12s %12s %10s %10s %8s %8s\n", "candles", "draw ms", "pan ms", "peer ms", "draw x", "pan x",
                "goal", "");
    for (int n : {60, 269, 2000}) {
        Candles source(n);
        ChartView chart(QRectF(0, 0, 320, 200));
        buildChart(chart, source);
        ChartAxis* x = chart.xAxis();
        const ChartRange all = x->limits();
        bool panLeft = true;
        const int rounds = 31;
        x->setRange(all);
        drawAsTheScreen(chart);
        const QRectF plot = chart.plotArea();
        const ChartRange ry = chart.yAxis()->range();
        const QSize size = chart.drawingSurface()->size() * chart.drawingSurface()->devicePixelRatioF();
        Peer peer(source.candles, size);
        const auto peerStep = [&] {
            if (peer.draw(plot, all.minimum(), all.maximum(), ry.minimum(), ry.maximum()).isNull())
                std::exit(1);
        };
        // Each draw shows every candle; each pan moves the whole view by a
        // few pixels and back, as a finger does.
        const Paired draw = pairedMs(
            rounds,
            [&] {
                x->setRange(all);
                chart.redraw();
                drawAsTheScreen(chart);
            },
            peerStep);
        x->setRange(ChartRange(all.minimum() + all.span() * 0.05, all.maximum() - all.span() * 0.05));
        drawAsTheScreen(chart);
        const Paired pan = pairedMs(
            rounds,
            [&] {
                chart.panByPixels(QPointF(panLeft ? 6 : -6, 0));
                panLeft = !panLeft;
                drawAsTheScreen(chart);
            },
            peerStep);
        x->setRange(all);
        drawAsTheScreen(chart);
        // TESSALY_SHOTS: both drawings, to see that they show the same candles.
        const QString shots = qEnvironmentVariable("TESSALY_SHOTS");
        if (!shots.isEmpty()) {
            chart.grab().save(QStringLiteral("%1/bench_chart_%2.png").arg(shots).arg(n));
            peer.draw(plot, all.minimum(), all.maximum(), ry.minimum(), ry.maximum())
                .save(QStringLiteral("%1/bench_peer_%2.png").arg(shots).arg(n));
        }
        const double goal = n == 269 ? 1.5 : n == 2000 ? 2.5 : 0;
        std::printf("%8d %12.2f %12.2f %12.2f %9.2fx %9.2fx %8s %8s\n", n, draw.stepMs, pan.stepMs, draw.peerMs,
                    draw.ratio, pan.ratio, goal > 0 ? qPrintable(QStringLiteral("<= %1x").arg(goal)) : "",
                    goal > 0 ? (draw.ratio <= goal ? "met" : "not met") : "");
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setInstantAnimations(true);
    // Without TZ the C library looks at the zone file again on every local
    // time it works out, which a chart's dates once did for every bar; with
    // TZ set it does not. Both are measured.
    for (const char* zone : {static_cast<const char*>(nullptr), "Asia/Shanghai"}) {
        if (zone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
        std::printf("%s\n\n", zone ? qPrintable(QStringLiteral("TZ=%1").arg(QLatin1String(zone))) : "TZ not set");
        if (const int failed = measure())
            return failed;
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
