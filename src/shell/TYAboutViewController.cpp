#include "TYAboutViewController.h"

#include "Analytics.h"
#include "Application.h"
#include "Bundle.h"
#include "Color.h"
#include "Endpoints.h"
#include "ImageView.h"
#include "Images.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "TYShareRoutine.h"
#include "TessalyWidget.h"
#include "View.h"

#include <QUrl>

const QString TYAboutViewController::kCopyrightCnText = QStringLiteral("Kestova 版权所有");
const QString TYAboutViewController::kShareText = QStringLiteral("#Kestova#Kestova还挺好使的，你也赶紧试试！@Kestova");

namespace {
// Both page-view calls use this one constant, so the visit that viewWillAppear begins is ended
// under the same name.
const QString kPageName = QStringLiteral("关于界面");

Label* plainLabel(const QRectF& frame, const QString& text, double size, const char* name)
{
    auto* label = new Label(frame);
    label->setObjectName(QString::fromLatin1(name));
    label->setText(text);
    label->setFont(Label::systemFont(size));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setBackgroundColor(Color::clear());
    return label;
}

Button* boxButton(const QRectF& frame, const QString& title, const char* name)
{
    auto* button = new Button(frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setTitle(title, Control::Normal);
    button->setTitleColor(Color::lightText(), Control::Normal);
    button->titleLabel()->setFont(Label::systemFont(17));
    button->setBackgroundImage(Images::named(QStringLiteral("about_blackbox.png")), Control::Normal);
    return button;
}
} // namespace

TYAboutViewController::TYAboutViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("about title")));
    m_version = Bundle::version();
    m_productName = Bundle::displayName();
}

void TYAboutViewController::loadView()
{
    // What the interface file lays out: the name, the two buttons, and the
    // lines under them on a light card, whose dark text needs it.
    ViewController::loadView();
    View* root = view();
    auto* name = plainLabel(QRectF(20, 44, 280, 40), QStringLiteral("Kestova"), 30, "nameLabel");
    name->setFont(Label::systemFont(30, true));
    name->setTextColor(Color::lightText());
    name->setShadowColor(Color::lightTextShadow());
    name->setShadowOffset(QPointF(0, 1));
    root->addSubview(name);
    auto* motto = plainLabel(QRectF(20, 86, 280, 20), QStringLiteral("您身边的A股投资记账本"), 14, "mottoLabel");
    motto->setTextColor(Color::rgb(139, 138, 138));
    motto->setShadowColor(Color::rgb(37, 37, 39));
    motto->setShadowOffset(QPointF(0, 1));
    root->addSubview(motto);

    const QSizeF box = Images::named(QStringLiteral("about_blackbox.png")).size();
    // Centres the buttons by their image's width: a root 320 wide and an image 280 wide give x =
    // 20.
    const double x = (root->bounds().width() - box.width()) / 2;
    m_feebackButton = boxButton(QRectF(x, 132, box.width(), box.height()), QStringLiteral("意见反馈"), "feebackButton");
    m_feebackButton->addTarget(this, [this] { handleFeedbackTapped(); }, Control::TouchUpInside);
    root->addSubview(m_feebackButton);
    // Placed 12 below the feedback button: with an image 44 high, that one covers 132 to 176 and
    // this one starts at 188.
    m_rateButton = boxButton(QRectF(x, 132 + box.height() + 12, box.width(), box.height()),
                             QStringLiteral("给我们评分"), "rateButton");
    m_rateButton->addTarget(this, [this] { handleRateTapped(); }, Control::TouchUpInside);
    root->addSubview(m_rateButton);

    const Image card = Images::named(QStringLiteral("bg_about_panel.png"));
    // The panel takes the size of its image and is centred like the buttons. It is added before
    // its labels because they are its siblings, not its children, and have to lie on top of it.
    auto* panel = new ImageView(QRectF(QPointF((root->bounds().width() - card.size().width()) / 2, 270), card.size()));
    panel->setObjectName(QStringLiteral("aboutPanel"));
    panel->setImage(card);
    root->addSubview(panel);
    // The labels are added to the root, so their frames start from the panel's position in the
    // root. With the panel at y = 270 they begin at 282, 312 and 336.
    const QRectF p = panel->frame();
    m_versionLabel = plainLabel(QRectF(p.x() + 10, p.y() + 12, p.width() - 20, 22), QString(), 16, "versionLabel");
    root->addSubview(m_versionLabel);
    m_copyrightLabelEn = plainLabel(QRectF(p.x() + 10, p.y() + 42, p.width() - 20, 18),
                                    QStringLiteral("Copyright © 2014 Kestova"), 12,
                                    "copyrightLabelEn");
    root->addSubview(m_copyrightLabelEn);
    m_copyrightLabelCn = plainLabel(QRectF(p.x() + 10, p.y() + 66, p.width() - 20, 18), kCopyrightCnText, 12,
                                    "copyrightLabelCn");
    root->addSubview(m_copyrightLabelCn);
}

void TYAboutViewController::viewDidLoad()
{
    configSubViews();
}

void TYAboutViewController::configSubViews()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    const Image pressed = Images::named(QStringLiteral("about_blackbox_press.png"));
    m_feebackButton->setBackgroundImage(pressed, Control::Highlighted);
    m_rateButton->setBackgroundImage(pressed, Control::Highlighted);
    m_versionLabel->setTextColor(Color::rgb(29, 29, 27));
    m_versionLabel->setShadowColor(Color::rgb(103, 103, 103));
    m_versionLabel->setShadowOffset(QPointF(0, 1));
    m_versionLabel->setText(QStringLiteral("微博：@Kestova"));
    for (Label* label : {m_copyrightLabelCn.data(), m_copyrightLabelEn.data()}) {
        label->setTextColor(Color::rgb(36, 36, 35));
        label->setShadowColor(Color::rgb(113, 114, 113));
        label->setShadowOffset(QPointF(0, 1));
    }
    // Takes the text loadView gave the label and extends it. Passing both values to one arg() call
    // fills the two places in a single pass, so a percent sign within either value is not taken
    // for a placeholder.
    m_copyrightLabelCn->setText(QStringLiteral("%1 版本号%2").arg(m_copyrightLabelCn->text(), m_version));
    configShareButton();
}

void TYAboutViewController::configShareButton()
{
    const Image icon = Images::named(QStringLiteral("icon_share.png"));
    // Keeps the icon 20 from the right edge and 20 from the top: a view 320 wide and an icon 30
    // wide give x = 270.
    m_shareButton = new Button(QRectF(QPointF(view()->bounds().width() - 20 - icon.size().width(), 20), icon.size()));
    m_shareButton->setObjectName(QStringLiteral("shareButton"));
    m_shareButton->setImage(icon, Control::Normal);
    m_shareButton->setShowsTouchWhenHighlighted(true);
    m_shareButton->addTarget(this, [this] { handleShareButtonTapped(); }, Control::TouchUpInside);
    view()->addSubview(m_shareButton);
}

void TYAboutViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
}

void TYAboutViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYAboutViewController::handleShareButtonTapped()
{
    Analytics::event(QStringLiteral("shareFromAboutView"));
    // The screenshot is an argument, so it is taken before the share routine runs and cannot show
    // anything that routine puts on the screen.
    showShareWidgetWithImage(TessalyWidget::uikitScreenshot(), kShareText, view());
}

void TYAboutViewController::handleFeedbackTapped()
{
    Analytics::showFeedback(navigationController(), Endpoints::value(QStringLiteral("analyticsAppKey")));
}

void TYAboutViewController::handleRateTapped()
{
    Application::sharedApplication()->openURL(QUrl(Endpoints::value(QStringLiteral("storeUrl"))));
}

void TYAboutViewController::showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase)
{
    TYShareRoutine::showShareWidgetWithImage(this, image, title, hudBase);
}

// The outcome overlays go on this screen's own view, the same one handleShareButtonTapped passes
// as hudBase.
void TYAboutViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYAboutViewController::showFail()
{
    TYShareRoutine::showFail(view());
}

void TYAboutViewController::hideHud(View* v)
{
    TYShareRoutine::hideHud(v);
}
