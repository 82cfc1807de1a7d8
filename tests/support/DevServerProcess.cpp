/*
 * Runs the development server as a child process, learns its port from the first line it prints,
 * and points the app at it through environment variables. start() must succeed before baseUrl() is
 * of use, because it sets m_port. Printed text gathers in m_output until the next start() clears
 * it.
 */
#include "DevServerProcess.h"

#include "Endpoints.h"
#include "ProjectPaths.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <csignal>

DevServerProcess::DevServerProcess(QObject* parent)
    : QObject(parent)
{
    // Standard error joins the same stream, so output() shows it too. It also means that anything
    // printed ahead of the port line, on either channel, makes start() fail.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

DevServerProcess::~DevServerProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

QString DevServerProcess::executable()
{
    return ProjectPaths::devServerExecutable();
}

bool DevServerProcess::start(const QStringList& arguments)
{
    m_output.clear();
    m_port = 0;
    m_process.start(executable(), arguments + QStringList{QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process.waitForStarted(TESSALY_TEST_WAIT_MS))
        return false;
    // The first line names the port; it comes once the state is seeded.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        // Waits at most a second at a time, so that the loop looks again at the deadline and at
        // whether the process still runs.
        if (!m_output.contains('\n'))
            m_process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        m_output += m_process.readAll();
        const qsizetype eol = m_output.indexOf('\n');
        if (eol >= 0) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^PORT (\\d+)$")).match(QString::fromUtf8(m_output.left(eol)));
            m_port = m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
            return m_port != 0;
        }
    }
    // Keeps the last words of a server that ended early, so output() can show them.
    m_output += m_process.readAll();
    return false;
}

// Gives the last exit code if the process has already ended. Ending by a signal, even by the
// SIGTERM itself when the server does not handle it, counts as a crash and gives -1.
int DevServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitCode();
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(TESSALY_TEST_WAIT_MS)) {
        m_process.kill();
        m_process.waitForFinished(TESSALY_TEST_WAIT_MS);
        return -1;
    }
    m_output += m_process.readAll();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString DevServerProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

qint64 DevServerProcess::pid() const
{
    return m_process.processId();
}

QByteArray DevServerProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}

// The variables belong to the whole test process and stay set after this object is gone. They are
// written before the reload.
void DevServerProcess::useAsMakerServer(bool feeds) const
{
    qputenv("TESSALY_SERVER", baseUrl().toUtf8());
    if (feeds) {
        for (const char* v : {"TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST", "TESSALY_SUGGEST_HOST",
                              "TESSALY_MARKET_LIST_HOST"})
            qputenv(v, baseUrl().toUtf8());
    }
    Endpoints::reload();
}
