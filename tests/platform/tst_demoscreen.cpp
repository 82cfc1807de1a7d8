#include "TestEnv.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Color.h"
#include "Images.h"
#include "Label.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ScreenTest.h"
#include "View.h"
#include "Window.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// The side-menu button as every side-menu screen gets it.
Button* sideMenuButton(QObject* receiver, std::function<void()> action)
{
    const Image icon = Images::named("icon_side_nav.png");
    auto* b = new Button(QRectF(QPointF(0, 0), icon.size()));
    b->setImage(icon, Control::Normal);
    b->setBackgroundImage(Images::named("bg_btn_nav.png"), Control::Normal);
    b->setBackgroundImage(Images::named("bg_btn_nav_press.png"), Control::Highlighted);
    b->addTarget(receiver, std::move(action), Control::TouchUpInside);
    return b;
}

// The shared back button.
Button* backButton(QObject* receiver, std::function<void()> action)
{
    const Image pressed = Images::named("btn_back_press.png");
    auto* b = new Button(QRectF(QPointF(0, 0), pressed.size()));
    b->setBackgroundImage(Images::named("btn_back.png"), Control::Normal);
    b->setBackgroundImage(pressed, Control::Highlighted);
    b->setTitle(QStringLiteral("返回"), Control::Normal);
    b->setTitle(QStringLiteral("返回"), Control::Highlighted);
    QFont f = b->titleLabel()->font();
    f.setPixelSize(f.pixelSize() - 1);
    b->titleLabel()->setFont(f);
    b->setContentHorizontalAlignment(Qt::AlignHCenter);
    b->setTitleEdgeInsets(EdgeInsets{0, 5, 0, 0});
    b->addTarget(receiver, std::move(action), Control::TouchUpInside);
    return b;
}

class Demo : public ViewController
{
public:
    int menuTaps = 0;
    Demo()
    {
        setTitle(QStringLiteral("持仓详情"));
        navigationItem()->setLeftBarButtonItem(
            new BarButtonItem(backButton(this, [this] { navigationController()->popViewController(true); })));
        navigationItem()->setRightBarButtonItem(new BarButtonItem(sideMenuButton(this, [this] { ++menuTaps; })));
    }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(Color::patternImage(Images::named("bg.png")));
        auto* label = new Label(QRectF(20, 40, 280, 60));
        label->setText(QStringLiteral("总资产 8523.00"));
        label->setFont(Label::systemFont(22, true));
        label->setTextColor(Color::lightText());
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
        label->setTextAlignment(Qt::AlignHCenter);
        view()->addSubview(label);
    }
};
} // namespace

class TestDemoScreen : public QObject
{
    Q_OBJECT
private slots:
    void pushedScreenShot();
};

void TestDemoScreen::pushedScreenShot()
{
    QTemporaryDir fallback;
    if (qEnvironmentVariableIsEmpty("TESSALY_SHOTS"))
        qputenv("TESSALY_SHOTS", fallback.path().toUtf8());
    NavigationBar::appearance().backgroundImage =
        Images::named("bg_bar.png").resizableImageWithCapInsets(EdgeInsets{0, 2, 0, 2});
    NavigationBar::appearance().titleTextColor = Qt::white;
    NavigationBar::appearanceChanged();

    ScreenTest screen;
    auto* home = new ViewController();
    home->setTitle(QStringLiteral("Kestova"));
    auto* nav = new NavigationController(home);
    screen.show(nav);
    auto* demo = new Demo();
    nav->pushViewController(demo, true);
    screen.advance(1);

    const QString path = screen.shot("demo_pushed");
    QVERIFY(!path.isEmpty());
    const QImage png(path);
    QCOMPARE(png.size(), QSize(320, 480) * int(screen.window()->devicePixelRatioF()));

    NavigationBar* bar = nav->navigationBar();
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("持仓详情"));
    QVERIFY(bar->titleLabel()->isShownOnScreen());
    auto* back = qobject_cast<Button*>(demo->navigationItem()->leftBarButtonItem()->customView());
    auto* menu = qobject_cast<Button*>(demo->navigationItem()->rightBarButtonItem()->customView());
    QVERIFY(back && menu);
    QVERIFY(!back->backgroundImageForState(Control::Normal).isNull());
    QVERIFY(!menu->imageForState(Control::Normal).isNull());
    QVERIFY(back->isShownOnScreen() && menu->isShownOnScreen());
    // The patterned background is not the bar.
    const QColor barPixel = png.pixelColor(160, 20 + 40);
    const QColor backgroundPixel = png.pixelColor(160, 300);
    QVERIFY2(barPixel != backgroundPixel, qPrintable(barPixel.name() + " " + backgroundPixel.name()));
    // The title is drawn: the bar's middle has light pixels.
    int light = 0;
    for (int x = 120; x < 200; ++x)
        for (int y = 30; y < 54; ++y)
            light += png.pixelColor(x, y).lightness() > 200;
    QVERIFY(light > 20);

    QVERIFY(screen.tap(menu));
    QCOMPARE(demo->menuTaps, 1);
    QVERIFY(screen.tap(back));
    screen.advance(1);
    QCOMPARE(nav->topViewController(), home);
    screen.shot("demo_back_home");
}

TESSALY_TEST_MAIN(TestDemoScreen)
#include "tst_demoscreen.moc"
