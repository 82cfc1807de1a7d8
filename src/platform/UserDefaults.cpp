#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <sys/stat.h>

namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}

// The values of one settings file, as the app last wrote them. The file is
// read once; a test that points XDG_CONFIG_HOME elsewhere gets a fresh store.
// Which file the store last read or wrote: another process (a test's child,
// a second instance) may have replaced it since.
struct Stamp
{
    qint64 inode = -1;
    qint64 size = -1;
    qint64 modifiedNs = -1;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct Store
{
    QString path;
    QVariantMap values;
    Stamp stamp;
    // The file's bytes when the store last read or wrote it.
    QByteArray fileText;
    bool loaded = false;
};

void load(Store& store)
{
    store.values.clear();
    store.stamp = stampOf(store.path);
    QFile file(store.path);
    store.fileText = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QSettings reader(store.path, QSettings::IniFormat);
    for (const QString& key : reader.allKeys())
        store.values.insert(key, reader.value(key));
}

Store& storeLocked()
{
    static Store store;
    const QString path = UserDefaults::filePath();
    if (!store.loaded || store.path != path) {
        store = Store{path, {}, {}, {}, true};
        QDir().mkpath(QFileInfo(path).absolutePath());
        load(store);
    }
    return store;
}

// Like a settings sync: what another writer put in the file since is taken
// in before this process's change is written over it.
void refreshLocked(Store& store)
{
    if (stampOf(store.path) != store.stamp)
        load(store);
}

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A key the INI format writes as it stands, in the [General] section.
bool plainKey(const QString& key)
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
    if (text.startsWith(QLatin1Char('@')) || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')))
        return {};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7F || u == ';' || u == ',' || u == '=' || u == '"' || u == '\\')
            return {};
        out.append(char(u));
    }
    return out.isNull() ? QByteArray("") : out;
}

// Writes the whole store through to its file. Settings of plain keys and
// values are written as the INI text they are, replacing the file by a
// rename and without a disk sync: the write reaches the file at once (a
// crash of the app loses nothing), and a first launch, which sets a flag
// after each of its schema scripts, does not wait for the disk at each one.
// Anything else goes through QSettings, which syncs.
void writeThroughLocked(Store& store)
{
    QByteArray text("[General]\n");
    bool plain = true;
    for (auto it = store.values.cbegin(); plain && it != store.values.cend(); ++it) {
        const QByteArray value = plainValue(it.value());
        plain = plainKey(it.key()) && !value.isNull();
        text += it.key().toLatin1() + '=' + value + '\n';
    }
    if (plain) {
        // The launch sets values the file already holds (a flag cleared that
        // is clear): the file stays as it is. The store has just taken in
        // what another writer put there, so its bytes are the file's.
        if (text == store.fileText)
            return;
        const QString temporary = store.path + QStringLiteral(".new");
        QFile out(temporary);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.setPermissions(kOwnerOnly)
            && out.write(text) == text.size() && out.flush()) {
            out.close();
            if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(store.path).constData()) == 0) {
                store.stamp = stampOf(store.path);
                store.fileText = text;
                return;
            }
        }
        out.close();
        QFile::remove(temporary);
    }
    QSettings writer(store.path, QSettings::IniFormat);
    writer.clear();
    for (auto it = store.values.cbegin(); it != store.values.cend(); ++it)
        writer.setValue(it.key(), it.value());
    writer.sync();
    QFile::setPermissions(store.path, kOwnerOnly);
    store.stamp = stampOf(store.path);
    store.fileText.clear();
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

void UserDefaults::synchronize()
{
    // Every change is already in the file; what others wrote is read in.
    QMutexLocker lock(&mutex());
    refreshLocked(storeLocked());
}
