// A first launch killed at random moments while it runs the schema scripts.
// Whatever the moment, every script whose flag the settings file holds has
// its whole effect in the database, and the next launch finishes the rest to
// the same schema as a launch that was never interrupted.
#include "TestEnv.h"

#include "Bundle.h"
#include "SqliteFile.h"
#include "TYDataBaseManager.h"
#include "UserDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <cstdio>

namespace {
constexpr int kKills = 16;
const QByteArray kChildFlag = "--run-scripts";

QString databasePath()
{
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

// The child: a first launch's database steps, in the home it inherits.
int runInChild()
{
    int argc = 1;
    char name[] = "tst_deltakill";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    TYDataBaseManager::performDatabaseDelta();
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    return 0;
}

// What script n leaves behind: the tables and indexes it creates and the
// columns it adds, read from the shipped script itself.
struct Effect
{
    QStringList tables;
    QStringList indexes;
    QList<QPair<QString, QString>> columns; // table, column
};

Effect effectOf(int n)
{
    Effect e;
    QFile file(Bundle::pathForResource(QStringLiteral("delta_%1").arg(n), QStringLiteral("sql")));
    if (!file.open(QIODevice::ReadOnly))
        return e;
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression table(QStringLiteral("CREATE TABLE IF NOT EXISTS (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral("CREATE INDEX IF NOT EXISTS (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("ALTER TABLE (\\w+) ADD COLUMN (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = table.globalMatch(text); it.hasNext();)
        e.tables << it.next().captured(1);
    for (auto it = index.globalMatch(text); it.hasNext();)
        e.indexes << it.next().captured(1);
    for (auto it = column.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        e.columns.append({m.captured(1), m.captured(2)});
    }
    return e;
}

bool effectPresent(const Effect& e)
{
    const QStringList tables = SqliteFile::tables(databasePath());
    for (const QString& t : e.tables)
        if (!tables.contains(t))
            return false;
    for (const QString& i : e.indexes)
        if (SqliteFile::scalar(databasePath(), QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = '%1'").arg(i)).toInt() != 1)
            return false;
    for (const auto& [t, c] : e.columns)
        if (!SqliteFile::columns(databasePath(), t).contains(c))
            return false;
    return true;
}

// The flags as a fresh reader of the settings file sees them.
QList<bool> flagsOnDisk()
{
    QSettings reader(UserDefaults::filePath(), QSettings::IniFormat);
    QList<bool> flags;
    for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n)
        flags << reader.value(TYDataBaseManager::deltaFlagKey(n)).toBool();
    return flags;
}

QString schema()
{
    QStringList parts;
    for (const QVariantList& row : SqliteFile::rows(databasePath(), QStringLiteral("select type, name, sql from sqlite_master order by type, name")))
        parts << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString() + QLatin1Char(' ') + row.value(2).toString();
    return parts.join(QLatin1Char('\n'));
}

void clearProfile()
{
    const QString path = databasePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(UserDefaults::filePath());
}
} // namespace

class TestDeltaKill : public QObject
{
    Q_OBJECT
private slots:
    void killedScriptsKeepTheirFlagsTrue();

private:
    bool startChild(QProcess& child)
    {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(kChildFlag)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.info=false"));
        child.setProcessEnvironment(env);
        child.start();
        if (!child.waitForStarted(30000))
            return false;
        while (!child.canReadLine())
            if (!child.waitForReadyRead(30000))
                return false;
        return child.readLine() == "ready\n";
    }
};

void TestDeltaKill::killedScriptsKeepTheirFlagsTrue()
{
    QList<Effect> effects;
    for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n) {
        effects << effectOf(n);
        const Effect& e = effects.last();
        QVERIFY2(!e.tables.isEmpty() || !e.indexes.isEmpty() || !e.columns.isEmpty(),
                 qPrintable(QStringLiteral("delta_%1 leaves nothing to look for").arg(n)));
    }

    // An undisturbed first launch: the schema every launch must end with, and
    // how long the scripts take.
    clearProfile();
    QProcess child;
    QVERIFY(startChild(child));
    QElapsedTimer timer;
    timer.start();
    // Timed to the end of the scripts, not of the process: kills must fall among them.
    while (!child.canReadLine())
        QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine(), QByteArray("done\n"));
    const qint64 runMs = qMax<qint64>(timer.elapsed(), 2);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QString complete = schema();
    QCOMPARE(flagsOnDisk(), QList<bool>(TYDataBaseManager::kDeltaCount, true));

    int partial = 0;
    for (int k = 0; k < kKills; ++k) {
        clearProfile();
        QProcess victim;
        QVERIFY(startChild(victim));
        const int delayMs = int(QRandomGenerator::global()->bounded(runMs + 1));
        if (!victim.waitForFinished(delayMs)) {
            victim.kill();
            QVERIFY(victim.waitForFinished(30000));
        }
        const QString at = QStringLiteral("kill %1 after %2 ms").arg(k).arg(delayMs);
        QCOMPARE(SqliteFile::scalar(databasePath(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        const QList<bool> flags = flagsOnDisk();
        for (int n = 1; n <= TYDataBaseManager::kDeltaCount; ++n)
            if (flags.at(n - 1))
                QVERIFY2(effectPresent(effects.at(n - 1)),
                         qPrintable(at + QStringLiteral(": delta_%1 is flagged but not in the database").arg(n)));
        const int set = int(flags.count(true));
        partial += set > 0 && set < TYDataBaseManager::kDeltaCount ? 1 : 0;

        // The next launch finishes what the killed one left.
        QProcess next;
        QVERIFY(startChild(next));
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY2(flagsOnDisk() == QList<bool>(TYDataBaseManager::kDeltaCount, true), qPrintable(at));
        QVERIFY2(schema() == complete, qPrintable(at));
    }
    qInfo("the scripts take %lld ms; %d of %d kills left some but not all flags", runMs, partial, kKills);
    // Kills must really have landed between scripts, not only before or after all of them.
    QVERIFY(partial > 0);
}

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == kChildFlag)
        return runInChild();
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::prepareApp();
    TestDeltaKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_deltakill.moc"
