// The data side of the stock detail screen: the quote from the single-quote
// feed (on load and on every pull) and the K-line history from the maker's
// K-line endpoint (day, week and month candles, or a fund's net values).
#include "TYStockDetailViewController.h"

#include "ActivityIndicator.h"
#include "Clock.h"
#include "HttpRequestOperation.h"
#include "Log.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScrollView.h"
#include "TYKLineChart.h"
#include "TYStockHistoryService.h"
#include "TYStockQuoteService.h"
#include "TessalyWidget.h"
#include "charts/ChartView.h"

#include <algorithm>

namespace {
constexpr uint kDayType = 4;
constexpr uint kWeekType = 5;
constexpr uint kMonthType = 6;
} // namespace

// ---- the quote ---------------------------------------------------------------------------

void TYStockDetailViewController::loadStockData()
{
    // Offline, whatever HUD is up is taken down first, so that the message doesn't stack on a
    // loading HUD or on an earlier message. No request is sent.
    if (!TessalyWidget::isNetworkStatusNormal()) {
        hideHudForView(view());
        showHud();
        return;
    }
    requestQuote(false);
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setLabelText(kLoadingText);
    hud->setDimBackground(true);
}

void TYStockDetailViewController::reloadStockData()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        // The refresh header gets its answer a moment later, not inside this call: the call comes
        // from the header's own trigger, which can return first. Without this the pull would stay
        // in its loading state, as offline no reply comes to end it.
        QPointer<TYStockDetailViewController> self(this);
        Clock::callAfter(0.01, this, [self] {
            if (self)
                self->doneLoadingTableViewData();
        });
        showHud();
        return;
    }
    requestQuote(true);
}

// Each caller has its own loading state to end: a pull ends the header's, the first load the HUD
// put up by loadStockData. Passing the wrong flag would leave one of them standing after the
// reply.
void TYStockDetailViewController::requestQuote(bool pulled)
{
    // Requests may overlap (a pull during the first load): the last reply wins.
    QPointer<TYStockDetailViewController> self(this);
    TYStockQuoteService::requestQuoteForSymbol(
        m_stockSymbol, isFund() ? 2 : 1, this,
        [self, pulled](const TYSecurity& quote) {
            if (!self)
                return;
            self->applyQuote(quote);
            if (pulled) {
                // Set before the header is told, so that a date it asks for at that point is the
                // new one. The first load and a failed pull leave the time as it was.
                self->m_lastUpdateTime = Clock::now();
                self->doneLoadingTableViewData();
            } else {
                self->hideHud(self->view());
            }
            self->updateDisplay();
        },
        [self, pulled](const QString&) {
            // The service has logged the error; the grid keeps what it shows.
            if (!self)
                return;
            if (pulled)
                self->doneLoadingTableViewData();
            else
                self->hideHud(self->view());
        });
}

// Only replaces the stored quote; the labels change when updateDisplay runs after it, so the two
// calls belong in that order.
void TYStockDetailViewController::applyQuote(const TYSecurity& quote)
{
    // The feed names a fund by its own code; the screen keeps its symbol and name.
    TYSecurity security = quote;
    security.setSymbol(m_stockSymbol);
    security.setName(m_stockName);
    m_security = security;
}

// ---- the K-lines ---------------------------------------------------------------------------

void TYStockDetailViewController::loadDayKLineData()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        hideHudForView(view());
        showHud();
        return;
    }
    // An unset list means the history has not come in; an empty one is a reply without bars and
    // isn't asked for again here. A failed request leaves the list unset, so the next call tries
    // once more. The week and month loaders below have no such test and ask on each call.
    if (isFund() ? m_resultArray.has_value() : m_dayArray.has_value())
        return;
    requestKLine(Day);
}

void TYStockDetailViewController::loadWeekKLineData()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        hideHudForView(view());
        showHud();
        return;
    }
    requestKLine(Week);
}

void TYStockDetailViewController::loadMonthKLineData()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        hideHudForView(view());
        showHud();
        return;
    }
    requestKLine(Month);
}

// Only the day request of a fund takes the fund path, which fills m_resultArray and the line
// chart. The other requests fill the list of their period and that period's candle chart.
void TYStockDetailViewController::requestKLine(int period)
{
    const bool fund = isFund() && period == Day;
    // Any period other than Week or Month is asked for as days, which matches the default of
    // periodList.
    const uint type = period == Week ? kWeekType : period == Month ? kMonthType : kDayType;
    const QUrl url = TYStockHistoryService::kLineUrlForSymbol(m_stockSymbol, type, !fund, kKLineResultCount);
    auto* operation = new HttpRequestOperation(url, this);
    QPointer<TYStockDetailViewController> self(this);
    operation->setCompletionBlock(
        [self, period, fund](HttpRequestOperation*, const QString& text) {
            if (!self)
                return;
            if (self->m_indicator)
                self->m_indicator->stopAnimating();
            if (fund) {
                // A fund's points stay as the endpoint sends them, however many.
                self->m_resultArray = TYStockHistoryService::parseFundHistoryDataWithJSONString(text, self->m_stockSymbol);
                if (self->m_lineChart) {
                    self->m_lineChart->reloadData();
                    self->m_lineChart->redraw();
                }
                self->tellFatherLoadEnded();
                return;
            }
            QList<TYSecurity> bars = TYStockHistoryService::parseHistoryDataWithJSONString(text);
            // "yyyyMMdd" texts order as their dates do: the newest first.
            std::stable_sort(bars.begin(), bars.end(),
                             [](const TYSecurity& a, const TYSecurity& b) { return a.dateString() > b.dateString(); });
            // The cut must come after the sort: it keeps the front of the list, which then holds
            // the newest bars. Before the sort it would keep whatever the endpoint sent first.
            if (bars.size() >= kKLineKept)
                bars = bars.mid(0, kKLineKept);
            *self->periodList(period) = bars;
            // The visible chart follows the segment control, whichever reply came last.
            self->showSelectedChart();
            // The reply belongs to the period it was asked for, so that period's chart is filled
            // even when another one is showing. The window is set before the redraw, so that the
            // chart is drawn at its newest bar straight away.
            if (ChartView* chart = self->periodChart(period)) {
                TYKLineChart::endWindowAtNewestBar(chart, bars);
                chart->reloadData();
                chart->redraw();
            }
            if (period == Day)
                self->tellFatherLoadEnded();
        },
        [self, period](HttpRequestOperation*, const QString& error) {
            if (!self)
                return;
            tyLog(QStringLiteral("error msg: %1").arg(error));
            if (self->m_indicator)
                self->m_indicator->stopAnimating();
            // The father waits for the day history only, and a failure has to release its HUD just
            // as a success does. Week and month replies leave it alone.
            if (period == Day)
                self->tellFatherLoadEnded();
        });
    operation->start();
    if (m_indicator)
        m_indicator->startAnimating();
}

void TYStockDetailViewController::tellFatherLoadEnded()
{
    if (m_father)
        m_father->viewHideHud(m_father->hostView());
}

// Returns the address of the member itself, so writing through it marks that period as loaded. Any
// value but Week and Month means the day list.
std::optional<QList<TYSecurity>>* TYStockDetailViewController::periodList(int period)
{
    switch (period) {
    case Week: return &m_weekArray;
    case Month: return &m_monthArray;
    default: return &m_dayArray;
    }
}

// ---- overlays ------------------------------------------------------------------------------

void TYStockDetailViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(kOfflineText);
    QPointer<TYStockDetailViewController> self(this);
    Clock::callAfter(2.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

// Clears every HUD on the view, whereas hideHud below takes down a single one.
void TYStockDetailViewController::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

void TYStockDetailViewController::hideHud(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}

// ---- pull to refresh -------------------------------------------------------------------------

void TYStockDetailViewController::reloadTableViewDataSourceAll()
{
    // The flag goes up before the request and comes down in doneLoadingTableViewData, which is
    // reached by the reply, by the error and, offline, by the timer in reloadStockData. A new way
    // out of a pull must end there too, or the header keeps being told that loading goes on.
    m_reloading = true;
    reloadStockData();
}

void TYStockDetailViewController::doneLoadingTableViewData()
{
    // Cleared before the header is told, because refreshHeaderDataSourceIsLoading answers from
    // this flag.
    m_reloading = false;
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_scrollView);
}

void TYStockDetailViewController::refreshHeaderDidTriggerRefresh(PullRefreshHeader*)
{
    reloadTableViewDataSourceAll();
}

bool TYStockDetailViewController::refreshHeaderDataSourceIsLoading(PullRefreshHeader*)
{
    return m_reloading;
}

QDateTime TYStockDetailViewController::refreshHeaderDataSourceLastUpdated(PullRefreshHeader*)
{
    return m_lastUpdateTime;
}

// The scroll view reports to this controller, so the header learns of scrolling and of the end of
// a drag only through these two methods. Events of any other scroll view are dropped.
void TYStockDetailViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView == m_scrollView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidScroll(scrollView);
}

void TYStockDetailViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (scrollView == m_scrollView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidEndDragging(scrollView);
}
