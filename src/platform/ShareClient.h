#pragma once
#include "ShareContent.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class ShareMenu;

// The social share client. Its menu is a layer in the key window offering
// the registered targets; on this platform a chosen target saves the image
// into the user's pictures folder and copies the text to the clipboard.
// Keys and ids are the caller's, read from the configuration ("shareApiKey",
// "wechatAppId", "weiboAppKey", "qqAppId").
class ShareClient
{
public:
    enum Result { Shared = 0, Failed = 1, Cancelled = 2 };
    enum ErrorCode { NoPicturesFolder = 1, ImageNotWritten = 2, NoWindow = 3 };
    // result, the chosen service's display name (null when cancelled), the
    // response ("path" of the saved image, "text"), the error of a failure.
    using Completion = std::function<void(int result, const QString& serviceName, const QVariantMap& response,
                                          const ShareError& error)>;

    // The targets, in the order given; unknown names are logged and left out.
    static void registerApp(const QString& apiKey, const QStringList& platforms);
    static void connectWeChat(const QString& appId);
    static void connectWeibo(const QString& appKey);
    static void connectQQ(const QString& appId);
    static bool isRegistered();
    // What the last registration and connections were given.
    static QString apiKey();
    static QString weChatAppId();
    static QString weiboAppKey();
    static QString qqAppId();
    // No other application hands a URL back here: always false.
    static bool handleOpenURL(const QUrl& url);
    // Closes an open menu (reporting a cancel) and forgets the registration.
    static void end();

    // A menu already open is cancelled first. menuStyle and orientations are
    // kept for the caller's sake: the menu follows the window it opens in.
    static void showShareMenu(const ShareContent& content, int menuStyle, int orientations, Completion completion);
    static ShareMenu* currentMenu();

    // Targets the menu offers: the registered ones, else every known one.
    static QStringList targets();
    static QStringList knownTargets();
    static QString displayName(const QString& platform);

    // Where a share saves its image.
    static QString picturesFolder();

    // Used by the menu.
    static void finish(ShareMenu* menu, const QString& platform);
    static void cancel(ShareMenu* menu);
};
