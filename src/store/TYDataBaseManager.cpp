#include "TYDataBaseManager.h"

#include "Bundle.h"
#include "Log.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

const QString TYDataBaseManager::kDatabaseFileName = QStringLiteral("tessaly.sqlite");
const QString TYDataBaseManager::kOpenFailedLine = QStringLiteral("Failed to open database");
const QString TYDataBaseManager::kOpenFailedErrorLine = QStringLiteral("ERROR: Failed to open database");

namespace {
QString deltaSuccessLine(int n)
{
    switch (n) {
    case 1:
        return QStringLiteral("Create table ty_profit_data successfully.");
    case 2:
        return QStringLiteral("Create table ty_watchlist successfully.");
    case 3:
        return QStringLiteral("Create table ty_positioin_history successfully.");
    case 4:
        return QStringLiteral("add fake column to ty_invest successfully.");
    case 5:
        return QStringLiteral("add table ty_remote_notify successfully.");
    default:
        return QStringLiteral("delta %1 excute successfully.").arg(n);
    }
}

// Null when the script is missing, unreadable or not valid UTF-8.
QString readScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}
} // namespace

namespace {
// The start-up preparation under way, if any. Never destroyed: a thread
// still joinable when statics are destroyed would end the process.
struct Preparation
{
    std::mutex mutex;
    std::condition_variable ended;
    std::thread thread; // joinable from its start until a waiter joins it
    bool running = false;
};

Preparation& preparation()
{
    static Preparation* p = new Preparation;
    return *p;
}

void waitForPreparationAtExit()
{
    TYDataBaseManager::waitForPreparation();
}
} // namespace

void TYDataBaseManager::prepareInBackground()
{
    // An earlier launch in this process (tests launch more than once) ends first.
    waitForPreparation();
    const auto steps = [] {
        createEditableCopyOfDatabaseIfNeeded();
        performDatabaseDelta();
    };
    Preparation& p = preparation();
    bool started = false;
    if (QCoreApplication::instance()) {
        // Made under the lock, so the steps' own waits, which take it first,
        // find their thread in place.
        std::lock_guard lock(p.mutex);
        try {
            p.thread = std::thread([&p, steps] {
                steps();
                {
                    std::lock_guard own(p.mutex);
                    p.running = false;
                }
                p.ended.notify_all();
            });
            p.running = started = true;
        } catch (const std::system_error&) {
        }
    }
    if (!started) {
        // Without an application, or without a thread to be had, the steps
        // run here, as they used to.
        steps();
        return;
    }
    // Where the application ends without the program's own wait, the
    // scripts are still never cut short.
    qRemovePostRoutine(waitForPreparationAtExit);
    qAddPostRoutine(waitForPreparationAtExit);
}

void TYDataBaseManager::waitForPreparation()
{
    Preparation& p = preparation();
    std::unique_lock lock(p.mutex);
    if (p.thread.get_id() == std::this_thread::get_id())
        return;
    p.ended.wait(lock, [&p] { return !p.running; });
    if (p.thread.joinable()) {
        std::thread finished = std::move(p.thread);
        lock.unlock();
        finished.join();
    }
}

QString TYDataBaseManager::bundleRootPath()
{
    return Bundle::resourcePath();
}

QString TYDataBaseManager::documentRootPath()
{
    return Bundle::documentsPath();
}

std::unique_ptr<TYDatabase> TYDataBaseManager::dataBaseConnectionWithFileName(const QString& name)
{
    waitForPreparation();
    return std::make_unique<TYDatabase>(QDir(documentRootPath()).filePath(name));
}

QString TYDataBaseManager::deltaFlagKey(int n)
{
    switch (n) {
    case 1:
        return QStringLiteral("delta1IsExcuted");
    case 2:
        return QStringLiteral("delta2IsExcuted");
    case 3:
        return QStringLiteral("delta3IsExcuted");
    case 4:
        return QStringLiteral("fakdelta4IsExcutedeAdded");
    case 5:
        return QStringLiteral("addRemoteMsgTableExcuted");
    default:
        if (n >= 6 && n <= kDeltaCount)
            return QStringLiteral("delta%1IsExcuteded").arg(n);
        return {};
    }
}

void TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded()
{
    waitForPreparation();
    // The book is personal financial data: the folder and the file are the
    // owner's alone, also for an installation made before this was so.
    // SQLite gives its journal files the mode of the database file.
    const QString folder = documentRootPath();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString target = QDir(folder).filePath(kDatabaseFileName);
    if (QFileInfo::exists(target)) {
        QFile::setPermissions(target, fileMode);
        tyLog(QStringLiteral("Return. File already exists at: %1").arg(target));
        return;
    }
    const QString source = QDir(bundleRootPath()).filePath(kDatabaseFileName);
    tyLog(QStringLiteral("Copy file, from: %1").arg(source));
    tyLog(QStringLiteral("Copy file, to: %1").arg(target));

    // Written beside the target and renamed into place only when complete:
    // a half-written or empty file would block every later copy, because an
    // existing file is never replaced.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        tyLog(QStringLiteral("Failed to copy file. %1").arg(in.errorString()));
        return;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || bytes.isEmpty()) {
        tyLog(QStringLiteral("Failed to copy file. %1").arg(bytes.isEmpty() ? QStringLiteral("the bundle's database file is empty") : in.errorString()));
        return;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(fileMode) || out.write(bytes) != bytes.size()
        || !out.commit()) {
        tyLog(QStringLiteral("Failed to copy file. %1").arg(out.errorString()));
        out.cancelWriting();
        return;
    }
}

std::unique_ptr<TYDatabase> TYDataBaseManager::openConnection()
{
    return openConnection(kOpenFailedLine);
}

std::unique_ptr<TYDatabase> TYDataBaseManager::openConnection(const QString& openFailedLine)
{
    auto db = connection();
    if (!db->open()) {
        tyLog(openFailedLine);
        return nullptr;
    }
    return db;
}

namespace {
void logFailedStatement(const QString& sql)
{
    tyLog(QStringLiteral("ERROR WHEN EXCUTE: %1").arg(sql));
}
} // namespace

bool TYDataBaseManager::executeUpdate(const QString& sql, const QVariantList& args)
{
    return executeUpdate(sql, args, CallLog{});
}

bool TYDataBaseManager::executeUpdate(const QString& sql, const QVariantList& args, const CallLog& log)
{
    auto db = openConnection(log.openFailed);
    if (!db)
        return false;
    // The values stay bound, never formatted into what runs; only the log
    // lines are written out with them.
    if (log.statement)
        tyLog(log.withValues ? db->expandedStatement(sql, args) : sql);
    const bool ok = db->executeUpdate(sql, args);
    if (!ok && log.failedStatement)
        logFailedStatement(log.withValues ? db->lastFailedStatement() : sql);
    db->close();
    return ok;
}

bool TYDataBaseManager::executeUpdate(TYDatabase& db, const QString& sql, const QVariantList& args)
{
    const bool ok = db.executeUpdate(sql, args);
    if (!ok)
        logFailedStatement(db.lastFailedStatement());
    return ok;
}

std::unique_ptr<TYResultSet> TYDataBaseManager::executeQuery(TYDatabase& db, const QString& sql,
                                                           const QVariantList& args, const CallLog& log)
{
    auto rs = db.executeQuery(sql, args);
    if (!rs && log.failedStatement)
        logFailedStatement(log.withValues ? db.lastFailedStatement() : sql);
    return rs;
}

bool TYDataBaseManager::forEachRow(const QString& sql, const QVariantList& args,
                                   const std::function<void(const TYResultSet&)>& onRow)
{
    return forEachRow(sql, args, onRow, CallLog{});
}

bool TYDataBaseManager::forEachRow(const QString& sql, const QVariantList& args,
                                   const std::function<void(const TYResultSet&)>& onRow, const CallLog& log)
{
    auto db = openConnection(log.openFailed);
    if (!db)
        return false;
    auto rs = db->executeQuery(sql, args);
    if (!rs) {
        if (log.failedStatement)
            logFailedStatement(log.withValues ? db->lastFailedStatement() : sql);
        return false;
    }
    while (rs->next())
        onRow(*rs);
    rs->close();
    db->close();
    return true;
}

bool TYDataBaseManager::alterRepository(const QString& sql)
{
    return executeUpdate(sql, {}, {.failedStatement = false});
}

void TYDataBaseManager::performDatabaseDelta()
{
    waitForPreparation();
    // The scripts of a first launch share one connection, opened when the
    // first pending script runs: a connection per statement costs an open, a
    // checkpoint and their disk syncs each time. Every statement still
    // commits on its own, before the script's flag is written, so a crash
    // between scripts leaves each flag telling what the database holds.
    std::unique_ptr<TYDatabase> shared;
    bool sharedTried = false;
    const auto run = [&](const QString& sql) {
        if (!sharedTried) {
            sharedTried = true;
            shared = connection();
            if (!shared->open())
                shared.reset();
        }
        // Without a connection each statement tries (and logs) on its own, as before.
        return shared ? shared->executeUpdate(sql) : alterRepository(sql);
    };
    for (int n = 1; n <= kDeltaCount; ++n) {
        const QString flag = deltaFlagKey(n);
        if (UserDefaults::boolValue(flag))
            continue;
        const QString path = Bundle::pathForResource(QStringLiteral("delta_%1").arg(n), QStringLiteral("sql"));
        if (path.isNull())
            continue;
        const QString text = readScript(path);
        if (text.isNull())
            continue;
        // Every ";" ends a statement; what follows the last one is never run.
        const QStringList pieces = text.split(QLatin1Char(';'));
        if (pieces.size() < 2)
            continue;
        bool last = false;
        for (int i = 0; i + 1 < pieces.size(); ++i)
            last = run(pieces.at(i));
        if (!last)
            continue;
        tyLog(deltaSuccessLine(n));
        UserDefaults::setBool(flag, true);
        UserDefaults::synchronize();
    }
}
