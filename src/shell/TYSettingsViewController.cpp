/*
 * Shows a table of four settings, one of them a push switch and the others leading to screens of
 * their own. loadView creates the table, viewDidLoad has configSubViews fill and connect it, and
 * viewWillAppear reads the switch's state afresh from the enabled notice types. The row number is
 * what ties the parts together: the order of m_options, kPushRow and the cases in
 * didSelectRowAtIndexPath have to be changed as one.
 */
#include "TYSettingsViewController.h"

#include "Analytics.h"
#include "TYAppServices.h"
#include "Application.h"
#include "Color.h"
#include "FeeSettingViewController.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "RemoteNotifications.h"
#include "TYChangePwdViewController.h"
#include "TYFaqViewController.h"
#include "TableViewCell.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"

namespace {
const QString kPageName = QStringLiteral("设置界面");
const QString kCellIdentifier = QStringLiteral("options cell");
// The index of "消息推送" in m_options.
constexpr int kPushRow = 1;
} // namespace

TYSettingsViewController::TYSettingsViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("setting")));
}

void TYSettingsViewController::loadView()
{
    ViewController::loadView();
    m_tableView = new TableView(view()->bounds());
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view()->addSubview(m_tableView);
}

void TYSettingsViewController::viewDidLoad()
{
    configSubViews();
}

void TYSettingsViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    // Needs the table made by loadView, so this method cannot run before it.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyleNone);
    m_options = {QStringLiteral("设置费率"), QStringLiteral("消息推送"), QStringLiteral("修改密码"), QStringLiteral("FAQ")};
    // One switch serves the screen for good and is lent to whichever cell shows the push row. It
    // and m_options have to be ready before reloadData, because the row count and the cells are
    // taken from them.
    m_pushSwitch = new Switch(QRectF(0, 0, Switch::kWidth, Switch::kHeight));
    m_pushSwitch->setObjectName(QStringLiteral("pushSwitch"));
    m_pushSwitch->addTarget(this, [this] { handleSwitchValueChanged(); }, Control::ValueChanged);
    m_pushSwitch->setOn(isPushNotificationEnabled());
    m_tableView->reloadData();
}

void TYSettingsViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
    // The screen is kept between showings, and the home screen's push
    // set-up may have changed the types since its view loaded.
    if (m_pushSwitch)
        m_pushSwitch->setOn(isPushNotificationEnabled());
}

void TYSettingsViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

bool TYSettingsViewController::isPushNotificationEnabled()
{
    // Any single type is enough to count as on; only None, which the switch registers when turned
    // off, counts as off.
    return RemoteNotifications::enabledRemoteNotificationTypes() != RemoteNotifications::None;
}

void TYSettingsViewController::handleSwitchValueChanged()
{
    if (!m_pushSwitch)
        return;
    if (m_pushSwitch->isOn()) {
        TYAppServices::initPushService(Application::sharedApplication(), TYAppServices::savedLaunchOptions());
        // Clearing the flag marks the binding as not yet saved, which is what gets it sent to the
        // server again.
        UserDefaults::setBool(TYAppServices::kPushInfoSavedKey, false);
        UserDefaults::synchronize();
        return;
    }
    RemoteNotifications::registerForRemoteNotificationTypes(RemoteNotifications::None);
}

TableViewCell* TYSettingsViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Looks that are the same in every row are set once, when the cell is made. Text, accessory
    // and selection style are set on every call, since a reused cell still carries those of its
    // former row.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::StyleDefault, kCellIdentifier);
        cell->setBackgroundColor(Color::clear());
        const double width = cell->bounds().width();
        // Starts at 42 and is 2 high, so it ends at 44, the bottom edge of a row of kRowHeight. A
        // change of the row height has to move it too.
        auto* line = new ImageView(QRectF(0, 42, width, 2));
        line->setObjectName(QStringLiteral("rowLine"));
        line->setImage(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets(EdgeInsets {0, 0, 0, 1}));
        line->setAutoresizingMask(View::FlexibleWidth);
        cell->addSubview(line);
        auto* selected = new View(cell->bounds());
        selected->setBackgroundColor(Color::rgb(57, 57, 57));
        cell->setSelectedBackgroundView(selected);
        cell->textLabel()->setTextColor(Color::lightText());
        cell->textLabel()->setShadowColor(Color::lightTextShadow());
        cell->textLabel()->setShadowOffset(QPointF(0, 1));
    }
    cell->textLabel()->setText(m_options.value(indexPath.row));
    if (indexPath.row == kPushRow) {
        cell->setAccessoryView(m_pushSwitch);
        cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
    } else {
        // A reused cell may have shown the push row before and would otherwise keep the switch in
        // a row where it doesn't belong.
        if (cell->accessoryView() == m_pushSwitch)
            cell->setAccessoryView(nullptr);
        cell->setAccessoryType(TableViewCell::AccessoryDisclosureIndicator);
        cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
    }
    return cell;
}

void TYSettingsViewController::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    ViewController* next = nullptr;
    switch (indexPath.row) {
    case 0: next = new FeeSettingViewController(QStringLiteral("FeeSettingViewController")); break;
    case 2: next = new TYChangePwdViewController(QStringLiteral("TYChangePwdViewController")); break;
    case 3: next = new TYFaqViewController(QStringLiteral("TYFaqViewController")); break;
    // The push row ends up here with next still null, so a tap on it only clears the selection;
    // the switch does the work.
    default: break;
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Without a navigation controller nobody takes over the new screen, so it is deleted here; for
    // a row without a screen, deleting null does nothing.
    if (next && navigationController())
        navigationController()->pushViewController(next, true);
    else
        delete next;
}
