/*
 * Keeps the sign-in values in UserDefaults, each setter and getter pair sharing one key and
 * holding no copy here, and merges the stored initial fund into a list of dated payments.
 */
#include "TYConfiguration.h"

#include "Clock.h"
#include "UserDefaults.h"

namespace {
const QString kToken = QStringLiteral("tessaly_token");
const QString kUserId = QStringLiteral("TY_KEY_USER_ID");
const QString kNickName = QStringLiteral("TY_KEY_USER_NICKNAME");
const QString kInitialFund = QStringLiteral("initialFund");
const QString kAutoLogin = QStringLiteral("is_auto_login");
} // namespace

void TYConfiguration::setToken(const QString& token)
{
    // A null string is passed on as an invalid QVariant, which keeps "no token" distinct from an
    // empty text.
    UserDefaults::setValue(kToken, token.isNull() ? QVariant() : QVariant(token));
}

QString TYConfiguration::getToken()
{
    return UserDefaults::string(kToken);
}

void TYConfiguration::setUserId(qint64 userId)
{
    UserDefaults::setValue(kUserId, QString::number(userId));
}

qint64 TYConfiguration::userId()
{
    return UserDefaults::integerValue(kUserId);
}

void TYConfiguration::setUserNickName(const QString& name)
{
    UserDefaults::setValue(kNickName, name.isNull() ? QVariant() : QVariant(name));
}

QString TYConfiguration::userNickName()
{
    return UserDefaults::string(kNickName);
}

void TYConfiguration::setInitialFund(const QVariant& fund)
{
    UserDefaults::setValue(kInitialFund, fund);
}

QVariant TYConfiguration::getInitialFund()
{
    return UserDefaults::value(kInitialFund);
}

void TYConfiguration::setAutoLogin(const QVariant& value)
{
    UserDefaults::setValue(kAutoLogin, value);
}

QVariant TYConfiguration::isAutoLogin()
{
    return UserDefaults::value(kAutoLogin);
}

QList<TessalyDate> TYConfiguration::getNewTessalyDateArrayBy(const QList<TessalyDate>& list)
{
    if (!UserDefaults::contains(kInitialFund))
        return list;
    TessalyDate newYear(Clock::today().year(), 1, 1);
    // The sign is turned: a stored fund of 1000 becomes a payment of -1000.
    newYear.setPayment(-UserDefaults::doubleValue(kInitialFund));
    const qint64 newYearDays = newYear.getBornTime();

    QList<TessalyDate> result;
    result.reserve(list.size() + 1);
    bool inserted = false;
    for (const TessalyDate& entry : list) {
        // The list must be in ascending date order. The comparison is strict, so with entries on
        // 20 December, 1 January and 5 March the fund goes between the last two; the flag keeps it
        // from being put in again before later entries.
        if (!inserted && entry.getBornTime() > newYearDays) {
            result.append(newYear);
            inserted = true;
        }
        result.append(entry);
    }
    return result;
}
