/*
 * Reads server replies that are JSON inside JSON: the outer object has "returnType" and
 * "returnCode", and after a successful sign-in "returnCode" is itself the text of a second object.
 * The sign-in reader parses both levels into a user, while the other two readers stop at the outer
 * one and reduce the reply to a single code.
 */
#include "TYJsonUtil.h"

#include "Log.h"
#include "TYJsonValue.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kSuccess = QStringLiteral("SUCCESS");

QJsonObject replyObject(const QString& reply)
{
    // Text that does not parse, or whose top level is an array, gives an empty object, so callers
    // need no error branch of their own.
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}
} // namespace

std::optional<TYUserInfo> TYJsonUtil::getUserByLogin(const QString& reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    const QJsonObject o = replyObject(reply);
    const QString returnType = TYJsonValue::textValue(o.value(QLatin1String("returnType")));
    const QString returnCode = TYJsonValue::textValue(o.value(QLatin1String("returnCode")));
    tyLog(QStringLiteral("returnType=%1").arg(returnType));
    if (returnType != kSuccess)
        return std::nullopt;
    // The return code carries the sign-in token: only its size is logged.
    tyLog(QStringLiteral("returnCode=(%1 characters)").arg(returnCode.size()));
    // Second parse: a return code such as {"userName":"a","tessalytoken":"t"} arrives as a string.
    // If it is not a JSON object, a user is still returned, built from absent values, so having a
    // user does not prove having a token.
    const QJsonObject user = QJsonDocument::fromJson(returnCode.toUtf8()).object();
    TYUserInfo info;
    info.setUserName(TYJsonValue::textValue(user.value(QLatin1String("userName"))));
    info.setToken(TYJsonValue::textValue(user.value(QLatin1String("tessalytoken"))));
    tyLog(QStringLiteral("userName=%1").arg(info.userName()));
    tyLog(QStringLiteral("token=%1").arg(info.token().isEmpty() ? QStringLiteral("(none)") : QStringLiteral("(received)")));
    return info;
}

QString TYJsonUtil::getReturnCodeByRegister(const QString& reply)
{
    if (reply.isEmpty())
        return QStringLiteral("error");
    const QJsonObject o = replyObject(reply);
    if (TYJsonValue::textValue(o.value(QLatin1String("returnType"))) == kSuccess)
        return kSuccess;
    const QString returnCode = TYJsonValue::textValue(o.value(QLatin1String("returnCode")));
    tyLog(QStringLiteral("returnCode=%1").arg(returnCode));
    return returnCode;
}

QString TYJsonUtil::getResultByRequestCode(const QString& reply)
{
    return getReturnCodeByRegister(reply);
}
