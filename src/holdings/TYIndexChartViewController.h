/*
 * Declares a controller that is its chart's data source and delegate at once: the presenter hands
 * it a list of holdings, and the chart pulls series and points from that list through the
 * overrides.
 */
#pragma once
#include "TYPositionEntity.h"
#include "ViewController.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartView.h"
#include "charts/ChartDelegate.h"

#include <QList>
#include <QPointer>

class Notification;

// The stock holdings full screen in landscape: a column per holding at its
// price with its stop-loss and target as points. Presented by the home
// screen when the phone turns; turning back to portrait closes it.
class TYIndexChartViewController : public ViewController, public ChartDataSource, public ChartDelegate
{
    Q_OBJECT
public:
    explicit TYIndexChartViewController(const QString& nibName = QStringLiteral("TYIndexChartViewController"),
                                        QObject* parent = nullptr);

    QList<TYPositionEntity> positionArray() const { return m_positionArray; }
    // Replaces the list without telling the chart, so a change made after the chart has read its
    // data shows only once the chart asks again.
    void setPositionArray(const QList<TYPositionEntity>& positions) { m_positionArray = positions; }
    ChartView* lineChart() const { return m_lineChart; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    // Callable by name at run time, so a rename can compile and still break such a caller.
    Q_INVOKABLE void orientationChanged(const Notification& notification);
    void dismissChartVC();
    double calculateMaxPoint() const;

    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    ChartAxis* yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    void chartRenderStarted(ChartView* chart, bool fullRedraw) override;

    static const QString kPageName;

private:
    void configSubViews();
    void configChart();

    QList<TYPositionEntity> m_positionArray;
    // Turns null if the chart is destroyed, and configChart then builds a new one.
    QPointer<ChartView> m_lineChart;
};
