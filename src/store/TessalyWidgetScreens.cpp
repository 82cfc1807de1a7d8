/*
 * Builds the navigation-bar buttons and the background that screens share, and takes pictures of
 * the key window. The side-menu and back buttons look up their handler on the screen by method
 * name at the moment of the tap, through one helper that copes with a screen already gone; the
 * save button instead runs whatever function its caller hands over. The picture methods all start
 * from the key window and give a null image when there is none. Registering an observer for
 * rotation also switches on the device's orientation events.
 */
#include "TessalyWidget.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Color.h"
#include "Device.h"
#include "EdgeInsets.h"
#include "Images.h"
#include "Label.h"
#include "Log.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "Screen.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QMetaObject>
#include <QPointer>

namespace {
// Screens answer the shared buttons by name, as any screen may offer them.
void invokeOnScreen(const QPointer<ViewController>& screen, const char* method)
{
    // A QPointer turns null when its object is destroyed, so a tap that outlives the screen ends
    // here.
    if (!screen)
        return;
    // The method must be a slot or Q_INVOKABLE of the screen; otherwise invokeMethod returns false
    // and the tap is only logged. The direct connection runs it before this call returns.
    if (!QMetaObject::invokeMethod(screen.data(), method, Qt::DirectConnection))
        tyLog(QStringLiteral("%1 does not answer %2").arg(QString::fromLatin1(screen->metaObject()->className()),
                                                         QString::fromLatin1(method)));
}
} // namespace

void TessalyWidget::configLeftBarButtonItem(ViewController* screen)
{
    if (!screen)
        return;
    const Image icon = Images::named(QStringLiteral("icon_side_nav.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setImage(icon, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    // The lambda keeps a guarded pointer, not the raw one, so that the helper can tell when the
    // screen has been deleted.
    QPointer<ViewController> target(screen);
    button->addTarget(screen, [target] { invokeOnScreen(target, "showRevealController"); }, Control::TouchUpInside);
    screen->navigationItem()->setLeftBarButtonItem(new BarButtonItem(button));
}

BarButtonItem* TessalyWidget::wrapBackButtonForTarget(ViewController* screen)
{
    const Image pressed = Images::named(QStringLiteral("btn_back_press.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), pressed.size()));
    button->setBackgroundImage(Images::named(QStringLiteral("btn_back.png")), Control::Normal);
    button->setBackgroundImage(pressed, Control::Highlighted);
    button->setTitle(QStringLiteral("返回"), Control::Normal);
    button->setTitle(QStringLiteral("返回"), Control::Highlighted);
    QFont font = button->titleLabel()->font();
    // A QFont is sized in pixels or in points and reports -1 for the other, so the title shrinks
    // by one in whichever unit is set. The test against 1 keeps the size above zero: 15 pixels
    // become 14, a size of 1 stays.
    if (font.pixelSize() > 1)
        font.setPixelSize(font.pixelSize() - 1);
    else if (font.pointSizeF() > 1)
        font.setPointSizeF(font.pointSizeF() - 1);
    button->titleLabel()->setFont(font);
    button->setContentHorizontalAlignment(Qt::AlignHCenter);
    button->setTitleEdgeInsets(EdgeInsets {0, 5, 0, 0});
    // Without a screen the button is still built and returned, but has no tap handler.
    if (screen) {
        QPointer<ViewController> target(screen);
        button->addTarget(screen, [target] { invokeOnScreen(target, "handleBackButtonTapped"); }, Control::TouchUpInside);
    }
    return new BarButtonItem(button);
}

Button* TessalyWidget::makeSaveButton(QObject* receiver, std::function<void()> onTap)
{
    const Image icon = Images::named(QStringLiteral("icon_save_nav.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), icon.size()));
    button->setImage(icon, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav.png")), Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    button->addTarget(receiver, std::move(onTap), Control::TouchUpInside);
    return button;
}

void TessalyWidget::configBaseViewBackgroundColor(ViewController* screen)
{
    if (!screen)
        return;
    screen->view()->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
}

QImage TessalyWidget::uikitScreenshot()
{
    Window* window = Window::keyWindow();
    return window ? window->screenshot() : QImage();
}

QImage TessalyWidget::takeScreenshot()
{
    return uikitScreenshot();
}

QImage TessalyWidget::snapshotCurrentScreen()
{
    Window* window = Window::keyWindow();
    if (!window)
        return {};
    const QSize size(int(Screen::bounds().width()), int(Screen::bounds().height()));
    QImage shown = window->screenshot();
    // The shot may hold several pixels per point. At ratio 1 it is measured in plain pixels and
    // brought to the screen's size in points: a 640 x 960 shot of a 320 x 480 screen comes out as
    // 320 x 480.
    shown.setDevicePixelRatio(1.0);
    if (shown.size() != size)
        shown = shown.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shown.convertToFormat(QImage::Format_RGBA8888);
}

void TessalyWidget::registOrientationChangeNotification(QObject* observer)
{
    if (!observer)
        return;
    Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    NotificationCenter::defaultCenter()->addObserver(observer, "orientationChanged",
                                                     QString::fromLatin1(Device::OrientationDidChangeNotification),
                                                     Device::currentDevice());
}
