#pragma once
#include "charts/ChartDataSource.h"
#include "charts/ChartDelegate.h"
#include "charts/ChartSeries.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <functional>

class ChartView;
class QWidget;

// A data source and delegate for chart tests: series made by a factory,
// points from lists, every callback recorded in order.
class ChartTestSource : public QObject, public ChartDataSource, public ChartDelegate
{
public:
    std::function<ChartSeries*(int index)> makeSeries;
    QList<QList<ChartDataPoint>> points; // per series
    std::function<void(ChartView*, bool)> onRenderStarted;
    std::function<void(ChartView*)> onRenderFinished;
    std::function<void(Label*, const ChartDataPoint&, int)> onAlterLabel;
    QStringList calls;
    int toggles = 0;

    int numberOfSeriesInChart(ChartView*) override { return points.size(); }
    ChartSeries* seriesAtIndex(ChartView*, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView*, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView*, int dataIndex, int seriesIndex) override;
    void chartRenderStarted(ChartView* chart, bool fullRedraw) override;
    void chartRenderFinished(ChartView* chart) override;
    void alterLabel(ChartView*, Label* label, const ChartDataPoint& point, int sliceIndex, DonutSeries*) override;
    void toggledSelectionForRadialPoint(ChartView*, const ChartDataPoint&, DonutSeries*, const QPointF&) override;
};

namespace ChartTestSupport {
// Saves a PNG of the widget under $TESSALY_SHOTS (when set); returns the grab.
QImage shoot(QWidget* widget, const QString& name);
// Mouse input on a chart's drawing surface, as a finger would give it.
void press(ChartView* chart, const QPointF& pos);
void move(ChartView* chart, const QPointF& pos);
void release(ChartView* chart, const QPointF& pos);
void drag(ChartView* chart, const QPointF& from, const QPointF& to);
// Colour distance (largest channel difference).
int colourDistance(const QColor& a, const QColor& b);
// Whether c lies between the two colours channel by channel (with slack).
bool colourBetween(const QColor& c, const QColor& a, const QColor& b, int slack = 6);
} // namespace ChartTestSupport
