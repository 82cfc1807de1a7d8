#pragma once
#include "TYUserInfo.h"

#include <QString>
#include <optional>

// Readers of a whole server reply ({"returnType", "returnCode"}) that the
// request gateway and the screens' reply handlers have replaced; nothing
// calls them.
class TYJsonUtil
{
public:
    // The user of a successful sign-in reply, its token from "tessalytoken";
    // nothing for no text, a failure, or a reply that does not parse.
    static std::optional<TYUserInfo> getUserByLogin(const QString& reply);
    // "SUCCESS" for a successful reply, else its "returnCode"; "error" for no text.
    static QString getReturnCodeByRegister(const QString& reply);
    static QString getResultByRequestCode(const QString& reply);
};
