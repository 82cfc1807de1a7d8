#pragma once
#include "TYSecurity.h"
#include "charts/ChartDataSource.h"

#include <QList>
#include <QObject>

// Feeds a chart with K-line records as one candlestick series over the fixed
// window from 1 January 2006 to 1 July 2013. The owner sets the records and
// makes it the chart's data source.
class Datasource : public QObject, public ChartDataSource
{
    Q_OBJECT
public:
    explicit Datasource(QObject* parent = nullptr);

    QList<TYSecurity> stockHistoryRecords() const { return m_records; }
    void setStockHistoryRecords(const QList<TYSecurity>& records) { m_records = records; }

    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    ChartAxis* yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex) override;

private:
    QString m_dateFormat;
    QList<TYSecurity> m_records;
};
