/*
 * Checks how the database file in the documents folder comes into being and is brought up to date:
 * copied from the bundle when missing, left alone when present, then changed by numbered delta
 * scripts whose success is kept as flags in UserDefaults. The usual order is
 * createEditableCopyOfDatabaseIfNeeded, then performDatabaseDelta, because the scripts need the
 * copied file and opening a connection does not create it. Results are read back from the tables,
 * the log lines, the flags and the raw bytes of the file. The resource path is shared by the whole
 * process, so tests that redirect it depend on its being set back.
 */
#include "TestEnv.h"

#include "Bundle.h"
#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYDataBaseManager.h"
#include "TestDatabase.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>

namespace {
// The path is fixed at compile time and does not follow Bundle::setResourcePath, so it still names
// the shipped file while a test uses another bundle.
QString shippedDatabase()
{
    return QStringLiteral(TESSALY_DEFAULT_BUNDLE "/tessaly.sqlite");
}

// Worked out anew at each call, since init() sets up a fresh home before each test.
QString documentsDatabase()
{
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

// A file that cannot be opened gives the same empty result as an empty one. Where that difference
// matters, the caller has to check that the file exists first.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY only returns from the function it stands in. When opening fails the test is marked as
// failed, but the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A bundle of the test's own: an initial database with one table "probe" and
// the given delta scripts.
struct OwnBundle
{
    QTemporaryDir dir;
    explicit OwnBundle(const QMap<int, QByteArray>& scripts)
    {
        // The name must be the one the copy step looks for in a bundle; the table is what the test
        // scripts write to.
        SqliteFile::exec(dir.filePath(QStringLiteral("tessaly.sqlite")), QStringLiteral("create table probe (v integer)"));
        QDir().mkpath(dir.filePath(QStringLiteral("sql")));
        // The map's key is the script's number. Numbers that are not in the map have no file at
        // all, which is a different case from an empty script.
        for (auto it = scripts.begin(); it != scripts.end(); ++it)
            writeFile(dir.filePath(QStringLiteral("sql/delta_%1.sql").arg(it.key())), it.value());
        Bundle::setResourcePath(dir.path());
    }
    // The destructor's body runs before the members are destroyed, so the resource path leaves the
    // folder before QTemporaryDir deletes it.
    ~OwnBundle() { Bundle::setResourcePath(QString()); }
};

// The permission bits as the file system holds them.
int modeOf(const QString& path)
{
    // The mask 07777 keeps the permission bits with set-id and sticky bits and drops the file
    // type. A failed stat gives -1, which no real mode can equal.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QList<qint64> probeValues()
{
    QList<qint64> values;
    // Without deletions, rowid order is the order of insertion, so the list also shows in which
    // order the script statements ran.
    for (const auto& row : SqliteFile::rows(documentsDatabase(), QStringLiteral("select v from probe order by rowid")))
        values.append(row.value(0).toLongLong());
    return values;
}
} // namespace

class TestDatabaseManager : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test function, and again around each row of
    // its _data function. No test sees the files or flags of a previous row.
    void init();
    void cleanup();

    void firstStartCopiesTheShippedFile();
    void existingFileIsNeverReplaced();
    void failedCopyLeavesNoFile_data();
    void failedCopyLeavesNoFile();
    void bookIsTheOwnersAlone_data();
    void bookIsTheOwnersAlone();

    void shippedScriptsRunOnceWithTheirFlags();
    void shippedScriptsAreSplitSafelyAndRerunnable();
    void scriptTablesHaveOneDefinition_data();
    void scriptTablesHaveOneDefinition();
    void scriptSplitting_data();
    void scriptSplitting();
    void pendingScriptRunsWholeAgain();
    void preparationRunsOnAThreadOfItsOwn();

    void shippedSchemaHasEveryServiceColumn_data();
    void shippedSchemaHasEveryServiceColumn();
    void shippedDemoRows();
    void shippedKeys();

    void unopenableDatabase();
};

void TestDatabaseManager::init()
{
    // Afterwards the documents folder holds no database. The first-start test and the test of a
    // database that cannot be opened both depend on that.
    TestEnv::freshHome();
    Bundle::setResourcePath(QString());
}

void TestDatabaseManager::cleanup()
{
    // Runs after a failed test too. A check that fails while the path points to a temporary folder
    // returns before the test's own reset.
    Bundle::setResourcePath(QString());
}

void TestDatabaseManager::firstStartCopiesTheShippedFile()
{
    // Both conditions give the byte comparison below its meaning: the source must exist, because
    // two unreadable files would compare as equal, and the target must not be there yet.
    QVERIFY(QFileInfo(shippedDatabase()).isFile());
    QVERIFY(!QFileInfo::exists(documentsDatabase()));
    LogCapture log;
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    QCOMPARE(fileBytes(documentsDatabase()), fileBytes(shippedDatabase()));
    QVERIFY(log.contains(QStringLiteral("Copy file, from: ") + shippedDatabase()));
    QVERIFY(log.contains(QStringLiteral("Copy file, to: ") + documentsDatabase()));
    QVERIFY(!log.contains(QStringLiteral("Failed to copy file.")));
    // Only the database itself lands in the documents folder.
    QCOMPARE(QDir(TYDataBaseManager::documentRootPath()).entryList(QDir::Files), QStringList{TYDataBaseManager::kDatabaseFileName});
    // Already in the write-ahead-log mode every connection asks for (the
    // header's read and write versions are 2), so the first open does not
    // convert the file in a journal transaction of its own.
    const QByteArray header = fileBytes(documentsDatabase()).left(100);
    // The size is checked first, since at(18) and at(19) need an index inside the array.
    QCOMPARE(header.size(), 100);
    QCOMPARE(int(header.at(18)), 2);
    QCOMPARE(int(header.at(19)), 2);
}

void TestDatabaseManager::existingFileIsNeverReplaced()
{
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    // The added row makes the book differ from the shipped file. Without a difference, a copy made
    // by mistake would leave the same bytes and go unnoticed.
    QVERIFY(SqliteFile::exec(documentsDatabase(), QStringLiteral("insert into t_message (content) values ('kept')")));
    const QByteArray before = fileBytes(documentsDatabase());
    QVERIFY(before != fileBytes(shippedDatabase()));

    LogCapture log;
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    QCOMPARE(fileBytes(documentsDatabase()), before);
    QVERIFY(log.contains(QStringLiteral("Return. File already exists at: ") + documentsDatabase()));
    QVERIFY(!log.contains(QStringLiteral("Copy file, from:")));

    // Even a file that is no database at all stays as it is.
    writeFile(documentsDatabase(), "not a database");
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    QCOMPARE(fileBytes(documentsDatabase()), QByteArray("not a database"));
}

void TestDatabaseManager::failedCopyLeavesNoFile_data()
{
    QTest::addColumn<QByteArray>("bundleFile"); // null: no file in the bundle
    QTest::newRow("missing in the bundle") << QByteArray();
    // QByteArray("") is empty but not null, so the test writes a file of zero bytes, while the row
    // above writes none.
    QTest::newRow("empty in the bundle") << QByteArray("");
}

void TestDatabaseManager::failedCopyLeavesNoFile()
{
    QFETCH(QByteArray, bundleFile);
    QTemporaryDir broken;
    if (!bundleFile.isNull())
        writeFile(broken.filePath(QStringLiteral("tessaly.sqlite")), bundleFile);
    Bundle::setResourcePath(broken.path());
    {
        LogCapture log;
        TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
        QVERIFY(log.contains(QStringLiteral("Failed to copy file.")));
    }
    // A leftover file, even an empty one, would count as existing at the next start, and the copy
    // would then be skipped for good.
    QVERIFY(QDir(TYDataBaseManager::documentRootPath()).entryList(QDir::Files).isEmpty());
    // Connections never create the missing file either.
    QVERIFY(!TYDataBaseManager::alterRepository(QStringLiteral("create table x (a)")));
    QVERIFY(!QFileInfo::exists(documentsDatabase()));

    // The next start copies again.
    Bundle::setResourcePath(QString());
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    QCOMPARE(fileBytes(documentsDatabase()), fileBytes(shippedDatabase()));
}

void TestDatabaseManager::bookIsTheOwnersAlone_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("first start") << false;
    QTest::newRow("installation from before, readable by all") << true;
}

void TestDatabaseManager::bookIsTheOwnersAlone()
{
    QFETCH(bool, existing);
    const QString folder = TYDataBaseManager::documentRootPath();
    // Sets up an older installation with wider rights: the file gets 0644 and the folder 0705. The
    // call below copies nothing in this case but still has to narrow both.
    if (existing) {
        QVERIFY(QFile::copy(shippedDatabase(), documentsDatabase()));
        QVERIFY(QFile::setPermissions(documentsDatabase(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    }
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(documentsDatabase()), 0600);
    // The journal SQLite writes beside it carries the same bits.
    auto db = TYDataBaseManager::openConnection();
    QVERIFY(db);
    // The connection stays open and has written something, because SQLite creates the -wal and
    // -shm files on use and normally removes them when the last connection closes.
    QVERIFY(db->executeUpdate(QStringLiteral("create table probe_mode (v integer)")));
    QVERIFY(QFileInfo::exists(documentsDatabase() + QStringLiteral("-wal")));
    QCOMPARE(modeOf(documentsDatabase() + QStringLiteral("-wal")), 0600);
    QCOMPARE(modeOf(documentsDatabase() + QStringLiteral("-shm")), 0600);
}

void TestDatabaseManager::shippedScriptsRunOnceWithTheirFlags()
{
    // The list is in script order, entry n - 1 for script n. The odd spellings are the stored
    // keys: a corrected one would not be found in existing settings, and its script would run
    // again. The loop below indexes by kDeltaCount, so a new script needs an entry here.
    const QStringList flags = {
        "delta1IsExcuted", "delta2IsExcuted", "delta3IsExcuted", "fakdelta4IsExcutedeAdded", "addRemoteMsgTableExcuted",
        "delta6IsExcuteded", "delta7IsExcuteded", "delta8IsExcuteded", "delta9IsExcuteded", "delta10IsExcuteded",
        "delta11IsExcuteded", "delta12IsExcuteded", "delta13IsExcuteded", "delta14IsExcuteded", "delta15IsExcuteded",
        "delta16IsExcuteded", "delta17IsExcuteded", "delta18IsExcuteded", "delta19IsExcuteded",
    };
    QStringList lines = {
        "Create table ty_profit_data successfully.", "Create table ty_watchlist successfully.",
        "Create table ty_positioin_history successfully.", "add fake column to ty_invest successfully.",
        "add table ty_remote_notify successfully.",
    };
    // Scripts 1 to 5 have messages of their own, listed above. From 6 on the message is built from
    // the number, for example "delta 6 excute successfully."
    for (int n = 6; n <= TYDataBaseManager::kDeltaCount; ++n)
        lines.append(QStringLiteral("delta %1 excute successfully.").arg(n));

    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    {
        LogCapture log;
        TYDataBaseManager::performDatabaseDelta();
        // A count of exactly 1 also rules out that a script reports its success twice in one run.
        for (const QString& line : lines)
            QVERIFY2(log.count(line) == 1, qPrintable(line));
    }
    for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n) {
        QCOMPARE(TYDataBaseManager::deltaFlagKey(n), flags.at(n - 1));
        QVERIFY2(UserDefaults::boolValue(flags.at(n - 1)), qPrintable(flags.at(n - 1)));
    }
    // Written through to the settings file at once.
    QVERIFY(QFile(UserDefaults::filePath()).open(QIODevice::ReadOnly));
    QVERIFY(fileBytes(UserDefaults::filePath()).contains("fakdelta4IsExcutedeAdded"));

    // A second start runs nothing: the demo rows stay retired.
    QVERIFY(SqliteFile::exec(documentsDatabase(), QStringLiteral("update ty_invest set fake = 0")));
    const QByteArray before = fileBytes(documentsDatabase());
    LogCapture log;
    TYDataBaseManager::performDatabaseDelta();
    for (const QString& line : lines)
        QVERIFY(!log.contains(line));
    QCOMPARE(SqliteFile::scalar(documentsDatabase(), QStringLiteral("select sum(fake) from ty_invest")).toInt(), 0);
    QCOMPARE(fileBytes(documentsDatabase()), before);
}

void TestDatabaseManager::shippedScriptsAreSplitSafelyAndRerunnable()
{
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    // The second pass repeats every statement on the same file, because a script whose last
    // statement failed is later run again from its start.
    for (int pass = 1; pass <= 2; ++pass) {
        for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n) {
            QFile file(Bundle::pathForResource(QStringLiteral("delta_%1").arg(n), QStringLiteral("sql")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Splits at each semicolon, as the script runner does, so a semicolon inside a literal
            // or an SQL comment would cut a statement in two and fail here.
            const QStringList pieces = QString::fromUtf8(file.readAll()).split(QLatin1Char(';'));
            QVERIFY2(pieces.size() >= 2, qPrintable(file.fileName()));
            QVERIFY2(pieces.last().trimmed().isEmpty(), "nothing may follow the last statement");
            // Leaves out the last piece, the text behind the final semicolon. "a;b;" splits into
            // "a", "b" and "", and the loop runs the first two.
            for (int i = 0; i + 1 < pieces.size(); ++i) {
                const bool ok = TYDataBaseManager::alterRepository(pieces.at(i));
                // On the first pass every statement runs; adding the column a
                // second time is the one statement allowed to fail.
                if (pass == 1 || !pieces.at(i).contains(QStringLiteral("ADD COLUMN")))
                    QVERIFY2(ok, qPrintable(QStringLiteral("delta_%1 pass %2: %3").arg(n).arg(pass).arg(pieces.at(i))));
            }
        }
    }
}

void TestDatabaseManager::scriptTablesHaveOneDefinition_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("script");
    QTest::addColumn<QString>("line");
    QTest::newRow("profit data") << "ty_profit_data" << 1 << "Create table ty_profit_data successfully.";
    QTest::newRow("watchlist") << "ty_watchlist" << 2 << "Create table ty_watchlist successfully.";
    // Table name and log line are spelled differently here, as they are for the remote notices.
    // Each must match its own source, the script or the log, so they cannot be derived from one
    // another.
    QTest::newRow("position history") << "ty_position_history" << 3 << "Create table ty_positioin_history successfully.";
    QTest::newRow("remote notices") << "ty_remote_notif" << 5 << "add table ty_remote_notify successfully.";
}

// A table whose script reports creating it is written in that script only:
// the shipped file must not already hold it, or its columns would live in
// two places and the script's would never apply.
void TestDatabaseManager::scriptTablesHaveOneDefinition()
{
    QFETCH(QString, table);
    QFETCH(int, script);
    QFETCH(QString, line);
    // The scripts use CREATE TABLE IF NOT EXISTS, which silently does nothing when the table is
    // already there, so the script's columns would be lost without an error.
    QVERIFY2(!SqliteFile::tables(shippedDatabase()).contains(table), qPrintable(table + " is in the shipped file"));
    for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n) {
        QFile file(Bundle::pathForResource(QStringLiteral("delta_%1").arg(n), QStringLiteral("sql")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The space after the name keeps a longer table name with the same beginning from
        // matching.
        const bool creates = QString::fromUtf8(file.readAll()).contains(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QLatin1Char(' '),
                                                                        Qt::CaseInsensitive);
        // Checks both directions at once: the named script must create the table, and no other
        // script may.
        QVERIFY2(creates == (n == script), qPrintable(QStringLiteral("delta_%1 and %2").arg(n).arg(table)));
    }
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    // Looking before and after the scripts shows that the table comes from them and not from the
    // copied file.
    QVERIFY(!SqliteFile::tables(documentsDatabase()).contains(table));
    LogCapture log;
    TYDataBaseManager::performDatabaseDelta();
    QCOMPARE(log.count(line), 1);
    QVERIFY(SqliteFile::tables(documentsDatabase()).contains(table));
}

void TestDatabaseManager::scriptSplitting_data()
{
    // A script counts as done when the last statement that was run succeeded; failures before it
    // do not matter. Text behind the final semicolon is not run.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QList<qint64>>("stored");

    QTest::newRow("two statements, each ended") << QByteArray("insert into probe values (1);\ninsert into probe values (2);\n") << true << QList<qint64>{1, 2};
    // The second insert has no semicolon, so it is dropped without an error: only 1 is stored, yet
    // the script is done.
    QTest::newRow("second without final semicolon") << QByteArray("insert into probe values (1);\ninsert into probe values (2)") << true << QList<qint64>{1};
    // The only piece is the one behind the last semicolon, so nothing runs, and a script that ran
    // nothing is not done.
    QTest::newRow("single statement, no semicolon") << QByteArray("insert into probe values (1)") << false << QList<qint64>{};
    QTest::newRow("first fails, last succeeds") << QByteArray("insert into missing values (1);insert into probe values (2);") << true << QList<qint64>{2};
    QTest::newRow("first succeeds, last fails") << QByteArray("insert into probe values (1);insert into missing values (2);") << false << QList<qint64>{1};
    // The cut falls inside the quotes and leaves "insert into probe values (length('a" and "b'))".
    // Neither is valid SQL, so nothing is stored.
    QTest::newRow("semicolon inside a literal splits it") << QByteArray("insert into probe values (length('a;b'));") << false << QList<qint64>{};
    // Between the two semicolons lies an empty statement. It is the last one run and counts as
    // failed, although the insert before it has taken effect.
    QTest::newRow("empty statement last") << QByteArray("insert into probe values (1);;") << false << QList<qint64>{1};
    QTest::newRow("empty file") << QByteArray("") << false << QList<qint64>{};
    // The bytes ff fe are not valid UTF-8. The whole script is refused, so even the intact first
    // statement stores nothing.
    QTest::newRow("not UTF-8") << QByteArray("insert into probe values (1);\xff\xfe;") << false << QList<qint64>{};
}

void TestDatabaseManager::scriptSplitting()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, done);
    QFETCH(QList<qint64>, stored);
    // The script takes the place of number 1, so the flag and message of script 1 are the ones to
    // look at. The message names ty_profit_data although the test script never touches that table:
    // it depends on success alone.
    OwnBundle bundle({{1, script}});
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    LogCapture log;
    TYDataBaseManager::performDatabaseDelta();
    QCOMPARE(UserDefaults::boolValue(QStringLiteral("delta1IsExcuted")), done);
    QCOMPARE(log.contains(QStringLiteral("Create table ty_profit_data successfully.")), done);
    // The stored values are compared for failed scripts too, because statements that succeeded
    // before the failure are not rolled back.
    QCOMPARE(probeValues(), stored);
    // The other scripts are missing from this bundle: they run nothing and stay pending.
    for (int n = 2; n <= TYDataBaseManager::kDeltaCount; ++n)
        QVERIFY(!UserDefaults::contains(TYDataBaseManager::deltaFlagKey(n)));
}

void TestDatabaseManager::pendingScriptRunsWholeAgain()
{
    // The second statement of script 7 fails because the table "later" does not exist yet. Script
    // 8 shows that a failed script does not hold up those after it.
    OwnBundle bundle({{7, "insert into probe values (7);insert into later values (1);"}, {8, "insert into probe values (8);"}});
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    QCOMPARE(probeValues(), (QList<qint64>{7, 8}));
    QVERIFY(!UserDefaults::boolValue(QStringLiteral("delta7IsExcuteded")));
    QVERIFY(UserDefaults::boolValue(QStringLiteral("delta8IsExcuteded")));

    // Next start: script 7 runs from its first statement again, 8 is done.
    QVERIFY(SqliteFile::exec(documentsDatabase(), QStringLiteral("create table later (a)")));
    LogCapture log;
    TYDataBaseManager::performDatabaseDelta();
    QCOMPARE(probeValues(), (QList<qint64>{7, 8, 7}));
    QVERIFY(UserDefaults::boolValue(QStringLiteral("delta7IsExcuteded")));
    QCOMPARE(log.count(QStringLiteral("delta 7 excute successfully.")), 1);
    QVERIFY(!log.contains(QStringLiteral("delta 8 excute successfully.")));
}

namespace {
// The threads that logged each line, for as long as it is installed.
class ThreadOfLines
{
public:
    // The previous handler is kept so that it can be put back, but it is not called: while this
    // object is installed, messages are only recorded.
    ThreadOfLines() { m_previous = qInstallMessageHandler(&ThreadOfLines::handler); active() = this; }
    ~ThreadOfLines()
    {
        // Waits for a handler call in progress on another thread, so that no line is inserted into
        // an object being destroyed.
        QMutexLocker lock(&m_mutex);
        qInstallMessageHandler(m_previous);
        active() = nullptr;
    }
    QList<QThread*> threadsOf(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        return m_threads.values(line);
    }

private:
    // A Qt message handler is a plain function without an object, so it finds the installed
    // instance through this pointer.
    static ThreadOfLines*& active()
    {
        static ThreadOfLines* a = nullptr;
        return a;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // Qt calls the handler on the thread that logs, so currentThread() names the origin of the
        // line. Several threads may log at once, hence the lock.
        QMutexLocker lock(&m_mutex);
        if (active())
            active()->m_threads.insert(message, QThread::currentThread());
    }
    // Static because the handler must be able to lock it before it knows whether an instance is
    // installed.
    static inline QMutex m_mutex;
    QtMessageHandler m_previous = nullptr;
    // Keeps one entry for each time a line was logged, so the size of threadsOf() is also the
    // number of times it appeared.
    QMultiHash<QString, QThread*> m_threads;
};
} // namespace

void TestDatabaseManager::preparationRunsOnAThreadOfItsOwn()
{
    ThreadOfLines lines;
    TYDataBaseManager::prepareInBackground();
    // Asked for at once, a connection waits until the file is copied and the
    // scripts have run: it opens (the file is never created by an open) and
    // finds the last script's index and every flag.
    auto db = TYDataBaseManager::openConnection();
    QVERIFY(db);
    // The names are two tables from different scripts and the index, so a count of 3 needs all of
    // them. Fewer would mean that the connection opened before the scripts had finished.
    auto rs = db->executeQuery(QStringLiteral("select count(*) as n from sqlite_master where name in "
                                              "('ty_profit_data', 'ty_remote_notif', 'idx_remote_notif_date')"));
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->intForColumn(QStringLiteral("n")), 3);
    rs->close();
    db->close();
    for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n)
        QVERIFY2(UserDefaults::boolValue(TYDataBaseManager::deltaFlagKey(n)), qPrintable(TYDataBaseManager::deltaFlagKey(n)));

    // The threads are compared by address only and never used, as the worker may have ended by
    // now.
    const QList<QThread*> copiedOn = lines.threadsOf(QStringLiteral("Copy file, to: ") + documentsDatabase());
    const QList<QThread*> scriptOn = lines.threadsOf(QStringLiteral("delta 19 excute successfully."));
    QCOMPARE(copiedOn.size(), 1);
    QCOMPARE(scriptOn.size(), 1);
    QVERIFY(copiedOn.first() != QThread::currentThread());
    // Copy and scripts must share one thread: the scripts need the finished file, and running both
    // in turn on one thread ensures that order.
    QCOMPARE(scriptOn.first(), copiedOn.first());

    // A second preparation finds the file and every flag: it copies and runs nothing.
    const QByteArray before = fileBytes(documentsDatabase());
    TYDataBaseManager::prepareInBackground();
    // No connection is opened this time to do the waiting, so the test has to wait itself before
    // it reads the log and the file.
    TYDataBaseManager::waitForPreparation();
    // The recorder has been installed since the start, so 1 is the total over both preparations.
    QCOMPARE(lines.threadsOf(QStringLiteral("delta 19 excute successfully.")).size(), 1);
    QCOMPARE(lines.threadsOf(QStringLiteral("Return. File already exists at: ") + documentsDatabase()).size(), 1);
    QCOMPARE(fileBytes(documentsDatabase()), before);
}

void TestDatabaseManager::shippedSchemaHasEveryServiceColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Shared by the weekly, monthly and yearly rate tables, which differ only in the column that
    // names the period.
    const QString common = QStringLiteral("rate,profit,user_id,total_cost,is_deleted,created_time,modified_time");
    // The table name also serves as the row's tag, so a failure names the table it concerns.
    auto row = [](const char* table, const QString& columns) {
        QTest::newRow(table) << QString::fromLatin1(table) << columns.split(QLatin1Char(','));
    };
    row("t_position", "pos_id,portfolio_id,symbol,name,buy_cost,total_cost,amount,profit,rate,security_type,risk,status,weight,"
                      "created_time,modified_time,start_time,end_time,total_amount,earn_point,cut_point,is_deleted,price,assets");
    row("t_transaction", "tr_id,portfolio_id,symbol,name,amount,price,type,security_type,tr_time,created_time,modified_time,"
                         "tax,changefee,commission,earn_point,cut_point,pos_id,is_deleted,remarks");
    row("t_sync_trans", "client_trans_id,user_name,device_unique,client_from_date,sync_status,created_time,modified_time");
    row("t_sync_refused", "kind,record_key,modified_time,kept_at");
    row("t_sync_refusals_kept", "id,kept");
    row("t_unanswered_post", "user_id,operation,body,book_before,post_key");
    row("t_sync_owed", "user_id,owed_key");
    row("t_portfolio_weekly_rate", "portfolio_id,week_date," + common);
    row("t_portfolio_monthly_rate", "portfolio_id,yearmonth," + common);
    row("t_portfolio_yearly_rate", "portfolio_id,year," + common);
    row("t_portfolio_analysis", "portfolio_id,win_rate,lost_rate,last_week_rate,last_month_rate,trans_frequency,annual_rate,"
                                "risk_control,risk_level,top_winner_stock,top_winner_rate,top_loser_stock,top_loser_rate,avg_rate,"
                                "drawdown_rate,drawdown_days,standard_dev,sharp_rate,user_id,created_time,modified_time,is_deleted");
    row("t_message", "msg_id,type,user_id,target_id,sender_id,sender_name,content,send_time,read_status,created_time,modified_time");
    row("ty_remote_notif", "id,msg_title,msg_body,url,msg_date,read_status");
    row("ty_watchlist", "id,symbol_code,name,price,price_flag,turnover_rate,markect_id,status,modified_date,created_date,"
                        "watch_type,change_value,float_rate");
    row("ty_cashflow", "id,cashflow_type,amount,currency,happen_date,remarks,modified_date,created_date,status,total_assets,fake");
    row("ty_cashflow_type", "id,name");
    row("ty_profit_data", "id,xirr,profit_value,current_value,happen_date");
    row("ty_invest", "id,invest_symbol,name,quantity,markect_id,markect_price,markect_value,net_value,fee,invest_type,"
                     "currency,status,modified_date,created_date,buy_price,fake");
    row("ty_position_history", "symbol,name,price,buy_price,quantity,status,invest_type,happen_date,markect_id,currency,cash");
}

void TestDatabaseManager::shippedSchemaHasEveryServiceColumn()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // The check goes one way: each listed column must be present, while additional columns and a
    // different order are accepted. The fresh database already has the scripts applied, as some
    // listed tables come only from them.
    const QStringList present = SqliteFile::columns(TestDatabase::installFresh(), table);
    for (const QString& column : columns)
        QVERIFY2(present.contains(column), qPrintable(table + QLatin1Char('.') + column + QStringLiteral(" missing; has ") + present.join(',')));
}

void TestDatabaseManager::shippedDemoRows()
{
    // Before the scripts: the legacy table has no "fake" column yet.
    QVERIFY(!SqliteFile::columns(shippedDatabase(), QStringLiteral("ty_invest")).contains(QStringLiteral("fake")));
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    const QString db = documentsDatabase();

    const auto invest = SqliteFile::rows(db, QStringLiteral("select id, invest_symbol, fake, status from ty_invest order by id"));
    QCOMPARE(invest.size(), 4);
    const QStringList symbols = {"sz000036", "sz000863", "sh600030", "of121007"};
    // The ids run from 1 without gaps, so row i must have id i + 1, and the symbols must come in
    // the same order.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(invest[i][0].toInt(), i + 1);
        QCOMPARE(invest[i][1].toString(), symbols[i]);
        QCOMPARE(invest[i][2].toInt(), 1);
        QCOMPARE(invest[i][3].toInt(), 1);
    }

    // Sorted by date so that first() is the earliest flow. The ids need not follow the dates,
    // which is why they are only checked to lie between 1 and 3.
    const auto flows = SqliteFile::rows(db, QStringLiteral("select id, cashflow_type, fake, status, amount from ty_cashflow order by happen_date"));
    QCOMPARE(flows.size(), 3);
    QCOMPARE(flows.first()[1].toInt(), 1); // the earliest puts money in
    for (const auto& flow : flows) {
        QVERIFY(flow[0].toInt() >= 1 && flow[0].toInt() <= 3);
        QCOMPARE(flow[2].toInt(), 1);
        QCOMPARE(flow[3].toInt(), 1);
        QVERIFY(flow[4].toDouble() > 0);
    }
    QCOMPARE(SqliteFile::scalar(db, QStringLiteral("select count(*) from ty_cashflow_type where id in (1, 2)")).toInt(), 2);
    // A new cash flow written without "fake" is a real one.
    QVERIFY(SqliteFile::exec(db, QStringLiteral("insert into ty_cashflow (cashflow_type, amount, status) values (1, 5, 1)")));
    // The three shipped flows hold ids 1 to 3, so the row just added is number 4. Its 0 comes from
    // the column's default.
    QCOMPARE(SqliteFile::scalar(db, QStringLiteral("select fake from ty_cashflow where id = 4")).toInt(), 0);
    // The book tables start empty.
    for (const char* table : {"t_position", "t_transaction", "t_sync_trans", "t_message", "ty_remote_notif", "ty_watchlist"})
        QCOMPARE(SqliteFile::scalar(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0);
}

void TestDatabaseManager::shippedKeys()
{
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    const QString db = documentsDatabase();
    // "replace into" updates the row of the same id or period.
    const QStringList statements = {
        "replace into t_position (pos_id, symbol, amount) values (7, 'sh600030', 100)",
        "replace into t_position (pos_id, symbol, amount) values (7, 'sh600030', 200)",
        "replace into t_transaction (tr_id, symbol, amount) values (9, 'sh600030', 100)",
        "replace into t_transaction (tr_id, symbol, amount) values (9, 'sh600030', 200)",
        "replace into t_portfolio_weekly_rate (portfolio_id, week_date, rate) values (1, '2014-01-06', 0.1)",
        "replace into t_portfolio_weekly_rate (portfolio_id, week_date, rate) values (1, '2014-01-06', 0.2)",
        "replace into t_portfolio_weekly_rate (portfolio_id, week_date, rate) values (2, '2014-01-06', 0.3)",
        "replace into t_portfolio_monthly_rate (portfolio_id, yearmonth, rate) values (1, '2014-01', 0.1)",
        "replace into t_portfolio_monthly_rate (portfolio_id, yearmonth, rate) values (1, '2014-01', 0.2)",
        "replace into t_portfolio_yearly_rate (portfolio_id, year, rate) values (1, 2014, 0.1)",
        "replace into t_portfolio_yearly_rate (portfolio_id, year, rate) values (1, 2014, 0.2)",
        "replace into t_portfolio_analysis (portfolio_id, risk_level) values (1, 2)",
        "replace into t_portfolio_analysis (portfolio_id, risk_level) values (1, 3)",
        "insert into t_sync_trans (sync_status) values (0)",
        "insert into t_sync_trans (sync_status) values (0)",
    };
    for (const QString& s : statements)
        QVERIFY2(SqliteFile::exec(db, s), qPrintable(s));
    // Comparing the whole result also checks the number of rows: without the key there would be
    // two here, 100 and 200.
    QCOMPARE(SqliteFile::rows(db, "select amount from t_position"), (QList<QVariantList>{{qint64(200)}}));
    QCOMPARE(SqliteFile::rows(db, "select amount from t_transaction"), (QList<QVariantList>{{qint64(200)}}));
    QCOMPARE(SqliteFile::rows(db, "select rate from t_portfolio_weekly_rate order by portfolio_id"), (QList<QVariantList>{{0.2}, {0.3}}));
    QCOMPARE(SqliteFile::rows(db, "select rate from t_portfolio_monthly_rate"), (QList<QVariantList>{{0.2}}));
    QCOMPARE(SqliteFile::rows(db, "select rate from t_portfolio_yearly_rate"), (QList<QVariantList>{{0.2}}));
    QCOMPARE(SqliteFile::rows(db, "select risk_level from t_portfolio_analysis"), (QList<QVariantList>{{qint64(3)}}));
    QCOMPARE(SqliteFile::rows(db, "select client_trans_id from t_sync_trans order by client_trans_id"), (QList<QVariantList>{{qint64(1)}, {qint64(2)}}));
    // Ids are never reused, also after the newest row is gone.
    QVERIFY(SqliteFile::exec(db, "delete from t_sync_trans where client_trans_id = 2"));
    QVERIFY(SqliteFile::exec(db, "insert into t_sync_trans (sync_status) values (0)"));
    QCOMPARE(SqliteFile::scalar(db, "select max(client_trans_id) from t_sync_trans").toInt(), 3);
}

void TestDatabaseManager::unopenableDatabase()
{
    LogCapture log;
    // The statement itself is valid, so the failure can only come from opening. No test step has
    // copied a database into the fresh home.
    QVERIFY(!TYDataBaseManager::alterRepository(QStringLiteral("select 1")));
    QVERIFY(log.contains(QStringLiteral("Failed to open database")));
    QVERIFY(!QFileInfo::exists(documentsDatabase()));
    // This call returns a connection object even without a file: it knows its path but is not
    // open, and open() must fail without creating the file.
    auto db = TYDataBaseManager::dataBaseConnectionWithFileName(TYDataBaseManager::kDatabaseFileName);
    QVERIFY(!db->isOpen());
    QCOMPARE(db->path(), documentsDatabase());
    QVERIFY(!db->open());
    // Scripts against a missing file run nothing and stay pending.
    TYDataBaseManager::performDatabaseDelta();
    for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n)
        QVERIFY(!UserDefaults::boolValue(TYDataBaseManager::deltaFlagKey(n)));
}

TESSALY_TEST_MAIN(TestDatabaseManager)
#include "tst_database_manager.moc"
