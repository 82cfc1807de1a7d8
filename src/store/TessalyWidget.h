#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// Small jobs shared by every screen and several services: dates by pattern,
// symbols, the commission rate, the network flag, the device model and the
// chat-screen flag. No state of its own: what it keeps lives in the user
// defaults.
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

    static const QString kStockCashKey;
    static const QString kNetworkStatusKey;
    static const QString kFeeKey;
    static const QString kChatViewActiveKey;
};
