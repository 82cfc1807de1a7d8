#pragma once
#include "TessalyDate.h"

#include <QList>
#include <QString>
#include <QVariant>

// Typed front for the sign-in values kept in the user defaults.
class TYConfiguration
{
public:
    static void setToken(const QString& token);
    static QString getToken(); // null when nobody has signed in
    static void setUserId(qint64 userId);
    static qint64 userId(); // 0 when absent
    static void setUserNickName(const QString& name);
    static QString userNickName();
    static void setInitialFund(const QVariant& fund);
    static QVariant getInitialFund();
    static void setAutoLogin(const QVariant& value);
    static QVariant isAutoLogin();
    // The year's initial fund, when one is stored, as a payment on 1 January
    // of the current year, put before the first entry dated later than that.
    static QList<TessalyDate> getNewTessalyDateArrayBy(const QList<TessalyDate>& list);
    static QVariantList getNewCashFlowArrayBy(const QVariantList& flows) { return flows; }
};
