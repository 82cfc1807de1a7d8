/*
 * Builds the detail screen of one stock or fund and keeps it in step with the quote, the chosen
 * period and the watchlist. The security type selects the grid, and the status selects a holding
 * footer, a remove button or an add button beneath it. Candle lists are loaded when their period
 * is first chosen and reused afterwards; the period charts are switched by opacity. Turning the
 * phone hands the list in view to a separate landscape screen. The watchlist buttons are swapped
 * rather than rebuilt, so the screen has to look after the one that is out of view.
 */
#include "TYStockDetailViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "Device.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "Screen.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYKLineViewController.h"
#include "TYWatchlistService.h"
#include "TessalyWidget.h"
#include "TextBound.h"
#include "View.h"
#include "charts/ChartView.h"

const QString TYStockDetailViewController::kShareText = QStringLiteral("#Kestova#%1的行情看起来不错。@Kestova");
const QString TYStockDetailViewController::kLoadingText = QStringLiteral("股票数据获取中");
const QString TYStockDetailViewController::kOfflineText = QStringLiteral("网络连接已断开");

namespace {
const QColor kFooterTitleColour(128, 166, 234);
} // namespace

TYStockDetailViewController::TYStockDetailViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    m_vcIsActive = false;
    m_firstRender = true;
    // showBigChart returns at once while this is false, so it is the switch for the landscape
    // chart.
    m_shouldShowBigChart = true;
}

// A button that still has a parent widget is left to it, since Qt deletes children together with
// their parent. Deleting only those without a parent avoids touching the others twice.
TYStockDetailViewController::~TYStockDetailViewController()
{
    // A watchlist button swapped out belongs to no view; the screen keeps it.
    for (const QPointer<Button>& kept : {m_addButton, m_removeButton})
        if (kept && !kept->parentWidget())
            delete kept.data();
}

void TYStockDetailViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// ---- lifecycle -------------------------------------------------------------------

void TYStockDetailViewController::loadView()
{
    // The screen's own layout: a view and the scroll view that fills it.
    auto* root = new View(QRectF(0, 0, Screen::kWidth,
                                 Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Has to exist before viewDidLoad, as configSubViews uses it without a test.
    m_scrollView = new ScrollView(root->bounds());
    root->addSubview(m_scrollView);
    setView(root);
}

void TYStockDetailViewController::viewDidLoad()
{
    // The labels come before the request, so that there is something to fill when the quote
    // arrives.
    configSubViews();
    loadStockData();
}

void TYStockDetailViewController::viewWillAppear(bool)
{
    // orientationChanged reads this flag, so that a screen covered by another one does not open
    // its landscape chart.
    m_vcIsActive = true;
}

void TYStockDetailViewController::viewDidAppear(bool)
{
    configCandleChart();
    loadDayKLineData();
}

void TYStockDetailViewController::viewWillDisappear(bool)
{
    m_vcIsActive = false;
}

// ---- the screen's frame ----------------------------------------------------------------

void TYStockDetailViewController::configSubViews()
{
    View* root = view();
    const double width = root->frame().width();
    const double appHeight = Screen::applicationFrame().height();
    TessalyWidget::configBaseViewBackgroundColor(this);
    TessalyWidget::registOrientationChangeNotification(this);

    m_scrollView->setAutoresizingMask(root->autoresizingMask());
    m_scrollView->setBackgroundColor(root->backgroundColor());
    m_scrollView->setShowsVerticalScrollIndicator(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setContentSize(QSizeF(width, appHeight - Screen::kNavigationBarHeight));

    // Two titles are set: the plain one carries the full symbol, the title view below shows the
    // short symbol under the name.
    setTitle(QStringLiteral("%1  %2").arg(TextBound::isolated(m_stockName), m_stockSymbol));
    const double barHeight = Screen::kNavigationBarHeight;
    auto* titleView = new View(QRectF(0, 0, 100, barHeight));
    titleView->setBackgroundColor(Color::clear());
    m_titleNameLabel = new Label(QRectF(0, 5, 100, barHeight / 2));
    m_titleNameLabel->setText(m_stockName);
    m_titleNameLabel->setTextColor(Color::lightText());
    // With a bar 44 high the name takes y 5 to 27, and the symbol starts at 27 and is 22 - 10 = 12
    // high, ending 5 above the bottom of the bar.
    m_titleSymbolLabel = new Label(QRectF(0, 5 + barHeight / 2, 100, barHeight / 2 - 10));
    m_titleSymbolLabel->setText(TessalyWidget::shortSymbol(m_stockSymbol));
    m_titleSymbolLabel->setFont(Label::systemFont(10));
    m_titleSymbolLabel->setTextColor(QColor(128, 128, 128));
    for (Label* label : {m_titleNameLabel.data(), m_titleSymbolLabel.data()}) {
        label->setBackgroundColor(Color::clear());
        label->setTextAlignment(Qt::AlignHCenter);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        titleView->addSubview(label);
    }
    navigationItem()->setTitleView(titleView);

    m_viewHeader = new View(QRectF(0, 0, width, appHeight - 164));
    m_viewHeader->setBackgroundColor(Color::rgb(42, 42, 42));
    // The grid has to come before the footer and the buttons, because gridBottom places them by
    // one of its labels.
    if (m_securityType == 1)
        configStockView(m_viewHeader);
    else if (m_securityType == 2)
        configFundView(m_viewHeader);

    // Status 1 is a holding and gets the footer, 2 is in the watchlist and 3 is not. Any other
    // value adds nothing under the grid.
    if (m_stockStatus == 1)
        configFooter();
    else if (m_stockStatus == 2)
        configRemoveWatchlist();
    else if (m_stockStatus == 3)
        configAddWatchlist();

    configPullRefresh();
}

void TYStockDetailViewController::configPullRefresh()
{
    // The header lies directly above the content: with a height of 416 it spans y -416 to 0 and
    // comes into view only when the content is pulled down.
    const double h = m_scrollView->frame().height();
    m_refreshHeaderView = new PullRefreshHeader(QRectF(0, -h, view()->frame().width(), h));
    m_refreshHeaderView->setDelegate(this);
    m_scrollView->addSubview(m_refreshHeaderView);
    m_scrollView->setDelegate(this);
}

// Finds the lower edge of the grid from the stock's label if there is one, otherwise from the
// fund's. Fractions are cut off, so 250.7 gives 250, and without either label the result is 0.
int TYStockDetailViewController::gridBottom() const
{
    const Label* anchor = m_buyTitleLabel ? m_buyTitleLabel.data() : m_fundBuyStatusTitleLabe.data();
    if (!anchor)
        return 0;
    return int(anchor->frame().y() + anchor->frame().height());
}

// ---- watchlist buttons and holding footer -------------------------------------------------

void TYStockDetailViewController::configAddWatchlist()
{
    // Built at most once. A button that was swapped out still counts as built, so this call does
    // not put it back; the tap handlers do that themselves.
    if (m_addButton)
        return;
    const Image icon = Images::named(QStringLiteral("icon_add_list.png"));
    m_addButton = new Button(QRectF(QPointF(280, gridBottom()), icon.size()));
    m_addButton->setImage(icon, Control::Normal);
    m_addButton->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list.png")), Control::Normal);
    m_addButton->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list_press.png")), Control::Highlighted);
    m_addButton->addTarget(this, [this] { handleAddWatchlistButtonTapped(); }, Control::TouchUpInside);
    m_scrollView->addSubview(m_addButton);
    configShareButton();
}

void TYStockDetailViewController::configRemoveWatchlist()
{
    if (m_removeButton)
        return;
    const Image background = Images::named(QStringLiteral("bg_btn_nav.png"));
    m_removeButton = new Button(QRectF(QPointF(251, gridBottom()), background.size()));
    m_removeButton->setTitle(QStringLiteral("删除自选"), Control::Normal);
    m_removeButton->titleLabel()->setFont(Label::systemFont(12));
    m_removeButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_removeButton->setBackgroundImage(background, Control::Normal);
    m_removeButton->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    m_removeButton->addTarget(this, [this] { handleRemoveWatchlistButtonTapped(); }, Control::TouchUpInside);
    m_scrollView->addSubview(m_removeButton);
    configShareButton();
}

void TYStockDetailViewController::configFooter()
{
    // The footer starts 15 below the grid, in one row of alternating titles and figures.
    const double y = gridBottom() + 15;
    struct Column
    {
        // The address of a member, so that the loop can store each new label where updateDisplay
        // and the accessors look for it.
        QPointer<Label>* label;
        double width;
        QString text;
        bool title;
        // A figure written again without its decimals, for want of room.
        QString withoutDecimals = QString();
    };
    const Column columns[] = {
        {&m_buyPriceTitleLabel, 55, QStringLiteral("买入成本"), true},
        // The holding's terms come from the book, filled by the maker's
        // server: written by the figure rule like the quote's figures.
        {&m_buyPriceLabel, 40, TYFigureText::fixed(m_position.buy_cost(), 2), false,
         TYFigureText::fixed(m_position.buy_cost(), 0)},
        {&m_buyAmountTitleLabel, 55, QStringLiteral("买入数量"), true},
        {&m_buyAmountLabel, 40, TYFigureText::count(double(m_position.amount())), false},
        {&m_investMarkectValueTitleLabel, 40, QStringLiteral("总市值"), true},
        {&m_investMarkectValueLabel, 50, TYFigureText::fixed(m_position.amount() * m_position.price(), 2), false,
         TYFigureText::fixed(m_position.amount() * m_position.price(), 0)},
    };
    // Each column starts 5 after the last one ends: x 10, 70, 115, 175, 220 and 265. The last is
    // 50 wide and ends at 315, so wider columns would soon leave a 320 wide screen.
    double x = 10;
    for (const Column& c : columns) {
        auto* label = new Label(QRectF(x, y, c.width, 15));
        label->setFont(Label::systemFont(13));
        label->setAdjustsFontSizeToFitWidth(true);
        TYCellStyle::keepReadable(label, 13);
        label->setBackgroundColor(Color::clear());
        label->setTextColor(c.title ? kFooterTitleColour : Color::lightText());
        label->setShowsFigure(!c.title);
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        // A null string marks a column without a shorter form, as with the titles and the amount.
        // The others pass both forms, so that the label can fall back to the one without decimals.
        if (c.withoutDecimals.isNull())
            label->setText(c.text);
        else
            label->setFigure(c.text, c.withoutDecimals);
        m_scrollView->addSubview(label);
        *c.label = label;
        x += c.width + 5;
    }
}

void TYStockDetailViewController::updateDisplay()
{
    // Before the first quote there is nothing to write, and the labels keep what they were built
    // with.
    if (!m_security)
        return;
    if (m_securityType == 1)
        fillStockGrid(*m_security);
    else
        fillFundGrid(*m_security);
    // The label exists only after configFooter has run, so both the status and the pointer are
    // tested.
    if (m_stockStatus == 1 && m_investMarkectValueLabel) {
        // A market price of 0 is taken as missing and the last price steps in: with 0, a last
        // price of 12.5 and an amount of 200, the value shown is 2500.00.
        const double price = m_security->markectPrice() == 0 ? m_security->lastPrice() : m_security->markectPrice();
        // Single precision, as the holding's value has always been shown here.
        const float value = float(price) * float(m_position.amount());
        // Replaces the value that configFooter worked out from the price stored with the holding.
        TYCellStyle::showFigure(m_investMarkectValueLabel, double(value), 2);
    }
}

// ---- period switch ------------------------------------------------------------------------

void TYStockDetailViewController::handleSegControlValueChanged(int index)
{
    // Stored before any loading, because showSelectedChart and showBigChart go by this index and
    // not by an argument.
    m_selectedIndex = index;
    switch (index) {
    case Day:
        // An empty optional means not loaded yet. A list that was loaded but has no candles still
        // counts as loaded and is not requested again. Week and month work alike.
        m_dayArray ? updateDayChartDisplay() : loadDayKLineData();
        break;
    case Week:
        m_weekArray ? updateWeekChartDisplay() : loadWeekKLineData();
        break;
    case Month:
        m_monthArray ? updateMonthChartDisplay() : loadMonthKLineData();
        break;
    default:
        break;
    }
}

// The charts stay in place and only their opacity changes, so switching back needs no rebuilding.
// A period whose chart does not exist yet is skipped.
void TYStockDetailViewController::showPeriodChart(int period)
{
    for (int p : {Day, Week, Month})
        if (ChartView* chart = periodChart(p))
            chart->setAlpha(p == period ? 1 : 0);
}

void TYStockDetailViewController::updateDayChartDisplay()
{
    showPeriodChart(Day);
}

void TYStockDetailViewController::updateWeekChartDisplay()
{
    showPeriodChart(Week);
}

void TYStockDetailViewController::updateMonthChartDisplay()
{
    showPeriodChart(Month);
}

// Applies the stored choice again, for callers that do not know which period is selected; an index
// outside the three changes nothing.
void TYStockDetailViewController::showSelectedChart()
{
    switch (m_selectedIndex) {
    case Day: updateDayChartDisplay(); break;
    case Week: updateWeekChartDisplay(); break;
    case Month: updateMonthChartDisplay(); break;
    default: break;
    }
}

// ---- landscape chart ---------------------------------------------------------------------

void TYStockDetailViewController::orientationChanged(const Notification&)
{
    const int orientation = Device::currentDevice()->orientation();
    // The notification also reaches this screen while another one covers it, so the orientation
    // alone is not enough to open the chart.
    if ((orientation == 3 || orientation == 4) && m_vcIsActive)
        showBigChart();
}

void TYStockDetailViewController::showBigChart()
{
    if (!m_shouldShowBigChart)
        return;
    Analytics::event(QStringLiteral("rotateToDisplayBigChart"));
    auto* chart = new TYKLineViewController(QStringLiteral("TYKLineViewController"));
    // Indexed by the selected period, so the order must stay day, week, month. The chart counts in
    // units of thirty days, which makes the windows 30, 150 and 600 days; an index out of range
    // gets 1.
    static const int kRangeDays[] = {1, 5, 20};
    const int range = (m_selectedIndex >= Day && m_selectedIndex <= Month) ? kRangeDays[m_selectedIndex] : 1;
    std::optional<QList<TYSecurity>> list;
    // A fund has one list whatever the period, so the selection matters for stocks only.
    if (isFund())
        list = m_resultArray;
    else if (m_selectedIndex == Day)
        list = m_dayArray;
    else if (m_selectedIndex == Week)
        list = m_weekArray;
    else if (m_selectedIndex == Month)
        list = m_monthArray;
    // A period that is still loading has no list, and the chart then opens with an empty one.
    chart->setArray(list.value_or(QList<TYSecurity>()));
    chart->setRangeDays(range);
    chart->setSecurityType(m_securityType);
    chart->setModalTransitionStyle(ViewController::FlipHorizontal);
    presentViewController(chart, true);
}

// ---- watchlist actions --------------------------------------------------------------------

void TYStockDetailViewController::handleAddWatchlistButtonTapped()
{
    TYSecurity security;
    // The loaded quote is preferred, since it carries more than the symbol and name this screen
    // was opened with.
    if (m_security) {
        security = *m_security;
    } else {
        // Before the first quote: the symbol and name alone, as the watchlist adds one.
        security.setSymbol(m_stockSymbol);
        security.setName(m_stockName);
        security.setSecurityTypeId(m_securityType);
        security.setMarkectPrice(0);
    }
    if (TYWatchlistService::addSecurityToWatchlist(security)) {
        // The buttons change places only after the service reports success; after a failure the
        // add button stays and can be tapped again.
        if (m_addButton)
            m_addButton->removeFromSuperview();
        // A remove button made earlier is put back directly, because configRemoveWatchlist returns
        // early for one that exists and would leave it out of view.
        if (m_removeButton)
            m_scrollView->addSubview(m_removeButton);
        else
            configRemoveWatchlist();
        showToast(QStringLiteral("%1-添加自选成功").arg(TextBound::isolated(m_stockName)), 1.0);
    } else {
        showToast(QStringLiteral("%1-添加自选失败").arg(TextBound::isolated(m_stockName)), 1.0);
    }
}

void TYStockDetailViewController::handleRemoveWatchlistButtonTapped()
{
    // Removal goes by the row's id and not by the symbol, so the row is looked up first; 0 is
    // passed if none is found.
    const std::optional<TYSecurity> row = TYWatchlistService::securityWithSymbol(m_stockSymbol, 1);
    if (TYWatchlistService::removeSecurityFromWatchlist(row ? row->securityId() : 0)) {
        if (m_removeButton)
            m_removeButton->removeFromSuperview();
        // The mirror image of adding: an existing add button returns to the scroll view, and only
        // a missing one is built.
        if (m_addButton)
            m_scrollView->addSubview(m_addButton);
        else
            configAddWatchlist();
        showToast(QStringLiteral("%1-取消自选成功").arg(TextBound::isolated(m_stockName)), 1.0);
    } else {
        showToast(QStringLiteral("%1-取消自选失败").arg(TextBound::isolated(m_stockName)), 1.0);
    }
}

void TYStockDetailViewController::showToast(const QString& text, double seconds)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    QPointer<TYStockDetailViewController> self(this);
    // The delay may outlast the screen, so the block checks the guarded pointer before it asks for
    // the view.
    Clock::callAfter(seconds, this, [self] {
        if (self)
            self->hideHud(self->view());
    });
}
