#include "TYPFProfitViewController.h"

#include "Analytics.h"
#include "CustomChartTheme.h"
#include "Label.h"
#include "Screen.h"
#include "TYFigureText.h"
#include "TYPFLineChartCrosshairTooltip.h"
#include "TYPortfolioEntity.h"
#include "TYRateChart.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartView.h"
#include "charts/Crosshair.h"
#include "charts/LineSeries.h"
#include "charts/NumberAxis.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kPageName = QStringLiteral("组合收益图界面");
const QColor kChartBackground(36, 36, 36);

// A server's rate is drawn only where a figure can show it: 1e308 or 1e17
// would stretch the y axis past anything its labels can write, and under
// -1e308 every other point lies on one line, where the crosshair cannot tell
// them apart. Such a rate keeps its day on the x axis but has no point.
bool drawn(const TYRateEntity& rate)
{
    return TYFigureText::shown(rate.value());
}

// The rates drawn as the chart weighs them: single precision, ascending.
QList<float> sortedRates(const QList<TYRateEntity>& rates)
{
    QList<float> values;
    values.reserve(rates.size());
    for (const TYRateEntity& r : rates)
        if (drawn(r))
            values.append(float(r.value()));
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

TYPFProfitViewController::TYPFProfitViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

void TYPFProfitViewController::viewDidLoad()
{
    configSubViews();
}

void TYPFProfitViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYPFProfitViewController::viewDidAppear(bool)
{
    if (!m_columnChart)
        configChart();
}

void TYPFProfitViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYPFProfitViewController::configSubViews()
{
    view()->setBackgroundColor(kChartBackground);
}

void TYPFProfitViewController::configChart()
{
    m_columnChart = TYRateChart::install(view(),
                                         {.theme = {.background = kChartBackground,
                                                    .borderWidth = 1.0,
                                                    .titleColour = QColor(139, 138, 138),
                                                    .titleShadow = true},
                                          .levelYTitle = true},
                                         new TYPFLineChartCrosshairTooltip(), this, this);
}

void TYPFProfitViewController::updateDisplay(const TYPortfolioEntity& portfolio)
{
    m_firstRender = true;
    setChartDataSource(portfolio.rates());
}

void TYPFProfitViewController::setChartDataSource(const QList<TYRateEntity>& rates)
{
    // Every portfolio handed over is a fresh reply, so the chart always reloads.
    m_chartDataSource = rates;
    if (m_columnChart) {
        m_columnChart->reloadData();
        m_columnChart->redraw();
    }
}

double TYPFProfitViewController::calculateMaxPoint() const
{
    const QList<float> values = sortedRates(m_chartDataSource);
    return values.isEmpty() ? 10 : double(values.last() + 5.0f);
}

double TYPFProfitViewController::calculateMinPoint() const
{
    const QList<float> values = sortedRates(m_chartDataSource);
    return values.isEmpty() ? 10 : double(values.first() - 5.0f);
}

int TYPFProfitViewController::numberOfSeriesInChart(ChartView*)
{
    return 1;
}

ChartSeries* TYPFProfitViewController::seriesAtIndex(ChartView*, int)
{
    auto* line = new LineSeries();
    const QColor purple = QColor::fromRgbF(0.412f, 0.347f, 0.653f);
    StyleNode* style = line->style();
    style->setValue(QStringLiteral("lineColor"), purple);
    style->setValue(QStringLiteral("areaColor"), purple);
    style->setValue(QStringLiteral("areaLineColor"), purple);
    style->setValue(QStringLiteral("showFill"), true);
    style->setValue(QStringLiteral("fillWithGradient"), true);
    style->child(QStringLiteral("pointStyle"))->setValue(QStringLiteral("showPoints"), false);
    line->setCrosshairEnabled(true);
    return line;
}

int TYPFProfitViewController::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    return int(m_chartDataSource.size());
}

ChartDataPoint TYPFProfitViewController::dataPointAtIndex(ChartView*, int dataIndex, int)
{
    if (dataIndex < 0 || dataIndex >= m_chartDataSource.size())
        return ChartDataPoint();
    const TYRateEntity& rate = m_chartDataSource.at(dataIndex);
    const QString name = rate.displayName();
    // A date "yyyy-MM-dd" is labelled "MM-dd"; a shorter label stays empty.
    const QString label = name.size() >= 7 ? name.mid(5) : QStringLiteral("");
    return ChartDataPoint(label, drawn(rate) ? QVariant(rate.value()) : QVariant());
}

ChartAxis* TYPFProfitViewController::yAxisForSeriesAtIndex(ChartView* chart, int)
{
    return chart ? chart->yAxis() : nullptr;
}

void TYPFProfitViewController::chartRenderStarted(ChartView* chart, bool)
{
    if (!chart || !chart->yAxis())
        return;
    // Without a rate to draw, the range of the rates shown before stays. A
    // chart that has shown none takes the range of no rates, 0 to 10 %:
    // left without one, its axis labelled 0 to 1 % as "1%, 0%, 0%".
    if (std::none_of(m_chartDataSource.cbegin(), m_chartDataSource.cend(), drawn)
        && chart->yAxis()->defaultRange().isValid())
        return;
    const double high = calculateMaxPoint();
    const double low = calculateMinPoint();
    const double lower = low >= 0 ? 0 : std::trunc(low);
    const double upper = std::trunc(high);
    chart->yAxis()->setDefaultRange(ChartRange(lower, upper));
}

void TYPFProfitViewController::chartRenderFinished(ChartView* chart)
{
    TYRateChart::showNewestAfterFirstRender(chart, m_firstRender);
}
