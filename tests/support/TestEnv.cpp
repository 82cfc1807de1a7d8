#include "TestEnv.h"

#include "Endpoints.h"
#include "TYDataBaseManager.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir>& home()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void pointXdgAt(const QString& root)
{
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
}
} // namespace

void TestEnv::prepareProcess()
{
    qputenv("TZ", "Asia/Shanghai");
    // No test may reach the outside: screens that fetch on their own (the
    // home's quotes) meet a closed loopback port unless a test points the
    // host at a fake server.
    for (const char* host : {"TESSALY_SERVER", "TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST",
                             "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST"})
        if (qEnvironmentVariableIsEmpty(host))
            qputenv(host, "http://127.0.0.1:9");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    freshHome();
}

void TestEnv::prepareApp()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QCoreApplication::setOrganizationName(QString());
    Endpoints::reload();
}

QString TestEnv::homePath()
{
    return home() ? home()->path() : QString();
}

void TestEnv::freshHome()
{
    // A launch's database steps, on a thread of their own, end in the home
    // they began in, before it is removed.
    TYDataBaseManager::waitForPreparation();
    home() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaly-test-XXXXXX"));
    pointXdgAt(home()->path());
}

void TestEnv::setOnline(bool online)
{
    UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, online ? QStringLiteral("1") : QStringLiteral("0"));
}
