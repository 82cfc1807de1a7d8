#include "Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}
QString& overridePath()
{
    static QString p;
    return p;
}
// The executable's folder while an application exists, empty otherwise.
QString& applicationDir()
{
    static QString p;
    return p;
}

void forgetApplicationDir()
{
    QMutexLocker lock(&mutex());
    applicationDir().clear();
}

// The application is asked where it is once, on its own thread as it starts:
// it caches the answer unguarded, so the database's thread, which looks up
// the bundle too, must never be the one to ask.
void rememberApplicationDir()
{
    const QString dir = QCoreApplication::applicationDirPath();
    {
        QMutexLocker lock(&mutex());
        applicationDir() = dir;
    }
    qAddPostRoutine(forgetApplicationDir);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(rememberApplicationDir)

QString Bundle::resourcePath()
{
    const QString env = qEnvironmentVariable("TESSALY_BUNDLE");
    if (!env.isEmpty())
        return env;
    QString dir;
    {
        QMutexLocker lock(&mutex());
        if (!overridePath().isEmpty())
            return overridePath();
        dir = applicationDir();
    }
    if (!dir.isEmpty()) {
        const QString beside = dir + QStringLiteral("/resources");
        if (QFileInfo(beside + QStringLiteral("/endpoints.json")).exists())
            return beside;
    }
    return QStringLiteral(TESSALY_DEFAULT_BUNDLE);
}

void Bundle::setResourcePath(const QString& path)
{
    QMutexLocker lock(&mutex());
    overridePath() = path;
}

QString Bundle::pathForResource(const QString& name, const QString& type)
{
    if (name.isEmpty())
        return {};
    QString file = name;
    if (!type.isEmpty())
        file += QLatin1Char('.') + type;
    // Resources are named by the app itself; a name never climbs out of the bundle.
    if (file.contains(QLatin1String("..")))
        return {};
    const QString root = resourcePath();
    for (const QString& sub : {QString(), QStringLiteral("/sql"), QStringLiteral("/images"), QStringLiteral("/sounds")}) {
        const QString p = root + sub + QLatin1Char('/') + file;
        if (QFileInfo(p).isFile())
            return p;
    }
    return {};
}

QString Bundle::documentsPath()
{
    const QString p = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(p);
    return p;
}

QString Bundle::displayName()
{
    return QStringLiteral("Tessaly");
}

QString Bundle::version()
{
    return QStringLiteral(TESSALY_VERSION);
}
