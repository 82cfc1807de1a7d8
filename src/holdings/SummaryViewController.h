#pragma once
#include "Button.h"
#include "GestureRecognizerDelegate.h"
#include "ImageView.h"
#include "Label.h"
#include "PageControl.h"
#include "PullRefreshHeader.h"
#include "ScrollView.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "TYHistoryPosViewController.h"
#include "TYSlider.h"
#include "TableView.h"
#include "charts/ChartView.h"
#include "PullRefreshHeaderDelegate.h"
#include "SearchDisplayDelegate.h"
#include "TYHttpServiceDelegate.h"
#include "TYPositionEntity.h"
#include "TYSideMenuScreen.h"
#include "TYSliderDelegate.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "charts/ChartDataSource.h"
#include "charts/ChartDelegate.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class TYDatabase;
class Application;
class Notification;
class TYPositionCell;
class TYSearchResultCell;

// The positions home screen, side-menu row 0: two horizontal pages, the
// live holdings valued at their last stored prices under a header with the
// total assets, the Shanghai Composite index and a chart of the stocks, plus
// a cash row; and the closed positions. Each appearance rereads the holdings
// and refreshes their prices from the list-quote feed.
class SummaryViewController : public TYSideMenuScreen,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              public ChartDataSource,
                              public ChartDelegate,
                              public PullRefreshHeaderDelegate,
                              public SearchDisplayDelegate,
                              public GestureRecognizerDelegate,
                              public TYSliderDelegate,
                              public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    explicit SummaryViewController(const QString& nibName = QStringLiteral("SummaryViewController"), QObject* parent = nullptr);
    ~SummaryViewController() override;

    static const QString kPageName;
    static const QString kIndexSymbol;
    static constexpr double kHeaderHeight = 241;
    static constexpr double kAddCellHeight = 153;
    static constexpr double kRowHeight = 44;

    // ---- views (built by loadView and viewDidLoad)
    TableView* tableView() const { return m_tableView; }
    ScrollView* scrollView() const { return m_scrollView; }
    SearchBar* searchBar() const { return m_searchBar; }
    SearchDisplayController* searchDisplayController() const { return m_searchDisplay; }
    PageControl* pageControl() const { return m_pageControl; }
    View* headerView() const { return m_headerView; }
    ChartView* lineChart() const { return m_lineChart; }
    Label* tillNowProfitLabel() const { return m_tillNowProfitLabel; }
    ImageView* tillNowProfitIndicator() const { return m_tillNowProfitIndicator; }
    View* profitColorView() const { return m_profitColorView; }
    Label* shIndexLabel() const { return m_shIndexLabel; }
    ImageView* shIndexIndicator() const { return m_shIndexIndicator; }
    View* shIndexColorView() const { return m_shIndexColorView; }
    Button* positionEmptyAddButton() const { return m_positionEmptyAddButton; }
    View* mask() const { return m_mask; }
    TYSlider* slider() const { return m_slider; }
    View* sliderContainer() const { return m_sliderContainer; }
    PullRefreshHeader* refreshHeaderView() const { return m_refreshHeaderView; }
    TYHistoryPosViewController* historyViewController() const { return m_history; }

    // ---- state
    QList<TYPositionEntity> stocksArray() const { return m_stocksArray; }
    // Every read is a new list, so setting it always reloads the table.
    void setStocksArray(const QList<TYPositionEntity>& positions);
    QList<TYPositionEntity> chartDataSource() const { return m_chartDataSource; }
    QList<QVariantMap> searchResult() const { return m_searchResult; }
    void setSearchResult(const QList<QVariantMap>& result);
    QStringList titleArray() const { return m_titleArray; }
    bool isSearchMode() const { return m_isSearchMode; }
    bool reloading() const { return m_reloading; }
    QDateTime lastUpdateTime() const { return m_lastUpdateTime; }
    bool vcIsActive() const { return m_vcIsActive; }

    // ---- screen
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void loadDataSource();
    void updateAssetsDisplay();
    // Rereads the holdings after a quote reply, on the connection that
    // wrote its prices when there is one.
    void showPositionQuotes(TYDatabase* written);
    // "网络连接已断开" for 2 seconds; every overlay of the view goes with it.
    void showHud();
    virtual void hideHudForView(View* view);
    void hideHudForError(View* view);
    Q_INVOKABLE void searchBarButtonTapped();
    void pageTurn();
    void configRightButton();
    void handleMaskTapped();
    void handleNetWorkStatusNotification(const Notification& notification);

    // ---- quote refresh and index
    void autoRefreshStockData();
    void reloadTableViewDataSourceAll();
    void reloadStockPrice();
    void doneLoadingTableViewData();
    virtual void loadShanghaiStockExchangeDataToday();

    // ---- chart
    Q_INVOKABLE void orientationChanged(const Notification& notification);
    void showBigChart();
    double calculateMaxPoint() const;
    ChartSeries* seriesForKey(const QString& key);

    // ---- first-load tasks, at the end of every load of the view: the
    // one-time upload of the older book under its spinner, "RemoteLogin"
    // while no user id is stored, the share and push set-up.
    void initShareService();
    void initPushService(Application* application, const QVariantMap& launchOptions);
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

    // ---- search and add: suggestions as the user types, an add button per
    // suggestion that calls up the quantity slider beside its row, and the
    // add-position form for the quantity picked.
    void searchDisplayControllerWillBeginSearch(SearchDisplayController* controller) override;
    void searchDisplayControllerWillEndSearch(SearchDisplayController* controller) override;
    bool shouldReloadTableForSearchString(SearchDisplayController* controller, const QString& text) override;
    bool shouldReloadTableForSearchScope(SearchDisplayController* controller, int scope) override;
    Button* wrapAddPositionButton();
    void addButtonTapped(Button* button);
    void sliderDidSelectValue(int amount, Button* trigger, const QVariantMap& stock) override;

    // ---- table data source and delegate (positions and search results)
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView* tableView, int section) override;
    double heightForFooterInSection(TableView* tableView, int section) override;
    View* viewForHeaderInSection(TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;

    // ---- scrolling: the pager and the pull-to-refresh header
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void refreshHeaderDidTriggerRefresh(PullRefreshHeader* header) override;
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeader* header) override;
    QDateTime refreshHeaderDataSourceLastUpdated(PullRefreshHeader* header) override;

    // ---- chart data source and delegate
    int numberOfSeriesInChart(ChartView* chart) override;
    ChartSeries* seriesAtIndex(ChartView* chart, int index) override;
    int numberOfDataPointsForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    ChartDataPoint dataPointAtIndex(ChartView* chart, int dataIndex, int seriesIndex) override;
    ChartAxis* yAxisForSeriesAtIndex(ChartView* chart, int seriesIndex) override;
    void chartRenderStarted(ChartView* chart, bool fullRedraw) override;

    // ---- the side-menu pan of the navigation view
    bool shouldReceiveTouch(GestureRecognizer* recognizer, const Touch& touch) override;

protected:
    // The screen without its header figures (the reduced twin) builds on
    // these.
    void configSubViews();
    void configPullRefreshControl();
    // The view over the holdings; its height is the section header's.
    virtual View* wrapSectionHeader();
    // The decimals of the latest price as a holding's row shows it.
    virtual int latestPriceDecimals(const TYPositionEntity& position) const;
    // How long "网络连接已断开" stands.
    virtual double networkLostSeconds() const { return 2.0; }
    void setTitleArray(const QStringList& titles) { m_titleArray = titles; }
    void setGestureDelegates(bool own);
    // The bar of four column titles over the rows.
    static View* columnTitleBar(double y, double width, const QStringList& titles);
    // The live holdings, read on the connection that has just written a
    // quote reply's prices when there is one.
    QList<TYPositionEntity> livePositions() const;

private:
    // The total's icon when no other is stored.
    static const QString kUpImage;

    void runFirstLoadTasks();
    // Uploads the older book, or, when an upload's answer was lost, first
    // looks for it in the synced book.
    void importOldData();
    // After the sync that importOldData asked for was written: the upload
    // is settled, found in the book or posted again.
    void finishImportCheck();
    // While a post of a new trade is open the server may have booked it, and
    // once it was accepted the book lacks it until a sync brings it (its
    // form gone, its sync failed, the run ended): the book is synced, so
    // that the home shows what the server holds.
    void syncWhileTheBookMayLackATrade();
    // The book as it now is: the mask, the holdings, the assets and the chart.
    void showTheBook();
    void storeRemoteLogin(const QString& returnCode);
    // A failed request's text for one second; every overlay of the view goes with it.
    void showTimedText(const QString& text);
    void configLineChart();
    void configMask();
    void retireDemoOnceTheBookIsReal();
    void configPositionCell(TYPositionCell* cell, TableView* tableView, const IndexPath& indexPath);
    void configSearchCell(TYSearchResultCell* cell, TableView* tableView, const IndexPath& indexPath);
    void requestSuggestions(const QString& text, int scope);
    void giveUpSearchKeyboard();
    TableViewCell* addPositionCell(TableView* tableView);
    void requestPositionQuotes(bool pulled);
    void applyIndexReply(const QString& text);
    void redrawChart();
    void resetTableInset();
    Label* headerLabel(const QRectF& frame, double fontSize, bool figure);

    QPointer<TableView> m_tableView;
    QPointer<ScrollView> m_scrollView;
    QPointer<SearchBar> m_searchBar;
    QPointer<SearchDisplayController> m_searchDisplay;
    QPointer<PageControl> m_pageControl;
    QPointer<View> m_headerView;
    QPointer<ChartView> m_lineChart;
    QPointer<Label> m_tillNowProfitLabel;
    QPointer<ImageView> m_tillNowProfitIndicator;
    QPointer<View> m_profitColorView;
    QPointer<Label> m_shIndexLabel;
    QPointer<ImageView> m_shIndexIndicator;
    QPointer<View> m_shIndexColorView;
    QPointer<Button> m_positionEmptyAddButton;
    QPointer<View> m_mask;
    QPointer<TYSlider> m_slider;
    QPointer<View> m_sliderContainer;
    QPointer<PullRefreshHeader> m_refreshHeaderView;
    QPointer<TYHistoryPosViewController> m_history;

    QList<TYPositionEntity> m_stocksArray;
    QList<TYPositionEntity> m_chartDataSource;
    QList<QVariantMap> m_searchResult;
    QStringList m_titleArray;
    QDateTime m_lastUpdateTime;
    TYDatabase* m_quoteConnection = nullptr;
    bool m_isSearchMode = false;
    bool m_reloading = false;
    bool m_vcIsActive = false;
    bool m_firstLoadTasksDue = false;
    // The next sync reply settles an upload whose answer was lost.
    bool m_importCheckDue = false;
};
