#pragma once
#include "Button.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartDelegate.h"
#include "charts/ChartView.h"
#include "TYPFDimRateEntity.h"
#include "TYPositionEntity.h"
#include "View.h"
#include "ViewController.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <optional>


// The second page of the profit-and-loss pager: a column per week, month or
// year with the book's rate, gains red above the base line and losses green
// below it. The newest column is worked out here from its period profit, its
// total cost and the floating profit of the live holdings.
class TYPalRateViewController : public ViewController, public ChartDataSource, public ChartDelegate
{
    Q_OBJECT
public:
    static const QString kShareText;
    static const QString kShareEvent;

    explicit TYPalRateViewController(const QString& nibName = QStringLiteral("TYPalRateViewController"),
                                     QObject* parent = nullptr);
    ~TYPalRateViewController() override;

    int selectedDimension() const { return m_selectedDimension; }
    QList<TYPFDimRateEntity> chartDataSource() const { return m_chartDataSource; }
    void setChartDataSource(const QList<TYPFDimRateEntity>& rows);
    ChartView* columnChart() const { return m_columnChart; }
    View* emptyMask() const { return m_emptyMask; }
    Button* shareButton() const { return m_shareButton; }
    bool firstRender() const { return m_firstRender; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // 0 week, 1 month, 2 year; any other value changes nothing more.
    void updateChartDisplay(int dimension);
    // After the pager has applied a synchronisation reply.
    void updateDisplay();
    void loadDataSource();
    void configSubView();
    void configChart();
    void configShareButton();
    void configMask();

    Q_INVOKABLE void handleShareTapped();
    // The navigation screen with the columns' drawing laid over it.
    QImage shareImage();
    void showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    void hideHud(View* view);

    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    ChartAxis* yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    void chartRenderStarted(ChartView* chart, bool fullRedraw) override;
    void chartRenderFinished(ChartView* chart) override;

signals:
    // Each time updateDisplay has redrawn the page.
    void displayUpdated();

private:
    // The newest row's rate from its profit, the holdings' floating profit
    // and its total cost, kept in the row in memory only.
    void recomputeNewestRate();
    double floatProfit();

    int m_selectedDimension = 0;
    QList<TYPFDimRateEntity> m_chartDataSource;
    std::optional<QList<TYPositionEntity>> m_positions;
    QPointer<ChartView> m_columnChart;
    QPointer<View> m_emptyMask;
    QPointer<Button> m_shareButton;
    bool m_firstRender = true;
};
