#pragma once
#include <QString>

// Where the tests find what they start: the source tree (its scripts), the
// built app and the built stand-in server.
class ProjectPaths
{
public:
    static QString sourceDir();
    static QString appExecutable();
    static QString devServerExecutable();
    // The build folder the app was built into.
    static QString buildDir();
};
