// The chart page of the home screen: the holdings' line chart and its
// full-screen twin.
#include "SummaryViewController.h"

#include "Device.h"
#include "Notification.h"
#include "TYIndexChartViewController.h"
#include "TYPositionChart.h"
#include "charts/ChartView.h"

// The chart pulls its series and points back through the data source methods below, so
// m_chartDataSource must already hold the new holdings. The QPointer is null before the chart is
// built and after it is destroyed.
void SummaryViewController::redrawChart()
{
    if (!m_lineChart)
        return;
    m_lineChart->reloadData();
    m_lineChart->redraw();
}

int SummaryViewController::numberOfSeriesInChart(ChartView*)
{
    return TYPositionChart::kSeriesCount;
}

ChartSeries* SummaryViewController::seriesAtIndex(ChartView*, int index)
{
    return seriesForKey(TYPositionChart::keyForIndex(index));
}

// Without a chart there is no theme to take, so a null theme is passed on.
ChartSeries* SummaryViewController::seriesForKey(const QString& key)
{
    return TYPositionChart::seriesForKey(key, m_lineChart ? m_lineChart->theme() : nullptr);
}

// Each series has one point per holding, so a data index is also an index into m_chartDataSource.
int SummaryViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    return int(m_chartDataSource.size());
}

ChartDataPoint SummaryViewController::dataPointAtIndex(ChartView*, int dataIndex, int seriesIndex)
{
    // With 3 holdings, indexes 0 to 2 give points; -1 or 3 gives a default point instead of
    // reading outside the list.
    if (dataIndex < 0 || dataIndex >= m_chartDataSource.size())
        return ChartDataPoint();
    return TYPositionChart::dataPoint(m_chartDataSource[dataIndex], seriesIndex, false);
}

ChartAxis* SummaryViewController::yAxisForSeriesAtIndex(ChartView* chart, int)
{
    return chart ? chart->yAxis() : nullptr;
}

// Takes the range from the same list as the points, so the axis follows the holdings at each
// render.
void SummaryViewController::chartRenderStarted(ChartView* chart, bool)
{
    TYPositionChart::applyYRange(chart, m_chartDataSource);
}

double SummaryViewController::calculateMaxPoint() const
{
    return TYPositionChart::calculateMaxPoint(m_chartDataSource);
}

void SummaryViewController::orientationChanged(const Notification&)
{
    const int orientation = Device::currentDevice()->orientation();
    // Other orientation values are ignored, and m_vcIsActive keeps a rotation from presenting the
    // chart while this screen is inactive.
    if ((orientation == 3 || orientation == 4) && m_vcIsActive)
        showBigChart();
}

void SummaryViewController::showBigChart()
{
    if (m_stocksArray.isEmpty())
        return;
    auto* chart = new TYIndexChartViewController(QStringLiteral("TYIndexChartViewController"));
    // Hands over the list the small chart draws from, so both charts start from the same holdings.
    chart->setPositionArray(m_chartDataSource);
    chart->setModalTransitionStyle(ViewController::FlipHorizontal);
    presentViewController(chart, true);
}
