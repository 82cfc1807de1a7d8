/*
 * Swaps in a Qt message handler for the object's lifetime and puts the previous one back at the
 * end. The static handler finds the object through g_active, guarded by g_activeMutex; m_mutex
 * guards the lines, so a test can read them while other threads log.
 */
#include "LogCapture.h"

namespace {
LogCapture* g_active = nullptr;
QMutex g_activeMutex;
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&g_activeMutex);
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&g_activeMutex);
    qInstallMessageHandler(m_previous);
    g_active = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&g_activeMutex);
    if (!g_active)
        return;
    {
        QMutexLocker inner(&g_active->m_mutex);
        g_active->m_lines.append(message);
    }
    // Debug and info lines are kept but not passed on; warnings and worse still reach the previous
    // handler.
    if (g_active->m_previous && type != QtInfoMsg && type != QtDebugMsg)
        g_active->m_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString& fragment) const
{
    return count(fragment) > 0;
}

// Counts matching lines, so a fragment found twice in one line adds one.
int LogCapture::count(const QString& fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const QString& l : m_lines)
        if (l.contains(fragment))
            ++n;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
