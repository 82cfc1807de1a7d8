// Day K-line charts of 60, 269 and 2,000 candles: build and render offscreen,
// then one pan step; medians of several runs and the ratio to 60 candles.
// Then each chart zoomed out to show all its candles, drawn and panned, beside
// a peer that paints the same candles with plain QPainter paths (bodies and
// wicks, per colour) into an image of the same size and of the format the
// chart draws in: the ratio of the two, the median of the ratios of rounds
// that time one chart step and then one peer drawing, so that a machine's
// drift between two runs of steps does not move it.
#include "Clock.h"
#include "charts/CandlestickSeries.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/DateTimeAxis.h"
#include "charts/NumberAxis.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
struct Candle
{
    QDateTime day;
    double open, high, low, close;
};

class Candles : public ChartDataSource
{
public:
    explicit Candles(int n)
    {
        const QDateTime end(QDate(2013, 7, 1), QTime());
        double price = 20;
        for (int i = 0; i < n; ++i) {
            const double open = price;
            const double close = price * (1 + ((i * 7919) % 11 - 5) / 200.0);
            const Candle c{end.addDays(-i), open, std::max(open, close) * 1.01, std::min(open, close) * 0.99, close};
            candles << c;
            points << ChartDataPoint::multiValue(c.day, {{"Open", c.open}, {"High", c.high}, {"Low", c.low}, {"Close", c.close}});
            price = close;
        }
    }
    int numberOfSeriesInChart(ChartView*) override { return 1; }
    ChartSeries* seriesAtIndex(ChartView*, int) override { return new CandlestickSeries(); }
    int numberOfDataPointsForSeriesAtIndex(ChartView*, int) override { return int(points.size()); }
    ChartDataPoint dataPointAtIndex(ChartView*, int i, int) override { return points.value(i); }
    QList<ChartDataPoint> points;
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

// The format the chart's drawing is rasterised in. How long the chart takes
// to draw does not depend on the format of the image it ends in (RGBA8888
// for the snapshot, premultiplied ARGB32 or RGB32 all take about the same),
// while antialiased paths painted straight into RGBA8888 take about seven
// times as long as into premultiplied ARGB32, the raster engine's own
// format. A peer drawing into RGBA8888 would flatter the chart.
constexpr QImage::Format kChartDrawingFormat = QImage::Format_ARGB32_Premultiplied;

// The same candles in the same plot rectangle and value ranges, painted with
// plain QPainter into an image of the chart's drawing format: one path of
// bodies and one of wicks for each colour.
QImage peerPaint(const QList<Candle>& candles, const QSize& size, const QRectF& plot, double xMin, double xMax,
                 double yMin, double yMax)
{
    QImage image(size, kChartDrawingFormat);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double perSecond = plot.width() / (xMax - xMin);
    const double perUnit = plot.height() / (yMax - yMin);
    const double bodyWidth = std::clamp(0.7 * 86400.0 * perSecond, 1.0, 30.0);
    QPainterPath bodies[2];
    QPainterPath wicks[2];
    for (const Candle& c : candles) {
        const double x = plot.left() + (c.day.toMSecsSinceEpoch() / 1000.0 - xMin) * perSecond;
        if (x < plot.left() - bodyWidth || x > plot.right() + bodyWidth)
            continue;
        const auto y = [&](double v) { return plot.bottom() - (v - yMin) * perUnit; };
        const int rising = c.close >= c.open ? 1 : 0;
        const double top = y(std::max(c.open, c.close));
        const double bottom = y(std::min(c.open, c.close));
        bodies[rising].addRect(QRectF(x - bodyWidth / 2, top, bodyWidth, std::max(bottom - top, 1.0)));
        wicks[rising].moveTo(x, y(c.high));
        wicks[rising].lineTo(x, y(c.low));
    }
    p.setClipRect(plot);
    const QColor colours[2] = {Qt::green, Qt::red};
    for (int k = 0; k < 2; ++k) {
        QPen pen(colours[k], 1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(wicks[k]);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[k]);
        p.drawPath(bodies[k]);
    }
    return image;
}

void buildChart(ChartView& chart, Candles& source)
{
    auto* x = new DateTimeAxis();
    x->setDefaultRange(QDateTime(QDate(2013, 6, 1), QTime()), QDateTime(QDate(2013, 7, 1), QTime()));
    x->setRangePaddingHighDays(1);
    x->setEnableGesturePanning(true);
    chart.setXAxis(x);
    chart.setYAxis(new NumberAxis());
    chart.setDataSource(&source);
    chart.show();
    chart.layoutIfNeeded();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setInstantAnimations(true);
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
            const QImage first = chart.drawingSurface()->renderImage();
            render << t.nsecsElapsed() / 1e6;
            t.restart();
            chart.panByPixels(QPointF(40, 0));
            const QImage second = chart.drawingSurface()->renderImage();
            pan << t.nsecsElapsed() / 1e6;
            if (first.isNull() || second.isNull())
                return 1;
        }
        const double mr = median(render), mp = median(pan);
        if (n == 60) {
            baseRender = mr;
            basePan = mp;
        }
        std::printf("%8d %14.2f %14.2f %10.2f %10.2f\n", n, mr, mp, mr / baseRender, mp / basePan);
    }

    std::printf("\nzoomed out to all candles, against plain QPainter paths of the same candles\n");
    std::printf("%8s %12s %12s %12s %10s %10s %8s\n", "candles", "draw ms", "pan ms", "peer ms", "draw x", "pan x", "goal");
    for (int n : {60, 269, 2000}) {
        Candles source(n);
        ChartView chart(QRectF(0, 0, 320, 200));
        buildChart(chart, source);
        ChartAxis* x = chart.xAxis();
        const ChartRange all = x->limits();
        bool panLeft = true;
        const int rounds = 31;
        x->setRange(all);
        chart.layoutIfNeeded();
        const QRectF plot = chart.plotArea();
        const ChartRange ry = chart.yAxis()->range();
        const QSize size = chart.drawingSurface()->size() * chart.drawingSurface()->devicePixelRatioF();
        const auto peer = [&] {
            if (peerPaint(source.candles, size, plot, all.minimum(), all.maximum(), ry.minimum(), ry.maximum()).isNull())
                std::exit(1);
        };
        // Each draw shows every candle; each pan moves the whole view by a
        // few pixels and back, as a finger does.
        const Paired draw = pairedMs(
            rounds,
            [&] {
                x->setRange(all);
                chart.redraw();
                if (chart.drawingSurface()->renderImage().isNull())
                    std::exit(1);
            },
            peer);
        x->setRange(ChartRange(all.minimum() + all.span() * 0.05, all.maximum() - all.span() * 0.05));
        chart.layoutIfNeeded();
        const Paired pan = pairedMs(
            rounds,
            [&] {
                chart.panByPixels(QPointF(panLeft ? 6 : -6, 0));
                panLeft = !panLeft;
                if (chart.drawingSurface()->renderImage().isNull())
                    std::exit(1);
            },
            peer);
        x->setRange(all);
        chart.layoutIfNeeded();
        // TESSALY_SHOTS: both drawings side by side, to see that they show the same candles.
        const QString shots = qEnvironmentVariable("TESSALY_SHOTS");
        if (!shots.isEmpty()) {
            chart.drawingSurface()->renderImage().save(QStringLiteral("%1/bench_chart_%2.png").arg(shots).arg(n));
            peerPaint(source.candles, size, plot, all.minimum(), all.maximum(), ry.minimum(), ry.maximum())
                .save(QStringLiteral("%1/bench_peer_%2.png").arg(shots).arg(n));
        }
        const char* goal = n == 269 ? "<= 1.5x" : n == 2000 ? "<= 2.5x" : "";
        std::printf("%8d %12.2f %12.2f %12.2f %9.2fx %9.2fx %8s\n", n, draw.stepMs, pan.stepMs, draw.peerMs,
                    draw.ratio, pan.ratio, goal);
    }
    return 0;
}
