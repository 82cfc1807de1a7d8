#pragma once
#include <QString>

// The application bundle (resources laid out beside the executable) and the
// documents folder. Safe from any thread: the database's start-up steps run
// on one of their own and read their scripts from the bundle.
class Bundle
{
public:
    // TESSALY_BUNDLE, then a folder set by setResourcePath(), then
    // "resources" beside the executable, then the build tree's bundle.
    static QString resourcePath();
    static void setResourcePath(const QString& path); // empty: back to the default
    // Null when the resource does not exist. type may be empty.
    static QString pathForResource(const QString& name, const QString& type);
    // Created when missing.
    static QString documentsPath();
    static QString displayName();
    static QString version();
};
