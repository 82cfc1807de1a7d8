// The one-time upload of the older holdings book, a class method of
// TYDataBaseManager kept beside the database manager's own file.
#include "TYDataBaseManager.h"

#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYInvestmentService.h"
#include "TYPositionImporter.h"
#include "TYSyncService.h"
#include "TYUnansweredPost.h"

#include <QStringList>

// True means only that the request was handed to the service; whether the upload succeeded is
// learnt by the delegate.
bool TYDataBaseManager::performDataImportTask(QObject* delegate)
{
    const QList<TYTransactionEntity> trades =
        TYPositionImporter::wrapImportList(TYInvestmentService::allInvestmentEntriesWithStatus(1));
    if (trades.isEmpty())
        return false;

    QStringList items;
    for (const TYTransactionEntity& trade : trades)
        items.append(TYSyncService::convertEntity2JSON(trade));
    // Two trades A and B give {"pfid":1,"items":[A,B]}. The items are joined on after arg() has
    // run, so a "%1" inside a trade's own text is not taken for a placeholder.
    const QString body = QStringLiteral("{\"pfid\":%1,\"items\":").arg(1) + QLatin1Char('[')
        + items.join(QLatin1Char(',')) + QStringLiteral("]}");

    auto* service = new TYHttpService();
    TYUnansweredPost(TYUnansweredPost::kImport).willPost(body, service);
    service->setDelegate(delegate);
    service->sendRequest(kTYServiceURL(), TYUnansweredPost::kImport, body,
                         TYConfiguration::getToken(), 3.0);
    return true;
}
