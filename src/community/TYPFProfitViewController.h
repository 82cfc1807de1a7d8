#pragma once
#include "charts/ChartDataSource.h"
#include "charts/ChartDelegate.h"
#include "charts/ChartView.h"
#include "TYRateEntity.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>

class TYPortfolioEntity;

// The return curve of a community portfolio: one line over its rate points
// with a gradient under it, panned sideways, and a crosshair box with the
// point's date and rate. The chart is made the first time the page shows.
class TYPFProfitViewController : public ViewController, public ChartDataSource, public ChartDelegate
{
    Q_OBJECT
public:
    explicit TYPFProfitViewController(const QString& nibName = QStringLiteral("TYPFProfitViewController"),
                                      QObject* parent = nullptr);

    ChartView* columnChart() const { return m_columnChart; }
    QList<TYRateEntity> chartDataSource() const { return m_chartDataSource; }
    // The points drawn; the chart reloads them at its next render.
    void setChartDataSource(const QList<TYRateEntity>& rates);
    bool firstRender() const { return m_firstRender; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void configSubViews();
    void configChart();
    // The portfolio is not kept.
    void updateDisplay(const TYPortfolioEntity& portfolio);

    // The y range's bounds: 5 beyond the highest and lowest rate drawn (10
    // with none); a rate past the figure bound is not drawn.
    double calculateMaxPoint() const;
    double calculateMinPoint() const;

    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    ChartAxis* yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    void chartRenderStarted(ChartView* chart, bool fullRedraw) override;
    void chartRenderFinished(ChartView* chart) override;

private:
    QPointer<ChartView> m_columnChart;
    QList<TYRateEntity> m_chartDataSource;
    bool m_firstRender = true;
};
