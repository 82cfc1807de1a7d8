#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

class TYDatabase;

// Small jobs shared by every screen and several services: dates by pattern,
// symbols, the commission rate, the network flag, the device model and the
// chat-screen flag. No state of its own: what it keeps lives in the user
// defaults.
class BarButtonItem;
class Button;
class QObject;
class ViewController;

class TessalyWidget
{
public:
    // ---- dates ---------------------------------------------------------------
    // Patterns such as "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd" or "yyyyMMdd", in
    // local time. Each call stands alone, so the return calculation's thread
    // may call them too. Callers pass Clock::now() for "now".
    static QString stringFromDate(const QDateTime& date, const QString& style);
    // Invalid when the text does not fit the pattern.
    static QDateTime dateFromString(const QString& text, const QString& style);

    // ---- symbols and settings ------------------------------------------------
    // The symbol without its two-letter market prefix ("sh600030" -> "600030");
    // empty for a shorter text, null for a null one.
    static QString shortSymbol(const QString& symbol);
    // The commission rate: "TY_FEE" ("0030" is 0.03 %) divided by 100000.
    static double tyFee();
    // Start-up defaults: "kSTOCKCASH" "8523" and "kNETWORKSTATUS" "1", each
    // only when nothing is stored there.
    static void initialUserDefaults();
    // False only while "kNETWORKSTATUS" holds "0".
    static bool isNetworkStatusNormal();

    // ---- side menu -----------------------------------------------------------
    // Whether the side menu is showing; asked of the hook the shell installs
    // (false while there is none).
    static bool isSideBarVisible();
    static void setSideBarVisibleHook(std::function<bool()> hook);

    // ---- device --------------------------------------------------------------
    // The device model name sent with every synchronisation and registration.
    static QString getModel();
    // The machine name getModel() reads; a non-empty override replaces the
    // system's value (tests, and anyone reporting another model).
    static QString machineName();
    static void setMachineNameOverride(const QString& name);

    // ---- chat screen ---------------------------------------------------------
    static void setChatViewActiveStatus(bool active);
    static bool chatViewActiveStatus();

    static QString convertChinese2PinYin(const QString& text);

    // ---- synchronous remote command (TessalyWidgetRemote.cpp) ----------------
    // Posts "p1=<p1 percent-encoded>&p2=<p2 as ASCII>" to the URL exactly as
    // given and blocks until the reply (read as UTF-8) or the time-out, in
    // clock seconds; a cached reply is taken where there is one. A failed
    // transfer throws TYIOException; an HTTP error status is a reply.
    static QString SendRemoteCommand(const QString& url, const QString& p1, const QString& p2, double timeout);

    // ---- screen helpers (TessalyWidgetScreens.cpp) ------------------------------
    // The side-menu button as the screen's left bar item; a tap invokes the
    // screen's Q_INVOKABLE showRevealController().
    static void configLeftBarButtonItem(ViewController* screen);
    // The shared "返回" button; a tap invokes the screen's Q_INVOKABLE
    // handleBackButtonTapped(). The caller installs the item.
    static BarButtonItem* wrapBackButtonForTarget(ViewController* screen);
    // The forms' save button ("icon_save_nav.png" on the bar button
    // background); onTap runs on a tap while receiver lives. The caller
    // installs it as the right bar item.
    static Button* makeSaveButton(QObject* receiver, std::function<void()> onTap);
    // The patterned "bg.png" background on the screen's view.
    static void configBaseViewBackgroundColor(ViewController* screen);
    // Everything on the screen, overlays and presented layers included.
    static QImage uikitScreenshot();
    static QImage takeScreenshot();
    // What the screen shows now, as an RGBA image of the screen's size in
    // points with its rows top to bottom; null when no window is shown.
    static QImage snapshotCurrentScreen();
    // Device orientation changes reach the observer's Q_INVOKABLE
    // orientationChanged(const Notification&) until it is destroyed.
    static void registOrientationChangeNotification(QObject* observer);

    // ---- demo data (TessalyWidgetDemo.cpp) -------------------------------------
    // True while "fakeRemoved" is not set.
    static bool shouldRemoveFakePositioning();
    // True when there are live legacy holdings and every one is a demo row.
    static bool shouldShowMask();
    // The same over the live cash flows.
    static bool shouldShowMaskForCashView();
    // True while neither "fakeRemoved" nor "hideMask" is set.
    static bool hasMask();
    // True once the book is the user's own: the demo holdings were retired
    // ("fakeRemoved"), or the synced book holds holdings, live or sold (the
    // home retires the demo holdings then). From then on the demo cash flows
    // enter no figure. The second form reads on the caller's connection.
    static bool isBookReal();
    static bool isBookReal(TYDatabase& db);
    // True while "fakeRemoved" is not set, then only on the day it was set.
    static bool shouldRefreshHistoryXirr();

    static const QString kFakeRemovedKey;
    static const QString kFakeRemovedDateKey;
    static const QString kHideMaskKey;

    static const QString kStockCashKey;
    static const QString kNetworkStatusKey;
    static const QString kFeeKey;
    static const QString kChatViewActiveKey;
};
