/*
 * Draws a list of holdings as a full-screen landscape chart. Loading the view registers for
 * orientation changes and builds one ChartView, which then pulls its series, point counts and
 * points from the methods here. Those lean on TYPositionChart for axes, series and range, while
 * this class holds the list and follows the screen's life. The list has to be in place before the
 * chart reads it.
 */
#include "TYIndexChartViewController.h"

#include "Analytics.h"
#include "Device.h"
#include "InterfaceOrientation.h"
#include "Notification.h"
#include "TYPositionChart.h"
#include "TessalyWidget.h"
#include "View.h"
#include "charts/ChartView.h"
#include "charts/DarkChartTheme.h"

const QString TYIndexChartViewController::kPageName = QStringLiteral("首页大图界面");

TYIndexChartViewController::TYIndexChartViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYIndexChartViewController::viewDidLoad()
{
    configSubViews();
}

void TYIndexChartViewController::configSubViews()
{
    TessalyWidget::registOrientationChangeNotification(this);
    TessalyWidget::configBaseViewBackgroundColor(this);
    configChart();
}

// A second call keeps the existing chart, but sets up its axes and attaches it again.
void TYIndexChartViewController::configChart()
{
    if (!m_lineChart) {
        m_lineChart = new ChartView(view()->bounds());
        m_lineChart->setTheme(new DarkChartTheme());
        m_lineChart->setDataSource(this);
        m_lineChart->setDelegate(this);
        m_lineChart->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        // The screen turns itself; the chart must not turn again inside it.
        m_lineChart->setAutoRotates(false);
    }
    TYPositionChart::configureAxes(m_lineChart);
    view()->addSubview(m_lineChart);
}

void TYIndexChartViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYIndexChartViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

bool TYIndexChartViewController::shouldAutorotate() const
{
    return true;
}

int TYIndexChartViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientation::MaskLandscape;
}

bool TYIndexChartViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return InterfaceOrientation::isLandscape(orientation);
}

// Orientation value 1 alone closes the screen; any other value leaves the chart up.
void TYIndexChartViewController::orientationChanged(const Notification&)
{
    if (Device::currentDevice()->orientation() == 1)
        dismissChartVC();
}

void TYIndexChartViewController::dismissChartVC()
{
    dismissViewController(true);
}

double TYIndexChartViewController::calculateMaxPoint() const
{
    return TYPositionChart::calculateMaxPoint(m_positionArray);
}

int TYIndexChartViewController::numberOfSeriesInChart(ChartView*)
{
    return TYPositionChart::kSeriesCount;
}

ChartSeries* TYIndexChartViewController::seriesAtIndex(ChartView* chart, int index)
{
    return TYPositionChart::seriesForKey(TYPositionChart::keyForIndex(index), chart ? chart->theme() : nullptr);
}

int TYIndexChartViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    return int(m_positionArray.size());
}

// With three holdings the valid indexes are 0 to 2; index 3 yields a default point instead of
// reading past the end of the list.
ChartDataPoint TYIndexChartViewController::dataPointAtIndex(ChartView*, int dataIndex, int seriesIndex)
{
    if (dataIndex < 0 || dataIndex >= m_positionArray.size())
        return ChartDataPoint();
    return TYPositionChart::dataPoint(m_positionArray[dataIndex], seriesIndex, true);
}

ChartAxis* TYIndexChartViewController::yAxisForSeriesAtIndex(ChartView* chart, int)
{
    return chart ? chart->yAxis() : nullptr;
}

// Fits the y range when a render starts, so it follows the list as it is then, not as it was when
// configChart ran.
void TYIndexChartViewController::chartRenderStarted(ChartView* chart, bool)
{
    TYPositionChart::applyYRange(chart, m_positionArray);
}
