/*
 * Shows the stored push notices in a table and lets the user delete them. The list takes one path:
 * loadDataSource reads the store, and setMsgArray keeps the result, reloads the table and switches
 * the edit button. That path runs when the screen appears, when kRemoteMessageNotification arrives
 * and after a delete, so a delete changes the store and not m_msgArray itself. While it is shown,
 * the screen is also the delegate of the navigation view's gesture recognizers.
 */
#include "TYMessageViewController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Color.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "TYMessageCell.h"
#include "TYMessageService.h"
#include "TYStaticTextView.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "Touch.h"

const QString TYMessageViewController::kRemoteMessageNotification = QStringLiteral("kTY_REMOTE_MESSAGE_NOTIFICATION");

namespace {
const QString kPageName = QStringLiteral("消息列表界面");
const QString kCellIdentifier = QStringLiteral("msg cell");
const QString kEmptyCellIdentifier = QStringLiteral("msg empty cell");
const char* const kDividerProperty = "msgDivider";
} // namespace

TYMessageViewController::TYMessageViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    setTitle(LocalizedStrings::localizedString(QStringLiteral("msg title")));
    TessalyWidget::configLeftBarButtonItem(this);
    m_editButton = navButton(QStringLiteral("编辑"), [this] { handleEditButtonTapped(); });
    m_doneButton = navButton(QStringLiteral("完成"), [this] { handleDoneButtonTapped(); });
    m_editButton->setEnabled(false);
    navigationItem()->setRightBarButtonItem(m_editButton);
}

TYMessageViewController::~TYMessageViewController()
{
    // The observer added in configSubViews holds a lambda that captures this, so it has to go
    // before the screen does.
    NotificationCenter::defaultCenter()->removeObserver(this);
}

TableView* TYMessageViewController::tableView() const
{
    return m_tableView;
}

BarButtonItem* TYMessageViewController::editButton() const
{
    return m_editButton;
}

BarButtonItem* TYMessageViewController::doneButton() const
{
    return m_doneButton;
}

BarButtonItem* TYMessageViewController::navButton(const QString& title, std::function<void()> action)
{
    const Image normal = Images::named(QStringLiteral("bg_btn_nav.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), normal.size()));
    button->setBackgroundImage(normal, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    button->setTitle(title, Control::Normal);
    button->addTarget(this, std::move(action), Control::TouchUpInside);
    // Both items live as long as the screen, whichever one is shown.
    return new BarButtonItem(button, this);
}

void TYMessageViewController::viewDidLoad()
{
    configSubViews();
}

void TYMessageViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    auto* table = new TableView(view()->bounds());
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    table->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    table->setSeparatorStyle(TableView::SeparatorStyleNone);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    m_tableView = table;
    NotificationCenter::defaultCenter()->addObserver(this, kRemoteMessageNotification, nullptr,
                                                     [this](const Notification&) { loadDataSource(); });
}

void TYMessageViewController::viewWillAppear(bool)
{
    loadDataSource();
    takeGestureRecognizers(true);
    Analytics::beginLogPageView(kPageName);
}

void TYMessageViewController::viewWillDisappear(bool)
{
    takeGestureRecognizers(false);
    Analytics::endLogPageView(kPageName);
}

// With true, the recognizers on the navigation controller's view ask this screen's
// shouldReceiveTouch before they take a touch. With false they have no delegate, so they do not go
// on asking a screen that is no longer shown. Without a navigation controller nothing is set.
void TYMessageViewController::takeGestureRecognizers(bool take)
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    for (GestureRecognizer* r : nav->view()->gestureRecognizers())
        r->setDelegate(take ? this : nullptr);
}

void TYMessageViewController::loadDataSource()
{
    setMsgArray(TYMessageService::allRemoteMessages());
}

// Can be called before the view is loaded, while the table is still null. The array is stored
// before reloadData, because the table gets its row count and cells from it through the data
// source methods below.
void TYMessageViewController::setMsgArray(const QList<TYRemoteMessage>& messages)
{
    m_msgArray = messages;
    if (m_tableView)
        m_tableView->reloadData();
    if (m_editButton)
        m_editButton->setEnabled(!m_msgArray.isEmpty());
}

void TYMessageViewController::handleEditButtonTapped()
{
    // An empty list still has its placeholder row, which must not enter the edit mode.
    if (m_msgArray.isEmpty() || !m_tableView)
        return;
    m_tableView->setEditing(true, true);
    navigationItem()->setRightBarButtonItem(m_doneButton);
}

// Has no check for an empty list, because commitEditingStyle calls it just after the last notice
// is gone.
void TYMessageViewController::handleDoneButtonTapped()
{
    if (m_tableView)
        m_tableView->setEditing(false, true);
    navigationItem()->setRightBarButtonItem(m_editButton);
}

int TYMessageViewController::numberOfRowsInSection(TableView*, int)
{
    return m_msgArray.isEmpty() ? 1 : int(m_msgArray.size());
}

TableViewCell* TYMessageViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    if (m_msgArray.isEmpty()) {
        // The placeholder has a reuse identifier of its own, so its picture cannot turn up behind
        // a notice when cells are reused.
        TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kEmptyCellIdentifier);
        if (!cell) {
            cell = new TYMessageCell(TableViewCell::StyleSubtitle, kEmptyCellIdentifier);
            cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
            const Image empty = Images::named(QStringLiteral("msg_empty.png"));
            auto* image = new ImageView(empty);
            image->setObjectName(QStringLiteral("msgEmpty"));
            image->setFrame(QRectF((view()->bounds().width() - empty.size().width()) / 2, 0, empty.size().width(),
                                   empty.size().height()));
            cell->contentView()->addSubview(image);
        }
        return cell;
    }
    auto* cell = qobject_cast<TYMessageCell*>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = new TYMessageCell(TableViewCell::StyleDefault, kCellIdentifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    }
    // One divider per cell, however often the cell is filled again.
    if (!cell->property(kDividerProperty).toBool()) {
        cell->setProperty(kDividerProperty, true);
        // The line fills y 108 to 110, the last two points of a row of kRowHeight. It goes into
        // the cell and not into the content view, so it stays put when the edit mode moves the
        // text aside.
        auto* line = new ImageView(QRectF(0, 108, cell->frame().width(), 2));
        line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets{0, 0, 0, 1}));
        line->setAutoresizingMask(View::FlexibleWidth);
        cell->addSubview(line);
    }
    const TYRemoteMessage& m = m_msgArray[indexPath.row];
    cell->msgBody()->setText(m.body());
    cell->msgDateLabel()->setText(m.msgDateString());
    return cell;
}

bool TYMessageViewController::canEditRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    // The upper bound also rules out the placeholder: with no notices, row 0 is not below size 0.
    return indexPath.row >= 0 && indexPath.row < m_msgArray.size();
}

void TYMessageViewController::commitEditingStyle(TableView*, EditingStyle style, const IndexPath& indexPath)
{
    if (style != EditingStyleDelete || !canEditRowAtIndexPath(nullptr, indexPath))
        return;
    Analytics::event(QStringLiteral("deletePushMessage"));
    // The id is read before loadDataSource replaces the array, after which the same row is another
    // notice or none.
    TYMessageService::deleteRemoteMessage(m_msgArray[indexPath.row].messageId());
    loadDataSource();
    // With the last notice gone the edit mode ends, and the edit button comes back disabled, as
    // setMsgArray has just left it.
    if (m_msgArray.isEmpty())
        handleDoneButtonTapped();
}

QString TYMessageViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&)
{
    return QStringLiteral("删除");
}

// With the side bar open a touch is accepted wherever it falls, rows included, and so it is while
// there is no table. Otherwise the touch is located in the table's own coordinates and accepted
// only if it hits no row.
bool TYMessageViewController::shouldReceiveTouch(GestureRecognizer*, const Touch& touch)
{
    if (TessalyWidget::isSideBarVisible())
        return true;
    if (!m_tableView)
        return true;
    return !m_tableView->indexPathForRowAtPoint(touch.locationInView(m_tableView)).isValid();
}
