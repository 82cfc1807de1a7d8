/*
 * Answers lookups from one table shared by the whole process, read from the bundle's JSON at the
 * first lookup. Each lookup locks, loads if needed and reads under that same lock, so threads can
 * share the table. A reload only marks the table stale; the next lookup reads the file.
 */
#include "LocalizedStrings.h"

#include "Bundle.h"
#include "Log.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {
struct Table
{
    QMutex mutex;
    bool loaded = false;
    QHash<QString, QString> strings;
};
Table& table()
{
    static Table t;
    return t;
}

// The caller must hold the table's mutex.
void loadLocked(Table& t)
{
    if (t.loaded)
        return;
    // Set before reading, so a missing or bad file is tried and logged once, not at every lookup.
    t.loaded = true;
    t.strings.clear();
    const QString path = Bundle::pathForResource(QStringLiteral("Localizable"), QStringLiteral("json"));
    if (path.isEmpty()) {
        tyLog(QStringLiteral("localized strings: no table in the bundle"));
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        tyLog(QStringLiteral("localized strings: cannot read %1").arg(path));
        return;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        tyLog(QStringLiteral("localized strings: bad table %1: %2").arg(path, err.errorString()));
        return;
    }
    const QJsonObject obj = doc.object();
    // Values that are not strings are left out, so their keys read as missing.
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.value().isString())
            t.strings.insert(it.key(), it.value().toString());
}
} // namespace

QString LocalizedStrings::localizedString(const QString& key, const QString& value)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    loadLocked(t);
    auto it = t.strings.constFind(key);
    if (it != t.strings.constEnd())
        return *it;
    return value.isEmpty() ? key : value;
}

bool LocalizedStrings::contains(const QString& key)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    loadLocked(t);
    return t.strings.contains(key);
}

void LocalizedStrings::reload()
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    t.loaded = false;
}
