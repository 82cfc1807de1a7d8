#pragma once
#include "TYDatabase.h"

#include <QString>
#include <memory>

// The one database file of the app: the first-launch copy from the bundle, a
// fresh connection per call for the table services, and the schema scripts
// "delta_1" to "delta_15", each run once in the life of an installation.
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

    static void createEditableCopyOfDatabaseIfNeeded();
    static void performDatabaseDelta();
    // Runs one statement on its own connection; false when the database
    // cannot be opened or the statement fails.
    static bool alterRepository(const QString& sql);

    // The user-defaults flag of schema script n (1 to 15); null outside that range.
    static QString deltaFlagKey(int n);

    static const QString kDatabaseFileName;
    static constexpr int kDeltaCount = 15;
};
