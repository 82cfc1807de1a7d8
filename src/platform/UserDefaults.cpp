#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}

// One QSettings per file path; a test that points XDG_CONFIG_HOME elsewhere
// gets a fresh store.
QSettings& settingsLocked()
{
    static std::unique_ptr<QSettings> settings;
    const QString path = UserDefaults::filePath();
    if (!settings || settings->fileName() != path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *settings;
}

void writeThroughLocked(QSettings& s)
{
    s.sync();
    QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    return settingsLocked().contains(key);
}

QVariant UserDefaults::value(const QString& key)
{
    QMutexLocker lock(&mutex());
    QSettings& s = settingsLocked();
    if (!s.contains(key))
        return {};
    return s.value(key);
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
    QSettings& s = settingsLocked();
    if (!value.isValid())
        s.remove(key);
    else
        s.setValue(key, value);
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
    QMutexLocker lock(&mutex());
    writeThroughLocked(settingsLocked());
}
