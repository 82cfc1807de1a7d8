/*
 * Feeds a chart from lists and callbacks set by the test, and drives it with synthetic mouse
 * events. Series requests and the start and end of rendering are logged in calls, while selection
 * toggles are just counted. The helpers below it grab widget images and compare colours with a
 * tolerance.
 */
#include "ChartTestSupport.h"

#include "charts/ChartSurface.h"
#include "charts/ChartView.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointingDevice>

ChartSeries* ChartTestSource::seriesAtIndex(ChartView*, int index)
{
    // Logged before the factory runs, so the request shows up even when no factory is set and null
    // is returned.
    calls << QStringLiteral("series %1").arg(index);
    return makeSeries ? makeSeries(index) : nullptr;
}

int ChartTestSource::numberOfDataPointsForSeriesAtIndex(ChartView*, int seriesIndex)
{
    return points.value(seriesIndex).size();
}

ChartDataPoint ChartTestSource::dataPointAtIndex(ChartView*, int dataIndex, int seriesIndex)
{
    // value() gives a default point for an index out of range, and likewise a missing series
    // counts as having no points.
    return points.value(seriesIndex).value(dataIndex);
}

void ChartTestSource::chartRenderStarted(ChartView* chart, bool fullRedraw)
{
    calls << QStringLiteral("started %1").arg(fullRedraw ? "full" : "partial");
    if (onRenderStarted)
        onRenderStarted(chart, fullRedraw);
}

void ChartTestSource::chartRenderFinished(ChartView* chart)
{
    calls << QStringLiteral("finished");
    if (onRenderFinished)
        onRenderFinished(chart);
}

void ChartTestSource::alterLabel(ChartView*, Label* label, const ChartDataPoint& point, int sliceIndex, DonutSeries*)
{
    if (onAlterLabel)
        onAlterLabel(label, point, sliceIndex);
}

void ChartTestSource::toggledSelectionForRadialPoint(ChartView*, const ChartDataPoint&, DonutSeries*, const QPointF&)
{
    ++toggles;
}

namespace ChartTestSupport {
QImage shoot(QWidget* widget, const QString& name)
{
    const QImage image = widget->grab().toImage();
    const QString dir = qEnvironmentVariable("TESSALY_SHOTS");
    if (!dir.isEmpty()) {
        // QImage::save does not create directories, so the path must exist first.
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
}

// Delivers the event to the viewport, with pos in the viewport's own coordinates. sendEvent is
// synchronous, so the chart's handlers have run by the time this returns.
static void send(ChartView* chart, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
{
    QWidget* target = chart->drawingSurface()->viewport();
    const QPointF global = target->mapToGlobal(pos);
    QMouseEvent event(type, pos, pos, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void press(ChartView* chart, const QPointF& pos)
{
    send(chart, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}

void move(ChartView* chart, const QPointF& pos)
{
    send(chart, QEvent::MouseMove, pos, Qt::LeftButton);
}

void release(ChartView* chart, const QPointF& pos)
{
    // The buttons argument is the state after the event, so a release reports none held.
    send(chart, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

void drag(ChartView* chart, const QPointF& from, const QPointF& to)
{
    press(chart, from);
    // Four even steps, the last one exactly on the target: from x = 0 to x = 100 the moves land on
    // 25, 50, 75 and 100. Dividing by 4.0 keeps the fraction that integer division would lose.
    for (int i = 1; i <= 4; ++i)
        move(chart, from + (to - from) * (i / 4.0));
    release(chart, to);
}

int colourDistance(const QColor& a, const QColor& b)
{
    // Alpha is ignored. (10, 20, 30) against (12, 20, 25) gives 5.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

bool colourBetween(const QColor& c, const QColor& a, const QColor& b, int slack)
{
    // The two ends may come in either order. With ends 200 and 100 and a slack of 6, a channel
    // passes from 94 to 206.
    auto within = [slack](int v, int x, int y) { return v >= std::min(x, y) - slack && v <= std::max(x, y) + slack; };
    return within(c.red(), a.red(), b.red()) && within(c.green(), a.green(), b.green())
        && within(c.blue(), a.blue(), b.blue());
}
} // namespace ChartTestSupport
