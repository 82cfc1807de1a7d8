/*
 * Shows a panel of requirements above two buttons, and reports page views and taps to analytics.
 * viewDidLoad lays everything out through configSubViews, working upwards from the bottom of the
 * screen. Both buttons log an event of their own and then end in the same notice. Going back does
 * not pop this screen but puts a newly made list in place of the whole navigation stack.
 */
#include "TYMasterMenuViewController.h"

#include "AlertView.h"
#include "Analytics.h"
#include "Button.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Screen.h"
#include "TYPFListViewController.h"
#include "TYPFPageStyle.h"
#include "TessalyWidget.h"

namespace {
// Shared by the begin and end calls, which must pass the same name for the page view to be paired.
const QString kPageName = QStringLiteral("操盘手菜单界面");

// Gives both menu buttons the same look. The caller still has to set the action and add the button
// to a view.
Button* menuButton(const QString& name, const QString& title, const QRectF& frame)
{
    auto* button = new Button(frame);
    button->setObjectName(name);
    button->setTitle(title, Control::Normal);
    button->setTitleColor(Qt::white, Control::Normal);
    button->setTitleShadowColor(Qt::black, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("verify_button.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("verify_button_press.png")), Control::Highlighted);
    return button;
}
} // namespace

TYMasterMenuViewController::TYMasterMenuViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
}

void TYMasterMenuViewController::viewDidLoad()
{
    configSubViews();
}

void TYMasterMenuViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYMasterMenuViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYMasterMenuViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    View* root = view();
    const double width = root->frame().width();
    // The bottom edge of the lower button, 10 points above the end of the view. A 568-point screen
    // with 64 points of bars gives 494.
    const double base = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight - 10;
    const QSizeF button = Images::named(QStringLiteral("verify_button.png")).size();

    const Image panel = Images::named(QStringLiteral("master_menu_background.png"));
    // The panel takes what the buttons leave. With base at 494 and 40-point buttons it covers 0 to
    // 384, the upper button 404 to 444 and the lower one 454 to 494, so the gaps are 20 and 10
    // points.
    m_topPanel = new ImageView(QRectF(0, 0, panel.size().width(), base - 2 * button.height() - 30));
    m_topPanel->setObjectName(QStringLiteral("topPanel"));
    m_topPanel->setImage(panel);
    root->addSubview(m_topPanel);

    const QRectF panelFrame = m_topPanel->frame();
    m_panelLabel = new Label(QRectF(20, 15, panelFrame.width() - 40, panelFrame.height() - 40));
    m_panelLabel->setObjectName(QStringLiteral("panelLabel"));
    m_panelLabel->setTextColor(TYPFPageStyle::grey());
    m_panelLabel->setBackgroundColor(Color::clear());
    // Zero lifts the limit on lines, so that the long requirements can wrap within the label's
    // width.
    m_panelLabel->setNumberOfLines(0);
    m_panelLabel->setText(QStringList{QStringLiteral("申请Velto认证操盘手需要以下资质："),
                                      QStringLiteral("●  至少一年历史实盘炒股业绩。"),
                                      QStringLiteral("●  在Velto模拟策略组合操作3个月以上。"),
                                      QStringLiteral("●  其模拟策略组合有稳定可持续的收益。"),
                                      QStringLiteral("●  其模拟策略组合各项收益分析指标达到要求：收益率、最大回撤、波动率、夏普值等。")}
                              .join(QStringLiteral("\n\n")));
    // Has to come after the text, the line limit and the frame, since the fitted size depends on
    // them.
    m_panelLabel->sizeToFit();
    m_topPanel->addSubview(m_panelLabel);

    // The buttons are centred in the root's width, whereas the panel takes its width from its
    // image. A 280-point button in a 320-point view starts at 20.
    const double x = (width - button.width()) / 2;
    m_simulationButton = menuButton(QStringLiteral("simulationButton"), QStringLiteral("开始模拟炒股"),
                                    QRectF(x, base - 2 * button.height() - 10, button.width(), button.height()));
    m_simulationButton->addTarget(this, [this] { handleSimulationButtonTapped(); }, Control::TouchUpInside);
    root->addSubview(m_simulationButton);
    m_verifyButton = menuButton(QStringLiteral("verifyButton"), QStringLiteral("申请认证操盘手"),
                                QRectF(x, base - button.height(), button.width(), button.height()));
    m_verifyButton->addTarget(this, [this] { handleVerifyButtonTapped(); }, Control::TouchUpInside);
    root->addSubview(m_verifyButton);
}

void TYMasterMenuViewController::handleSimulationButtonTapped()
{
    Analytics::event(QStringLiteral("TY_EVENT_TAP_SIMU"));
    showAlert();
}

void TYMasterMenuViewController::handleVerifyButtonTapped()
{
    Analytics::event(QStringLiteral("TY_EVENT_TAP_VERIFY"));
    showAlert();
}

void TYMasterMenuViewController::showAlert()
{
    // No delegate is passed, so closing the alert reports nothing back to this screen.
    auto* alert = new AlertView(QStringLiteral("Opps"), QStringLiteral("开发中，敬请期待！"), nullptr,
                                QStringLiteral("我知道了"));
    alert->show();
}

void TYMasterMenuViewController::handleBackButtonTapped()
{
    // Checked before the list is created, so without a navigation controller nothing is allocated
    // and the tap has no effect.
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    auto* list = new TYPFListViewController(QStringLiteral("TYPFListViewController"));
    // Hands on the block this screen was holding, because the new list starts without it.
    list->setRevealBlock(m_revealBlock);
    // Keep this call last: it takes this controller off the stack, so members should not be used
    // after it.
    nav->setViewControllers({list}, false);
}
