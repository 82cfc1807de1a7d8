/*
 * Tests the side-menu and back buttons that TessalyWidget builds, and what a tap on them does. Two
 * tests read a button straight off a screen that is never shown; the other two put a navigation
 * controller in a window, tap and check the result. The small screens here supply the actions, and
 * leftButton() digs the button out of a screen's navigation item. The bar's appearance is shared
 * state, set once before the first test, so the pixel checks depend on it.
 */
#include "TestEnv.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Color.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ScreenTest.h"
#include "TessalyWidget.h"
#include "View.h"
#include "Window.h"

#include <QTemporaryDir>

namespace {
// A side-menu screen as every one is built: the shared side-menu button,
// answered by running its reveal action.
class MenuScreen : public ViewController
{
    Q_OBJECT
public:
    int reveals = 0;
    // The button is installed in the constructor, not in viewDidLoad(), so sideMenuButton() can
    // inspect it without showing the screen.
    MenuScreen()
    {
        setTitle(QStringLiteral("Kestova"));
        TessalyWidget::configLeftBarButtonItem(this);
    }
    // Q_INVOKABLE lets the method be found by name at run time; the log message checked in the
    // last test quotes this same name.
    Q_INVOKABLE void showRevealController() { ++reveals; }
    void viewDidLoad() override { TessalyWidget::configBaseViewBackgroundColor(this); }
};

// A pushed screen with the shared back button, popping itself.
class Demo : public ViewController
{
    Q_OBJECT
public:
    // Outside the object: the navigation controller frees a popped screen.
    static inline int backs = 0;
    Demo()
    {
        setTitle(QStringLiteral("持仓详情"));
        navigationItem()->setLeftBarButtonItem(TessalyWidget::wrapBackButtonForTarget(this));
    }
    // The pop comes last because it may free this screen, so no member may be touched after it.
    Q_INVOKABLE void handleBackButtonTapped()
    {
        ++backs;
        navigationController()->popViewController(true);
    }
    void viewDidLoad() override
    {
        TessalyWidget::configBaseViewBackgroundColor(this);
        auto* label = new Label(QRectF(20, 40, 280, 60));
        label->setText(QStringLiteral("总资产 8523.00"));
        label->setFont(Label::systemFont(22, true));
        label->setTextColor(Color::lightText());
        label->setShadowColor(Color::lightTextShadow());
        // The shadow falls one point straight down, with no sideways shift.
        label->setShadowOffset(QPointF(0, 1));
        label->setTextAlignment(Qt::AlignHCenter);
        view()->addSubview(label);
    }
};

// A screen that offers neither action.
class Mute : public ViewController
{
    Q_OBJECT
};

// Null when the screen has no left item, and also when the item's custom view is missing or is not
// a Button, because qobject_cast turns both into null.
Button* leftButton(ViewController* screen)
{
    BarButtonItem* item = screen->navigationItem()->leftBarButtonItem();
    return item ? qobject_cast<Button*>(item->customView()) : nullptr;
}
} // namespace

class TestDemoScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sideMenuButton();
    void backButton();
    void pushedScreenShot();
    void screenWithoutTheActionIsNotHarmed();
};

// Qt Test runs this once, ahead of all the test slots, so each bar they create comes after these
// settings.
void TestDemoScreen::initTestCase()
{
    NavigationBar::appearance().backgroundImage =
        Images::named("bg_bar.png").resizableImageWithCapInsets(EdgeInsets{0, 2, 0, 2});
    NavigationBar::appearance().titleTextColor = Qt::white;
    // Called after both fields are written, so that it covers the image and the title colour
    // together.
    NavigationBar::appearanceChanged();
}

void TestDemoScreen::sideMenuButton()
{
    MenuScreen screen;
    Button* button = leftButton(&screen);
    QVERIFY(button);
    // The icon itself, on the bar button's own background, pressed or not.
    const Image icon = button->imageForState(Control::Normal);
    QCOMPARE(icon.name(), QStringLiteral("icon_side_nav.png"));
    // Checked apart from the name, so that a right name with no picture behind it fails too.
    QVERIFY(!icon.isNull());
    QCOMPARE(button->backgroundImageForState(Control::Normal).name(), QStringLiteral("bg_btn_nav.png"));
    QCOMPARE(button->backgroundImageForState(Control::Highlighted).name(), QStringLiteral("bg_btn_nav_press.png"));
    QVERIFY(!button->backgroundImageForState(Control::Highlighted).isNull());
    // The button sits at the origin and is exactly as large as its icon: a 30 by 20 icon would
    // need the frame (0, 0, 30, 20).
    QCOMPARE(button->frame(), QRectF(QPointF(0, 0), icon.size()));
}

void TestDemoScreen::backButton()
{
    Demo screen;
    Button* button = leftButton(&screen);
    QVERIFY(button);
    QCOMPARE(button->titleForState(Control::Normal), QStringLiteral("返回"));
    QCOMPARE(button->titleForState(Control::Highlighted), QStringLiteral("返回"));
    const Image pressed = button->backgroundImageForState(Control::Highlighted);
    QCOMPARE(pressed.name(), QStringLiteral("btn_back_press.png"));
    QCOMPARE(button->backgroundImageForState(Control::Normal).name(), QStringLiteral("btn_back.png"));
    QVERIFY(!pressed.isNull());
    // Here the size comes from the background image, as this button carries a title and no icon is
    // looked for.
    QCOMPARE(button->frame(), QRectF(QPointF(0, 0), pressed.size()));
    QCOMPARE(button->titleEdgeInsets().left, 5.0);
    // One point under a plain button's title.
    Button plain;
    // Compared with a fresh button instead of a fixed number, so the test holds when the default
    // title size changes.
    QCOMPARE(button->titleLabel()->font().pixelSize(), plain.titleLabel()->font().pixelSize() - 1);
}

void TestDemoScreen::pushedScreenShot()
{
    // Declared at function level because the directory is deleted with this object, and the shots
    // below are written and read back until the end. A directory already named in the environment
    // is left in place.
    QTemporaryDir fallback;
    if (qEnvironmentVariableIsEmpty("TESSALY_SHOTS"))
        qputenv("TESSALY_SHOTS", fallback.path().toUtf8());

    ScreenTest screen;
    auto* home = new MenuScreen();
    auto* nav = new NavigationController(home);
    screen.show(nav);
    screen.advance(1);
    Button* menu = leftButton(home);
    // The pointer is tested first, so a missing button fails the check instead of crashing it.
    QVERIFY(menu && menu->isShownOnScreen());
    QVERIFY(screen.tap(menu));
    QCOMPARE(home->reveals, 1);
    screen.shot("demo_home");

    auto* demo = new Demo();
    // The counter is static and outlives each Demo, so it is zeroed before the count is relied on.
    Demo::backs = 0;
    nav->pushViewController(demo, true);
    screen.advance(1);
    const QString path = screen.shot("demo_pushed");
    QVERIFY(!path.isEmpty());
    const QImage png(path);
    // The shot is in device pixels: 320 by 480 at ratio 1, 640 by 960 at ratio 2.
    QCOMPARE(png.size(), QSize(320, 480) * int(screen.window()->devicePixelRatioF()));

    NavigationBar* bar = nav->navigationBar();
    QCOMPARE(bar->titleLabel()->text(), QStringLiteral("持仓详情"));
    QVERIFY(bar->titleLabel()->isShownOnScreen());
    Button* back = leftButton(demo);
    QVERIFY(back && back->isShownOnScreen());
    // The patterned background is not the bar.
    const QColor barPixel = png.pixelColor(160, 20 + 40);
    const QColor backgroundPixel = png.pixelColor(160, 300);
    QVERIFY2(barPixel != backgroundPixel, qPrintable(barPixel.name() + " " + backgroundPixel.name()));
    // The title is drawn: the bar's middle has light pixels.
    int light = 0;
    // Scans 80 by 24 pixels, 1920 in all, adding 1 for each one lighter than 200; more than 20
    // must be found.
    for (int x = 120; x < 200; ++x)
        for (int y = 30; y < 54; ++y)
            light += png.pixelColor(x, y).lightness() > 200;
    QVERIFY(light > 20);
    // The back button's title is drawn on it.
    const QRect backFrame(back->mapTo(screen.window(), QPoint(0, 0)), back->size());
    // An empty frame would leave the loops below with nothing to scan, and the failure would look
    // like a missing title.
    QVERIFY(!backFrame.isEmpty());
    int titleInk = 0;
    // The margins keep the button's edges out of the count. QRect's right() is left + width - 1,
    // so a button 50 wide at x 5 has right() 54 and is scanned from 13 to 51.
    for (int x = int(backFrame.left()) + 8; x < int(backFrame.right()) - 2; ++x)
        for (int y = int(backFrame.top()) + 4; y < int(backFrame.bottom()) - 4; ++y)
            titleInk += png.pixelColor(x, y).lightness() > 200;
    QVERIFY2(titleInk > 10, qPrintable(QString::number(titleInk)));

    // The pop may free demo and its button, so the checks after this tap use the static counter,
    // nav and home.
    QVERIFY(screen.tap(back));
    screen.advance(1);
    QCOMPARE(Demo::backs, 1);
    QCOMPARE(nav->topViewController(), home);
    screen.shot("demo_back_home");
}

void TestDemoScreen::screenWithoutTheActionIsNotHarmed()
{
    ScreenTest screen;
    auto* mute = new Mute();
    TessalyWidget::configLeftBarButtonItem(mute);
    auto* nav = new NavigationController(mute);
    screen.show(nav);
    screen.advance(1);
    // Created after the setup and just before the tap, so the message looked for belongs to the
    // tap.
    LogCapture log;
    QVERIFY(screen.tap(leftButton(mute)));
    QVERIFY(log.contains(QStringLiteral("does not answer showRevealController")));
    // An unanswered tap must leave the navigation stack as it was.
    QCOMPARE(nav->topViewController(), mute);
}

TESSALY_TEST_MAIN(TestDemoScreen)
#include "tst_demoscreen.moc"
