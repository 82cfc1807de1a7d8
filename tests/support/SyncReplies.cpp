/*
 * Prepares a signed-in book and feeds it sync replies from a fake server. The reply is scripted
 * before the request goes out, and a small delegate then passes a successful answer to the app's
 * own sync code and keeps the outcome for the waiting caller.
 */
#include "SyncReplies.h"

#include "FakeServer.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYHttpServiceDelegate.h"
#include "TYSyncService.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserDefaults.h"

namespace {
// Applies a "DataSync" reply as the screens that synchronise apply it.
class SyncApplier : public QObject, public TYHttpServiceDelegate
{
public:
    // Counts failed replies as well, so the wait ends on a failure at once and doesn't run to its
    // ceiling.
    int replies = 0;
    bool applied = false;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode, const QString&,
                                             bool success) override
    {
        ++replies;
        if (success)
            applied = TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service));
    }
};
} // namespace

void freshSignedInBook(const QString& token)
{
    // Must come first: it moves to a new HOME with empty user defaults, so settings written
    // earlier would be left behind.
    TestDatabase::installFresh();
    TYConfiguration::setToken(token);
    TYConfiguration::setUserId(3);
    UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
    UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
    UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("0"));
    TessalyWidget::setSideBarVisibleHook({});
}

void scriptSync(FakeServer& server, const QByteArray& json)
{
    server.scriptOp(QStringLiteral("DataSync"),
                    FakeReply::success(QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(json)))));
}

bool syncFromServer(FakeServer& server, const QByteArray& json)
{
    scriptSync(server, json);
    SyncApplier applier;
    TYSyncService::sendDataSyncRequestWithDelegate(&applier);
    if (!QTest::qWaitFor([&] { return applier.replies > 0; }, TESSALY_TEST_WAIT_MS))
        return false;
    return applier.applied;
}
