#pragma once
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcTessaly)

// Free-text log lines of the app's own logic, the stand-in for the phone's
// system log. Tests read them through a Qt message handler.
void tyLog(const QString& line);
