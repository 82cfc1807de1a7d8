/*
 * Answers address lookups from environment variables and from a JSON object read out of the
 * bundle. host() tries its variable first and falls back to fromFile(), which loads the file on
 * the first lookup and serves later ones from memory; the page URLs join server() with a path from
 * that same object. The cached object and the loaded flag are shared by all callers, so fromFile()
 * and reload() hold the mutex while they touch them.
 */
#include "Endpoints.h"

#include "Bundle.h"
#include "Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}
QJsonObject& cache()
{
    static QJsonObject c;
    return c;
}
bool& loaded()
{
    static bool l = false;
    return l;
}

QString fromFile(const QString& key)
{
    QMutexLocker lock(&mutex());
    if (!loaded()) {
        // Set before the read, so a missing or malformed file is logged once and not tried again
        // until reload().
        loaded() = true;
        QFile f(Bundle::resourcePath() + QStringLiteral("/endpoints.json"));
        if (f.open(QIODevice::ReadOnly)) {
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            if (doc.isObject())
                cache() = doc.object();
            else
                tyLog(QStringLiteral("endpoints.json is not a JSON object"));
        } else {
            tyLog(QStringLiteral("endpoints.json is missing from the bundle"));
        }
    }
    const QJsonValue v = cache().value(key);
    // A key that is absent, or whose value is a number or an object, gives a null string.
    return v.isString() ? v.toString() : QString();
}

QString host(const char* env, const QString& key)
{
    QString h = qEnvironmentVariable(env);
    if (h.isEmpty())
        h = fromFile(key);
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    return h;
}
} // namespace

QString Endpoints::server() { return host("TESSALY_SERVER", QStringLiteral("server")); }
QString Endpoints::serviceUrl() { return server() + fromFile(QStringLiteral("servicePath")); }
QString Endpoints::kchartUrl() { return server() + fromFile(QStringLiteral("kchartPath")); }
QString Endpoints::faqUrl() { return server() + fromFile(QStringLiteral("faqPath")); }
QString Endpoints::communityUrl() { return server() + fromFile(QStringLiteral("communityPath")); }
QString Endpoints::quoteListHost() { return host("TESSALY_QUOTE_LIST_HOST", QStringLiteral("quoteListHost")); }
QString Endpoints::quoteSingleHost() { return host("TESSALY_QUOTE_SINGLE_HOST", QStringLiteral("quoteSingleHost")); }
QString Endpoints::suggestHost() { return host("TESSALY_SUGGEST_HOST", QStringLiteral("suggestHost")); }
QString Endpoints::marketListHost() { return host("TESSALY_MARKET_LIST_HOST", QStringLiteral("marketListHost")); }
QString Endpoints::value(const QString& key) { return fromFile(key); }

void Endpoints::reload()
{
    QMutexLocker lock(&mutex());
    loaded() = false;
    cache() = QJsonObject();
}
