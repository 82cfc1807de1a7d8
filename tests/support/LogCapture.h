/*
 * Lets a test check what was logged from the moment the object is made, with lines() handing out a
 * copy and clear() starting afresh between steps.
 */
#pragma once
#include <QMutex>
#include <QStringList>

// Collects every log line (all categories) while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous;
};
