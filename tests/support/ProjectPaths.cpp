/*
 * Returns paths fixed at compile time through macros, and takes the app executable's folder as the
 * build folder.
 */
#include "ProjectPaths.h"

#include <QFileInfo>

QString ProjectPaths::sourceDir()
{
    return QStringLiteral(TESSALY_SOURCE_DIR);
}

QString ProjectPaths::appExecutable()
{
    return QStringLiteral(TESSALY_APP_EXE);
}

QString ProjectPaths::devServerExecutable()
{
    return QStringLiteral(TESSALY_DEVSERVER_EXE);
}

QString ProjectPaths::buildDir()
{
    return QFileInfo(appExecutable()).absolutePath();
}
