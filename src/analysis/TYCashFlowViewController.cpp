/*
 * Shows the cash-flow entries as a table and leads from there to the entry form, the chart and
 * deletion. Each appearance runs loadDateSource, which copies the entries into shared objects,
 * hands them to setCashFlowArray and so reloads the table; returning from the form therefore shows
 * its changes. The table callbacks all read m_cashFlowArray. An empty array is shown as one tall
 * row with a dashed add button, so the row count, row height, cell and editing callbacks must
 * agree on that case. loadView has to set m_tableView before viewDidLoad configures it.
 */
#include "TYCashFlowViewController.h"

#include "AddCashFlowViewController.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Color.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Screen.h"
#include "TYCashFlowCell.h"
#include "TYCashFlowService.h"
#include "TYCellStyle.h"
#include "TYChartViewController.h"
#include "TYContentArea.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "Touch.h"
#include "TYSideMenuPan.h"

const QString TYCashFlowViewController::kPageName = QStringLiteral("现金流列表界面");

namespace {
// Two separate reuse pools: a plain cell with the dashed button must not come back from the queue
// where a TYCashFlowCell is expected.
const QString kCashFlowCellId = QStringLiteral("cash flow cell");
const QString kEmptyCellId = QStringLiteral("cash flow empty cell");
const QColor kOutColour(217, 73, 45);
const QColor kInColour(75, 170, 37);
const QColor kTitleColour(139, 138, 138);
const QColor kTitleShadow(37, 37, 39);
// Marks the divider a reused cell already carries.
constexpr int kDividerTag = 4101;

// The frame takes the icon's size, and both background pictures share that frame whatever size
// they have themselves.
Button* barButton(const QString& iconName)
{
    const Image icon = Images::named(iconName);
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setImage(icon, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_icon_add_list_press.png")), Control::Highlighted);
    return button;
}
} // namespace

TYCashFlowViewController::TYCashFlowViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);

    Button* add = barButton(QStringLiteral("icon_add_list.png"));
    add->addTarget(this, [this] { handleRightBarButtonTapped(); }, Control::TouchUpInside);
    Button* chart = barButton(QStringLiteral("icon_bygraph.png"));
    chart->addTarget(this, [this] { handleChartBarButtonTapped(); }, Control::TouchUpInside);
    navigationItem()->setRightBarButtonItems({new BarButtonItem(add), new BarButtonItem(chart)});

    setTitle(LocalizedStrings::localizedString(QStringLiteral("cash flow title")));
}

// A mask that was taken off the screen has no parent left to delete it, so it is deleted here. The
// copies are QPointers: a view that has already gone with its parent reads as null and is skipped.
TYCashFlowViewController::~TYCashFlowViewController()
{
    // Views kept while off screen belong to no other view.
    for (const QPointer<View>& kept : {QPointer<View>(m_mask), QPointer<View>(m_btnCashEmpty)})
        if (kept && !kept->parentWidget())
            delete kept.data();
}

// ---- views -------------------------------------------------------------------

void TYCashFlowViewController::loadView()
{
    // configTableView uses m_tableView without a null test, so the table has to be installed at
    // this stage.
    m_tableView = TYContentArea::installTable(this);
}

void TYCashFlowViewController::viewDidLoad()
{
    configTableView();
    view()->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
}

void TYCashFlowViewController::configTableView()
{
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    TessalyWidget::configBaseViewBackgroundColor(this);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    configMask();
}

// Handles both directions: it builds the mask when one is wanted and m_mask is null, and takes it
// off when it is no longer wanted. Removal does not clear m_mask, which is why the destructor has
// to look after the view.
void TYCashFlowViewController::configMask()
{
    const bool wanted = TessalyWidget::shouldShowMaskForCashView();
    if (wanted && !m_mask) {
        const QRectF bounds = view()->bounds();
        m_mask = new View(QRectF(QPointF(0, 0), bounds.size()));
        // Placed first: a view without a superview would open a window of its own when its alpha changes.
        view()->addSubview(m_mask);
        m_mask->setBackgroundColor(QColor(Qt::black));
        m_mask->setAlpha(0.7);
        auto* tap = new TapGestureRecognizer();
        tap->addTarget(this, [this](GestureRecognizer* g) {
            // The handler receives the recognizer whatever its state; the test lets a completed
            // tap open the form and ignores other states.
            if (g->state() == GestureRecognizer::Recognized)
                handleMaskTapped();
        });
        m_mask->addGestureRecognizer(tap);
        auto* label = new Label(QRectF(0, 150, bounds.width(), 50));
        label->setBackgroundColor(Color::clear());
        label->setFont(Label::systemFont(20));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextAlignment(Qt::AlignHCenter);
        // The text below carries its own line break, so it needs both lines.
        label->setNumberOfLines(2);
        label->setTextColor(Color::lightText());
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        label->setText(QStringLiteral("请输入您的资金流水记录\n以便追踪从开户至今的盈亏"));
        m_mask->addSubview(label);
    } else if (!wanted && m_mask) {
        m_mask->removeFromSuperview();
    }
}

// The button comes back without a superview, so the caller must place it. A tap takes the same
// path as the add button in the navigation bar and opens an empty form.
Button* TYCashFlowViewController::makeDashedButton(const QRectF& frame)
{
    auto* button = new Button(frame);
    button->setImage(Images::named(QStringLiteral("dashedsy.png")), Control::Normal);
    button->setImage(Images::named(QStringLiteral("dashedsy_press.png")), Control::Highlighted);
    button->addTarget(this, [this] { handleRightBarButtonTapped(); }, Control::TouchUpInside);
    return button;
}

void TYCashFlowViewController::initCashEmptyButton()
{
    // The height comes from the picture while the width is the screen's. This button is not stored
    // in m_btnCashEmpty, so revalueCashEmptyButtonShouldShow does not change its alpha.
    const double height = Images::named(QStringLiteral("dashedsy.png")).size().height();
    view()->addSubview(makeDashedButton(QRectF(0, 50, Screen::kWidth, height)));
}

// Builds a new view at each call and keeps no pointer to it. The flexible width on both the header
// and its picture lets them follow a wider table, while the labels keep the places computed here.
View* TYCashFlowViewController::wrapSectionHeader()
{
    const double width = view()->frame().width();
    auto* header = new View(QRectF(0, 0, width, kHeaderHeight));
    header->setAutoresizingMask(View::FlexibleWidth);
    auto* image = new ImageView(header->bounds());
    image->setAutoresizingMask(View::FlexibleWidth);
    image->setImage(Images::named(QStringLiteral("bg_titlebar.png")));
    header->addSubview(image);

    // A quarter of the width less 40, cut to a whole number. At width 320, w is 70: the type
    // column runs from 20 to 70, the amount from 60 to 130, the date from 160 to 230 and the total
    // from 230 to 300, which leaves 20 free on the right.
    const int w = int((width - 40) * 0.25);
    const struct {
        QString text;
        double x;
        double width;
        Qt::Alignment alignment;
    } columns[] = {{QStringLiteral("类型"), 20, double(w - 20), Qt::AlignLeft},
                   {QStringLiteral("金额"), double(w - 10), double(w), Qt::AlignHCenter},
                   {QStringLiteral("日期"), double(2 * w + 20), double(w), Qt::AlignHCenter},
                   {QStringLiteral("总资产"), double(3 * w + 20), double(w), Qt::AlignRight}};
    for (const auto& c : columns) {
        auto* label = new Label(QRectF(c.x, 5, c.width, 11));
        label->setFont(Label::systemFont(12));
        label->setBackgroundColor(Color::clear());
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextColor(kTitleColour);
        label->setShadowColor(kTitleShadow);
        label->setShadowOffset(QPointF(0, 1));
        label->setTextAlignment(c.alignment);
        label->setText(c.text);
        header->addSubview(label);
    }
    return header;
}

// ---- appearance ----------------------------------------------------------------

void TYCashFlowViewController::viewWillAppear(bool)
{
    // Read again at each appearance, because an entry may have been added or edited in the form
    // that was pushed over this screen.
    loadDateSource();
    // Taken while the screen is visible and given back in viewWillDisappear; the two calls must
    // stay paired.
    setGestureDelegates(true);
    // A first real entry may have been saved since the mask was built. This place just removes the
    // mask; building it is left to configMask.
    if (!TessalyWidget::shouldShowMaskForCashView() && m_mask)
        m_mask->removeFromSuperview();
    Analytics::beginLogPageView(kPageName);
}

void TYCashFlowViewController::viewWillDisappear(bool)
{
    setGestureDelegates(false);
    Analytics::endLogPageView(kPageName);
}

void TYCashFlowViewController::setGestureDelegates(bool own)
{
    TYSideMenuPan::setGestureDelegates(navigationController(), this, own);
}

bool TYCashFlowViewController::shouldReceiveTouch(GestureRecognizer*, const Touch& touch)
{
    return TYSideMenuPan::shouldReceiveTouch(touch, m_tableView);
}

// ---- data ------------------------------------------------------------------------

void TYCashFlowViewController::setCashFlowArray(const CashFlowList& cashFlows)
{
    // Two empty lists share no object to compare, so an empty one always reloads.
    if (!cashFlows.isEmpty() && cashFlows.isSharedWith(m_cashFlowArray))
        return;
    // isSharedWith compares the storage of the two lists, not their entries, so equal entries in a
    // newly built list still count as a change. The field is set before the reload because the
    // table callbacks read it.
    m_cashFlowArray = cashFlows;
    if (m_tableView)
        m_tableView->reloadData();
}

void TYCashFlowViewController::loadDateSource()
{
    // Each entry is copied into an object of its own. A form that holds one of these pointers
    // keeps a valid object even after the list here has been replaced.
    CashFlowList flows;
    for (const TYCashFlow& f : TYCashFlowService::allCashflowEntriesWithStatus(1))
        flows.append(std::make_shared<TYCashFlow>(f));
    setCashFlowArray(flows);
    // Must follow setCashFlowArray, since it looks at the new m_cashFlowArray.
    revalueCashEmptyButtonShouldShow();
}

void TYCashFlowViewController::revalueCashEmptyButtonShouldShow()
{
    // The button is null until emptyCell has run once. It is made transparent rather than removed,
    // so it can be shown again when the list becomes empty.
    if (m_btnCashEmpty)
        m_btnCashEmpty->setAlpha(m_cashFlowArray.isEmpty() ? 1.0 : 0.0);
}

// ---- actions -----------------------------------------------------------------------

void TYCashFlowViewController::pushForm(int mode, const std::shared_ptr<TYCashFlow>& target)
{
    // Mode 0 goes with a null target for a new entry, mode 1 with the entry to edit. Both are set
    // before the push, so the form has them when it appears.
    auto* form = new AddCashFlowViewController(QStringLiteral("AddCashFlowViewController"));
    form->setMode(mode);
    if (target)
        form->setTargetCashFlow(target);
    // The navigation controller takes the form over; without one nothing else would hold it, so it
    // is deleted.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(form, true);
    else
        delete form;
}

void TYCashFlowViewController::handleRightBarButtonTapped()
{
    pushForm(0, nullptr);
}

void TYCashFlowViewController::handleMaskTapped()
{
    handleRightBarButtonTapped();
}

void TYCashFlowViewController::handleChartBarButtonTapped()
{
    // Asks the service afresh instead of using the listed array. Without entries of status 1 the
    // tap does nothing, and no event is counted.
    if (TYCashFlowService::allCashflowEntriesWithStatus(1).isEmpty())
        return;
    tyLog(QStringLiteral("点击了chart现金流图表"));
    Analytics::event(QStringLiteral("showHorizontalCashFlow"));
    auto* chart = new TYChartViewController(QStringLiteral("TYChartViewController"));
    // Has to be set before the presentation that uses it.
    chart->setModalTransitionStyle(ViewController::FlipHorizontal);
    presentViewController(chart, true);
}

void TYCashFlowViewController::handleBackButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// ---- table ---------------------------------------------------------------------------

int TYCashFlowViewController::numberOfRowsInSection(TableView*, int)
{
    // The empty list still needs one row, because the dashed button lives in a cell.
    return m_cashFlowArray.isEmpty() ? 1 : int(m_cashFlowArray.size());
}

double TYCashFlowViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return m_cashFlowArray.isEmpty() ? kEmptyRowHeight : kRowHeight;
}

View* TYCashFlowViewController::viewForHeaderInSection(TableView*, int)
{
    return wrapSectionHeader();
}

double TYCashFlowViewController::heightForHeaderInSection(TableView*, int)
{
    // The same constant as the height of the view from wrapSectionHeader, so the header fills its
    // space exactly.
    return kHeaderHeight;
}

TableViewCell* TYCashFlowViewController::emptyCell(TableView* tableView)
{
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kEmptyCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCell::StyleDefault, kEmptyCellId);
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    cell->setAccessoryType(TableViewCell::AccessoryNone);
    // One button serves all empty cells: it is made once and moves into the cell being returned.
    // If it was deleted together with an old cell, the QPointer is null and a new one is made.
    if (!m_btnCashEmpty) {
        const double height = Images::named(QStringLiteral("dashedsy.png")).size().height();
        m_btnCashEmpty = makeDashedButton(QRectF(0, 30, Screen::kWidth, height));
    }
    cell->contentView()->addSubview(m_btnCashEmpty);
    return cell;
}

TableViewCell* TYCashFlowViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (m_cashFlowArray.isEmpty())
        return emptyCell(tableView);

    // The cast gives null when the queue has nothing to offer, and a new cell is made in that
    // case.
    auto* cell = qobject_cast<TYCashFlowCell*>(tableView->dequeueReusableCellWithIdentifier(kCashFlowCellId));
    if (!cell)
        cell = new TYCashFlowCell(TableViewCell::StyleDefault, kCashFlowCellId);
    cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
    // A reused cell keeps its subviews, so without the tag test each reuse would add one more
    // divider.
    if (!cell->viewWithTag(kDividerTag)) {
        // From 42 to 44, the bottom edge of a row of kRowHeight.
        auto* divider = new ImageView(QRectF(0, 42, cell->frame().width(), 2));
        divider->setAutoresizingMask(View::FlexibleWidth);
        divider->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        divider->setTag(kDividerTag);
        cell->addSubview(divider);
    }

    // QList::value returns a null pointer for a row outside the list instead of failing; the table
    // still gets a cell.
    const std::shared_ptr<TYCashFlow> flow = m_cashFlowArray.value(indexPath.row);
    if (!flow)
        return cell;
    // Type 2 is money taken out; any other type is shown as money put in, in both text and colour.
    const bool out = flow->cashFlowTypeId() == 2;
    cell->typeLabel()->setText(out ? QStringLiteral("取出") : QStringLiteral("投入"));
    // The ledger's figures follow the rule of every other screen.
    TYCellStyle::showFigure(cell->amountLabel(), flow->amount(), 1);
    cell->amountLabel()->setTextColor(out ? kOutColour : kInColour);
    cell->dateLabel()->setText(TessalyWidget::stringFromDate(flow->happenDate(), QStringLiteral("yyyy-MM-dd")));
    TYCellStyle::showFigure(cell->totalAssetLabel(), flow->totalAssets(), 2);
    return cell;
}

void TYCashFlowViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    // Done before the empty test, so that no row stays selected whichever way the method ends.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (m_cashFlowArray.isEmpty())
        return;
    const std::shared_ptr<TYCashFlow> flow = m_cashFlowArray.value(indexPath.row);
    if (flow)
        pushForm(1, flow);
}

bool TYCashFlowViewController::canEditRowAtIndexPath(TableView*, const IndexPath&)
{
    // The row with the dashed button stands for no entry and must not offer deletion.
    return !m_cashFlowArray.isEmpty();
}

QString TYCashFlowViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&)
{
    return QStringLiteral("删除");
}

void TYCashFlowViewController::commitEditingStyle(TableView*, EditingStyle style, const IndexPath& indexPath)
{
    // Deletion is the one edit handled here.
    if (style != EditingStyleDelete)
        return;
    const std::shared_ptr<TYCashFlow> flow = m_cashFlowArray.value(indexPath.row);
    if (!flow)
        return;
    // Counted before the attempt, so a deletion that fails is counted too.
    Analytics::event(QStringLiteral("deleteCashFlow"));
    // On failure the list stays as it is. After the last entry is deleted, the new list is empty,
    // the table reloads and numberOfRowsInSection returns 1 for the dashed button.
    if (TYCashFlowService::deleteCashFlow(flow->cashFlowId()))
        loadDateSource();
}
