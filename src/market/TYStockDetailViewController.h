/*
 * Declares the controller behind one security's detail page, which also serves its own charts as
 * data source and delegate. The opener sets the symbol, name, type and status. Loaded records are
 * kept in one optional list per period, or in the result list for a fund. The charts do not hold
 * those lists: they call back here for series, counts and points, and the chart passed in decides
 * which list answers. Security type and selected period are shared state, used in building the
 * charts, looking up their data and choosing the one to share.
 */
#pragma once
#include "ActivityIndicator.h"
#include "Button.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "PullRefreshHeader.h"
#include "PullRefreshHeaderDelegate.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "SegmentedControl.h"
#include "TYPositionEntity.h"
#include "TYSecurity.h"
#include "TYStockDetailPage.h"
#include "ViewController.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartDelegate.h"
#include "charts/ChartView.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <optional>

// A forward declaration is enough because the class is only taken by const reference here.
class Notification;

// One stock or fund: a dark header with the latest quote and its charts (the
// day, week and month candles of a stock, the net values of a fund), a grid
// of quote figures, and below it either the watchlist button or the user's
// holding. Pushed by the watchlist and the shake screen; the position detail
// screen keeps one as its last page and is told when its first chart load
// has ended. Turning the phone opens the landscape chart of the period shown.
class TYStockDetailViewController : public ViewController,
                                    public ScrollViewDelegate,
                                    public PullRefreshHeaderDelegate,
                                    public ChartDataSource,
                                    public ChartDelegate,
                                    public TYStockDetailPage
{
    Q_OBJECT
public:
    // Both arguments have defaults, so explicit is what stops a plain QString from turning into a
    // controller by implicit conversion.
    explicit TYStockDetailViewController(const QString& nibName = QStringLiteral("TYStockDetailViewController"),
                                         QObject* parent = nullptr);
    ~TYStockDetailViewController() override;

    // Used as a QString::arg template: the share handler inserts the security's name, so an edited
    // text must keep a place marker or the name is lost.
    static const QString kShareText;
    static const QString kLoadingText;
    static const QString kOfflineText;
    static constexpr int kKLineResultCount = 269;
    static constexpr int kKLineKept = 60;

    // ---- inputs, set by the opener before the view is loaded
    QString stockSymbol() const { return m_stockSymbol; }
    // This and the setters below only store their value. Nothing is reloaded or redrawn, so a call
    // after the view is built does not change the screen by itself.
    void setStockSymbol(const QString& symbol) { m_stockSymbol = symbol; }
    QString stockName() const { return m_stockName; }
    void setStockName(const QString& name) { m_stockName = name; }
    // 1 stock, 2 fund.
    int securityType() const { return m_securityType; }
    // Must be settled before configCandleChart() runs. The type is tested again on each data
    // request, so switching to 2 later would make existing candle charts read the result list
    // instead of their own period's list.
    void setSecurityType(int type) { m_securityType = type; }
    // 1 the holding footer, 2 the remove button, 3 the add button; else nothing.
    int stockStatus() const { return m_stockStatus; }
    void setStockStatus(int status) { m_stockStatus = status; }
    TYPositionEntity position() const { return m_position; }
    // Comes from the page interface, so a host can hand over the holding without knowing this
    // concrete class.
    void setPosition(const TYPositionEntity& position) override { m_position = position; }
    bool shouldShowBigChart() const { return m_shouldShowBigChart; }
    void setShouldShowBigChart(bool show) override { m_shouldShowBigChart = show; }
    // The screen holding this page, told when its first chart load has
    // ended; not owned (it owns the page).
    TYStockDetailHost* father() const { return m_father; }
    // A plain pointer that does not turn null when the host is destroyed, so the host must outlive
    // the page or pass nullptr here first.
    void setFather(TYStockDetailHost* father) { m_father = father; }
    // Lets code that holds only the page interface reach the controller without a cast.
    ViewController* pageController() override { return this; }

    // ---- state
    bool vcIsActive() const { return m_vcIsActive; }
    // True until the first chart reports that it has finished rendering; on a fund page that same
    // report also reveals the marker and the title.
    bool firstRender() const { return m_firstRender; }
    bool reloading() const { return m_reloading; }
    int selectedIndex() const { return m_selectedIndex; }
    // An empty optional means no quote has been stored, which differs from a security whose fields
    // are merely blank.
    std::optional<TYSecurity> security() const { return m_security; }
    // Absent until their first successful load.
    std::optional<QList<TYSecurity>> dayArray() const { return m_dayArray; }
    std::optional<QList<TYSecurity>> weekArray() const { return m_weekArray; }
    std::optional<QList<TYSecurity>> monthArray() const { return m_monthArray; }
    // On a fund page this is the history the line chart draws. On a stock page it is overwritten
    // whenever a chart asks for its series, so it mirrors the chart that asked last, not
    // necessarily the selected period.
    std::optional<QList<TYSecurity>> resultArray() const { return m_resultArray; }
    // A default-constructed, invalid QDateTime until a time is stored, so test isValid() before
    // formatting it.
    QDateTime lastUpdateTime() const { return m_lastUpdateTime; }

    // ---- views
    ScrollView* scrollView() const { return m_scrollView; }
    // The single-view getters return the raw pointer behind a QPointer: null before the view is
    // built and again once it is destroyed. Check the result and do not keep it for long.
    View* viewHeader() const { return m_viewHeader; }
    PullRefreshHeader* refreshHeaderView() const { return m_refreshHeaderView; }
    // The container the charts are added to and take their size from. While it is null,
    // configCandleChart() builds nothing.
    View* candleChartView() const { return m_candleChartView; }
    ActivityIndicator* indicator() const { return m_indicator; }
    SegmentedControl* segmentedControl() const { return m_segControl; }
    // The three candle charts are built only when the type is not 2, and all of them exist
    // together whichever period is selected.
    ChartView* candleChartDay() const { return m_candleChartDay; }
    ChartView* candleChartWeek() const { return m_candleChartWeek; }
    ChartView* candleChartMonth() const { return m_candleChartMonth; }
    // Built only for a fund, so it stays null on a stock page.
    ChartView* lineChart() const { return m_lineChart; }
    ImageView* indicatorImgView() const { return m_indicatorImgView; }
    View* marker() const { return m_marker; }
    Label* titleLabel() const { return m_titleLabel; }
    Label* titleNameLabel() const { return m_titleNameLabel; }
    Label* titleSymbolLabel() const { return m_titleSymbolLabel; }
    Button* addButton() const { return m_addButton; }
    Button* removeButton() const { return m_removeButton; }
    // Leaves out buttons that have been destroyed, so the result can be shorter than the stored
    // list but holds no null entries.
    QList<Button*> shareButtons() const;
    // Stock grid.
    Label* currentPriceLabel() const { return m_currentPriceLabel; }
    Label* currentFloatLabel() const { return m_currentFloatLabel; }
    Label* lastPriceLabel() const { return m_lastPriceLabel; }
    Label* openPriceLabel() const { return m_openPriceLabel; }
    Label* dealVolumnLabel() const { return m_dealVolumnLabel; }
    Label* turnoverRateLabel() const { return m_turnoverRateLabel; }
    Label* highPriceLabel() const { return m_highPriceLabel; }
    Label* lowPriceLabel() const { return m_lowPriceLabel; }
    Label* dealAmountLabel() const { return m_dealAmountLabel; }
    Label* markectValueLabel() const { return m_markectValueLabel; }
    // The value label is spelled peRation and its title peRatio; search for both when changing
    // this pair.
    Label* peRationLabel() const { return m_peRationLabel; }
    Label* sellLabel() const { return m_sellLabel; }
    Label* buyLabel() const { return m_buyLabel; }
    Label* valueLabel() const { return m_valueLabel; }
    Label* lastCloseTitleLabel() const { return m_lastCloseTitleLabel; }
    Label* openPriceTitleLabel() const { return m_openPriceTitleLabel; }
    Label* dealVolumnTitleLabel() const { return m_dealVolumnTitleLabel; }
    Label* turnoverRateTitleLabel() const { return m_turnoverRateTitleLabel; }
    Label* highPriceTitleLabel() const { return m_highPriceTitleLabel; }
    Label* lowPriceTitleLabel() const { return m_lowPriceTitleLabel; }
    Label* dealAmountTitleLabel() const { return m_dealAmountTitleLabel; }
    Label* markectValueTitleLabel() const { return m_markectValueTitleLabel; }
    Label* peRatioTitleLabel() const { return m_peRatioTitleLabel; }
    Label* sellTitleLabel() const { return m_sellTitleLabel; }
    Label* buyTitleLabel() const { return m_buyTitleLabel; }
    Label* valueTitleLabel() const { return m_valueTitleLabel; }
    // Fund grid.
    Label* fundCurrentPriceLabel() const { return m_fundCurrentPriceLabel; }
    Label* fundCurrentFloatLabel() const { return m_fundCurrentFloatLabel; }
    // The fund getters end in Labe, without the final l, so a search for Label misses their names.
    Label* fundValueLabe() const { return m_fundValueLabe; }
    Label* investStyleLabe() const { return m_investStyleLabe; }
    Label* fundTypeLabe() const { return m_fundTypeLabe; }
    Label* fundStyleLabe() const { return m_fundStyleLabe; }
    Label* fundQuantityLabe() const { return m_fundQuantityLabe; }
    Label* fundAssetValueLabe() const { return m_fundAssetValueLabe; }
    Label* fundBuyStatusLabe() const { return m_fundBuyStatusLabe; }
    Label* fundSellStatusLabe() const { return m_fundSellStatusLabe; }
    Label* fundValueTitleLabe() const { return m_fundValueTitleLabe; }
    Label* investStyleTitleLabe() const { return m_investStyleTitleLabe; }
    Label* fundTypeTitleLabe() const { return m_fundTypeTitleLabe; }
    Label* fundStyleTitleLabe() const { return m_fundStyleTitleLabe; }
    Label* fundQuantityTitleLabe() const { return m_fundQuantityTitleLabe; }
    Label* fundAssetValueTitleLabe() const { return m_fundAssetValueTitleLabe; }
    Label* fundBuyStatusTitleLabe() const { return m_fundBuyStatusTitleLabe; }
    Label* fundSellStatusTitleLabe() const { return m_fundSellStatusTitleLabe; }
    // Holding footer.
    Label* buyPriceTitleLabel() const { return m_buyPriceTitleLabel; }
    Label* buyPriceLabel() const { return m_buyPriceLabel; }
    Label* buyAmountTitleLabel() const { return m_buyAmountTitleLabel; }
    Label* buyAmountLabel() const { return m_buyAmountLabel; }
    Label* investMarkectValueTitleLabel() const { return m_investMarkectValueTitleLabel; }
    Label* investMarkectValueLabel() const { return m_investMarkectValueLabel; }

    // ---- lifecycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Q_INVOKABLE allows a call by name through the meta-object. A renamed method would break such
    // a call at run time, without a compile error.
    Q_INVOKABLE void handleBackButtonTapped();

    // ---- frame, grids and footer
    void configSubViews();
    void configStockView(View* header);
    void configFundView(View* header);
    void configPullRefresh();
    void configAddWatchlist();
    void configRemoveWatchlist();
    void configFooter();
    void updateDisplay();

    // ---- period switch and landscape chart
    void handleSegControlValueChanged(int index);
    void updateDayChartDisplay();
    void updateWeekChartDisplay();
    void updateMonthChartDisplay();
    // Also callable by name through the meta-object, so both the name and the parameter type are
    // part of its contract.
    Q_INVOKABLE void orientationChanged(const Notification& notification);
    void showBigChart();

    // ---- watchlist
    void handleAddWatchlistButtonTapped();
    void handleRemoveWatchlistButtonTapped();

    // ---- loading
    void loadStockData();
    void reloadStockData();
    void loadDayKLineData();
    void loadWeekKLineData();
    void loadMonthKLineData();
    // "网络连接已断开" for 2 seconds; every overlay of the view goes with it.
    void showHud();
    void hideHudForView(View* view);
    // The top-most overlay of the view.
    void hideHud(View* view);
    void reloadTableViewDataSourceAll();
    void doneLoadingTableViewData();
    void refreshHeaderDidTriggerRefresh(PullRefreshHeader* header) override;
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeader* header) override;
    QDateTime refreshHeaderDataSourceLastUpdated(PullRefreshHeader* header) override;
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;

    // ---- charts and sharing
    void configCandleChart();
    // Each chart built here calls these methods back. They must go by the chart argument and not
    // by the selected period, because the hidden charts ask for data too.
    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    // An index outside the list, or a list not loaded yet, yields a default ChartDataPoint instead
    // of an out-of-range access.
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    // Called for each chart but acts only on the first report; later ones return at once.
    void chartRenderFinished(ChartView* chart) override;
    void configShareButton();
    void handleShareButtonTapped();
    // The image may cover more than this page, while hudBase is passed through separately: the
    // share handler captures from the navigation controller's view but gives this controller's own
    // view here.
    void showShareWidgetWithImage(const Image& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    // The chart a share captures now: the fund's line or the period's candles.
    ChartView* sharedChart() const;

private:
    // The values double as segment indexes, since m_selectedIndex is compared with them directly.
    // Reordering the segments without the enum would show or share the wrong period.
    enum Period { Day = 0, Week = 1, Month = 2 };
    // Only 2 counts as a fund; any other value, including the initial 0, takes the candle branch.
    bool isFund() const { return m_securityType == 2; }
    Label* gridLabel(View* parent, const QRectF& frame, bool figure, const QString& title = QString());
    // A grid label that shows a number: never cut (Label::setShowsFigure).
    Label* gridFigureLabel(View* parent, const QRectF& frame);
    void fillStockGrid(const TYSecurity& s);
    void fillFundGrid(const TYSecurity& s);
    // The bottom edge of the grid's last title row, where buttons and footer start.
    int gridBottom() const;
    void showPeriodChart(int period);
    void showSelectedChart();
    void requestQuote(bool pulled);
    void requestKLine(int period);
    void applyQuote(const TYSecurity& quote);
    void tellFatherLoadEnded();
    void showToast(const QString& text, double seconds);
    // The non-const pointer lets a caller replace the stored list in place; periodChart() is the
    // matching lookup for the view.
    std::optional<QList<TYSecurity>>* periodList(int period);
    // Expects a Period value and returns null for any other number, as well as for a chart that
    // has not been built.
    ChartView* periodChart(int period) const;
    // Returns a reference to a member, so its content changes when a load stores new records. Do
    // not hold it across one.
    const std::optional<QList<TYSecurity>>& listFor(ChartView* chart) const;
    // Reads the container's frame without a null check, so the caller must make sure the container
    // exists. The returned chart has already been added to it.
    ChartView* makeCandleChart(qint64 windowSeconds);

    QString m_stockSymbol;
    QString m_stockName;
    // Starts at 0, which is neither of the two documented types, so the opener has to set it.
    int m_securityType = 0;
    int m_stockStatus = 0;
    TYPositionEntity m_position;
    bool m_shouldShowBigChart = true;
    TYStockDetailHost* m_father = nullptr;

    bool m_vcIsActive = false;
    // Goes from true to false on the first finished render, whichever chart that is.
    bool m_firstRender = true;
    bool m_reloading = false;
    // Holds a Period value. Sharing treats anything other than Day and Week as Month.
    int m_selectedIndex = Day;
    std::optional<TYSecurity> m_security;
    // Optional keeps "never loaded" apart from "loaded but empty". The charts see no difference,
    // as both give a count of 0.
    std::optional<QList<TYSecurity>> m_dayArray;
    std::optional<QList<TYSecurity>> m_weekArray;
    std::optional<QList<TYSecurity>> m_monthArray;
    // Has two roles: the source of a fund's line, and for a stock a copy of the list last asked
    // for. Code that reads it must know which type it is dealing with.
    std::optional<QList<TYSecurity>> m_resultArray;
    QDateTime m_lastUpdateTime;

    // QPointer does not own its object or keep it alive; it turns null when the object is
    // destroyed, so these fields never dangle after the view tree goes.
    QPointer<ScrollView> m_scrollView;
    QPointer<View> m_viewHeader;
    QPointer<PullRefreshHeader> m_refreshHeaderView;
    QPointer<View> m_candleChartView;
    QPointer<ActivityIndicator> m_indicator;
    QPointer<SegmentedControl> m_segControl;
    // These pointers are also how a calling chart is recognised: the list lookup compares
    // addresses with them.
    QPointer<ChartView> m_candleChartDay;
    QPointer<ChartView> m_candleChartWeek;
    QPointer<ChartView> m_candleChartMonth;
    QPointer<ChartView> m_lineChart;
    QPointer<ImageView> m_indicatorImgView;
    // Raised to full opacity, together with the title label, when a fund's first render ends.
    QPointer<View> m_marker;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_titleNameLabel;
    QPointer<Label> m_titleSymbolLabel;
    QPointer<Button> m_addButton;
    QPointer<Button> m_removeButton;
    // Grows by one with each configShareButton() call. Entries of destroyed buttons stay as null,
    // so read the list through shareButtons().
    QList<QPointer<Button>> m_shareButtons;

    QPointer<Label> m_currentPriceLabel, m_currentFloatLabel;
    QPointer<Label> m_lastPriceLabel, m_openPriceLabel, m_dealVolumnLabel, m_turnoverRateLabel;
    QPointer<Label> m_highPriceLabel, m_lowPriceLabel, m_dealAmountLabel, m_markectValueLabel, m_peRationLabel;
    QPointer<Label> m_sellLabel, m_buyLabel, m_valueLabel;
    QPointer<Label> m_lastCloseTitleLabel, m_openPriceTitleLabel, m_dealVolumnTitleLabel, m_turnoverRateTitleLabel;
    QPointer<Label> m_highPriceTitleLabel, m_lowPriceTitleLabel, m_dealAmountTitleLabel, m_markectValueTitleLabel;
    QPointer<Label> m_peRatioTitleLabel, m_sellTitleLabel, m_buyTitleLabel, m_valueTitleLabel;

    QPointer<Label> m_fundCurrentPriceLabel, m_fundCurrentFloatLabel;
    QPointer<Label> m_fundValueLabe, m_investStyleLabe, m_fundTypeLabe, m_fundStyleLabe, m_fundQuantityLabe;
    QPointer<Label> m_fundAssetValueLabe, m_fundBuyStatusLabe, m_fundSellStatusLabe;
    QPointer<Label> m_fundValueTitleLabe, m_investStyleTitleLabe, m_fundTypeTitleLabe, m_fundStyleTitleLabe;
    QPointer<Label> m_fundQuantityTitleLabe, m_fundAssetValueTitleLabe, m_fundBuyStatusTitleLabe, m_fundSellStatusTitleLabe;

    QPointer<Label> m_buyPriceTitleLabel, m_buyPriceLabel, m_buyAmountTitleLabel, m_buyAmountLabel;
    QPointer<Label> m_investMarkectValueTitleLabel, m_investMarkectValueLabel;
};
