#include "FuzzSupport.h"

#include "Endpoints.h"
#include "TYDataBaseManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir>& home()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Held open between inputs. The app opens a connection per call; when the
// last one closes, SQLite folds its journal back into the file, and doing
// that after every call would make it most of what a target measures.
std::unique_ptr<TYDatabase>& keeper()
{
    static std::unique_ptr<TYDatabase> db;
    return db;
}

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) { }

QString databasePath()
{
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

QString templatePath()
{
    return home()->filePath(QStringLiteral("prepared.sqlite"));
}

void removeDatabase()
{
    const QString path = databasePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}
} // namespace

void FuzzSupport::initialize(bool withDatabase)
{
    static int argc = 1;
    static char name[] = "tessaly-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = nullptr;
    if (app)
        return;
    qputenv("TZ", "Asia/Shanghai");
    // In memory where the machine offers it: every commit waits for its sync
    // to disk, which on a real disk would leave a few inputs a second.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    home() = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tessaly-fuzz-XXXXXX"));
    if (!home()->isValid())
        std::abort();
    const QString root = home()->path();
    for (const char* sub : {"config", "data", "cache"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    app = new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QCoreApplication::setOrganizationName(QString());
    Endpoints::reload();
    // The targets build every log line (that code is under test too); only
    // printing them would drown the fuzzer's own output.
    qInstallMessageHandler(dropMessages);
    if (!withDatabase)
        return;
    removeDatabase();
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    // Every connection is closed again, so the file alone holds the schema.
    if (!QFile::copy(databasePath(), templatePath()))
        std::abort();
    resetDatabase();
}

void FuzzSupport::resetDatabase()
{
    keeper().reset();
    removeDatabase();
    // A target that cannot reach its database would fuzz nothing but the
    // open failure: stop loudly instead.
    if (!QFile::copy(templatePath(), databasePath()))
        std::abort();
    keeper() = TYDataBaseManager::openConnection();
    if (!keeper())
        std::abort();
}

QByteArray FuzzSupport::bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
