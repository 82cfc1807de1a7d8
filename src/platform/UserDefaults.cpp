#include "UserDefaults.h"

#include "Clock.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}

// The values of one settings file, as the app last wrote them. The file is
// read once; a test that points XDG_CONFIG_HOME elsewhere gets a fresh store.
struct Store
{
    QString path;
    QVariantMap values;
    // The file's bytes when the store last read or wrote it: another process
    // (a test's child, a second instance) may have replaced them since.
    QByteArray fileText;
    bool loaded = false;
};

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A key the INI format writes as it stands, in the [General] section.
bool plainKey(QStringView key)
{
    if (key.isEmpty() || key.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
              || u == '.'))
            return false;
    }
    return true;
}

// A text the INI format writes as it stands: printable ASCII without quotes,
// escapes, separators, a type marker or blanks at either end.
bool plainText(QStringView text)
{
    if (text.startsWith(QLatin1Char('@')) || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7F || u == ';' || u == ',' || u == '=' || u == '"' || u == '\\')
            return false;
    }
    return true;
}

std::function<void(const QString&)>& scratchHook()
{
    static std::function<void(const QString&)> hook; // under the store's mutex
    return hook;
}

// When a process started, in clock ticks since boot; 0 where that cannot be
// read. With its id it names the process: an id is given again once its
// process has ended, never with the same start.
quint64 processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command's name, in brackets, may hold blanks and brackets itself.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // The fields after the name start with the line's third; the start is its 22nd.
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

quint64 ownStart()
{
    static const quint64 start = processStart(QCoreApplication::applicationPid());
    return start;
}

const QString kScratchMark = QStringLiteral(".qsettings-");

// A path this process has never used, and no other process uses: a write
// goes through such a file, so that another run's write never truncates or
// mixes into it. QSettings keeps one parsed copy per file in a process and
// trusts it while the file's size and millisecond time look the same, which
// another writer's change can leave so: only a file it has never seen is
// sure to be read, or written, as it is. The name tells its process (id and
// start), so that a later run can tell one whose process has ended.
QString unseenPath(const QString& beside)
{
    static quint64 counter = 0; // under the store's mutex
    QString path;
    do
        path = beside + kScratchMark
            + QStringLiteral("%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(ownStart()).arg(++counter);
    while (QFileInfo::exists(path));
    return path;
}

// A new owner-only file beside the settings, under an unseen path, holding
// text: QSettings keeps the permissions of a file it writes over. It is made
// owner-only, never opened wider first: a run killed at any point leaves no
// copy of the settings others can read. Its path, or an empty one when it
// could not be made whole.
QString scratchFile(const QString& beside, const QByteArray& text)
{
    const QString path = unseenPath(beside);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return QString();
    if (const auto& hook = scratchHook())
        hook(path);
    if (file.write(text) == text.size() && file.flush())
        return path;
    file.close();
    QFile::remove(path);
    return QString();
}

// Whether the process a scratch file names may still run. An id no process
// has is gone; one a process with another start has was given again. Where
// the start cannot be told (an older name without it, no /proc) the id alone
// decides, and a file is kept while any process has that id.
bool mayRun(qint64 pid, quint64 start)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    if (start == 0)
        return true;
    const quint64 running = processStart(pid);
    return running == 0 || running == start;
}

// Removes the scratch files of runs that ended while they wrote (killed, or
// the machine went down): a partial copy of the settings each, which nothing
// would ever remove. A live run's (another run writing now) is kept. Files
// QSettings makes from a scratch file's name (its lock and temporary file)
// go with it.
void removeStaleScratchFiles(const QString& settingsPath)
{
    static const QRegularExpression owner(QStringLiteral("^(\\d+)-(?:(\\d+)-)?\\d+(?:\\..+)?$"));
    const QFileInfo settings(settingsPath);
    const QString prefix = settings.fileName() + kScratchMark;
    const QDir folder = settings.dir();
    const QStringList names = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = owner.match(QStringView(name).mid(prefix.size()));
        bool ok = false;
        const qint64 pid = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        if (!ok || mayRun(pid, m.captured(2).toULongLong()))
            continue;
        if (QFile::remove(folder.filePath(name)))
            qCInfo(lcTessaly, "user defaults: removed %s, left by a run that ended while it wrote", qPrintable(name));
    }
}

// The values of INI text as QSettings reads them. Text as this store writes
// plain values is read here; anything else (quotes, escapes, typed values,
// sections, another writer's layout) is handed to QSettings in a file of its
// own, so that what is read is these bytes and never a cached copy.
std::optional<QVariantMap> parsePlain(const QByteArray& text)
{
    QVariantMap values;
    if (text.isEmpty())
        return values;
    if (!text.startsWith("[General]\n") || !text.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return std::nullopt;
        const QString key = QString::fromLatin1(line.left(eq));
        const QString value = QString::fromLatin1(line.mid(eq + 1));
        if (!plainKey(key) || !plainText(value) || values.contains(key))
            return std::nullopt;
        values.insert(key, value);
    }
    return values;
}

QVariantMap parse(const QString& besidePath, const QByteArray& text)
{
    if (std::optional<QVariantMap> plain = parsePlain(text))
        return *plain;
    QVariantMap values;
    const QString copy = scratchFile(besidePath, text);
    if (copy.isEmpty())
        return values;
    {
        QSettings reader(copy, QSettings::IniFormat);
        for (const QString& key : reader.allKeys())
            values.insert(key, reader.value(key));
    }
    QFile::remove(copy);
    return values;
}

// How long a write waits for another run's lock, in clock seconds. A run
// holds it about a millisecond (it reads, changes and renames a small file),
// tens of milliseconds on a busy machine; one that holds it longer is mostly
// stopped or hung. The caller is mostly the UI's thread, for which a fifth
// of a second is a hitch at most.
constexpr double kLockWaitSeconds = 0.2;

// One wait for the lock at a time, made on a thread of its own: flock has
// no time-out, and the kernel's queue of waiters is what lets two runs
// that write at once take turns. A caller that stops waiting leaves the
// wait going; the next caller waits on it rather than starting another,
// and takes the lock from it. Nobody waiting, it lets the lock go at once.
struct LockWait
{
    QString lockPath;
    std::mutex mutex;
    std::condition_variable done;
    int fd = -1;
    bool finished = false; // flock has returned
    int error = 0;         // its errno, 0 with the lock
    bool callerWaits = false;
};

// Under the store's mutex: the wait still going from an earlier write.
std::shared_ptr<LockWait>& pendingWait()
{
    static std::shared_ptr<LockWait> wait;
    return wait;
}

void waitForLock(std::shared_ptr<LockWait> wait)
{
    int rc;
    do
        rc = ::flock(wait->fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    const int error = rc == 0 ? 0 : errno;
    const std::lock_guard<std::mutex> guard(wait->mutex);
    wait->finished = true;
    wait->error = error;
    if (!wait->callerWaits || error != 0) {
        ::close(wait->fd); // and the lock with it
        wait->fd = -1;
    }
    wait->done.notify_all();
}

// The lock two runs of the app take, each for the whole of a change: read
// the file, change a value, write the file. Without it each writes back what
// it read before the other's write, and one's keys are lost. It is the
// kernel's lock on an open file, which goes with the process however it
// ends, so a run killed while it writes never holds up the next; the file
// it is taken on stays, empty, beside the settings. A run stopped while it
// holds it does hold the next up: past kLockWaitSeconds, and where the lock
// cannot be taken at all (a file system without flock, a lock file this
// user cannot open), a change is written without it, as before two runs
// shared the file, rather than kept in memory only and lost at exit.
class FileLock
{
public:
    explicit FileLock(const QString& settingsPath)
    {
        // Not the settings' name and ".lock": QSettings takes that name for a
        // lock file of its own when it writes the settings file itself (a
        // tool, an older build), waits on one it did not make and removes it
        // as stale after 30 s, after which two runs could each lock a file
        // of their own.
        const QString lockPath = settingsPath + QStringLiteral(".flock");
        std::shared_ptr<LockWait>& pending = pendingWait();
        if (pending && pending->lockPath != lockPath)
            pending.reset(); // another settings file's: it lets its lock go when it comes
        if (pending && joinPendingWait(lockPath))
            return;
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            warnUnlocked(lockPath, errno);
            return;
        }
        int rc;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            m_fd = fd;
            return;
        }
        if (errno != EWOULDBLOCK) {
            warnUnlocked(lockPath, errno);
            ::close(fd);
            return;
        }
        auto wait = std::make_shared<LockWait>();
        wait->lockPath = lockPath;
        wait->fd = fd;
        wait->callerWaits = true; // the lock is this caller's, should it come before the caller waits
        try {
            std::thread(waitForLock, wait).detach();
        } catch (const std::system_error& e) {
            ::close(fd);
            warnUnlocked(lockPath, e.code().value());
            return;
        }
        pending = std::move(wait);
        joinPendingWait(lockPath);
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // and the lock with it
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    // Waits on the pending wait, kLockWaitSeconds at most, and takes the
    // lock if it comes. False when that wait had already ended and let the
    // lock go, nobody waiting then: the lock is to be taken afresh.
    bool joinPendingWait(const QString& lockPath)
    {
        std::shared_ptr<LockWait>& pending = pendingWait();
        const int waitMs = Clock::toRealMs(kLockWaitSeconds);
        {
            std::unique_lock<std::mutex> guard(pending->mutex);
            if (pending->finished && pending->error == 0 && pending->fd < 0) {
                guard.unlock();
                pending.reset();
                return false;
            }
            pending->callerWaits = true;
            pending->done.wait_for(guard, std::chrono::milliseconds(waitMs), [&] { return pending->finished; });
            pending->callerWaits = false;
            if (!pending->finished) {
                qCWarning(lcTessaly, "user defaults: another run has held %s for over %d ms: written without it",
                          qPrintable(lockPath), waitMs);
                return true;
            }
            m_fd = pending->fd;
            if (pending->error != 0)
                warnUnlocked(lockPath, pending->error);
        }
        pending.reset();
        return true;
    }
    static void warnUnlocked(const QString& lockPath, int error)
    {
        qCWarning(lcTessaly, "user defaults: cannot lock %s (%s): written without it", qPrintable(lockPath),
                  qPrintable(qt_error_string(error)));
    }
    int m_fd = -1;
};

void load(Store& store)
{
    store.fileText = readFile(store.path);
    store.values = parse(store.path, store.fileText);
}

Store& storeLocked()
{
    static Store store;
    const QString path = UserDefaults::filePath();
    if (!store.loaded || store.path != path) {
        store = Store{path, {}, {}, true};
        QDir().mkpath(QFileInfo(path).absolutePath());
        removeStaleScratchFiles(path);
        load(store);
    }
    return store;
}

// Like a settings sync: what another writer put in the file since is taken
// in before this process's change is written over it. The bytes decide: a
// file's size, time and inode can all come back the same after a change
// (a same-size rewrite within one tick of the file system's clock, an inode
// freed by a rename and given to the next file).
void refreshLocked(Store& store)
{
    if (readFile(store.path) != store.fileText)
        load(store);
}

// The INI text of a value, where it needs neither quotes, escapes nor a type
// marker: texts of printable ASCII, booleans and numbers. Null otherwise.
QByteArray plainValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        break;
    default:
        return {};
    }
    const QString text = v.toString();
    if (!plainText(text))
        return {};
    const QByteArray out = text.toLatin1();
    return out.isNull() ? QByteArray("") : out;
}

// The INI text of the values as QSettings writes them, made in a file of
// its own (see unseenPath).
QByteArray textThroughQSettings(const QString& besidePath, const QVariantMap& values)
{
    const QString scratch = scratchFile(besidePath, QByteArray());
    if (scratch.isEmpty())
        return {};
    QByteArray text;
    {
        QSettings writer(scratch, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            writer.setValue(it.key(), it.value());
        writer.sync();
        if (writer.status() == QSettings::NoError)
            text = readFile(scratch);
    }
    QFile::remove(scratch);
    return text;
}

// Writes the whole store through to its file, replacing it by a rename and
// without a disk sync: the write reaches the file at once (a crash of the app
// loses nothing), and a first launch, which sets a flag after each of its
// schema scripts, does not wait for the disk at each one. A reader, in this
// run or another, finds the old file or the new one, never a part. Settings
// of plain keys and values are written as the INI text they are; anything
// else as QSettings writes it. The caller holds the file lock, or could not
// have it.
void writeThroughLocked(Store& store)
{
    QByteArray text("[General]\n");
    bool plain = true;
    for (auto it = store.values.cbegin(); plain && it != store.values.cend(); ++it) {
        const QByteArray value = plainValue(it.value());
        plain = plainKey(it.key()) && !value.isNull();
        text += it.key().toLatin1() + '=' + value + '\n';
    }
    if (!plain)
        text = textThroughQSettings(store.path, store.values);
    if (text.isEmpty()) {
        qCWarning(lcTessaly, "user defaults: could not write %s", qPrintable(store.path));
        return;
    }
    // The launch sets values the file already holds (a flag cleared that
    // is clear): the file stays as it is. The store has just taken in
    // what another writer put there, so its bytes are the file's.
    if (text == store.fileText)
        return;
    const QString temporary = scratchFile(store.path, text);
    if (!temporary.isEmpty()) {
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(store.path).constData()) == 0) {
            store.fileText = text;
            return;
        }
        QFile::remove(temporary);
    }
    qCWarning(lcTessaly, "user defaults: could not write %s", qPrintable(store.path));
}

double leadingNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}
} // namespace

QString UserDefaults::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/userdefaults.ini");
}

bool UserDefaults::contains(const QString& key)
{
    QMutexLocker lock(&mutex());
    return storeLocked().values.contains(key);
}

QVariant UserDefaults::value(const QString& key)
{
    QMutexLocker lock(&mutex());
    return storeLocked().values.value(key);
}

QString UserDefaults::string(const QString& key)
{
    const QVariant v = value(key);
    if (!v.isValid())
        return {};
    QString text = v.toString();
    if (text.isNull())
        text = QStringLiteral(""); // present but empty stays distinct from absent
    return text;
}

bool UserDefaults::boolValue(const QString& key)
{
    const QVariant v = value(key);
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    return leadingNumber(t) != 0.0;
}

double UserDefaults::doubleValue(const QString& key)
{
    const QVariant v = value(key);
    if (!v.isValid())
        return 0.0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
        || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return leadingNumber(v.toString());
}

qint64 UserDefaults::integerValue(const QString& key)
{
    return qint64(doubleValue(key));
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex());
    Store& s = storeLocked();
    const FileLock fileLock(s.path);
    refreshLocked(s);
    if (!value.isValid())
        s.values.remove(key);
    else
        s.values.insert(key, value);
    writeThroughLocked(s);
}

void UserDefaults::setBool(const QString& key, bool value)
{
    setValue(key, value);
}

void UserDefaults::remove(const QString& key)
{
    setValue(key, QVariant());
}

void UserDefaults::setScratchFileHookForTesting(std::function<void(const QString& path)> hook)
{
    QMutexLocker lock(&mutex());
    scratchHook() = std::move(hook);
}

void UserDefaults::synchronize()
{
    // Every change is already in the file; what others wrote is read in.
    QMutexLocker lock(&mutex());
    refreshLocked(storeLocked());
}
