/*
 * Keeps one registration for the whole process and carries out what the share menu asks for: it
 * saves the image as a PNG, copies the text and reports the outcome. showShareMenu() puts a
 * ShareMenu over the key window; the menu calls back into finish() or cancel(), and both end in
 * ShareMenu::complete(), which runs the caller's completion. The key and the connection ids are
 * only stored and handed back; no step of a share here reads them.
 */
#include "ShareClient.h"

#include "Clock.h"
#include "Log.h"
#include "ShareMenu.h"
#include "Window.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// The platform id is the ASCII key used in registrations and lookups; the name is UTF-8 text for
// display and must be decoded as such.
struct Target
{
    const char* platform;
    const char* name;
};
// Every target the menu knows, in the order it shows them by default.
const Target kTargets[] = {
    {"sinaweibo", "新浪微博"}, {"qqweibo", "腾讯微博"},      {"qqdenglu", "QQ空间"}, {"kaixin", "开心网"},
    {"renren", "人人网"},      {"weixin_session", "微信好友"}, {"weixin_timeline", "微信朋友圈"},
    {"qqfriend", "QQ好友"},    {"email", "邮件"},             {"sms", "短信"},
};

// The menu is a QPointer because it schedules its own deletion when it completes; the pointer then
// clears itself.
struct ShareState
{
    bool registered = false;
    QStringList platforms;
    QString apiKey;
    QString weChatAppId;
    QString weiboAppKey;
    QString qqAppId;
    QPointer<ShareMenu> menu;
};

ShareState& state()
{
    static ShareState s;
    return s;
}

// A free name in folder for this moment's picture; never overwrites.
QString freePicturePath(const QString& folder)
{
    const QString stem = QStringLiteral("Tessaly-") + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".png");
    // The stamp is exact to the second, so a second picture within that second finds its name
    // taken and gets "-2", a third "-3".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".png");
    return path;
}
} // namespace

void ShareClient::registerApp(const QString& apiKey, const QStringList& platforms)
{
    ShareState& s = state();
    // An empty key is only logged; the registration still takes effect.
    if (apiKey.isEmpty())
        tyLog(QStringLiteral("share: registered without an API key"));
    s.registered = true;
    s.apiKey = apiKey;
    // Each registration replaces the previous list. Repeated names keep their first place: sms,
    // email, sms becomes sms, email.
    s.platforms.clear();
    const QStringList known = knownTargets();
    for (const QString& p : platforms) {
        if (!known.contains(p))
            tyLog(QStringLiteral("share: unknown target %1 left out").arg(p));
        else if (!s.platforms.contains(p))
            s.platforms.append(p);
    }
}

void ShareClient::connectWeChat(const QString& appId)
{
    // Independent of registerApp(), which leaves the connection ids alone; an empty id is stored
    // too, replacing an earlier one.
    state().weChatAppId = appId;
    if (appId.isEmpty())
        tyLog(QStringLiteral("share: WeChat connected without an app id"));
}

void ShareClient::connectWeibo(const QString& appKey)
{
    state().weiboAppKey = appKey;
    if (appKey.isEmpty())
        tyLog(QStringLiteral("share: Weibo connected without an app key"));
}

void ShareClient::connectQQ(const QString& appId)
{
    state().qqAppId = appId;
    if (appId.isEmpty())
        tyLog(QStringLiteral("share: QQ connected without an app id"));
}

QString ShareClient::apiKey()
{
    return state().apiKey;
}

QString ShareClient::weChatAppId()
{
    return state().weChatAppId;
}

QString ShareClient::weiboAppKey()
{
    return state().weiboAppKey;
}

QString ShareClient::qqAppId()
{
    return state().qqAppId;
}

bool ShareClient::isRegistered()
{
    return state().registered;
}

bool ShareClient::handleOpenURL(const QUrl& url)
{
    Q_UNUSED(url);
    return false;
}

void ShareClient::end()
{
    ShareState& s = state();
    // Cancelled before the state is cleared, so the caller's completion still sees the
    // registration in place.
    if (s.menu)
        s.menu->cancel();
    s.registered = false;
    s.platforms.clear();
    s.apiKey.clear();
    s.weChatAppId.clear();
    s.weiboAppKey.clear();
    s.qqAppId.clear();
}

QStringList ShareClient::knownTargets()
{
    QStringList out;
    for (const Target& t : kTargets)
        out.append(QString::fromLatin1(t.platform));
    return out;
}

QStringList ShareClient::targets()
{
    const ShareState& s = state();
    // The list is also empty when every registered name was unknown, and then all known targets
    // are offered.
    return s.platforms.isEmpty() ? knownTargets() : s.platforms;
}

QString ShareClient::displayName(const QString& platform)
{
    for (const Target& t : kTargets)
        if (platform == QLatin1String(t.platform))
            return QString::fromUtf8(t.name);
    // An id that is not in the table serves as its own display name.
    return platform;
}

QString ShareClient::picturesFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt returns an empty path when it cannot determine the location.
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Pictures");
    return folder;
}

void ShareClient::showShareMenu(const ShareContent& content, int menuStyle, int orientations, Completion completion)
{
    ShareState& s = state();
    // The old menu's completion runs here, before the new menu exists, and even if no window is
    // found below.
    if (s.menu)
        s.menu->cancel();
    Window* window = Window::keyWindow();
    if (!window) {
        tyLog(QStringLiteral("share: no window to show the menu in"));
        // Called directly, before showShareMenu() returns, since there is no menu to report
        // through.
        if (completion)
            completion(Failed, QString(), {}, {NoWindow, QStringLiteral("没有可显示分享菜单的窗口")});
        return;
    }
    // The menu takes the target list as it is now; a later registerApp() does not change an open
    // menu.
    auto* menu = new ShareMenu(content, menuStyle, orientations, targets(), std::move(completion));
    s.menu = menu;
    window->addOverlayLayer(menu);
}

ShareMenu* ShareClient::currentMenu()
{
    return state().menu;
}

void ShareClient::finish(ShareMenu* menu, const QString& platform)
{
    const QString name = displayName(platform);
    // A reference into the menu stays valid to the end, because complete() only schedules the
    // deletion.
    const ShareContent& content = menu->content();
    QVariantMap response;
    // The image is handled before the text, so a failed save returns with the clipboard untouched.
    // A share without an image writes no file and its response has no "path".
    if (!content.image.isNull()) {
        const QString folder = picturesFolder();
        if (!QDir().mkpath(folder)) {
            tyLog(QStringLiteral("share: the pictures folder %1 cannot be made").arg(folder));
            menu->complete(Failed, name, {}, {NoPicturesFolder, QStringLiteral("无法创建图片文件夹")});
            return;
        }
        const QString path = freePicturePath(folder);
        QSaveFile file(path);
        // QSaveFile puts the file in place only on commit(), so a failed open or encode leaves no
        // partial picture under the final name.
        const bool written = file.open(QIODevice::WriteOnly) && content.image.toImage().save(&file, "PNG") && file.commit();
        if (!written) {
            tyLog(QStringLiteral("share: the image cannot be written to %1").arg(path));
            menu->complete(Failed, name, {}, {ImageNotWritten, QStringLiteral("无法保存图片")});
            return;
        }
        response.insert(QStringLiteral("path"), path);
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(content.description);
    response.insert(QStringLiteral("text"), content.description);
    menu->complete(Shared, name, response, {});
}

void ShareClient::cancel(ShareMenu* menu)
{
    menu->complete(Cancelled, QString(), {}, {});
}
