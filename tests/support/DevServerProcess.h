#pragma once
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The development stand-in of the maker's server, started as its own
// process on a free loopback port, as the run command starts it.
class DevServerProcess : public QObject
{
    Q_OBJECT
public:
    explicit DevServerProcess(QObject* parent = nullptr);
    ~DevServerProcess() override;

    static QString executable();

    // Starts it with the arguments (plus "--port 0") and waits for its
    // "PORT <n>" line; false when it did not come up.
    bool start(const QStringList& arguments);
    // SIGTERM, then waits for it to end; its exit code (-1 when it had to be killed).
    int stop();
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    qint64 pid() const;
    // Everything it printed so far.
    QByteArray output();

    // Points the app's maker server (and with feeds the four feed hosts) at it.
    void useAsMakerServer(bool feeds = false) const;

private:
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};
