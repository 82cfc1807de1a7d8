#include "TYSyncOwed.h"

#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYSyncService.h"

#include <QUuid>

void TYSyncOwed::owe()
{
    TYDataBaseManager::executeUpdate(QStringLiteral("replace into t_sync_owed (user_id, owed_key) values(?,?)"),
                                     {TYConfiguration::userId(), QUuid::createUuid().toString(QUuid::WithoutBraces)});
}

QString TYSyncOwed::key()
{
    const auto row = TYDataBaseManager::queryLast(
        QStringLiteral("select owed_key from t_sync_owed where user_id = ?"), {TYConfiguration::userId()},
        [](const TYResultSet& rs) { return rs.stringForColumn(QStringLiteral("owed_key")); });
    return row ? *row : QString();
}

bool TYSyncOwed::isOwed()
{
    return !key().isNull();
}

void TYSyncOwed::settle(const QString& key)
{
    if (key.isEmpty())
        return;
    TYDataBaseManager::executeUpdate(QStringLiteral("delete from t_sync_owed where user_id = ? and owed_key = ?"),
                                     {TYConfiguration::userId(), key});
}

void TYSyncOwed::keepUnderUser(qint64 userId)
{
    TYDataBaseManager::executeUpdate(QStringLiteral("update or replace t_sync_owed set user_id = ? where user_id = 0"),
                                     {userId});
}

void TYSyncOwed::syncNow()
{
    TYSyncService::sendDataSyncRequestWithDelegate(nullptr);
}
