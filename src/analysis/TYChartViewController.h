#pragma once
#include "Button.h"
#include "Label.h"
#include "charts/ChartView.h"
#include "TYCashFlow.h"
#include "ViewController.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartDelegate.h"

#include <QImage>
#include <QList>
#include <QPointer>

class Image;
class Notification;

// The cash-flow chart, full screen in landscape: one column per live cash
// flow in date order, deposits below zero and withdrawals above, and last the
// closing flow that stands for what the book is worth today. Opened from the
// ledger with a flip; turning the phone back to portrait or the back button
// closes it.
class TYChartViewController : public ViewController, public ChartDataSource, public ChartDelegate
{
    Q_OBJECT
public:
    static const QString kPageName;
    static const QString kShareText;
    static constexpr double kChartTop = 65;

    explicit TYChartViewController(const QString& nibName = QStringLiteral("TYChartViewController"),
                                   QObject* parent = nullptr);

    QList<TYCashFlow> cashFlowArray() const { return m_cashFlowArray; }
    ChartView* columnChart() const { return m_columnChart; }
    bool firstRender() const { return m_firstRender; }
    Button* backButton() const { return m_backButton; }
    Button* shareButton() const { return m_shareButton; }
    Label* titleLabel() const { return m_titleLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    double gap2StatusBar() const;
    Q_INVOKABLE void orientationChanged(const Notification& notification);
    Q_INVOKABLE void handleBackButtonTapped();
    void dismissChartVC();
    // The ends of the y range: 500 beyond the tallest and the deepest column.
    double calculateMaxPoint() const;
    double calculateMinPoint() const;

    // ---- sharing
    void handleShareButtonTapped();
    // The screen as it shows, the chart's drawing surface laid over where it lies.
    Image shareImage();
    void showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    void hideHud(View* view);

    // ---- chart data source and delegate
    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    ChartAxis* yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    void chartRenderStarted(ChartView* chart, bool fullRedraw) override;
    void chartRenderFinished(ChartView* chart) override;

private:
    void configBackButton();
    void configShareButton();
    void loadDataSource();
    void renderChart();
    void configBarChart();
    QList<float> sortedValues() const;

    QList<TYCashFlow> m_cashFlowArray;
    QPointer<ChartView> m_columnChart;
    QPointer<Button> m_backButton;
    QPointer<Button> m_shareButton;
    QPointer<Label> m_titleLabel;
    bool m_firstRender = true;
};
