#include "TYChatEntry.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Images.h"
#include "NavigationItem.h"
#include "NumberBadge.h"
#include "TYChatService.h"
#include "TYChatViewController.h"
#include "TYConfiguration.h"
#include "TYNavViewController.h"
#include "ViewController.h"

const QString TYChatEntry::kNewChatMsgReceivedNotification = QStringLiteral("TYNewChatMsgReceivedNotification");

NumberBadge* TYChatEntry::configChatBarButton(ViewController* screen, std::function<void()> onTap)
{
    const Image plate = Images::named(QStringLiteral("bg_btn_nav.png"));
    auto* button = new Button(QRectF(QPointF(0, 0), plate.size()));
    button->setObjectName(QStringLiteral("chatButton"));
    button->setImage(Images::named(QStringLiteral("servicehead.png")), Control::Normal);
    button->setBackgroundImage(plate, Control::Normal);
    button->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    button->addTarget(screen, std::move(onTap), Control::TouchUpInside);
    // The badge hangs over the button's top-right corner. Further right, as
    // far as the button's own width, the count would pass the screen's edge
    // with the button at the bar's right margin.
    auto* badge = new NumberBadge(QRectF(plate.size().width() - 30, -10, kBadgeSize, kBadgeSize));
    badge->setObjectName(QStringLiteral("numberBadge"));
    badge->setValue(0);
    badge->setAlpha(0);
    button->setClipsToBounds(false);
    button->addSubview(badge);
    screen->navigationItem()->setRightBarButtonItem(new BarButtonItem(button));
    return badge;
}

void TYChatEntry::updateBadgeDisplay(NumberBadge* badge)
{
    if (!badge)
        return;
    const qint32 unread = TYChatService::userUnreadMsgCount(TYConfiguration::userId(), kServiceTargetId);
    badge->setValue(unread);
    badge->setAlpha(unread >= 1 ? 1 : 0);
}

void TYChatEntry::presentChat(ViewController* screen)
{
    if (!screen)
        return;
    Analytics::event(QStringLiteral("TY_EVENT_TAP_KEFU"));
    auto* chat = new TYChatViewController(QStringLiteral("TYChatViewController"));
    chat->setTargetId(kServiceTargetId);
    chat->setChatType(kServiceChatType);
    auto* nav = new TYNavViewController(chat);
    nav->setModalTransitionStyle(ViewController::CoverVertical);
    screen->presentViewController(nav, true);
}
