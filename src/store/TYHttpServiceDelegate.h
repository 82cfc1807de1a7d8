#pragma once
#include <QString>

class TYHttpService;

// The one callback of the request gateway. A sender implements it next to
// QObject; a sender that does not implement it is never called.
class TYHttpServiceDelegate
{
public:
    virtual ~TYHttpServiceDelegate() = default;
    // returnCode: the reply's "returnCode" (null when absent), or
    // "REQUEST_TIMEOUT_ERROR" after a transport failure.
    virtual void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                     const QString& operation, bool success) = 0;
};
