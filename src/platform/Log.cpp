/*
 * Sends lines to Qt's log under one category, without quotes.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcTessaly, "tessaly")

void tyLog(const QString& line)
{
    qCInfo(lcTessaly).noquote() << line;
}
