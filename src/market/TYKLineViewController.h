#pragma once
#include "TYSecurity.h"
#include "ViewController.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartView.h"

#include <QList>
#include <QPointer>

class Notification;

// The full-screen landscape chart of the stock detail screen: the candles of
// the period in view, or a fund's net values, with a crosshair box. It loads
// nothing itself, and closes when the phone is turned back to portrait.
class TYKLineViewController : public ViewController, public ChartDataSource
{
    Q_OBJECT
public:
    explicit TYKLineViewController(const QString& nibName = QStringLiteral("TYKLineViewController"),
                                   QObject* parent = nullptr);

    static const QString kPageName;

    // Newest first for the candles; a fund's points in the order it came in.
    QList<TYSecurity> array() const { return m_array; }
    void setArray(const QList<TYSecurity>& array) { m_array = array; }
    // The visible window of a stock, in units of thirty days.
    int rangeDays() const { return m_rangeDays; }
    void setRangeDays(int days) { m_rangeDays = days; }
    int securityType() const { return m_securityType; }
    void setSecurityType(int type) { m_securityType = type; }
    ChartView* chart() const { return m_chart; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    Q_INVOKABLE void orientationChanged(const Notification& notification);
    void dismissChartVC();
    void configChart();

    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;

private:
    void configSubViews();
    void stopObservingOrientation();
    bool isFund() const { return m_securityType == 2; }

    QList<TYSecurity> m_array;
    int m_rangeDays = 1;
    int m_securityType = 1;
    QPointer<ChartView> m_chart;
};
