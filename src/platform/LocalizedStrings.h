#pragma once
#include <QString>

// The localised strings table: the bundle's "Localizable.json", an object of
// key -> Simplified Chinese text. A missing key reads as the given value, or
// as the key itself when that value is empty or not given.
class LocalizedStrings
{
public:
    static QString localizedString(const QString& key, const QString& value = QString());
    static bool contains(const QString& key);
    // Reads the table again (tests that switch the bundle).
    static void reload();
};
