/*
 * Answers a chart's requests for series, points and axes from the record list its owner sets.
 * Asking for series 0 does more than return candles: it also rescales the chart's main price axis
 * to the records and fixes the date window, so the records should be in place before the chart
 * asks. Points are then built one at a time from the same list.
 */
#include "Datasource.h"

#include "StockChartFactory.h"
#include "TessalyWidget.h"
#include "charts/ChartAxis.h"
#include "charts/ChartView.h"

#include <algorithm>

Datasource::Datasource(QObject* parent)
    : QObject(parent)
{
}

int Datasource::numberOfSeriesInChart(ChartView*)
{
    return 1;
}

ChartSeries* Datasource::seriesAtIndex(ChartView* chart, int index)
{
    switch (index) {
    case 0: {
        ChartSeries* series = StockChartFactory::seriesForKey(chart, QStringLiteral("stock"));
        // Without a chart there are no axes to scale, so the series goes back as it is.
        if (!chart)
            return series;
        // With no records the price scale falls back to 10 to 40.
        double low = 10, high = 40;
        if (!m_records.isEmpty()) {
            // Starting from the first record keeps the fallback figures out of the result: lows of
            // 52 and 50 with highs of 55 and 58 give 50 to 58, where a start at 10 would stretch
            // the scale down to 10.
            low = m_records.first().lowPrice();
            high = m_records.first().highPrice();
            for (const TYSecurity& r : m_records) {
                low = std::min(low, r.lowPrice());
                high = std::max(high, r.highPrice());
            }
        }
        if (ChartAxis* y = chart->yAxis()) {
            y->setDefaultRange(ChartRange(low, high));
            y->setRange(ChartRange(low, high), true);
        }
        const QDateTime from = TessalyWidget::dateFromString(QStringLiteral("20060101"), QStringLiteral("yyyyMMdd"));
        const QDateTime to = TessalyWidget::dateFromString(QStringLiteral("20130701"), QStringLiteral("yyyyMMdd"));
        if (ChartAxis* x = chart->xAxis(); x && from.isValid() && to.isValid()) {
            // The date axis counts in seconds since the epoch, hence milliseconds divided by 1000.
            const ChartRange window(from.toMSecsSinceEpoch() / 1000.0, to.toMSecsSinceEpoch() / 1000.0);
            x->setDefaultRange(window);
            x->setRange(window, true);
        }
        return series;
    }
    case 1:
        return StockChartFactory::seriesForKey(chart, QStringLiteral("volume"));
    case 2:
        return StockChartFactory::seriesForKey(chart, QStringLiteral("stock"));
    default:
        return nullptr;
    }
}

int Datasource::numberOfDataPointsForSeriesAtIndex(ChartView*, int)
{
    return int(m_records.size());
}

ChartDataPoint Datasource::dataPointAtIndex(ChartView*, int dataIndex, int seriesIndex)
{
    if (dataIndex < 0 || dataIndex >= m_records.size())
        return ChartDataPoint();
    const TYSecurity& r = m_records.at(dataIndex);
    m_dateFormat = QStringLiteral("yyyyMMdd");
    const QDateTime date = TessalyWidget::dateFromString(r.dateString(), m_dateFormat);
    // A date text that cannot be read gives an empty x value instead of an invalid date.
    const QVariant x = date.isValid() ? QVariant(date) : QVariant();
    switch (seriesIndex) {
    case 0:
        return ChartDataPoint::multiValue(x, {{QStringLiteral("Open"), r.openPrice()},
            {QStringLiteral("High"), r.highPrice()}, {QStringLiteral("Low"), r.lowPrice()},
            {QStringLiteral("Close"), r.closePrice()}});
    case 1:
        // Volume is plotted in millions, so 2,500,000 becomes 2.5.
        return ChartDataPoint(x, r.dealsVolume() / 1000000.0);
    case 2:
        return ChartDataPoint::multiValue(x, {});
    default:
        return ChartDataPoint();
    }
}

ChartAxis* Datasource::yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex)
{
    if (!chart || chart->allYAxes().isEmpty())
        return nullptr;
    return seriesIndex == 0 ? chart->allYAxes().last() : chart->yAxis();
}
