#pragma once
#include <QString>
#include <QVariant>

// Typed front for the sign-in values kept in the user defaults.
class TYConfiguration
{
public:
    static void setToken(const QString& token);
    static QString getToken(); // null when nobody has signed in
    static void setUserId(qint32 userId);
    static qint32 userId(); // 0 when absent
    static void setUserNickName(const QString& name);
    static QString userNickName();
    static void setInitialFund(const QVariant& fund);
    static QVariant getInitialFund();
    static void setAutoLogin(const QVariant& value);
    static QVariant isAutoLogin();
    static QVariantList getNewCashFlowArrayBy(const QVariantList& flows) { return flows; }
};
