/*
 * Turns the user's role into an open page. viewDidLoad either sends the stored role at once or
 * builds the role screen, where the investor button sends a request and the trader button opens a
 * menu without one. The reply arrives in serviceDidReceiveResponseForService, which opens the
 * portfolio or shows a failure. m_load carries the outcome to viewWillAppear, which uses it to
 * decide whether to send the stored role again.
 */
#include "TYVtRootViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "ImageView.h"
#include "Images.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYJsonValue.h"
#include "TYMasterMenuViewController.h"
#include "TYPFDetailViewController.h"
#include "TYPFPageStyle.h"
#include "TYSyncService.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

// The two keys work as a pair kept across starts: this one says that a choice was made,
// kSelectedCategoryKey says which. Renaming them would lose the choices already stored.
const QString TYVtRootViewController::kCategorySelectedKey = QStringLiteral("TY_KEY_CATEGORY_SELECTED");
const QString TYVtRootViewController::kSelectedCategoryKey = QStringLiteral("TY_KEY_SELECTED_CATEGORY");
// Role names are both stored and sent to the server as the category, so their spelling cannot be
// changed on this side alone.
const QString TYVtRootViewController::kInvestor = QStringLiteral("INVESTOR");
const QString TYVtRootViewController::kMaster = QStringLiteral("MASTER");

namespace {
const QString kGetMyPortfolio = QStringLiteral("MobileGetMyPortfolio");
const QString kPageName = QStringLiteral("角色选择界面");

ImageView* picture(const QString& name)
{
    auto* view = new ImageView(Images::named(name));
    view->setObjectName(name);
    return view;
}

void centre(View* view, double x)
{
    view->setCenter(QPointF(x, view->center().y()));
}
} // namespace

TYVtRootViewController::TYVtRootViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(QStringLiteral("Velto"));
}

void TYVtRootViewController::viewDidLoad()
{
    // With a stored choice the role screen is not built and both buttons stay null; viewWillAppear
    // tells the two cases apart by that.
    if (UserDefaults::boolValue(kCategorySelectedKey))
        loadStoredCategory();
    else
        configSubViews();
}

void TYVtRootViewController::loadStoredCategory()
{
    loadDataSource(UserDefaults::string(kSelectedCategoryKey), true);
}

void TYVtRootViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
    // The request of an earlier showing may have failed while the row was
    // hidden. The role screen has its buttons to try again with; only the
    // empty row asks by itself.
    if (m_load == Load::Failed && !m_investorButton && UserDefaults::boolValue(kCategorySelectedKey))
        loadStoredCategory();
}

void TYVtRootViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYVtRootViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    View* root = view();
    const double width = root->frame().width();
    // Keeps a picture's own size and sets only its place: on a width of 320, a picture 100 wide
    // starts at 110.
    auto centred = [width](View* v, double top) {
        const QSizeF s = v->frame().size();
        v->setFrame(QRectF((width - s.width()) / 2, top, s.width(), s.height()));
    };

    ImageView* logo = picture(QStringLiteral("vtlogo.png"));
    centred(logo, 32);
    root->addSubview(logo);
    ImageView* title = picture(QStringLiteral("vt_title.png"));
    centred(title, logo->frame().bottom() + 32);
    root->addSubview(title);

    ImageView* masterPicture = picture(QStringLiteral("master.png"));
    ImageView* investorPicture = picture(QStringLiteral("investor.png"));
    const double picturesTop = title->frame().bottom() + 64;
    // The x of 0 is provisional. The pictures are centred over their buttons further down, once
    // the buttons have a place.
    masterPicture->setFrame(QRectF(QPointF(0, picturesTop), masterPicture->frame().size()));
    investorPicture->setFrame(QRectF(QPointF(0, picturesTop), investorPicture->frame().size()));

    const Image plate = Images::named(QStringLiteral("role_button.png"));
    const QSizeF b = plate.size();
    // Measured from the trader picture alone, so the two pictures need about the same height for
    // the investor button to clear its own.
    const double buttonsTop = masterPicture->frame().bottom() + 10;
    auto roleButton = [&](const QString& name, const QString& text, double x) {
        auto* button = new Button(QRectF(x, buttonsTop, b.width(), b.height()));
        button->setObjectName(name);
        button->setTitle(text, Control::Normal);
        button->setTitleColor(Qt::black, Control::Normal);
        button->setBackgroundImage(plate, Control::Normal);
        button->setBackgroundImage(Images::named(QStringLiteral("role_button_press.png")), Control::Highlighted);
        return button;
    };
    // The two buttons and the gap of 32 are centred as one block. With a width of 320 and buttons
    // 120 wide, the first starts at (320 - 32 - 240) / 2 = 24 and the second at 24 + 120 + 32 =
    // 176, which leaves 24 on the right as well.
    const double masterX = (width - 32 - 2 * b.width()) / 2;
    m_masterButton = roleButton(QStringLiteral("masterButton"), QStringLiteral("我是操盘手"), masterX);
    m_investorButton = roleButton(QStringLiteral("investorButton"), QStringLiteral("我是投资者"), masterX + b.width() + 32);
    m_masterButton->addTarget(this, [this] { handleMasterButtonTapped(); }, Control::TouchUpInside);
    m_investorButton->addTarget(this, [this] { handleInvestorButtonTapped(); }, Control::TouchUpInside);
    centre(masterPicture, m_masterButton->center().x());
    centre(investorPicture, m_investorButton->center().x());
    root->addSubview(masterPicture);
    root->addSubview(investorPicture);
    root->addSubview(m_masterButton);
    root->addSubview(m_investorButton);

    ImageView* bottom = picture(QStringLiteral("kelmor.png"));
    // Puts the picture's lower edge 35 above the end of the content area, whatever the picture's
    // height.
    centred(bottom, Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight - 35
                        - bottom->frame().height());
    root->addSubview(bottom);
}

void TYVtRootViewController::storeCategory(const QString& category)
{
    // The role is written before the flag, because readers look at the flag first and then expect
    // a role to be there.
    UserDefaults::setValue(kSelectedCategoryKey, category);
    UserDefaults::setBool(kCategorySelectedKey, true);
    UserDefaults::synchronize();
}

void TYVtRootViewController::handleInvestorButtonTapped()
{
    // The choice is stored below whatever becomes of this request, so a failure does not bring the
    // role question back at the next start.
    loadDataSource(kInvestor, true);
    Analytics::event(QStringLiteral("TY_EVENT_INVESTOR"));
    storeCategory(kInvestor);
}

void TYVtRootViewController::handleMasterButtonTapped()
{
    Analytics::event(QStringLiteral("TY_EVENT_MASTER"));
    auto* menu = new TYMasterMenuViewController(QStringLiteral("TYMasterMenuViewController"));
    menu->setRevealBlock(revealBlock());
    // Without a navigation controller nobody takes the new menu over, so it is deleted here.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(menu, true);
    else
        delete menu;
    storeCategory(kMaster);
}

void TYVtRootViewController::loadDataSource(const QString& category, bool showHud)
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        // Needs this->, because the bool parameter of the same name hides the method.
        this->showHud();
        // No request went out, so no reply will ever set the state; recording the failure here is
        // what lets viewWillAppear try again.
        m_load = Load::Failed;
        return;
    }
    // Set before sending, so that it cannot overwrite the outcome of a quick reply. While it
    // stands, viewWillAppear sends no second request.
    m_load = Load::OnItsWay;
    if (showHud)
        TYPFPageStyle::showSpinner(view());
    // For an investor this gives {"category":"INVESTOR"}.
    const QString p1 = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("category"), category}}).toJson(QJsonDocument::Compact));
    auto* service = new TYHttpService();
    service->setDelegate(this);
    service->sendRequest(kTYServiceURL(), kGetMyPortfolio, p1, TYConfiguration::getToken(), 10.0);
}

void TYVtRootViewController::showHud()
{
    TYPFPageStyle::showText(view(), QStringLiteral("网络连接已断开"), 2.0);
}

void TYVtRootViewController::hideHudForView(View* view)
{
    ProgressHUD::hideAllHUDsForView(view, true);
}

void TYVtRootViewController::serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode,
                                                                 const QString& operation, bool success)
{
    // returnCode has two uses: after a failure it is the code handed to showFailure, after a
    // success it is the response body parsed below.
    if (!success) {
        m_load = Load::Failed;
        hideHudForView(view());
        TYPFPageStyle::showFailure(view(), returnCode);
        return;
    }
    if (operation != kGetMyPortfolio)
        return;
    const QJsonValue payload = TYSyncService::parseResponseString(returnCode);
    // toObject() gives an empty object for anything that is not a JSON object, so an unusable body
    // ends as an undefined id and takes the failure branch.
    const QJsonValue porId = payload.toObject().value(QStringLiteral("por_id"));
    // An id read inexactly would open another portfolio.
    const std::optional<qint64> id = TYJsonValue::wholeValue(porId);
    if (porId.isUndefined() || porId.isNull() || !id) {
        // No portfolio named: there is nothing to open, and a portfolio 0
        // would only fail on the server.
        m_load = Load::Failed;
        hideHudForView(view());
        TYPFPageStyle::showFailure(view(), QString());
        return;
    }
    // Keeps viewWillAppear from asking again when the row is shown later.
    m_load = Load::Done;
    auto* detail = new TYPFDetailViewController(QStringLiteral("TYPFDetailViewController"));
    detail->setPfId(*id);
    detail->setShouldChangeRootVC(true);
    detail->setRevealBlock(revealBlock());
    if (NavigationController* nav = navigationController())
        nav->pushViewController(detail, true);
    else
        delete detail;
    hideHudForView(view());
}
