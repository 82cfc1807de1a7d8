/*
 * Builds a pager of three child pages and keeps their shared title, page dots and drop-down list
 * in step. Loading the view makes the pages, the dots, a dark mask and the list, in that stacking
 * order. Each appearance starts a chain of two requests, a rate refresh and then a
 * synchronisation; the second reply goes into the local store and the pages then redraw from it.
 * Swipes and taps on the dots both end in updateNavTitleDisplay, which reads the page from the
 * page control. The chosen dimension is shared by the title, the list's check mark and the rates
 * page.
 */
#include "TYPalRootViewController.h"

#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationItem.h"
#include "PageControl.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYPalDetailViewController.h"
#include "TYPalRateViewController.h"
#include "TYPalViewController.h"
#include "TYSyncService.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "Clock.h"

#include <cmath>

// Replies are told apart by these two names in serviceDidReceiveResponseForService. A successful
// reply under any other name is passed over there, and the waiting overlay would stay up.
const QString TYPalRootViewController::kRefreshOperation = QStringLiteral("MobileRefreshUserRate");
const QString TYPalRootViewController::kSyncOperation = QStringLiteral("DataSync");
const QString TYPalRootViewController::kOfflineText = QStringLiteral("网络连接已断开");

namespace {
const QString kCellId = QStringLiteral("cell");
// Three titles at 44 each: a cell's separator starts at y 42 and is 2 high, so it ends at 44. The
// list does not scroll, so a fourth title needs a larger value here.
constexpr double kListHeight = 132;
constexpr int kSeparatorTag = 4103;
} // namespace

TYPalRootViewController::TYPalRootViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    // Indexed by page. Entry 1 does not last on screen: updateNavTitleDisplay replaces it at once
    // with the title of the chosen dimension.
    m_titleArray = {QStringLiteral("收益汇总"), QStringLiteral("周收益率"), QStringLiteral("收益分析")};
    // Indexed by dimension: 0 week, 1 month, 2 year. The same number is the row in the drop-down
    // list and the argument of updateChartDisplay, so the order must not change in one place
    // alone.
    m_navTitleArray = {QStringLiteral("周收益率"), QStringLiteral("月收益率"), QStringLiteral("年收益率")};
    setTitle(QStringLiteral("收益汇总"));
    m_tableViewIsShow = false;
    m_selectedDimension = 0;
    m_shouldRefreshUserRate = true;
}

void TYPalRootViewController::loadView()
{
    // The area under the navigation bar; the pages' heights assume it.
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Made here and not in configSubViews, which takes the pages' frames from the scroll view's
    // frame.
    m_scrollView = new ScrollView(root->bounds());
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    root->addSubview(m_scrollView);
    setView(root);
}

void TYPalRootViewController::viewDidLoad()
{
    configSubViews();
}

// Makes the tappable title. The tap is accepted on all pages and sorted out in
// handleNavTitleViewTapped, which looks at the page.
void TYPalRootViewController::configNavTitleView()
{
    const double barHeight = Screen::kNavigationBarHeight;
    m_titleView = new View(QRectF(0, 0, 100, barHeight));
    m_titleView->setObjectName(QStringLiteral("titleView"));
    m_titleView->setBackgroundColor(Color::clear());
    m_titleLabel = new Label(QRectF(0, 10, 100, barHeight - 20));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setFont(Label::systemFont(19, true));
    m_titleLabel->setTextColor(Color::lightText());
    m_titleLabel->setShadowColor(Color::lightTextShadow());
    m_titleLabel->setShadowOffset(QPointF(0, 1));
    m_titleLabel->setText(QStringLiteral("收益汇总"));
    m_titleView->addSubview(m_titleLabel);
    const Image arrow = Images::named(QStringLiteral("arrow.png"));
    // With a title view 100 wide the arrow starts at 100 / 2 + 40 = 90, just right of the centred
    // text.
    m_arrowView = new ImageView(QRectF(QPointF(m_titleView->frame().width() / 2 + 40, 18), arrow.size()));
    m_arrowView->setObjectName(QStringLiteral("arrowView"));
    m_arrowView->setImage(arrow);
    m_arrowView->setContentMode(ImageView::ScaleAspectFit);
    // The pager opens on page 0, and the arrow belongs to page 1; updateNavTitleDisplay switches
    // it by its alpha.
    m_arrowView->setAlpha(0);
    m_titleView->addSubview(m_arrowView);
    auto* tap = new TapGestureRecognizer();
    tap->addTarget(this, [this](GestureRecognizer* g) {
        if (g->state() == GestureRecognizer::Recognized)
            handleNavTitleViewTapped();
    });
    m_titleView->addGestureRecognizer(tap);
    navigationItem()->setTitleView(m_titleView);
}

// The order of addSubview calls matters here, since later views lie on top. The mask covers the
// pages and the dots, and the list comes after the mask, so a tap on a row reaches the list and a
// tap beside it closes the list.
void TYPalRootViewController::configSubViews()
{
    configNavTitleView();
    View* root = view();
    const double width = root->frame().width();
    root->setBackgroundColor(QColor(Qt::black));

    m_scrollView->setBackgroundColor(Color::clear());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    // Three page widths across, for example 3 * 320 = 960. The height is that of the area under
    // the bars, so the pager moves sideways only.
    m_scrollView->setContentSize(
        QSizeF(3 * width, Screen::kHeight - Screen::kNavigationBarHeight - Screen::kStatusBarHeight));
    m_scrollView->setDelegate(this);

    m_palDetailVC = new TYPalDetailViewController(QStringLiteral("TYPalDetailViewController"));
    m_palRateVC = new TYPalRateViewController(QStringLiteral("TYPalRateViewController"));
    m_palVC = new TYPalViewController(QStringLiteral("TYPalViewController"));
    const QRectF area = m_scrollView->frame();
    const QRectF frames[] = {area, QRectF(width, area.y(), area.width(), area.height()),
                             QRectF(2 * width, area.y(), area.width(), area.height())};
    // The order on screen, which differs from the order of creation above. It must match
    // m_titleArray and the page numbers tested elsewhere, where 1 means the rates page.
    const QList<ViewController*> pages{m_palVC.data(), m_palRateVC.data(), m_palDetailVC.data()};
    for (int i = 0; i < pages.size(); ++i) {
        addChildViewController(pages[i]);
        // Asking for the view loads the page, which is why the summary's table can be resized
        // further down. The calls around it follow the usual order for a child controller: add it,
        // place its view, then tell it that it has moved.
        View* page = pages[i]->view();
        page->setFrame(frames[i]);
        m_scrollView->addSubview(page);
        pages[i]->didMoveToParentViewController(this);
    }

    m_pageControl = new PageControl();
    m_pageControl->setObjectName(QStringLiteral("pageControl"));
    m_pageControl->setNumberOfPages(3);
    m_pageControl->setCurrentPage(0);
    // Sized for two pages: the three dots still fit in it, closer to its edges.
    const QSizeF dots = PageControl::sizeForNumberOfPages(2);
    m_pageControl->setFrame(QRectF((width - dots.width()) / 2, Screen::kHeight - dots.height() - 44 - 33,
                                   dots.width(), dots.height()));
    m_pageControl->addTarget(this, [this] { pageTurn(); }, Control::ValueChanged);
    root->addSubview(m_pageControl);
    // The dots get a band of their own, as on the home: the summary's rows
    // end above it and scroll there, so that no figure lies under a dot.
    // The other pages end above it already.
    if (TableView* rows = m_palVC->tableView())
        rows->setFrame(QRectF(0, 0, width, m_pageControl->frame().top()));

    // A height of 0 is the closed state of both the mask and the list. They stay in the view tree
    // all the time, and showTableView and hideTableView change little more than their heights.
    const QRectF f = root->frame();
    m_maskView = new View(QRectF(f.x(), f.y(), f.width(), 0));
    m_maskView->setObjectName(QStringLiteral("maskView"));
    m_maskView->setBackgroundColor(QColor(Qt::black));
    m_maskView->setAlpha(0.3);
    auto* tap = new TapGestureRecognizer();
    tap->addTarget(this, [this](GestureRecognizer* g) {
        if (g->state() == GestureRecognizer::Recognized)
            handleMaskViewTapped();
    });
    m_maskView->addGestureRecognizer(tap);
    root->addSubview(m_maskView);

    m_tableView = new TableView(QRectF(0, 0, width, 0));
    m_tableView->setObjectName(QStringLiteral("dimensionList"));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setScrollEnabled(false);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_tableView->setBackgroundColor(QColor(39, 39, 39));
    root->addSubview(m_tableView);
}

// ---- refresh ----------------------------------------------------------------

void TYPalRootViewController::viewWillAppear(bool)
{
    refreshUserRate();
}

// Starts the chain: this request, then the synchronisation sent from its reply, then the redraw.
// Offline, nothing is sent and the pages keep the figures they have.
void TYPalRootViewController::refreshUserRate()
{
    if (!m_shouldRefreshUserRate)
        return;
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud(kOfflineText);
        return;
    }
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kRefreshOperation, QStringLiteral("{\"por_id\":1}"), TYConfiguration::getToken(),
                         3.0);
    // The spinner spans both requests. It is taken down after the synchronisation has been
    // applied, on a failure, or together with the offline text.
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Indeterminate);
    m_shouldRefreshUserRate = true;
}

// The delayed call removes all overlays on the view, not just this text. That also ends the
// spinner when the network is found to be gone between the two requests.
void TYPalRootViewController::showHud(const QString& text)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    hud->setDimBackground(true);
    // The screen may be gone before the 2 s are over; the guarded pointer is then null and nothing
    // is called on it.
    QPointer<TYPalRootViewController> self(this);
    Clock::callAfter(2.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

void TYPalRootViewController::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

// Handles the replies of both requests. The meaning of returnCode depends on success: on a failure
// it is the key of a localised message, while for a successful synchronisation it is the reply
// that gets written into the store.
void TYPalRootViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                                  const QString& operation, bool success)
{
    if (!success) {
        m_shouldRefreshUserRate = true;
        // Has to come before the new overlay is added, because it removes whatever overlays the
        // view has and would take the message along with the spinner.
        hideHudForView(view());
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(ProgressHUD::Text);
        hud->setLabelText(LocalizedStrings::localizedString(returnCode));
        hud->hide(true, 1.0);
        return;
    }
    if (operation == kSyncOperation) {
        // The store is written before the pages are told, as they read their figures back from it.
        // A reply applied in part is logged, and the pages still redraw with what did arrive.
        if (!TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service)))
            tyLog(QStringLiteral("DataSync reply for the profit-and-loss pages could not be applied in full"));
        if (m_palVC)
            m_palVC->updateDisplay();
        if (m_palRateVC)
            m_palRateVC->updateDisplay();
        if (m_palDetailVC)
            m_palDetailVC->updateDisplay();
        hideHudForView(view());
    } else if (operation == kRefreshOperation) {
        // The connection is checked again because it may have dropped since the first request.
        // This object is the delegate once more, so the answer comes back to this method.
        if (TessalyWidget::isNetworkStatusNormal())
            TYSyncService::sendDataSyncRequestWithDelegate(this);
        else
            showHud(kOfflineText);
    }
}

// ---- pages ----------------------------------------------------------------------

void TYPalRootViewController::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    // The drop-down list has the same delegate, so the sender is compared before its offset is
    // taken for a page position.
    if (scrollView != m_scrollView)
        return;
    const double w = scrollView->frame().width();
    // The width is the divisor below.
    if (w <= 0)
        return;
    // Rounds to the nearest page. With a width of 320, an offset of 100 gives floor(-0.19) + 1 =
    // 0, an offset of 160 gives 0 + 1 = 1, and 640 gives floor(1.5) + 1 = 2.
    const int page = int(std::floor((scrollView->contentOffset().x() - w / 2) / w)) + 1;
    m_pageControl->setCurrentPage(page);
    updateNavTitleDisplay();
}

// The way from the dots to the pages; scrollViewDidEndDecelerating is the way back. The title
// changes at once and does not wait for the scrolling to finish.
void TYPalRootViewController::pageTurn()
{
    m_scrollView->setContentOffset(QPointF(view()->frame().width() * m_pageControl->currentPage(), 0), 0.5);
    updateNavTitleDisplay();
}

// Takes the page from the page control, so callers must have set it first. Leaving page 1 also
// closes the list, which would otherwise hang over a page it has no effect on; on a closed list
// that just sets the same frames again.
void TYPalRootViewController::updateNavTitleDisplay()
{
    const int page = m_pageControl->currentPage();
    m_titleLabel->setText(m_titleArray.value(page));
    if (page == 1) {
        m_arrowView->setAlpha(1);
        m_titleLabel->setText(m_navTitleArray.value(m_selectedDimension));
    } else {
        m_arrowView->setAlpha(0);
        hideTableView();
    }
}

// ---- drop-down ---------------------------------------------------------------------

void TYPalRootViewController::handleNavTitleViewTapped()
{
    // The title view is built before the page control, hence the null test.
    if (!m_pageControl || m_pageControl->currentPage() != 1)
        return;
    if (m_tableViewIsShow)
        hideTableView();
    else
        showTableView();
}

void TYPalRootViewController::handleMaskViewTapped()
{
    hideTableView();
}

// The mask gets its full height at once while the list grows over 0.3 s, so a tap beside the list
// already counts during the animation. The flag is set without waiting either, and a second tap on
// the title turns the movement round.
void TYPalRootViewController::showTableView()
{
    const QRectF f = m_maskView->frame();
    m_maskView->setFrame(QRectF(f.x(), f.y(), f.width(), view()->frame().height()));
    // The animation holds guarded pointers because the views may go before its block runs.
    QPointer<TableView> list = m_tableView;
    QPointer<ImageView> arrow = m_arrowView;
    View::animate(0.3, [list, arrow] {
        if (list) {
            const QRectF r = list->frame();
            list->setFrame(QRectF(r.x(), r.y(), r.width(), kListHeight));
        }
        if (arrow)
            arrow->setRotation(M_PI);
    });
    m_tableViewIsShow = true;
}

// The common end of a tap on the title, on the mask or on a row, and of a page change. The mask
// drops to height 0 first, so the page below takes touches again while the list is still closing.
void TYPalRootViewController::hideTableView()
{
    const QRectF f = m_maskView->frame();
    m_maskView->setFrame(QRectF(f.x(), f.y(), f.width(), 0));
    QPointer<TableView> list = m_tableView;
    QPointer<ImageView> arrow = m_arrowView;
    View::animate(0.3, [list, arrow] {
        if (list) {
            const QRectF r = list->frame();
            list->setFrame(QRectF(r.x(), r.y(), r.width(), 0));
        }
        if (arrow)
            arrow->setRotation(0);
    });
    m_tableViewIsShow = false;
}

// A row without a cell at the moment gives null and is skipped; cellForRowAtIndexPath sets its
// mark when the cell is made.
void TYPalRootViewController::clearMarkForAllCells()
{
    for (int row = 0; row < m_navTitleArray.size(); ++row)
        if (TableViewCell* cell = m_tableView->cellForRowAtIndexPath(IndexPath{0, row}))
            cell->setAccessoryType(TableViewCell::AccessoryNone);
}

int TYPalRootViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_navTitleArray.size());
}

TableViewCell* TYPalRootViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    // The look is set up once per cell. Text and check mark are set on every call, since a reused
    // cell may come from another row.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::StyleDefault, kCellId);
        cell->setBackgroundColor(Color::clear());
        auto* selected = new View(cell->bounds());
        selected->setBackgroundColor(QColor(24, 24, 24));
        cell->setSelectedBackgroundView(selected);
        auto* line = new ImageView(QRectF(0, 42, cell->frame().width(), 2));
        line->setAutoresizingMask(View::FlexibleWidth);
        line->setImage(Images::named(QStringLiteral("lineside.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        line->setTag(kSeparatorTag);
        cell->addSubview(line);
        Label* text = cell->textLabel();
        text->setFont(Label::systemFont(18));
        text->setTextColor(QColor(161, 158, 158));
        text->setShadowColor(QColor(24, 24, 24));
        text->setShadowOffset(QPointF(0, 1));
    }
    cell->textLabel()->setText(m_navTitleArray.value(indexPath.row));
    cell->setAccessoryType(indexPath.row == m_selectedDimension ? TableViewCell::AccessoryCheckmark
                                                                : TableViewCell::AccessoryNone);
    return cell;
}

void TYPalRootViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    TableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath);
    // The check mark doubles as the record of what is on show: picking the marked row again closes
    // the list without redrawing the chart.
    if (cell && cell->accessoryType() != TableViewCell::AccessoryCheckmark) {
        clearMarkForAllCells();
        cell->setAccessoryType(TableViewCell::AccessoryCheckmark);
        m_titleLabel->setText(m_navTitleArray.value(indexPath.row));
        if (m_palRateVC)
            m_palRateVC->updateChartDisplay(indexPath.row);
    }
    hideTableView();
    // Remembered for later: the title when the user returns to page 1, and the mark on cells built
    // from now on.
    m_selectedDimension = indexPath.row;
}
