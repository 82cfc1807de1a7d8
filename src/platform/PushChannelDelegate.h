#pragma once
#include <QString>
#include <QVariantMap>

// The push channel client's completion callback. The delegate implements it
// next to QObject.
class PushChannelDelegate
{
public:
    virtual ~PushChannelDelegate() = default;
    // method "bind": response holds "app_id", "user_id", "channel_id",
    // "error_code" (int, 0 on success) and "request_id".
    virtual void pushChannelDidFinishMethod(const QString& method, const QVariantMap& response) = 0;
};
