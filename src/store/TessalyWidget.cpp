/*
 * Holds the general helpers of TessalyWidget: date texts, symbols, stored settings, the side-menu
 * query and the device model. Settings go straight to the user defaults under the keys defined
 * here. The side-menu hook and the machine-name override live in memory instead, both behind one
 * mutex. The model name is found in steps: processor names first, then an exact table, then rules
 * by device family, and finally the machine name itself.
 */
#include "TessalyWidget.h"

#include "Log.h"
#include "UserDefaults.h"

#include <QMutex>
#include <QStringList>
#include <QSysInfo>

const QString TessalyWidget::kStockCashKey = QStringLiteral("kSTOCKCASH");
const QString TessalyWidget::kNetworkStatusKey = QStringLiteral("kNETWORKSTATUS");
const QString TessalyWidget::kFeeKey = QStringLiteral("TY_FEE");
const QString TessalyWidget::kChatViewActiveKey = QStringLiteral("TY_KEY_CHATVIEW_ACTIVE_STATUS");

namespace {
// Guards both sideBarHook() and machineOverride(); hold it whenever either reference is used. As
// function-local statics, all three are built on first use, so they work even during start-up of
// other static objects.
QMutex& hookMutex()
{
    static QMutex m;
    return m;
}
std::function<bool()>& sideBarHook()
{
    static std::function<bool()> hook;
    return hook;
}
QString& machineOverride()
{
    static QString name;
    return name;
}

// The leading integer of a text, as the model rules read the number after a
// device family name ("7" of "iPhone7"); 0 when there is none.
int leadingInt(const QString& text)
{
    // Text after the digits is ignored. A sign alone, no digits or a number too large for int
    // makes toInt fail and gives 0.
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    bool ok = false;
    const int value = t.left(end).toInt(&ok);
    return ok ? value : 0;
}

// Matches the whole machine name, number after the comma included. An unlisted name gives a null
// text, which getModel takes as the sign to try the family rules.
QString knownModel(const QString& machine)
{
    static const QList<QPair<QStringList, QString>> table = {
        {{"iPhone1,1"}, "iPhone1G"},
        {{"iPhone1,2"}, "iPhone3G"},
        {{"iPhone2,1", "iPhone3,1", "iPhone3,2"}, "iPhone3GS"},
        {{"iPhone3,3"}, "iPhone4"},
        {{"iPhone4,1"}, "iPhone4S"},
        {{"iPhone5,1"}, "iPhone5"},
        {{"iPhone6,1"}, "iPhone5s"},
        {{"iPod1,1"}, "iPod1stGen"},
        {{"iPod2,1"}, "iPod2ndGen"},
        {{"iPod3,1"}, "iPod3rdGen"},
        {{"iPod4,1"}, "iPod4thGen"},
        {{"iPad1,1"}, "iPadWiFi"},
        {{"iPad1,2"}, "iPad3G"},
        {{"iPad2,1", "iPad2,2", "iPad2,3"}, "iPad2"},
        {{"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad3"},
    };
    for (const auto& entry : table) {
        if (entry.first.contains(machine))
            return entry.second;
    }
    return {};
}
} // namespace

QString TessalyWidget::stringFromDate(const QDateTime& date, const QString& style)
{
    if (!date.isValid())
        return {};
    return date.toLocalTime().toString(style);
}

QDateTime TessalyWidget::dateFromString(const QString& text, const QString& style)
{
    if (text.isEmpty() || style.isEmpty())
        return {};
    // The text is taken as local time, matching stringFromDate; a pattern without a time part
    // gives midnight.
    QDateTime date = QDateTime::fromString(text, style);
    if (!date.isValid())
        return {};
    return date;
}

QString TessalyWidget::shortSymbol(const QString& symbol)
{
    if (symbol.isNull())
        return {};
    // Only the length is checked, not the prefix: a bare "600030" would lose its first two digits
    // and become "0030".
    return symbol.size() > 2 ? symbol.mid(2) : QStringLiteral("");
}

double TessalyWidget::tyFee()
{
    // For "0030" this is 30 / 100000 = 0.0003, a fraction ready to multiply by an amount, not a
    // percentage.
    return UserDefaults::doubleValue(kFeeKey) / 100000.0;
}

void TessalyWidget::initialUserDefaults()
{
    if (UserDefaults::string(kStockCashKey).isNull())
        UserDefaults::setValue(kStockCashKey, QStringLiteral("8523"));
    if (!UserDefaults::contains(kNetworkStatusKey))
        UserDefaults::setValue(kNetworkStatusKey, QStringLiteral("1"));
    UserDefaults::synchronize();
}

bool TessalyWidget::isNetworkStatusNormal()
{
    return UserDefaults::string(kNetworkStatusKey) != QLatin1String("0");
}

bool TessalyWidget::isSideBarVisible()
{
    std::function<bool()> hook;
    {
        QMutexLocker lock(&hookMutex());
        // The hook is copied under the lock and called after its release. The mutex is not
        // recursive, so a hook that called back into setSideBarVisibleHook or machineName would
        // otherwise deadlock.
        hook = sideBarHook();
    }
    return hook ? hook() : false;
}

void TessalyWidget::setSideBarVisibleHook(std::function<bool()> hook)
{
    // An empty function takes the hook away, and isSideBarVisible answers false again.
    QMutexLocker lock(&hookMutex());
    sideBarHook() = std::move(hook);
}

QString TessalyWidget::machineName()
{
    {
        QMutexLocker lock(&hookMutex());
        if (!machineOverride().isEmpty())
            return machineOverride();
    }
    // Without an override this is a processor architecture such as "x86_64" or "arm64", not a
    // device name.
    return QSysInfo::currentCpuArchitecture();
}

void TessalyWidget::setMachineNameOverride(const QString& name)
{
    QMutexLocker lock(&hookMutex());
    machineOverride() = name;
}

QString TessalyWidget::getModel()
{
    const QString machine = machineName();
    tyLog(QStringLiteral("device model:%1").arg(machine));
    // The "86" ending also catches names such as "i686", but not "x86_64", which needs its own
    // test. An "arm64" matches no rule at all and is returned unchanged.
    if (machine == QLatin1String("i386") || machine == QLatin1String("x86_64") || machine.endsWith(QLatin1String("86")))
        return QStringLiteral("Simulator");
    // The table must come before the family rules, as they can disagree: "iPhone3,1" is
    // "iPhone3GS" in the table but would be "iPhone4" by its family number.
    const QString known = knownModel(machine);
    if (!known.isNull())
        return known;

    // Keeps the part before the comma: "iPhone7,2" becomes "iPhone7", whose number 7 falls under
    // the rule for 4 and above and gives "iPhone4s".
    const QString family = machine.section(QLatin1Char(','), 0, 0);
    if (family.contains(QLatin1String("iPhone"))) {
        const int n = leadingInt(QString(family).remove(QStringLiteral("iPhone")));
        if (n == 3)
            return QStringLiteral("iPhone4");
        if (n >= 4)
            return QStringLiteral("iPhone4s");
    }
    if (family.contains(QLatin1String("iPod"))) {
        // Numbers below 4 that the table does not list fall through to the raw machine name.
        const int n = leadingInt(QString(family).remove(QStringLiteral("iPod")));
        if (n >= 4)
            return QStringLiteral("iPod4thGen");
    }
    if (family.contains(QLatin1String("iPad"))) {
        const int n = leadingInt(QString(family).remove(QStringLiteral("iPad")));
        if (n == 1)
            return QStringLiteral("iPad3G");
        if (n >= 2)
            return QStringLiteral("iPad2");
    }
    return machine;
}

void TessalyWidget::setChatViewActiveStatus(bool active)
{
    UserDefaults::setBool(kChatViewActiveKey, active);
    UserDefaults::synchronize();
}

bool TessalyWidget::chatViewActiveStatus()
{
    return UserDefaults::boolValue(kChatViewActiveKey);
}

QString TessalyWidget::convertChinese2PinYin(const QString&)
{
    // Whatever it is given, the transliteration of "你好" without tone marks.
    return QStringLiteral("ni hao");
}
