#include "LogCapture.h"
#include "TestEnv.h"

#include "Clock.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <memory>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A reader that parses the file as it now is. QSettings keeps one parsed copy
// per file in a process and trusts it while the file's size and millisecond
// time look the same, which two writes within a millisecond leave so; a copy
// of the file's bytes under a name this process has never opened is read.
class FreshReader
{
public:
    FreshReader()
    {
        static int copies = 0;
        m_path = QDir(TestEnv::homePath()).filePath(QStringLiteral("reader-%1.ini").arg(++copies));
        QFile::remove(m_path);
        QVERIFY(QFile::copy(UserDefaults::filePath(), m_path));
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }
    ~FreshReader()
    {
        m_settings.reset();
        QFile::remove(m_path);
    }
    QSettings* operator->() const { return m_settings.get(); }
    QSettings& operator*() const { return *m_settings; }

private:
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

// Replaces the file's bytes as another process would, with a stamp the store
// may have seen before: in place (the same inode) or by a rename, and with
// the given modification time.
void writeAsAnotherProcess(const QByteArray& text, bool inPlace, const QDateTime& modified)
{
    const QString path = UserDefaults::filePath();
    const QString target = inPlace ? path : path + QStringLiteral(".other");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
        file.flush();
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    if (!inPlace)
        QVERIFY(::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0);
}
} // namespace

// The settings file is written by the app itself for plain values and by
// QSettings for the rest; either way a fresh QSettings reader must see every
// value as the app wrote it, and values written by another writer in between
// must survive the app's next write.
namespace {
const QByteArray kWriterFlag = "--write-settings";
constexpr int kKeysEach = 500;

QString keyOf(const QString& tag, int n)
{
    return QStringLiteral("w%1-%2").arg(tag).arg(n, 3, 10, QLatin1Char('0'));
}

// Long enough that a file of a thousand keys takes a while to write.
QString valueOf(const QString& tag, int n)
{
    return QStringLiteral("%1-%2-").arg(tag).arg(n) + QString(40, QLatin1Char('x'));
}

// The child, in the home it inherits: says which file it writes, waits for
// the word, then writes count keys of its own, one at a time, as a second
// run of the app sets its values. A writer that stops stops itself as soon
// as its first write has made its scratch file, holding the lock, after
// saying the scratch file's path.
int writeInChild(const char* tag, const char* count, bool stops)
{
    int argc = 1;
    char name[] = "tst_userdefaults";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    // Waits as long as it takes for the other writer's lock: a writer that
    // gives up writes without the lock, which is not what is tried here.
    Clock::setSpeed(0.01);
    std::printf("%s\n", qPrintable(UserDefaults::filePath()));
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    if (stops) {
        UserDefaults::setScratchFileHookForTesting([](const QString& path) {
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
            ::raise(SIGSTOP);
        });
    }
    const QString t = QString::fromLatin1(tag);
    const int n = QByteArray(count).toInt();
    for (int i = 0; i < n; ++i)
        UserDefaults::setValue(keyOf(t, i), valueOf(t, i));
    return 0;
}

QString readLineOf(QProcess& child)
{
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(TESSALY_TEST_WAIT_MS))
            return QString();
    }
    return QString::fromLocal8Bit(child.readLine()).trimmed();
}

// Starts a writer child and waits until it names the file it writes, which
// must be this process's.
void startWriter(QProcess& child, const QString& tag, int count, bool stops = false)
{
    child.setProgram(QCoreApplication::applicationFilePath());
    QStringList arguments{QString::fromLatin1(kWriterFlag), tag, QString::number(count)};
    if (stops)
        arguments << QStringLiteral("stops");
    child.setArguments(arguments);
    child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    child.start();
    QVERIFY(child.waitForStarted(TESSALY_TEST_WAIT_MS));
    QCOMPARE(readLineOf(child), UserDefaults::filePath());
}

// Another run, stopped in the middle of a write: it holds the lock, and its
// scratch file, which it names, is there. It is killed when this goes.
class StoppedWriter
{
public:
    StoppedWriter()
    {
        startWriter(m_child, QStringLiteral("s"), 1, true);
        m_pid = m_child.processId();
        m_child.write("go\n");
        m_scratch = readLineOf(m_child);
    }
    ~StoppedWriter() { end(); }
    void end()
    {
        m_child.kill(); // a stopped process is killed all the same
        m_child.waitForFinished(TESSALY_TEST_WAIT_MS);
    }
    QString scratch() const { return m_scratch; }
    qint64 pid() const { return m_pid; }
    bool stopped() const { return !m_scratch.isEmpty(); }

private:
    QProcess m_child;
    QString m_scratch;
    qint64 m_pid = 0;
};

// What is wrong with the settings file as a reader finds it: it must be
// whole, and hold of each writer's keys a run from its first, as many as
// at the last look or more (a writer never removes one). held: the count of
// each writer's keys at the last look, updated.
QString problemWith(const QByteArray& text, QHash<QString, int>& held)
{
    if (!text.startsWith("[General]\n") || !text.endsWith('\n'))
        return QStringLiteral("not a whole file (%1 bytes): %2").arg(text.size()).arg(QString::fromLatin1(text.right(80)));
    QHash<QString, QSet<int>> keys;
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines.at(i));
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString tag = key.mid(1).section(QLatin1Char('-'), 0, 0);
        const int n = key.section(QLatin1Char('-'), 1).toInt();
        if (!key.startsWith(QLatin1Char('w')) || keyOf(tag, n) != key || line != key + QLatin1Char('=') + valueOf(tag, n))
            return QStringLiteral("a line cut or mixed: %1").arg(line);
        keys[tag].insert(n);
    }
    for (auto it = held.begin(); it != held.end(); ++it) {
        const QSet<int> mine = keys.value(it.key());
        for (int n = 0; n < int(mine.size()); ++n)
            if (!mine.contains(n))
                return QStringLiteral("writer %1: key %2 of %3 is missing").arg(it.key()).arg(n).arg(mine.size());
        if (mine.size() < it.value())
            return QStringLiteral("writer %1: %2 keys where the file held %3").arg(it.key()).arg(mine.size()).arg(it.value());
        it.value() = int(mine.size());
    }
    return QString();
}

QByteArray fileText()
{
    QFile file(UserDefaults::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestUserDefaults : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnv::freshHome(); }
    void freshReaderSeesEveryValue_data();
    void freshReaderSeesEveryValue();
    void removedKeysLeaveTheFile();
    void anotherWritersKeysSurvive();
    void fileIsTheOwnersOnly();
    void valuesTheFileHoldsLeaveItAsItIs();
    void anotherWritersChangeIsReadWhateverItsStamp_data();
    void anotherWritersChangeIsReadWhateverItsStamp();
    void twoProcessesKeepEachOthersWrites();
    void aWriterKilledMidWriteHoldsNoOneUp();
    void aStoppedHolderHoldsWritesUpOnlyForAMoment();
    void aQSettingsWriterOfTheFileLeavesTheRunsLockAlone();
    void aLockThatCannotBeTakenLeavesWritesUnguardedNotUnwritten_data();
    void aLockThatCannotBeTakenLeavesWritesUnguardedNotUnwritten();
    void scratchFilesAreTheOwnersOnlyFromTheStart_data();
    void scratchFilesAreTheOwnersOnlyFromTheStart();
    void scratchFilesOfEndedRunsGoWhenTheSettingsLoad();
};

void TestUserDefaults::freshReaderSeesEveryValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("read"); // as a fresh reader of the file gives it back

    QTest::newRow("digits") << QVariant(QStringLiteral("8523")) << QVariant(QStringLiteral("8523"));
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("true") << QVariant(true) << QVariant(QStringLiteral("true"));
    QTest::newRow("false") << QVariant(false) << QVariant(QStringLiteral("false"));
    QTest::newRow("integer") << QVariant(-42) << QVariant(QStringLiteral("-42"));
    QTest::newRow("double") << QVariant(1234.5678) << QVariant(QStringLiteral("1234.5678"));
    QTest::newRow("date text") << QVariant(QStringLiteral("2014-06-01 09:30:00")) << QVariant(QStringLiteral("2014-06-01 09:30:00"));
    // Texts that need quotes, escapes or a marker go through QSettings.
    QTest::newRow("Chinese") << QVariant(QStringLiteral("小明")) << QVariant(QStringLiteral("小明"));
    QTest::newRow("comma and equals") << QVariant(QStringLiteral("a,b=c;d")) << QVariant(QStringLiteral("a,b=c;d"));
    QTest::newRow("quote and backslash") << QVariant(QStringLiteral("say \"x\\y\"")) << QVariant(QStringLiteral("say \"x\\y\""));
    QTest::newRow("leading at sign") << QVariant(QStringLiteral("@home")) << QVariant(QStringLiteral("@home"));
    QTest::newRow("outer blanks") << QVariant(QStringLiteral(" padded ")) << QVariant(QStringLiteral(" padded "));
    QTest::newRow("line break") << QVariant(QStringLiteral("a\nb")) << QVariant(QStringLiteral("a\nb"));
    const QVariantMap map{{QStringLiteral("alert"), QStringLiteral("新消息")}, {QStringLiteral("badge"), 3}};
    QTest::newRow("map") << QVariant(map) << QVariant(map);
    QTest::newRow("list") << QVariant(QStringList{"600000", "000001"}) << QVariant(QStringList{"600000", "000001"});
}

void TestUserDefaults::freshReaderSeesEveryValue()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, read);
    // Plain neighbours before and after, so the value is written among others.
    UserDefaults::setBool(QStringLiteral("delta1IsExcuted"), true);
    UserDefaults::setValue(QStringLiteral("probe"), value);
    UserDefaults::setValue(QStringLiteral("zzz"), QStringLiteral("last"));
    QCOMPARE(UserDefaults::value(QStringLiteral("probe")), value);

    const FreshReader fresh;
    QSettings& reader = *fresh;
    QCOMPARE(reader.status(), QSettings::NoError);
    QCOMPARE(reader.value(QStringLiteral("probe")), read);
    QCOMPARE(reader.value(QStringLiteral("delta1IsExcuted")).toString(), QStringLiteral("true"));
    QCOMPARE(reader.value(QStringLiteral("zzz")).toString(), QStringLiteral("last"));
    QCOMPARE(reader.allKeys().size(), 3);
}

void TestUserDefaults::removedKeysLeaveTheFile()
{
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    UserDefaults::setValue(QStringLiteral("kNICKNAME"), QStringLiteral("小明"));
    UserDefaults::remove(QStringLiteral("kNICKNAME"));
    UserDefaults::remove(QStringLiteral("kSTOCKCASH"));
    QVERIFY(!UserDefaults::contains(QStringLiteral("kSTOCKCASH")));
    const FreshReader fresh;
    QSettings& reader = *fresh;
    QVERIFY(reader.allKeys().isEmpty());
}

void TestUserDefaults::anotherWritersKeysSurvive()
{
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("1"));
    {
        QSettings other(UserDefaults::filePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("theirs"), QStringLiteral("2"));
        other.sync();
    }
    UserDefaults::synchronize();
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("2"));
    {
        QSettings other(UserDefaults::filePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("later"), QStringLiteral("3"));
        other.sync();
    }
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("4"));
    const FreshReader fresh;
    QSettings& reader = *fresh;
    QCOMPARE(reader.value(QStringLiteral("mine")).toString(), QStringLiteral("4"));
    QCOMPARE(reader.value(QStringLiteral("theirs")).toString(), QStringLiteral("2"));
    QCOMPARE(reader.value(QStringLiteral("later")).toString(), QStringLiteral("3"));
}

void TestUserDefaults::fileIsTheOwnersOnly()
{
    for (const QVariant& v : {QVariant(QStringLiteral("plain")), QVariant(QStringLiteral("小明"))}) {
        UserDefaults::setValue(QStringLiteral("k"), v);
        const QFileDevice::Permissions perms = QFile::permissions(UserDefaults::filePath());
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    }
    QVERIFY(!QFile::exists(UserDefaults::filePath() + QStringLiteral(".new")));
}

namespace {
// The file's inode: a write replaces the file, so a new inode means written.
qint64 fileInode()
{
    struct stat st;
    return ::stat(QFile::encodeName(UserDefaults::filePath()).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}
} // namespace

void TestUserDefaults::valuesTheFileHoldsLeaveItAsItIs()
{
    UserDefaults::setBool(QStringLiteral("isChatViewActive"), false);
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    // Another writer adds a key: the store reads the file again, as a later
    // launch reads it: texts, not the values set.
    writeAsAnotherProcess(fileText() + "theirs=1\n", false, QDateTime::currentDateTime());
    UserDefaults::synchronize();
    QCOMPARE(UserDefaults::value(QStringLiteral("isChatViewActive")), QVariant(QStringLiteral("false")));
    const qint64 before = fileInode();
    QVERIFY(before >= 0);

    UserDefaults::remove(QStringLiteral("launchOptions"));
    UserDefaults::setBool(QStringLiteral("isChatViewActive"), false);
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    QCOMPARE(fileInode(), before);
    QCOMPARE(UserDefaults::value(QStringLiteral("isChatViewActive")), QVariant(false));

    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8524"));
    QVERIFY(fileInode() != before);
    const FreshReader fresh;
    QCOMPARE(fresh->value(QStringLiteral("kSTOCKCASH")).toString(), QStringLiteral("8524"));
    QCOMPARE(fresh->value(QStringLiteral("isChatViewActive")).toString(), QStringLiteral("false"));
}

void TestUserDefaults::anotherWritersChangeIsReadWhateverItsStamp_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("rewritten in place: same inode, size and time") << true;
    QTest::newRow("replaced: same size and time") << false;
}

// Two runs of the app share the file. A change of the other run's must be
// read before this one writes, or this one's next write puts the old value
// back; the file's stamp can read the same after such a change.
void TestUserDefaults::anotherWritersChangeIsReadWhateverItsStamp()
{
    QFETCH(bool, inPlace);
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-60);
    writeAsAnotherProcess("[General]\ntheirs=aaaa\n", inPlace, stamp);
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("aaaa"));

    writeAsAnotherProcess("[General]\ntheirs=bbbb\n", inPlace, stamp);
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("1"));
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("bbbb"));
    const FreshReader fresh;
    QCOMPARE(fresh->value(QStringLiteral("theirs")).toString(), QStringLiteral("bbbb"));
    QCOMPARE(fresh->value(QStringLiteral("mine")).toString(), QStringLiteral("1"));

    // Values only QSettings writes (quotes, escapes, types) are read from the
    // file's bytes too.
    writeAsAnotherProcess("[General]\nname=\"\\x5c0f\"\nmine=1\ntheirs=cccc\n", inPlace, stamp);
    UserDefaults::synchronize();
    QCOMPARE(UserDefaults::string(QStringLiteral("name")), QStringLiteral("小"));
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("cccc"));
    writeAsAnotherProcess("[General]\nname=\"\\x5c0f\"\nmine=1\ntheirs=dddd\n", inPlace, stamp);
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("2"));
    QCOMPARE(UserDefaults::string(QStringLiteral("theirs")), QStringLiteral("dddd"));
    const FreshReader after;
    QCOMPARE(after->value(QStringLiteral("theirs")).toString(), QStringLiteral("dddd"));
    QCOMPARE(after->value(QStringLiteral("name")).toString(), QStringLiteral("小"));
    QCOMPARE(after->value(QStringLiteral("mine")).toString(), QStringLiteral("2"));
}

// Two runs of the app write their settings at the same moment: neither
// loses the other's, and a third that reads meanwhile never finds the file
// empty or cut short.
void TestUserDefaults::twoProcessesKeepEachOthersWrites()
{
    // A value this run set before, as the token is: the two must not lose it either.
    const QString before = QStringLiteral("t");
    UserDefaults::setValue(keyOf(before, 0), valueOf(before, 0));
    const QStringList tags{QStringLiteral("a"), QStringLiteral("b")};
    QProcess writers[2];
    for (int i = 0; i < 2; ++i)
        startWriter(writers[i], tags.at(i), kKeysEach);
    for (QProcess& w : writers)
        w.write("go\n");
    for (QProcess& w : writers)
        QVERIFY(w.waitForBytesWritten(TESSALY_TEST_WAIT_MS));

    // This process reads the file as it is, time and again, until both are done.
    QHash<QString, int> held{{before, 1}, {tags.at(0), 0}, {tags.at(1), 0}};
    int looks = 0;
    while (writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning) {
        const QString problem = problemWith(fileText(), held);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("look %1: %2").arg(looks).arg(problem)));
        ++looks;
        QCoreApplication::processEvents();
    }
    for (QProcess& w : writers) {
        const QByteArray err = w.readAllStandardError();
        QVERIFY2(w.exitStatus() == QProcess::NormalExit && w.exitCode() == 0, err.constData());
        // Neither a failed write, one without the lock, nor a reader's half file.
        QVERIFY2(!err.contains("could not write") && !err.contains("written without") && !err.contains("Empty key"),
                 err.constData());
    }
    qInfo("%d looks at the file while the two wrote", looks);

    UserDefaults::synchronize();
    const FreshReader fresh;
    QCOMPARE(fresh->allKeys().size(), 2 * kKeysEach + 1);
    for (const QString& tag : tags) {
        for (int n = 0; n < kKeysEach; ++n) {
            QCOMPARE(UserDefaults::string(keyOf(tag, n)), valueOf(tag, n));
            QCOMPARE(fresh->value(keyOf(tag, n)).toString(), valueOf(tag, n));
        }
    }
    QCOMPARE(UserDefaults::string(keyOf(before, 0)), valueOf(before, 0));
    // Nothing the writers made on their way holds the settings, or is open to others.
    const QDir folder = QFileInfo(UserDefaults::filePath()).dir();
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.fileName() == QFileInfo(UserDefaults::filePath()).fileName())
            continue;
        QVERIFY2(entry.size() == 0, qPrintable(entry.fileName()));
        QVERIFY2(!(entry.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                          | QFileDevice::WriteOther)),
                 qPrintable(entry.fileName()));
    }
}

// A run killed while it writes its settings leaves a whole file, and holds
// up no later writer.
void TestUserDefaults::aWriterKilledMidWriteHoldsNoOneUp()
{
    constexpr int kKills = 10;
    QHash<QString, int> held;
    for (int k = 0; k < kKills; ++k) {
        const QString tag = QStringLiteral("k%1").arg(k);
        held.insert(tag, 0);
        QProcess victim;
        startWriter(victim, tag, 100000);
        victim.write("go\n");
        // Killed as soon as it has written once: it is writing again by then.
        QTRY_VERIFY(fileText().contains(keyOf(tag, 0).toLatin1()) || victim.state() == QProcess::NotRunning);
        victim.kill();
        QVERIFY(victim.waitForFinished(TESSALY_TEST_WAIT_MS));
        QCOMPARE(victim.exitStatus(), QProcess::CrashExit);
        const QString problem = problemWith(fileText(), held);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("kill %1: %2").arg(k).arg(problem)));

        QProcess next;
        startWriter(next, QStringLiteral("n%1").arg(k), 1);
        next.write("go\n");
        QVERIFY2(next.waitForFinished(TESSALY_TEST_WAIT_MS), "a writer after the kill waits on");
        QCOMPARE(next.exitCode(), 0);
        QVERIFY(fileText().contains(keyOf(QStringLiteral("n%1").arg(k), 0).toLatin1()));
    }
    // What a killed writer left on its way, the next one removed as it loaded the settings.
    const QFileInfo settings(UserDefaults::filePath());
    const QStringList left = settings.dir().entryList({settings.fileName() + QStringLiteral(".qsettings-*")},
                                                      QDir::Files | QDir::Hidden | QDir::System);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
}

namespace {
// The clock at another speed while this lives: a wait's bound shrinks or
// stretches with it.
struct ClockSpeed
{
    explicit ClockSpeed(double factor) { Clock::setSpeed(factor); }
    ~ClockSpeed() { Clock::setSpeed(1.0); }
};

// The file the runs lock, as a write leaves it beside the settings: the one
// file there besides the settings and scratch files. Empty when there is
// none, or more than one.
QString runsLockFile()
{
    const QFileInfo settings(UserDefaults::filePath());
    QStringList others;
    for (const QString& name : settings.dir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != settings.fileName() && !name.startsWith(settings.fileName() + QStringLiteral(".qsettings-")))
            others << name;
    }
    return others.size() == 1 ? settings.dir().filePath(others.first()) : QString();
}

qint64 inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(0);
}
} // namespace

// A run stopped while it holds the lock (^Z, a debugger) holds this one's
// writes up for a moment only: each is written without the lock, with a
// warning, rather than the UI waiting for good. Once that run is gone the
// lock is taken again.
void TestUserDefaults::aStoppedHolderHoldsWritesUpOnlyForAMoment()
{
    StoppedWriter holder;
    QVERIFY2(holder.stopped(), "the other run never reached its write");
    LogCapture log;
    {
        const ClockSpeed fast(1000.0); // the bound in a millisecond or so
        for (const QString& cash : {QStringLiteral("8523"), QStringLiteral("8524")}) {
            // On a thread of its own, so that a write that waits for good
            // fails the test rather than hanging it: the holder is killed
            // then, which ends the wait.
            std::unique_ptr<QThread> writer(
                QThread::create([cash] { UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), cash); }));
            writer->start();
            const bool ended = writer->wait(TESSALY_TEST_WAIT_MS);
            if (!ended) {
                holder.end();
                writer->wait();
            }
            QVERIFY2(ended, "a write waits for good on a stopped run's lock");
            QVERIFY2(fileText().contains("kSTOCKCASH=" + cash.toLatin1() + '\n'), fileText().constData());
        }
    }
    QCOMPARE(log.count(QStringLiteral("user defaults: another run has held")), 2);

    holder.end();
    log.clear();
    {
        // The wait that goes on since ends as the lock comes, well within its bound.
        const ClockSpeed slow(0.01);
        UserDefaults::setValue(QStringLiteral("kNICKNAME"), QStringLiteral("xm"));
    }
    QVERIFY2(!log.contains(QStringLiteral("user defaults:")), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(fileText().contains("kNICKNAME=xm\n"));
    QVERIFY(fileText().contains("kSTOCKCASH=8524\n"));
}

// QSettings writing the settings file itself (a tool, an older build, this
// test's other writer) takes a lock file of its own beside it, which it
// waits on and at last removes as stale should it find one it did not make.
// The runs' lock is never that file: removed, runs that opened it before
// and runs that make it anew would each hold a lock of their own.
void TestUserDefaults::aQSettingsWriterOfTheFileLeavesTheRunsLockAlone()
{
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("1"));
    const QString lock = runsLockFile();
    QVERIFY(!lock.isEmpty());
    const qint64 inode = inodeOf(lock);
    {
        QSettings other(UserDefaults::filePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("theirs"), QStringLiteral("2"));
        other.sync();
        QCOMPARE(other.status(), QSettings::NoError);
    }
    QCOMPARE(inodeOf(lock), inode);
    UserDefaults::setValue(QStringLiteral("mine"), QStringLiteral("3"));
    QCOMPARE(runsLockFile(), lock);
    QCOMPARE(inodeOf(lock), inode);
    QVERIFY(fileText().contains("theirs=2\n"));
}

void TestUserDefaults::aLockThatCannotBeTakenLeavesWritesUnguardedNotUnwritten_data()
{
    // Ways that fail for root too, who opens any file.
    QTest::addColumn<bool>("folder");
    QTest::newRow("the lock's path is a folder") << true;
    QTest::newRow("the lock's path leads into a missing folder") << false;
}

// Where the lock cannot be had (a file system without flock, a lock file
// the user cannot open), a change is written without it, as before runs
// shared the file, and not kept in memory only, to be lost at exit.
void TestUserDefaults::aLockThatCannotBeTakenLeavesWritesUnguardedNotUnwritten()
{
    QFETCH(bool, folder);
    UserDefaults::setValue(QStringLiteral("kFIRST"), QStringLiteral("1"));
    const QString lockPath = runsLockFile();
    QVERIFY(!lockPath.isEmpty());
    QVERIFY(QFile::remove(lockPath));
    if (folder)
        QVERIFY(QDir().mkdir(lockPath));
    else
        QVERIFY(QFile::link(QDir(TestEnv::homePath()).filePath(QStringLiteral("missing/settings-lock")), lockPath));

    LogCapture log;
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    UserDefaults::setValue(QStringLiteral("kNICKNAME"), QStringLiteral("小明"));
    QVERIFY2(fileText().contains("kSTOCKCASH=8523\n"), fileText().constData());
    const FreshReader fresh;
    QCOMPARE(fresh->value(QStringLiteral("kSTOCKCASH")).toString(), QStringLiteral("8523"));
    QCOMPARE(fresh->value(QStringLiteral("kNICKNAME")).toString(), QStringLiteral("小明"));
    QCOMPARE(log.count(QStringLiteral("user defaults: cannot lock")), 2);
}

void TestUserDefaults::scratchFilesAreTheOwnersOnlyFromTheStart_data()
{
    QTest::addColumn<QByteArray>("theirs"); // the file as another run left it
    QTest::addColumn<QVariant>("value");
    QTest::newRow("a plain value: the new file") << QByteArray() << QVariant(QStringLiteral("8523"));
    QTest::newRow("a value QSettings writes: its text, the new file")
        << QByteArray() << QVariant(QStringLiteral("小明"));
    QTest::newRow("another run's value QSettings reads: its copy")
        << QByteArray("[General]\nname=\"\\x5c0f\"\n") << QVariant(QStringLiteral("8523"));
}

// A scratch file holds a copy of the settings (the token among them), and a
// run killed while it writes leaves it: it is the owner's only from the
// moment it exists, never made so after it is opened.
void TestUserDefaults::scratchFilesAreTheOwnersOnlyFromTheStart()
{
    QFETCH(QByteArray, theirs);
    QFETCH(QVariant, value);
    if (!theirs.isEmpty())
        writeAsAnotherProcess(theirs, false, QDateTime::currentDateTime());
    QStringList seen; // each scratch file's name and mode as it was made
    struct Restore
    {
        mode_t mask;
        ~Restore()
        {
            ::umask(mask);
            UserDefaults::setScratchFileHookForTesting({});
        }
    } restore{::umask(022)}; // the usual one, under which a file opened without a mode of its own is everyone's to read
    UserDefaults::setScratchFileHookForTesting([&seen](const QString& path) {
        seen << QStringLiteral("%1 %2").arg(QFileInfo(path).fileName()).arg(modeOf(path), 4, 8, QLatin1Char('0'));
    });
    UserDefaults::setValue(QStringLiteral("probe"), value);
    QCOMPARE(UserDefaults::value(QStringLiteral("probe")), value);
    QVERIFY2(!seen.isEmpty(), "no scratch file was made");
    for (const QString& file : seen)
        QVERIFY2(file.endsWith(QLatin1String(" 0600")), qPrintable(seen.join(QLatin1String(", "))));
}

// Runs killed while they wrote leave their scratch files, a partial copy of
// the settings each. The next run to load the settings removes them, and
// keeps those of runs still going.
void TestUserDefaults::scratchFilesOfEndedRunsGoWhenTheSettingsLoad()
{
    StoppedWriter live;
    QVERIFY2(live.stopped(), "the other run never reached its write");

    qint64 ended = 0;
    {
        QProcess child;
        startWriter(child, QStringLiteral("e"), 0);
        ended = child.processId();
        child.write("go\n");
        QVERIFY(child.waitForFinished(TESSALY_TEST_WAIT_MS));
    }
    QVERIFY(ended > 0 && live.pid() > 0);
    const QString lock = runsLockFile();
    QVERIFY(!lock.isEmpty());
    const QString settings = UserDefaults::filePath();
    const QString dead = settings + QStringLiteral(".qsettings-%1-").arg(ended);
    const QString alive = settings + QStringLiteral(".qsettings-%1-").arg(live.pid());
    const QList<QPair<QString, bool>> files{
        // (path, kept)
        {dead + QStringLiteral("4242-1"), false},
        {dead + QStringLiteral("7"), false}, // named as runs named them before: by the id alone
        {dead + QStringLiteral("4242-2.lock"), false},  // QSettings' lock for one
        {dead + QStringLiteral("4242-3.Xy12Ab"), false}, // QSettings' temporary file for one
        {alive + QStringLiteral("1-4"), false}, // the id given again: that run started at another time
        {alive + QStringLiteral("9"), true},    // by the id alone, which a run has
        {live.scratch(), true},
        {settings + QStringLiteral(".other"), true},
        {QFileInfo(settings).dir().filePath(QStringLiteral("notes.ini.qsettings-%1-4242-1").arg(ended)), true},
    };
    for (const auto& [path, kept] : files) {
        if (QFile::exists(path))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(file.write("[General]\nwe-000=partial") > 0);
    }

    QVERIFY(!UserDefaults::contains(QStringLiteral("we-000")));
    for (const auto& [path, kept] : files)
        QVERIFY2(QFile::exists(path) == kept, qPrintable(QFileInfo(path).fileName()));
    QVERIFY(QFile::exists(lock));
    // The live run's scratch file, as it was made: empty, and the owner's only.
    QCOMPARE(QFileInfo(live.scratch()).size(), 0);
    QCOMPARE(modeOf(live.scratch()), mode_t(0600));
}

int main(int argc, char** argv)
{
    if ((argc == 4 || (argc == 5 && QByteArray(argv[4]) == "stops")) && QByteArray(argv[1]) == kWriterFlag)
        return writeInChild(argv[2], argv[3], argc == 5);
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::prepareApp();
    TestUserDefaults tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_userdefaults.moc"
