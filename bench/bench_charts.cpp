// Day K-line charts of 60, 269 and 2,000 candles: build and render offscreen,
// then one pan step; medians of several runs and the ratio to 60 candles.
#include "Clock.h"
#include "charts/CandlestickSeries.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/DateTimeAxis.h"
#include "charts/NumberAxis.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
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
            points << ChartDataPoint::multiValue(end.addDays(-i),
                {{"Open", open}, {"High", std::max(open, close) * 1.01}, {"Low", std::min(open, close) * 0.99}, {"Close", close}});
            price = close;
        }
    }
    int numberOfSeriesInChart(ChartView*) override { return 1; }
    ChartSeries* seriesAtIndex(ChartView*, int) override { return new CandlestickSeries(); }
    int numberOfDataPointsForSeriesAtIndex(ChartView*, int) override { return int(points.size()); }
    ChartDataPoint dataPointAtIndex(ChartView*, int i, int) override { return points.value(i); }
    QList<ChartDataPoint> points;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    std::printf("%8s %14s %14s %10s %10s\n", "candles", "render ms", "pan step ms", "render x", "pan x");
    for (int n : {60, 269, 2000}) {
        Candles source(n);
        QList<double> render, pan;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            ChartView chart(QRectF(0, 0, 320, 200));
            auto* x = new DateTimeAxis();
            x->setDefaultRange(QDateTime(QDate(2013, 6, 1), QTime()), QDateTime(QDate(2013, 7, 1), QTime()));
            x->setRangePaddingHighDays(1);
            x->setEnableGesturePanning(true);
            chart.setXAxis(x);
            chart.setYAxis(new NumberAxis());
            chart.setDataSource(&source);
            chart.show();
            chart.layoutIfNeeded();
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
    return 0;
}
