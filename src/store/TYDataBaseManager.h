#pragma once
#include "TYDatabase.h"
#include "TYStopRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one database file of the app: the first-launch copy from the bundle, a
// fresh connection per call for the table services, and the schema scripts
// "delta_1" to "delta_18", each run once in the life of an installation.
class TYDataBaseManager
{
public:
    static QString bundleRootPath();
    static QString documentRootPath();

    // A new, not yet opened connection for the file of that name in the
    // documents folder. Every caller passes kDatabaseFileName.
    static std::unique_ptr<TYDatabase> dataBaseConnectionWithFileName(const QString& name);
    // The connection every table service uses.
    static std::unique_ptr<TYDatabase> connection() { return dataBaseConnectionWithFileName(kDatabaseFileName); }

    // How one call reports itself. A few callers have always worded an
    // unopenable database their own way, and a few have never logged a failed
    // statement; both stay as they were.
    struct CallLog
    {
        QString openFailed = kOpenFailedLine;
        bool statement = false;       // the statement text, before it runs
        bool failedStatement = true;  // "ERROR WHEN EXCUTE: <statement>"
        // Both lines show the values the statement runs with; a caller whose
        // values are the user's own private entries keeps the "?" instead.
        bool withValues = true;
    };

    // An open connection of its own, or null (and the open failure logged).
    static std::unique_ptr<TYDatabase> openConnection();
    static std::unique_ptr<TYDatabase> openConnection(const QString& openFailedLine);

    // One statement on its own connection; false when the database cannot be
    // opened or the statement fails.
    static bool executeUpdate(const QString& sql, const QVariantList& args = {});
    static bool executeUpdate(const QString& sql, const QVariantList& args, const CallLog& log);
    // One statement on a connection the caller holds open; a failure is logged.
    static bool executeUpdate(TYDatabase& db, const QString& sql, const QVariantList& args);

    // Runs one query on its own connection and hands every row to onRow;
    // false when the database cannot be opened or the query cannot be run.
    static bool forEachRow(const QString& sql, const QVariantList& args,
                           const std::function<void(const TYResultSet&)>& onRow);
    static bool forEachRow(const QString& sql, const QVariantList& args,
                           const std::function<void(const TYResultSet&)>& onRow, const CallLog& log);

    // Every row mapped to a record; empty on any failure.
    template <class Mapper>
    static auto executeQuery(const QString& sql, const QVariantList& args, Mapper&& map, const CallLog& log)
    {
        QList<std::decay_t<std::invoke_result_t<Mapper&, const TYResultSet&>>> rows;
        forEachRow(sql, args, [&](const TYResultSet& row) { rows.append(map(row)); }, log);
        return rows;
    }
    template <class Mapper>
    static auto executeQuery(const QString& sql, const QVariantList& args, Mapper&& map)
    {
        return executeQuery(sql, args, std::forward<Mapper>(map), CallLog{});
    }

    // One query on a connection the caller holds open, so that the reads of
    // one calculation share a connection instead of opening one each. Null
    // when the query cannot be run; the failure is logged as on a connection
    // of its own (the open-failure line aside: the caller opened it).
    static std::unique_ptr<TYResultSet> executeQuery(TYDatabase& db, const QString& sql, const QVariantList& args,
                                                     const CallLog& log);
    // Every row mapped to a record, on the caller's connection; empty on any
    // failure, and only the rows read so far once stop is asked.
    template <class Mapper>
    static auto executeQuery(TYDatabase& db, const QString& sql, const QVariantList& args, Mapper&& map,
                             const CallLog& log, const TYStopRequest& stop = {})
    {
        QList<std::decay_t<std::invoke_result_t<Mapper&, const TYResultSet&>>> rows;
        if (auto rs = executeQuery(db, sql, args, log)) {
            while (!stop.isAsked() && rs->next())
                rows.append(map(*rs));
        }
        return rows;
    }
    template <class Mapper>
    static auto executeQuery(TYDatabase& db, const QString& sql, const QVariantList& args, Mapper&& map)
    {
        return executeQuery(db, sql, args, std::forward<Mapper>(map), CallLog{});
    }

    // The last mapped row, where a query names one record or one value;
    // nullopt when there is none or on any failure.
    template <class Mapper>
    static auto queryLast(const QString& sql, const QVariantList& args, Mapper&& map, const CallLog& log)
    {
        const auto rows = executeQuery(sql, args, std::forward<Mapper>(map), log);
        using Row = typename std::decay_t<decltype(rows)>::value_type;
        return rows.isEmpty() ? std::optional<Row>() : std::optional<Row>(rows.last());
    }
    template <class Mapper>
    static auto queryLast(const QString& sql, const QVariantList& args, Mapper&& map)
    {
        return queryLast(sql, args, std::forward<Mapper>(map), CallLog{});
    }

    static void createEditableCopyOfDatabaseIfNeeded();
    static void performDatabaseDelta();
    // Start-up's two database steps, the first-launch copy and then the
    // pending scripts, on a thread of their own: a first launch spends most
    // of them waiting for the disk, while the window and the first screen
    // can be made. Every connection, and either step called on another
    // thread, waits until they have ended, and so does the application's
    // end. Without an application they run here and now.
    static void prepareInBackground();
    // Returns once a preparation under way has ended; at once when none is,
    // or when called by the preparation itself.
    static void waitForPreparation();
    // Runs one statement on its own connection; false when the database
    // cannot be opened or the statement fails.
    static bool alterRepository(const QString& sql);

    // Uploads the live, non-demo rows of the older holdings book once as
    // "MobileUserImportTransactions"; the reply goes to the delegate (a
    // TYHttpServiceDelegate). False, and nothing sent, when there is nothing
    // to upload. Defined in TYDataBaseManagerImport.cpp.
    static bool performDataImportTask(QObject* delegate);

    // The user-defaults flag of schema script n (1 to kDeltaCount); null outside that range.
    static QString deltaFlagKey(int n);

    static const QString kDatabaseFileName;
    static const QString kOpenFailedLine;      // "Failed to open database"
    static const QString kOpenFailedErrorLine; // "ERROR: Failed to open database"
    static constexpr int kDeltaCount = 19;
};
