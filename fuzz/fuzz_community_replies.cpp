// The replies of the chat and community screens: the chat backup of
// "MobileQueryMessage" (a percent-encoded return code), and the portfolio
// list ("items") and portfolio detail (one object) of the community pages,
// whose return codes are plain JSON.
#include "FuzzSupport.h"

#include "TYPortfolioService.h"
#include "TYSyncService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QJsonValue chat = TYSyncService::parseResponseString(QString::fromUtf8(bytes));
    TYSyncService::parseChatSyncResponse(chat[QLatin1String("customerService")]);

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QJsonObject reply = doc.object();
        TYPortfolioService::parsePortfolioListString(reply.value(QLatin1String("items")));
        TYPortfolioService::parsePortfolioListString(QJsonArray{reply});
    } else if (doc.isArray()) {
        TYPortfolioService::parsePortfolioListString(doc.array());
    }
    return 0;
}
