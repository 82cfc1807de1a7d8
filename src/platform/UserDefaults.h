#pragma once
#include <QString>
#include <QVariant>
#include <functional>

// The persistent key-value store of settings and flags: an INI file in the
// app's config folder. An absent key is distinct from an empty text, every
// write reaches the file at once, the file is readable by its owner only,
// and every call is safe from any thread. Runs of the app share the file:
// none loses another's writes, and none reads it half written. A run that
// holds the others up (stopped while it writes) or a lock that cannot be
// had costs a write its guard against the others, never the write itself.
class UserDefaults
{
public:
    static bool contains(const QString& key);
    // Invalid QVariant when absent.
    static QVariant value(const QString& key);
    // Null QString when absent.
    static QString string(const QString& key);
    // "1", "true", "YES" and non-zero numbers read as true; absent reads false.
    static bool boolValue(const QString& key);
    // 0 when absent or not a number (texts are read by their leading number).
    static double doubleValue(const QString& key);
    static qint64 integerValue(const QString& key);

    // An invalid QVariant removes the key.
    static void setValue(const QString& key, const QVariant& value);
    static void setBool(const QString& key, bool value);
    static void remove(const QString& key);
    static void synchronize();

    static QString filePath();

    // Test seam: runs with the path of each scratch file beside the settings
    // as soon as it exists, before anything is written to it.
    static void setScratchFileHookForTesting(std::function<void(const QString& path)> hook);
};
