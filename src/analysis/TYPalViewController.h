#pragma once
#include "ActivityIndicator.h"
#include "Button.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartDelegate.h"
#include "charts/ChartView.h"
#include "Label.h"
#include "LineView.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TYPFDimRateEntity.h"
#include "TYPositionEntity.h"
#include "TYLegendStrip.h"
#include "TYSideMenuScreen.h"
#include "TYStopRequest.h"
#include "View.h"
#include "XIRRData.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QThread>
#include <functional>
#include <optional>


// The first page of the profit-and-loss pager: how the live holdings are
// spread by cost (a donut with a legend strip), and this week's, month's and
// year's results and the total profit with its annual return (XIRR). The
// total is worked out on a thread of its own for each run; only the result
// of the newest run reaches the page, and none reaches a page that is gone.
// No run outlives the page that started it: a page that goes asks its runs
// to stop and waits for them. A run looks at that request between the steps
// of its work, so the wait is for one step, not for the rest of the ledger.
class TYPalViewController : public TYSideMenuScreen,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public ChartDataSource,
                            public ChartDelegate
{
    Q_OBJECT
public:
    // What one return run gives: the total profit and the XIRR (a fraction
    // per year), or why there is no rate.
    struct TotalResult
    {
        double pal = 0;
        double xirr = 0;
        TYXirrError error = TYXirrError::None;
    };
    // The work of a run, given the run's stop request: it answers nothing
    // once that is asked.
    using TotalCalculation = std::function<std::optional<TotalResult>(const TYStopRequest&)>;

    static const QString kPageName;
    static const QString kShareText;
    static const QString kShareEvent;

    explicit TYPalViewController(const QString& nibName = QStringLiteral("TYPalViewController"),
                                 QObject* parent = nullptr);
    ~TYPalViewController() override;

    // The work of a return run: reads the ledger and the live holdings and
    // computes both figures. Runs on the run's own thread. It looks at stop
    // between rows, flows and present-value sums, and answers nothing once
    // stop is asked.
    static std::optional<TotalResult> calculateTotalResult(const TYStopRequest& stop = {});
    // Replaces the work of the runs started from now on; an empty function
    // puts the real one back. For tests.
    static void setTotalCalculation(TotalCalculation calculation);
    // Waits for every run of every page still working: the application
    // calls it once its event loop has ended, before the book and the
    // services a run reads go.
    static void waitForRunningTotals();

    TableView* tableView() const { return m_tableView; }
    QList<TYPositionEntity> chartDataSource() const { return m_chartDataSource; }
    void setChartDataSource(const QList<TYPositionEntity>& positions);
    float totalInvestmentAmount() const { return m_totalInvestmentAmount; }
    ChartView* donutChart() const { return m_donutChart; }
    TYLegendStrip* legendScrollView() const { return m_legendScrollView; }
    View* emptyMask() const { return m_emptyMask; }
    Label* weekLabel() const { return m_weekLabel; }
    Label* monthLabel() const { return m_monthLabel; }
    Label* quarterLabel() const { return m_quarterLabel; }
    Label* totalLabel() const { return m_totalLabel; }
    ActivityIndicator* weekIndicator() const { return m_weekIndicator; }
    ActivityIndicator* monthIndicator() const { return m_monthIndicator; }
    ActivityIndicator* quarterIndicator() const { return m_quarterIndicator; }
    ActivityIndicator* totalIndicator() const { return m_totalIndicator; }
    View* accessoryViewForRow(int row) const;
    double palAmountTotal() const { return m_palAmountTotal; }
    double palRateTotal() const { return m_palRateTotal; }
    bool firstRender() const { return m_firstRender; }
    LineView* lineView() const { return m_lineView; }
    Button* shareButton() const { return m_shareButton; }
    // Under the donut, at the right: which pair of legend items shows and
    // that the strip scrolls sideways; hidden while every item shows.
    Label* legendHint() const { return m_legendHint; }
    // Runs started and not yet answered or dropped.
    int totalRunsInFlight() const { return m_runsInFlight; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // After the pager has applied a synchronisation reply.
    void updateDisplay();
    void loadDataSource();
    // The floating profit of the holdings on the page.
    double floatProfit();
    void calculate();
    void calculateWeek();
    void calculateMonth();
    void calculateYear();
    void calculateTotal();
    void updateTotalLabel(const TotalResult& result);
    // The latest stored period row: 1 week, 2 month, any other value year.
    static std::optional<TYPFDimRateEntity> currentEntity(int dimension);

    void configChart();
    void configLegendScrollView();
    View* sectionHeaderViewForTable();
    void showHud(const QString& text);
    void hideHudForView(View* view);

    Q_INVOKABLE void handleShareButtonTapped();
    // The share menu for the picture and text; the outcome shows on this page.
    void showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    void hideHud(View* view);
    // The picture the share button hands on: the navigation screen with the
    // donut's drawing read back into place.
    QImage shareImage();

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;

    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    void chartRenderStarted(ChartView* chart, bool fullRedraw) override;
    void chartRenderFinished(ChartView* chart) override;
    void alterLabel(ChartView* chart, Label* label, const ChartDataPoint& point, int sliceIndex,
                    DonutSeries* series) override;
    void toggledSelectionForRadialPoint(ChartView* chart, const ChartDataPoint& point, DonutSeries* series,
                                        const QPointF& pixel) override;

    void scrollViewDidScroll(ScrollView* scrollView) override;

signals:
    // Each time updateDisplay has redrawn the page.
    void displayUpdated();

private:
    void configEmptyMask();
    void configIndicators();
    void configAccessoryViews();
    void calculatePeriod(int dimension, Label* label, ActivityIndicator* indicator);
    // Drops the answers of every run started so far.
    void forgetRunningTotals();
    void updateLegendHint();

    QPointer<TableView> m_tableView;
    QList<TYPositionEntity> m_chartDataSource;
    bool m_chartDataLoaded = false;
    float m_totalInvestmentAmount = 0;
    QPointer<ChartView> m_donutChart;
    QPointer<TYLegendStrip> m_legendScrollView;
    QPointer<View> m_emptyMask;
    QPointer<View> m_weekAccessory, m_monthAccessory, m_quarterAccessory, m_totalAccessory;
    QPointer<Label> m_weekLabel, m_monthLabel, m_quarterLabel, m_totalLabel;
    QPointer<ActivityIndicator> m_weekIndicator, m_monthIndicator, m_quarterIndicator, m_totalIndicator;
    QPointer<LineView> m_lineView;
    QPointer<Button> m_shareButton;
    QPointer<Label> m_legendHint;
    double m_palAmountTotal = 0;
    double m_palRateTotal = 0;
    bool m_firstRender = true;
    quint64 m_latestRun = 0;
    int m_runsInFlight = 0;
    // The threads of this page's runs still working (a thread deletes
    // itself once it has ended).
    QList<QPointer<QThread>> m_runs;
};
