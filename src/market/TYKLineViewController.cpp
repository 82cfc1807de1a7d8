/*
 * Shows one security's history as a full-screen landscape chart, acting as the chart's data
 * source. The chart is built once when the view loads, and the fund flag then decides the window,
 * the tooltip, the series and the kind of point, so these choices have to agree. Turning the
 * device can close the screen; the orientation observer is dropped before the dismissal starts and
 * again once the view has gone.
 */
#include "TYKLineViewController.h"

#include "Analytics.h"
#include "Device.h"
#include "InterfaceOrientation.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "TYFundChartTooltip.h"
#include "TYKLineChart.h"
#include "TYStockChartTooltip.h"
#include "TessalyWidget.h"
#include "View.h"
#include "charts/ChartSeries.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"
#include "charts/DarkChartTheme.h"

const QString TYKLineViewController::kPageName = QStringLiteral("k线大图界面");

TYKLineViewController::TYKLineViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYKLineViewController::viewDidLoad()
{
    configSubViews();
    configChart();
}

void TYKLineViewController::configSubViews()
{
    TessalyWidget::registOrientationChangeNotification(this);
    TessalyWidget::configBaseViewBackgroundColor(this);
}

// A second call keeps the existing chart. Despite its name, m_rangeDays counts units of thirty
// days: 3 gives 3 × 2,592,000 = 7,776,000 seconds, or ninety days. A fund passes 0, for which
// setWindow returns early and leaves the axis without a default range.
void TYKLineViewController::configChart()
{
    if (m_chart)
        return;
    m_chart = new ChartView(view()->bounds());
    m_chart->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin
                                 | View::FlexibleTopMargin | View::FlexibleHeight | View::FlexibleBottomMargin);
    // The screen is turned already; the chart must not turn again inside it.
    m_chart->setAutoRotates(false);
    m_chart->setTheme(new DarkChartTheme());
    m_chart->setDoubleTapResetsZoom(true);
    // A fund's history is short enough to show whole.
    TYKLineChart::configureAxes(m_chart, isFund() ? 0 : qint64(m_rangeDays) * TYKLineChart::kWindowUnitSeconds, m_array);
    m_chart->setDataSource(this);
    // The tooltip must suit the points: a net-value point carries a single y value, a candle four
    // named ones.
    if (isFund())
        m_chart->crosshair()->setTooltip(new TYFundChartTooltip());
    else
        m_chart->crosshair()->setTooltip(new TYStockChartTooltip());
    view()->addSubview(m_chart);
}

void TYKLineViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYKLineViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYKLineViewController::viewDidDisappear(bool)
{
    // Covers the ways off the screen that do not pass through dismissChartVC.
    stopObservingOrientation();
}

bool TYKLineViewController::shouldAutorotate() const
{
    return true;
}

int TYKLineViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientation::MaskLandscape;
}

// Accepts the two landscape directions, in step with the mask above; change both together.
bool TYKLineViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == InterfaceOrientation::LandscapeRight || orientation == InterfaceOrientation::LandscapeLeft;
}

void TYKLineViewController::orientationChanged(const Notification&)
{
    // Other orientation values leave the screen open.
    if (Device::currentDevice()->orientation() == 1)
        dismissChartVC();
}

void TYKLineViewController::dismissChartVC()
{
    // Turns that come while the screen is leaving belong to the screen below.
    stopObservingOrientation();
    dismissViewController(true);
}

// Runs twice when the screen is closed by dismissChartVC, so it has to cope with the observer
// being gone already.
void TYKLineViewController::stopObservingOrientation()
{
    NotificationCenter::defaultCenter()->removeObserver(this, QString::fromLatin1(Device::OrientationDidChangeNotification));
}

int TYKLineViewController::numberOfSeriesInChart(ChartView*)
{
    return 1;
}

ChartSeries* TYKLineViewController::seriesAtIndex(ChartView*, int)
{
    ChartSeries* series = nullptr;
    if (isFund()) {
        series = TYKLineChart::netValueSeries();
        const QColor purple = TYKLineChart::netValueColour();
        StyleNode* style = series->style();
        for (const char* key : {"lineColor", "lineColorBelowBaseline", "areaLineColor", "areaLineColorBelowBaseline",
                                "areaColor"})
            style->setValue(QLatin1String(key), purple);
        // netValueSeries turns the gradient fill on, so the area fades from purple to transparent.
        style->setValue(QStringLiteral("areaColorGradient"), QColor(Qt::transparent));
    } else {
        series = TYKLineChart::candleSeries();
    }
    // Both kinds need this, as the tooltip set in configChart belongs to the crosshair.
    series->setCrosshairEnabled(true);
    return series;
}

int TYKLineViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    // Records with an unreadable date are counted too; their points get an invalid date and the
    // chart leaves them out.
    return int(m_array.size());
}

ChartDataPoint TYKLineViewController::dataPointAtIndex(ChartView*, int dataIndex, int)
{
    if (dataIndex < 0 || dataIndex >= m_array.size())
        return ChartDataPoint();
    const TYSecurity& record = m_array[dataIndex];
    // A fund record uses its close price as the net value; the other three prices are ignored.
    return isFund() ? TYKLineChart::netValuePoint(record) : TYKLineChart::candlePoint(record);
}
