// The run command on a machine without a display: the app's screen is served
// on 127.0.0.1 only, to a browser tab and to VNC viewers that have the run's
// password, with the stand-in server beside it, by processes of that run alone
// even when two runs start at once; a signal stops it all, the app first, and
// nothing is left running.
#include "AppDelegate.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "RevealController.h"
#include "TYConfiguration.h"
#include "Endpoints.h"
#include "ProcSockets.h"
#include "ProjectPaths.h"
#include "ScreenTest.h"
#include "TYLoginController.h"
#include "TYNavViewController.h"
#include "TestEnv.h"
#include "TextField.h"
#include "VncClient.h"
#include "Window.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <memory>
#include <optional>

namespace {
// Qt Test's watchdog for this program (see the test's constructor): room for
// the whole program on a loaded machine (its signalled starts alone took
// about 4 minutes on a quiet one), and below CTest's limit for it
// (tests/CMakeLists.txt), so that the watchdog, which names the function it
// stopped and where it waited, fires first.
constexpr int kWatchdogMs = 1500000;

// How many runs each row of the two-signal test stops: with its two rows, a
// fault that shows once in forty stops shows in 87 of 100 runs of the program.
constexpr int kTwoSignalStops = 40;

// Where the side menu lists its screens.
const QRect kMenuArea(0, 44, 240, 436);

struct Listener
{
    qint64 pid;
    QString command;
    QString address; // "0100007F:170C" as the kernel's socket table writes it
    QString inode;   // the socket's own number: another socket at the same address has another
    bool operator==(const Listener& o) const { return pid == o.pid && address == o.address && inode == o.inode; }
};

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The process and everything it started, found through the parent links in /proc.
QList<qint64> processTree(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(pid));
        const QStringList rest = stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (rest.size() > 1)
            children[rest.at(1).toLongLong()].append(pid);
    }
    QList<qint64> out{root};
    for (int i = 0; i < out.size(); ++i)
        out += children.value(out.at(i));
    return out;
}

QList<Listener> listeners(const QList<qint64>& pids)
{
    QHash<QString, qint64> owner; // socket inode -> process
    for (const qint64 pid : pids)
        for (const QString& inode : socketInodes(pid))
            owner.insert(inode, pid);
    QList<Listener> out;
    for (const auto& [address, inode] : listeningSockets())
        if (owner.contains(inode)) {
            const qint64 pid = owner.value(inode);
            out.append({pid, readText(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed(), address, inode});
        }
    return out;
}

// A process that holds a socket: its number, name and state, and whether it
// is of the run (carries its mark or its launcher's run id).
struct Holder
{
    QString text;
    bool ofRun;
};

QList<Holder> holdersOf(const QString& inode, const QByteArray& mark, const QByteArray& runId)
{
    QList<Holder> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || !socketInodes(pid).contains(inode))
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        const QList<QByteArray> vars = environ.open(QIODevice::ReadOnly) ? environ.readAll().split('\0') : QList<QByteArray>();
        const bool ofRun = (!mark.isEmpty() && vars.contains(mark))
            || (!runId.isEmpty() && std::any_of(vars.begin(), vars.end(), [&](const QByteArray& v) { return v.startsWith(runId); }));
        out.append({QStringLiteral("%1 %2 [%3]").arg(pid).arg(readText(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed(),
                                                      readText(QStringLiteral("/proc/%1/stat").arg(pid)).section(QLatin1String(") "), 1).left(40)),
                    ofRun});
    }
    return out;
}

// What of a run still listens at the address once the run has stopped: a
// socket of its own seen before the stop (by inode), or any other there that
// a process of the run holds. Whatever else listens there is another
// program's: a test suite opens loopback listeners on ephemeral ports many
// times a second, and one may take a port as soon as the run lets it go. It
// is named in the test's log, and is no failure of the run.
QString stillListening(const QString& address, const QSet<QString>& own, const QByteArray& mark, const QByteArray& runId)
{
    QStringList left;
    for (const auto& [local, inode] : listeningSockets()) {
        if (local != address)
            continue;
        const QList<Holder> holders = holdersOf(inode, mark, runId);
        QStringList named;
        for (const Holder& h : holders)
            named << h.text + (h.ofRun ? QString() : QStringLiteral(" (not of the run)"));
        const QString what = QStringLiteral("socket %1 at %2 held by %3")
                                 .arg(inode, local, named.isEmpty() ? QStringLiteral("no process found") : named.join(QLatin1String("; ")));
        if (own.contains(inode) || std::any_of(holders.begin(), holders.end(), [](const Holder& h) { return h.ofRun; }))
            left << what;
        else
            qInfo("another program's listener, not the run's: %s", qPrintable(what));
    }
    return left.join(QLatin1String("; "));
}

QSet<QString> inodesOf(const QList<Listener>& listeners)
{
    QSet<QString> out;
    for (const Listener& l : listeners)
        out.insert(l.inode);
    return out;
}

// Whether a connection of the loopback port is still closing (TIME-WAIT),
// as the server's side of a connection is after the server went first.
bool closing(const QString& address)
{
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")})
        for (const QString& line : readText(table).split(QLatin1Char('\n')))
            if (line.simplified().split(QLatin1Char(' ')).value(1) == address
                && line.simplified().split(QLatin1Char(' ')).value(3) == QLatin1String("06"))
                return true;
    return false;
}

bool alive(qint64 pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid))
        && !readText(QStringLiteral("/proc/%1/stat").arg(pid)).contains(QLatin1String(") Z "));
}

// Share of pixels that match within the area; by default all below the
// status bar (its clock moves).
double likeness(const QImage& a, const QImage& b, QRect area = QRect(0, 20, 320, 460))
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    area &= x.rect();
    qint64 same = 0;
    qint64 all = 0;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = area.left(); col <= area.right(); ++col) {
            ++all;
            if (qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col]))
                    + qAbs(qBlue(p[col]) - qBlue(q[col])) < 48)
                ++same;
        }
    }
    return all ? double(same) / double(all) : 0;
}

// How well the light pixels (text, icons) of two images line up in the area,
// one pixel of slack for the two platforms' font smoothing: 1 when they all do.
double lightLikeness(const QImage& a, const QImage& b, const QRect& area)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    auto light = [](const QImage& img, int x, int y) {
        const QRgb p = img.pixel(x, y);
        return qRed(p) + qGreen(p) + qBlue(p) > 450;
    };
    auto near = [&](const QImage& img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.rect().contains(x + dx, y + dy) && light(img, x + dx, y + dy))
                    return true;
        return false;
    };
    qint64 inA = 0, matchedA = 0, inB = 0, matchedB = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (light(a, x, y)) {
                ++inA;
                matchedA += near(b, x, y) ? 1 : 0;
            }
            if (light(b, x, y)) {
                ++inB;
                matchedB += near(a, x, y) ? 1 : 0;
            }
        }
    }
    if (inA == 0 || inB == 0)
        return inA == inB ? 1 : 0;
    return std::min(double(matchedA) / double(inA), double(matchedB) / double(inB));
}

// Where the phone's window lies on the view's display, standing and turned.
const QRect kStanding(0, 0, 320, 480);
const QRect kLying(0, 0, 480, 320);

// Takes frames until one passes the test or the time is up (measured on
// the wall clock: a frame itself takes a while); the last frame taken, of
// the part of the display given (by default the window standing).
QImage frameWhere(VncClient& client, const std::function<bool(const QImage&)>& test, int timeoutMs,
                  const QRect& part = kStanding)
{
    const QDeadlineTimer deadline(timeoutMs);
    QImage frame;
    do {
        frame = client.frame();
        if (!frame.isNull())
            frame = frame.copy(part);
        if (!frame.isNull() && test(frame))
            return frame;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return frame;
}

void saveShot(const QImage& image, const QString& name)
{
    if (!qEnvironmentVariableIsEmpty("TESSALY_SHOTS"))
        image.save(QDir(qEnvironmentVariable("TESSALY_SHOTS")).filePath(name + QStringLiteral(".png")));
}

int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int row = 0; row < image.height(); row += 3)
        for (int col = 0; col < image.width(); col += 3)
            seen.insert(image.pixel(col, row));
    return int(seen.size());
}

// The kernel's name of a loopback listener: "0100007F:170C".
QString loopback(quint16 port)
{
    return QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
}

// Ports the kernel has free now, none of them the defaults another run on
// this machine may be using.
QList<quint16> freePorts(int count)
{
    QList<std::shared_ptr<QTcpServer>> held;
    QList<quint16> out;
    while (out.size() < count) {
        auto server = std::make_shared<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, 0))
            return {};
        out.append(server->serverPort());
        held.append(server);
    }
    return out;
}

// Every live process whose environment holds the mark, or an entry that
// starts with the prefix: what a run started, wherever it went (one its
// launcher lost track of has another parent).
QList<qint64> marked(const QByteArray& mark, const QByteArray& prefix = QByteArray())
{
    QList<qint64> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == QCoreApplication::applicationPid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> entries = environ.readAll().split('\0');
        const bool carries = entries.contains(mark)
            || (!prefix.isEmpty() && std::any_of(entries.begin(), entries.end(), [&](const QByteArray& e) {
                   return e.startsWith(prefix);
               }));
        if (carries && alive(pid))
            out.append(pid);
    }
    return out;
}

// The processes that carry the mark, each with its name, for a failure to list.
QString leftRunning(const QByteArray& mark)
{
    QStringList names;
    for (const qint64 pid : marked(mark))
        names << QStringLiteral("%1 %2").arg(pid).arg(readText(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed());
    return names.join(QLatin1String(", "));
}

// Busy loops on the processors given, until it goes: a loaded machine.
class Load
{
public:
    Load(const cpu_set_t& cpus, int loops)
    {
        for (int i = 0; i < loops; ++i) {
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
            pthread_setaffinity_np(m_threads.back().native_handle(), sizeof cpus, &cpus);
        }
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Some of the processors this program may run on (as many as it has, if fewer).
cpu_set_t processors(int wanted)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < wanted; --cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    return chosen;
}

// Loopback connections held open, both ends, as a desktop with a browser
// open or a test suite holds them: each is two lines of the kernel's socket
// table. The descriptors close on exec, so the run inherits none of them.
class LoopbackCrowd
{
public:
    explicit LoopbackCrowd(int connections)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        rlimit raised = m_limit;
        const rlim_t wanted = rlim_t(2 * connections + 256);
        if (raised.rlim_cur < wanted && (raised.rlim_max == RLIM_INFINITY || raised.rlim_max >= wanted)) {
            raised.rlim_cur = wanted;
            m_raised = ::setrlimit(RLIMIT_NOFILE, &raised) == 0;
        }
        const int listener = openSocket();
        if (listener < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener, 128) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            m_error = QStringLiteral("listener: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < connections; ++i) {
            const int client = openSocket();
            if (client < 0)
                return;
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                m_error = QStringLiteral("connection %1: %2").arg(i).arg(QString::fromLocal8Bit(strerror(errno)));
                return;
            }
            const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (server < 0) {
                m_error = QStringLiteral("accept %1: %2").arg(i).arg(QString::fromLocal8Bit(strerror(errno)));
                return;
            }
            m_fds.append(server);
        }
    }
    ~LoopbackCrowd()
    {
        for (const int fd : std::as_const(m_fds))
            ::close(fd);
        if (m_raised)
            ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    LoopbackCrowd(const LoopbackCrowd&) = delete;
    LoopbackCrowd& operator=(const LoopbackCrowd&) = delete;
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }

private:
    int openSocket()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            m_error = QStringLiteral("socket %1: %2").arg(m_fds.size()).arg(QString::fromLocal8Bit(strerror(errno)));
        else
            m_fds.append(fd);
        return fd;
    }

    rlimit m_limit{};
    bool m_raised = false;
    quint16 m_port = 0;
    QList<int> m_fds;
    QString m_error;
};

// Lines of the kernel's IPv4 socket table with the address at either end.
int socketTableLines(const QString& address)
{
    int count = 0;
    for (const QString& line : readText(QStringLiteral("/proc/net/tcp")).split(QLatin1Char('\n'))) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        count += cols.size() > 2 && (cols.at(1) == address || cols.at(2) == address) ? 1 : 0;
    }
    return count;
}

// One run of the launcher, in a process group of its own as a terminal gives
// a command, so that a Ctrl+C can be played to the whole group. Whatever a
// failed check leaves of it is stopped when it goes.
struct Run
{
    QProcess process;
    QByteArray output;
    qint64 pid = 0;   // the launcher's, kept once it has ended
    QByteArray mark;  // in the environment of the launcher and of all it starts

    ~Run()
    {
        stopAll();
        const QString log = logFile();
        if (!log.isEmpty() && !QTest::currentTestFailed())
            QFile::remove(log);
    }
    // A Ctrl+C to the launcher's group while it goes; then whatever still
    // carries the run's mark, or the launcher's TESSALY_RUN_ID, is killed: a
    // launcher that died without its stop leaves its servers reparented to
    // init, holding their ports and the user's run lock, and the next run
    // would meet them.
    void stopAll()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(-pid_t(pid), SIGINT);
            if (!process.waitForFinished(TESSALY_TEST_WAIT_MS))
                ::kill(-pid_t(pid), SIGKILL);
            process.waitForFinished(TESSALY_TEST_WAIT_MS);
        }
        if (mark.isEmpty())
            return;
        const QDeadlineTimer gone(TESSALY_TEST_WAIT_MS);
        for (QList<qint64> left = marked(mark, runId()); !left.isEmpty() && !gone.hasExpired(); left = marked(mark, runId()))
            for (const qint64 p : left)
                ::kill(pid_t(p), SIGKILL);
    }
    // What the launcher puts in the environment of all it starts.
    QByteArray runId() const { return "TESSALY_RUN_ID=" + QByteArray::number(pid) + '.'; }
    // What of this run still listens at the address now that it has stopped,
    // its own sockets given (see stillListening).
    QString leftListening(const QString& address, const QSet<QString>& own) const
    {
        return stillListening(address, own, mark, runId());
    }
    // How the launcher stands, for a failed check's message, which Qt Test
    // cuts at its length limit: the message names the status and the code,
    // and the output's last lines go to the test's log a line each before it.
    QString status()
    {
        if (process.state() != QProcess::NotRunning)
            return QStringLiteral("the launcher still runs");
        if (process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("the launcher was killed by signal %1").arg(process.exitCode());
        return QStringLiteral("the launcher exited with code %1").arg(process.exitCode());
    }
    QByteArray failure(const QString& what)
    {
        const QStringList lines = text().split(QLatin1Char('\n'));
        const qsizetype shown = std::min<qsizetype>(lines.size(), 80);
        qWarning("the run's output, its last %lld lines:", qint64(shown));
        for (qsizetype i = lines.size() - shown; i < lines.size(); ++i)
            qWarning("| %s", qPrintable(lines.at(i)));
        return (what + QStringLiteral(" (") + status() + QLatin1Char(')')).toUtf8();
    }
    QByteArray failure(const char* what) { return failure(QString::fromUtf8(what)); }
    QString text() { output += process.readAll(); return QString::fromUtf8(output); }
    // The first capture of the first match in the output, waiting for it to be printed.
    QString waitFor(const QRegularExpression& re, int timeoutMs)
    {
        QString captured;
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                const QRegularExpressionMatch m = re.match(text());
                if (m.hasMatch())
                    captured = m.captured(1);
                return m.hasMatch() || process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return captured;
    }
    QString logFile() const
    {
        return QRegularExpression(QStringLiteral("the app's log: (\\S+)")).match(QString::fromUtf8(output)).captured(1);
    }
    QString webPort() { return QRegularExpression(QStringLiteral("open http://127\\.0\\.0\\.1:(\\d+)/vnc\\.html")).match(text()).captured(1); }
    QString vncPort() { return QRegularExpression(QStringLiteral("VNC viewer: 127\\.0\\.0\\.1:(\\d+)")).match(text()).captured(1); }
    // The view's password, as the run tells it to a VNC viewer.
    QString password()
    {
        return QRegularExpression(QStringLiteral("VNC viewer: 127\\.0\\.0\\.1:\\d+, password ([A-Za-z0-9]+);")).match(text()).captured(1);
    }
};
} // namespace

// A check of a run: when it fails, the run's output's last lines and how it
// stands (see Run::failure).
#define RUN_VERIFY(run, condition, what)                                                                               \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            QFAIL((run).failure(what).constData());                                                                    \
    } while (false)

class TestRunHeadless : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dryRun_data();
    void dryRun();
    void quitAfterLeavesNothingListening();
    void twoRunsAtOnceEachServeTheirOwn();
    void secondRunSharesAndAQuickRestartKeepsTheAddress();
    void browserViewServesTheAppWhichSignsIn();
    void signalAtAnyMomentOfTheStartStopsEverything_data();
    void signalAtAnyMomentOfTheStartStopsEverything();
    void signalToARunStartedWithSigintIgnoredStopsEverything_data();
    void signalToARunStartedWithSigintIgnoredStopsEverything();
    void signalledStopBesideThousandsOfConnectionsEndsSoon_data();
    void signalledStopBesideThousandsOfConnectionsEndsSoon();
    void twoSignalsAtOnceWhileTheAppRunsAreTakenOnce_data();
    void twoSignalsAtOnceWhileTheAppRunsAreTakenOnce();

public:
    TestRunHeadless();

private:
    // How a run started with SIGINT ignored (as a script starts its background jobs).
    enum class Sigint { Default, Ignored };
    // Starts scripts/launch.sh headless, in a home of its own, asking for the ports given.
    void startLauncher(Run& run, const QString& name, const QList<quint16>& ports, const QStringList& extraEnv = {},
                       const cpu_set_t* cpus = nullptr, Sigint sigint = Sigint::Default);
    // One signal at one moment of a run's start (see the signalled tests below).
    struct Moment
    {
        QString line;     // what the run prints first
        int afterMs = 0;  // then a few milliseconds more
        QString child;    // or the launcher's next child (""), or its first that runs the command named
        int signal = SIGINT;
        bool toGroup = true;  // as a terminal sends it; else to the launcher alone
        Sigint sigint = Sigint::Default;
        bool busy = true;       // the run shares its processors with busy loops
        bool takeVncPort = false;  // another listener takes the VNC port the run chose before its server binds it
        int stopWithinMs = 60000;
    };
    void signalDuringStart(const Moment& moment);
    // Waits until the run serves its screen: a frame through its VNC port, with
    // the password it printed, shows the sign-in screen.
    void waitForSignIn(Run& run, VncClient& client);
    // The same through the browser page's way in: a WebSocket to the web
    // port from the page's origin, with the password of the printed address.
    void waitForSignInThroughPage(const QString& address, VncClient& client);
    void waitForSignInFrame(VncClient& client);
    // Stops the run with the signal, as a terminal (the whole group) or kill(1) (the launcher) sends it,
    // and checks that everything it started is gone, quietly.
    void stopAndCheck(Run& run, int signal, bool toGroup, int exitCode);

    QTemporaryDir m_dir;
    QImage m_signInReference;
    QImage m_homeReference;
    QImage m_menuReference;
    QRect m_menuButton;
    QPoint m_phoneField;
    QPoint m_passwordField;
    QPoint m_loginButton;
};

// Qt Test's watchdog aborts the program once a test function runs longer
// than QTEST_FUNCTION_TIMEOUT (5 minutes by default). In Qt 6.4 it is seldom
// restarted between the rows of a function, or between functions (it misses
// the moment between one's end and the next one's start), so its limit holds,
// in practice, for the whole program: a few dozen whole starts, beside busy
// loops, 11 to 14 s each on a quiet machine. It reads the variable when the
// first test function starts; a value the caller set is kept.
TestRunHeadless::TestRunHeadless()
{
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(kWatchdogMs));
}

void TestRunHeadless::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The screens drawn here for reference reach for nothing: their server and feeds are a closed loopback port.
    for (const char* name : {"TESSALY_SERVER", "TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST",
                             "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST"})
        qputenv(name, "http://127.0.0.1:9");
    Endpoints::reload();
    // These come with the setup step; without them the headless path cannot be checked at all.
    for (const char* tool : {"Xvfb", "x11vnc", "websockify", "xauth", "python3"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
    QVERIFY(QFile::exists(QStringLiteral("/usr/share/novnc/vnc.html")));

    // What the sign-in screen looks like, and where its fields are, from the app's own screens here.
    ScreenTest st;
    AppDelegate app;
    app.didFinishLaunchingWithOptions(Application::sharedApplication(), {});
    st.useWindow(app.window());
    st.settle();
    auto* nav = qobject_cast<TYNavViewController*>(app.window()->rootViewController());
    auto* login = nav ? qobject_cast<TYLoginController*>(nav->topViewController()) : nullptr;
    QVERIFY(login);
    m_signInReference = st.grab().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(m_signInReference.size(), QSize(320, 480));
    auto centre = [](View* v) { return v->convertToWindow(v->bounds().center()).toPoint(); };
    m_phoneField = centre(login->edtUserName());
    m_passwordField = centre(login->edtUserPwd());
    m_loginButton = centre(login->btnLogin());

    // And a signed-in start: the side-menu screen with its menu button, and the menu it opens.
    TestEnv::freshHome();
    TYConfiguration::setToken(QStringLiteral("reference"));
    AppDelegate signedIn;
    signedIn.didFinishLaunchingWithOptions(Application::sharedApplication(), {});
    st.useWindow(signedIn.window());
    st.settle();
    auto* reveal = qobject_cast<RevealController*>(signedIn.window()->rootViewController());
    QVERIFY(reveal);
    auto* content = qobject_cast<NavigationController*>(reveal->contentViewController());
    QVERIFY(content && content->topViewController());
    View* button = content->topViewController()->navigationItem()->leftBarButtonItem()->customView();
    m_menuButton = QRectF(button->convertToWindow(button->bounds().topLeft()), button->bounds().size()).toRect();
    m_homeReference = st.grab().convertToFormat(QImage::Format_RGB32);
    QVERIFY(st.tap(button));
    st.advance(0.5);
    QVERIFY(reveal->isMenuShowing());
    m_menuReference = st.grab().convertToFormat(QImage::Format_RGB32);
    // The two screens differ where the checks look.
    QVERIFY(likeness(m_signInReference, m_homeReference, m_menuButton) < 0.8);
    QVERIFY(lightLikeness(m_homeReference, m_menuReference, kMenuArea) < 0.5);
}

void TestRunHeadless::startLauncher(Run& run, const QString& name, const QList<quint16>& ports,
                                    const QStringList& extraEnv, const cpu_set_t* cpus, Sigint sigint)
{
    QVERIFY(ports.size() == 2);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TESSALY_SERVER", "TESSALY_QUIT_AFTER_MS",
                            "XAUTHORITY", "TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST",
                            "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST", "QT_MESSAGE_PATTERN"})
        env.remove(QLatin1String(var));
    // A first start: no settings, no database, no token; and a stand-in state of its own,
    // so that the demo account is made afresh.
    const QString home = m_dir.filePath(name);
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QVERIFY(QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub)));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TESSALY_DEVSERVER_STATE"), home + QStringLiteral("/state.sqlite"));
    env.insert(QStringLiteral("TESSALY_BUILD_DIR"), ProjectPaths::buildDir());
    env.insert(QStringLiteral("TESSALY_VNC_PORT"), QString::number(ports.at(0)));
    env.insert(QStringLiteral("TESSALY_WEB_PORT"), QString::number(ports.at(1)));
    for (const QString& kv : extraEnv)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    // Whatever the run starts carries it, wherever it goes.
    static int runs = 0;
    const QString value = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++runs);
    env.insert(QStringLiteral("TESSALY_RUN_MARK"), value);
    run.mark = "TESSALY_RUN_MARK=" + value.toLatin1();
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::MergedChannels);
    run.process.setChildProcessModifier([cpus, sigint] {
        ::setpgid(0, 0);
        if (cpus)
            sched_setaffinity(0, sizeof *cpus, cpus);
        if (sigint == Sigint::Ignored)
            ::signal(SIGINT, SIG_IGN);
    });
    run.process.start(QStringLiteral("bash"), {ProjectPaths::sourceDir() + QStringLiteral("/scripts/launch.sh")});
    QVERIFY(run.process.waitForStarted(TESSALY_TEST_WAIT_MS));
    run.pid = run.process.processId();
}

void TestRunHeadless::waitForSignIn(Run& run, VncClient& client)
{
    const QString vncPort =
        run.waitFor(QRegularExpression(QStringLiteral("VNC viewer: 127\\.0\\.0\\.1:(\\d+)")), 120000);
    RUN_VERIFY(run, !vncPort.isEmpty(), "no VNC address printed");
    RUN_VERIFY(run, !run.password().isEmpty(), "no password printed");
    QVERIFY2(client.connectTo(quint16(vncPort.toUInt()), run.password()), qPrintable(client.error()));
    waitForSignInFrame(client);
}

void TestRunHeadless::waitForSignInThroughPage(const QString& address, VncClient& client)
{
    const QUrl page(address);
    const QString password = QUrlQuery(page.fragment()).queryItemValue(QStringLiteral("password"));
    QVERIFY2(!password.isEmpty(), qPrintable(address));
    // noVNC's page, unless its address names another path.
    QString path = QUrlQuery(page.query()).queryItemValue(QStringLiteral("path"));
    if (path.isEmpty())
        path = QStringLiteral("websockify");
    const QByteArray origin = QStringLiteral("http://%1:%2").arg(page.host()).arg(page.port()).toLatin1();
    QVERIFY2(client.connectThroughWeb(quint16(page.port()), path, origin, password), qPrintable(client.error()));
    waitForSignInFrame(client);
}

void TestRunHeadless::waitForSignInFrame(VncClient& client)
{
    // The display holds the window standing and turned.
    QVERIFY2(QRect(QPoint(), client.size()).contains(kStanding) && QRect(QPoint(), client.size()).contains(kLying),
             qPrintable(QStringLiteral("%1x%2").arg(client.size().width()).arg(client.size().height())));
    const QImage frame =
        frameWhere(client, [this](const QImage& f) { return likeness(f, m_signInReference) > 0.9; }, 60000);
    QVERIFY2(likeness(frame, m_signInReference) > 0.9,
             qPrintable(QStringLiteral("likeness %1 %2").arg(likeness(frame, m_signInReference)).arg(client.error())));
}

void TestRunHeadless::stopAndCheck(Run& run, int signal, bool toGroup, int exitCode)
{
    const qint64 launcher = run.process.processId();
    const QList<qint64> tree = processTree(launcher);
    // The stand-in, the VNC server and the browser view's proxy, each read of the tables again until all are seen.
    QList<Listener> open;
    [[maybe_unused]] const bool seen = QTest::qWaitFor([&] { return (open = listeners(tree)).size() >= 3; }, TESSALY_TEST_WAIT_MS);
    RUN_VERIFY(run, open.size() >= 3, QStringLiteral("%1 listeners before the stop").arg(open.size()));
    for (const Listener& l : open)
        QVERIFY2(l.address.startsWith(QLatin1String("0100007F:")), qPrintable(l.command + QLatin1Char(' ') + l.address));
    QVERIFY(::kill(toGroup ? -pid_t(launcher) : pid_t(launcher), signal) == 0);
    RUN_VERIFY(run, run.process.waitForFinished(60000), "the run did not end within 60 s of the signal");
    const QString out = run.text();
    RUN_VERIFY(run, run.process.exitStatus() == QProcess::NormalExit && run.process.exitCode() == exitCode,
               QStringLiteral("not the exit code %1").arg(exitCode));
    // Its last line says what ended it.
    const QString ending = signal == SIGINT ? QStringLiteral("interrupted (Ctrl+C)") : QStringLiteral("stopped by SIGTERM");
    RUN_VERIFY(run, out.trimmed().endsWith(QStringLiteral("tessaly: %1; everything the run started has stopped").arg(ending)),
               QStringLiteral("the last line is not \"%1\"").arg(ending));
    // The app went before its display: it never saw the X server die.
    RUN_VERIFY(run, !out.contains(QLatin1String("X11 connection broke")) && !out.contains(QLatin1String("X11 server die")),
               "the app saw its display go");
    for (const Listener& l : open) {
        const QString still = run.leftListening(l.address, {l.inode});
        RUN_VERIFY(run, still.isEmpty(), l.command + QStringLiteral(" still listens: ") + still);
    }
    for (const qint64 pid : tree)
        RUN_VERIFY(run, !alive(pid), QStringLiteral("process %1 (%2) left running")
                                         .arg(pid)
                                         .arg(readText(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed()));
}

void TestRunHeadless::dryRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("absent");
    const QStringList none;
    QTest::newRow("no display") << none << none
                                << "open http://127.0.0.1:\\d+/vnc.html\\?autoconnect=1&resize=scale#password=<secret> in a "
                                   "browser \\(VNC viewer: 127.0.0.1:\\d+, password <secret>;.*\\(<secret>: a password each run "
                                   "makes afresh\\)"
                                << "0.0.0.0";
    QTest::newRow("no display, ports asked for") << none << QStringList{"TESSALY_VNC_PORT=0", "TESSALY_WEB_PORT=0"}
                                                 << "127.0.0.1 only; open http://127.0.0.1:\\d{4,5}/vnc.html" << ":0/";
    QTest::newRow("the stand-in by default") << none << none << "server: the development stand-in \\(tessaly-devserver --demo\\)"
                                             << "TESSALY_SERVER)";
    QTest::newRow("a server named") << none << QStringList{"TESSALY_SERVER=http://127.0.0.1:9"}
                                    << "server: maker's server http://127.0.0.1:9 \\(from TESSALY_SERVER\\)" << "stand-in";
    QTest::newRow("a desktop") << none << QStringList{"DISPLAY=:77"} << "desktop window on the current display" << "vnc.html";
    // A run builds what it starts, not the tests.
    QTest::newRow("builds the app and the stand-in") << none << none << "build: tessaly tessaly-devserver in \\S+\\n"
                                                     << "tst_";
    QTest::newRow("builds only the app for a named server")
        << none << QStringList{"TESSALY_SERVER=http://127.0.0.1:9"} << "build: tessaly in \\S+\\n" << "tessaly-devserver";
    QTest::newRow("public feeds") << none << QStringList{"TESSALY_QUOTE_LIST_HOST=http://quotes.example:8080"}
                                  << "quotes: from the public feeds \\(quotes.example, qt.gtimg.cn, .*\\); without "
                                     "internet, holdings keep the last price the server's book or a quote gave them: "
                                     "'bash scripts/run.sh --offline' serves the feeds locally"
                                  << "8080";
    QTest::newRow("offline") << QStringList{"--offline"} << none
                             << "quotes: served by the stand-in on this machine \\(--offline\\)" << "public feeds";
}

void TestRunHeadless::dryRun()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(QString, expected);
    QFETCH(QString, absent);
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TESSALY_SERVER", "TESSALY_QUOTE_LIST_HOST",
                             "TESSALY_QUOTE_SINGLE_HOST", "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST"})
        e.remove(QLatin1String(name));
    for (const QString& kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            QStringList{ProjectPaths::sourceDir() + QStringLiteral("/scripts/run.sh"), QStringLiteral("--dry-run")} + args);
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAll());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(QRegularExpression(expected).match(out).hasMatch(), qPrintable(out));
    QVERIFY2(!out.contains(absent), qPrintable(out));
}

void TestRunHeadless::quitAfterLeavesNothingListening()
{
    Run run;
    // A session without a runtime folder, as a root shell has.
    startLauncher(run, QStringLiteral("quit"), freePorts(2),
                  {QStringLiteral("TESSALY_QUIT_AFTER_MS=3000"), QStringLiteral("XDG_RUNTIME_DIR=")});
    QList<Listener> seen;
    QList<qint64> started;
    // Watch every process of the run and every socket they listen on, until the app quits by itself.
    const QDeadlineTimer quits(120000);
    while (!run.process.waitForFinished(50)) {
        RUN_VERIFY(run, !quits.hasExpired(), "the run did not end within 120 s");
        const QList<qint64> tree = processTree(run.process.processId());
        for (const qint64 pid : tree)
            if (!started.contains(pid))
                started.append(pid);
        for (const Listener& l : listeners(tree))
            if (!seen.contains(l))
                seen.append(l);
        run.text();
        RUN_VERIFY(run, started.size() < 1000 && run.output.size() < 10 << 20, "runaway launcher");
    }
    const QString out = run.text();
    RUN_VERIFY(run, run.process.exitStatus() == QProcess::NormalExit && run.process.exitCode() == 0, "not the app's code 0");
    RUN_VERIFY(run, out.contains(QLatin1String("showing TYLoginController")), "the app showed no sign-in screen");
    // The demo password, on every run.
    RUN_VERIFY(run, out.contains(QLatin1String("tessaly: demo account: phone 13800138000 password tessaly2024")),
               "no demo account printed");
    RUN_VERIFY(run, !out.contains(QLatin1String("made on an earlier run")), "an account of an earlier run");
    // The app's log went to the file named, not here.
    RUN_VERIFY(run, QFile::exists(run.logFile()), "no app's log");
    QVERIFY2(readText(run.logFile()).contains(QLatin1String("token=(none)")), qPrintable(run.logFile()));
    RUN_VERIFY(run, !out.contains(QLatin1String("token=(none)")), "the app's log went to the console");
    // The app had a runtime folder of its own: Qt did not have to make one up.
    QVERIFY2(!readText(run.logFile()).contains(QLatin1String("XDG_RUNTIME_DIR")), qPrintable(readText(run.logFile())));
    RUN_VERIFY(run, !out.contains(QLatin1String("another run")), "another run was said to be going");
    RUN_VERIFY(run, out.trimmed().endsWith(QLatin1String("tessaly: the app exited with code 0; everything the run started has stopped")),
               "not the last line of an app that exited");

    QStringList commands;
    for (const Listener& l : seen) {
        commands << l.command;
        QVERIFY2(l.address.startsWith(QLatin1String("0100007F:")),
                 qPrintable(QStringLiteral("%1 listens on %2").arg(l.command, l.address)));
    }
    // The stand-in, the VNC server and the browser view's proxy.
    QVERIFY2(commands.contains(QStringLiteral("tessaly-devserv")), qPrintable(commands.join(QLatin1Char(','))));
    QVERIFY2(commands.contains(QStringLiteral("x11vnc")), qPrintable(commands.join(QLatin1Char(','))));
    QVERIFY2(seen.size() >= 3, qPrintable(commands.join(QLatin1Char(','))));
    for (const Listener& l : seen) {
        const QString still = run.leftListening(l.address, {l.inode});
        RUN_VERIFY(run, still.isEmpty(), l.command + QStringLiteral(" still listens: ") + still);
    }
    for (const qint64 pid : started)
        RUN_VERIFY(run, !alive(pid), QStringLiteral("process %1 left running").arg(pid));
}

void TestRunHeadless::twoRunsAtOnceEachServeTheirOwn()
{
    // An earlier run made the demo account in the first one's state file.
    {
        const QString state = m_dir.filePath(QStringLiteral("both-1/state.sqlite"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("both-1"))));
        QProcess standin;
        standin.setProcessChannelMode(QProcess::MergedChannels);
        standin.start(ProjectPaths::devServerExecutable(),
                      {QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"), state});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += standin.readAll()).contains("demo account: phone"), 60000);
        QVERIFY2(said.contains("password tessaly2024"), said.constData());
        standin.terminate();
        QVERIFY(standin.waitForFinished(30000));
    }
    // Both ask for the same free ports at the same moment: at most one gets each.
    const QList<quint16> ports = freePorts(2);
    Run first;
    Run second;
    startLauncher(first, QStringLiteral("both-1"), ports);
    startLauncher(second, QStringLiteral("both-2"), ports);
    const QRegularExpression served(QStringLiteral("VNC viewer: 127\\.0\\.0\\.1:(\\d+)"));
    const QRegularExpression refused(QStringLiteral("(could not get a port of its own)"));
    QList<Run*> serving;
    for (Run* run : {&first, &second}) {
        auto settled = [&] {
            return served.match(run->text()).hasMatch() || refused.match(run->text()).hasMatch()
                || run->process.state() == QProcess::NotRunning;
        };
        RUN_VERIFY(*run, QTest::qWaitFor(settled, 120000), "neither served nor refused within 120 s");
        if (served.match(run->text()).hasMatch()) {
            serving.append(run);
        } else {
            // A run that cannot have ports of its own says so and stops, printing no address.
            RUN_VERIFY(*run, run->process.waitForFinished(60000), "the refused run did not end");
            RUN_VERIFY(*run, refused.match(run->text()).hasMatch() && run->process.exitCode() != 0,
                       "a run that ended neither serving nor refused");
            RUN_VERIFY(*run, !run->text().contains(QLatin1String("vnc.html")), "a refused run printed an address");
        }
    }
    QVERIFY(!serving.isEmpty());
    // The demo password, on every run: the one that made the account and the one that kept it.
    for (Run* run : serving)
        RUN_VERIFY(*run, run->text().contains(QLatin1String("tessaly: demo account: phone 13800138000 password tessaly2024")),
                   "no demo account printed");
    QCOMPARE(first.text().contains(QLatin1String("made on an earlier run")), serving.contains(&first));
    RUN_VERIFY(second, !second.text().contains(QLatin1String("made on an earlier run")), "an account of an earlier run");
    QSet<QString> addresses;
    for (Run* run : serving) {
        // Whatever a run prints is served by that run's own processes: the
        // tables are read again until they show it, or the common ceiling.
        for (const QString& port : {run->webPort(), run->vncPort()}) {
            const QString address = loopback(quint16(port.toUInt()));
            QVERIFY2(!addresses.contains(address), qPrintable(port + QStringLiteral(" printed by both runs")));
            addresses.insert(address);
            const bool owned = QTest::qWaitFor(
                [&] {
                    const QList<Listener> own = listeners(processTree(run->process.processId()));
                    return std::any_of(own.begin(), own.end(), [&](const Listener& l) { return l.address == address; });
                },
                TESSALY_TEST_WAIT_MS);
            RUN_VERIFY(*run, owned, QStringLiteral("port %1 is not served by the run that printed it").arg(port));
        }
        VncClient client;
        waitForSignIn(*run, client);
        if (QTest::currentTestFailed())
            return;
        client.close();
    }
    // Stopped as kill(1) does; the browser view's run below is stopped with a Ctrl+C.
    for (Run* run : serving)
        stopAndCheck(*run, SIGTERM, false, 143);
}

// A second run by the same user says that the two share their state. After
// a Ctrl+C the ports' last connections are still closing for a minute; a
// run started again at once gets the same ports all the same, so a browser
// tab left open connects again.
void TestRunHeadless::secondRunSharesAndAQuickRestartKeepsTheAddress()
{
    QList<quint16> ports;
    const QRegularExpression served(QStringLiteral("VNC viewer: 127\\.0\\.0\\.1:(\\d+)"));
    {
        // Ports free when chosen may go to another program before the run
        // binds them (a test suite opens loopback listeners on ephemeral
        // ports many times a second): a run that did not get both is stopped
        // and started again on others, three times at most.
        std::unique_ptr<Run> started;
        for (int attempt = 1;; ++attempt) {
            ports = freePorts(2);
            started = std::make_unique<Run>();
            startLauncher(*started, QStringLiteral("restart"), ports);
            RUN_VERIFY(*started, !started->waitFor(served, 120000).isEmpty(), "no address printed");
            if (attempt == 3
                || (started->webPort() == QString::number(ports.at(1)) && started->vncPort() == QString::number(ports.at(0))))
                break;
            for (const quint16 port : ports)
                if (started->webPort() != QString::number(port) && started->vncPort() != QString::number(port)) {
                    const QString ofRun = started->leftListening(loopback(port), {});
                    qInfo("start %d did not get port %u; the run's own listener there: %s", attempt, unsigned(port),
                          ofRun.isEmpty() ? "none" : qPrintable(ofRun));
                }
        }
        Run& first = *started;
        QCOMPARE(first.webPort(), QString::number(ports.at(1)));
        QCOMPARE(first.vncPort(), QString::number(ports.at(0)));
        RUN_VERIFY(first, !first.text().contains(QLatin1String("another run")), "another run was said to be going");

        Run second;
        startLauncher(second, QStringLiteral("restart"), freePorts(2));
        RUN_VERIFY(second, !second.waitFor(served, 120000).isEmpty(), "no address printed");
        RUN_VERIFY(second,
                   second.text().contains(QLatin1String("tessaly: another run of this user is going: the two share "
                                                        "the stand-in's accounts and books and the app's settings and database")),
                   "the second run did not say that it shares");
        stopAndCheck(second, SIGINT, true, 130);

        // A tab and a viewer connected when the run stops: the servers close first.
        QTcpSocket tab;
        QTcpSocket viewer;
        tab.connectToHost(QHostAddress::LocalHost, ports.at(1));
        viewer.connectToHost(QHostAddress::LocalHost, ports.at(0));
        QVERIFY(tab.waitForConnected(TESSALY_TEST_WAIT_MS) && viewer.waitForConnected(TESSALY_TEST_WAIT_MS));
        stopAndCheck(first, SIGINT, true, 130);
        QTRY_VERIFY(tab.state() == QAbstractSocket::UnconnectedState || tab.state() == QAbstractSocket::ClosingState);
        tab.close();
        viewer.close();
        QTRY_VERIFY2_WITH_TIMEOUT(closing(loopback(ports.at(1))),
                                  "the web port has no connection closing: the check below proves nothing", 30000);
    }
    Run again;
    startLauncher(again, QStringLiteral("restart"), ports);
    RUN_VERIFY(again, !again.waitFor(served, 120000).isEmpty(), "no address printed");
    QCOMPARE(again.webPort(), QString::number(ports.at(1)));
    QCOMPARE(again.vncPort(), QString::number(ports.at(0)));
    RUN_VERIFY(again, !again.text().contains(QLatin1String("another run")), "another run was said to be going");
    stopAndCheck(again, SIGINT, true, 130);
}

void TestRunHeadless::browserViewServesTheAppWhichSignsIn()
{
    Run run;
    // Feeds whose host cannot be found, so that the app meets the failure a machine without internet sees.
    const QString feedHost = QStringLiteral("quotes.tessaly.invalid");
    QStringList feeds;
    for (const char* var : {"TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST", "TESSALY_SUGGEST_HOST",
                            "TESSALY_MARKET_LIST_HOST"})
        feeds << QLatin1String(var) + QStringLiteral("=http://") + feedHost;
    startLauncher(run, QStringLiteral("browser"), freePorts(2), feeds);
    const QRegularExpression page(QStringLiteral("open (http://127\\.0\\.0\\.1:\\d+/vnc\\.html\\?\\S+) in a browser"));
    const QString address = run.waitFor(page, 120000);
    RUN_VERIFY(run, !address.isEmpty(), "no address printed");
    // The page opens already connected, scaled to the browser's window.
    const QUrlQuery query(QUrl(address).query());
    QCOMPARE(query.queryItemValue(QStringLiteral("autoconnect")), QStringLiteral("1"));
    QCOMPARE(query.queryItemValue(QStringLiteral("resize")), QStringLiteral("scale"));
    const QRegularExpressionMatch demo =
        QRegularExpression(QStringLiteral("demo account: phone (\\d+) password (\\S+)")).match(run.text());
    RUN_VERIFY(run, demo.hasMatch(), "no demo account printed");

    // The browser page comes from loopback.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(address)));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(reply->readAll().contains("noVNC"));
    reply->deleteLater();

    // The page connects by itself, as a browser opens it: a frame through its
    // way in, with the password its address carries, shows the sign-in screen
    // as the app draws it.
    VncClient client;
    waitForSignInThroughPage(address, client);
    if (QTest::currentTestFailed())
        return;
    QImage frame = client.frame();
    saveShot(frame, QStringLiteral("run_headless_signin"));
    QVERIFY(colours(frame) > 20);

    // Without the password no one gets a screen: neither a page of another
    // site, which a browser lets open a WebSocket to 127.0.0.1, nor a viewer
    // at the VNC port; the server offers no way in without one.
    const QString password = run.password();
    QCOMPARE(QUrlQuery(QUrl(address).fragment()).queryItemValue(QStringLiteral("password")), password);
    QString wrong = password;
    wrong[0] = wrong.at(0) == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    for (const QString& tried : {QString(), wrong}) {
        VncClient page;
        QVERIFY2(!page.connectThroughWeb(quint16(run.webPort().toUInt()), QStringLiteral("websockify"),
                                         "http://evil.example", tried),
                 "a page of another site got the screen");
        QVERIFY2(!page.securityTypes().isEmpty() && !page.securityTypes().contains(char(1)), qPrintable(page.error()));
        VncClient viewer;
        QVERIFY2(!viewer.connectTo(quint16(run.vncPort().toUInt()), tried), "a viewer without the password got the screen");
        QVERIFY2(!viewer.securityTypes().isEmpty() && !viewer.securityTypes().contains(char(1)), qPrintable(viewer.error()));
        const QString refusal = tried.isEmpty() ? QStringLiteral("the server wants a password")
                                                : QStringLiteral("security handshake failed");
        QCOMPARE(page.error(), refusal);
        QCOMPARE(viewer.error(), refusal);
    }

    // Signing in as a person at the viewer would: tap, type, tap.
    client.click(m_phoneField);
    client.type(demo.captured(1));
    client.click(m_passwordField);
    client.type(demo.captured(2));
    client.click(m_loginButton);
    RUN_VERIFY(run, !run.waitFor(QRegularExpression(QStringLiteral("(op=DataSync -> SUCCESS)")), 60000).isEmpty(),
               "no synchronisation after the sign-in");
    // The side-menu container then covers the sign-in screen: its menu button is there, and opens the menu.
    frame = frameWhere(client, [this](const QImage& f) { return likeness(f, m_homeReference, m_menuButton) > 0.9; }, 30000);
    saveShot(frame, QStringLiteral("run_headless_home"));
    QVERIFY2(likeness(frame, m_homeReference, m_menuButton) > 0.9,
             qPrintable(QStringLiteral("likeness %1").arg(likeness(frame, m_homeReference, m_menuButton))));
    saveShot(client.frame(), QStringLiteral("run_headless_view_standing"));

    // Turned, the home shows its chart lying, and the view shows the whole
    // window: its right part, which lies beyond a standing window's width, is
    // drawn (the display's own background there is one plain colour). How
    // many colours the chart leaves there depends on the book's bars, so the
    // count only tells drawn from plain.
    client.typeWithControl(QLatin1Char('4'));
    const QRect beyondStanding(320, 0, 160, 320);
    frame = frameWhere(client, [&](const QImage& f) { return colours(f.copy(beyondStanding)) > 1; }, 30000,
                       QRect(QPoint(), client.size()));
    QVERIFY2(colours(frame.copy(beyondStanding)) > 1, qPrintable(QString::number(colours(frame.copy(beyondStanding)))));
    // Once the turn has settled (two frames alike), the screen it turned to.
    QImage before = frame;
    frame = frameWhere(client, [&](const QImage& f) { return std::exchange(before, f) == f; }, 30000,
                       QRect(QPoint(), client.size()));
    saveShot(frame, QStringLiteral("run_headless_view_lying"));
    QVERIFY(colours(frame.copy(beyondStanding)) > 1);
    // The lying status bar's right end, the battery, is in the view.
    QVERIFY(colours(frame.copy(QRect(440, 0, 40, 20))) > 2);
    // Below a lying window, nothing of the app.
    QCOMPARE(colours(frame.copy(QRect(0, 330, 480, 150))), 1);
    // Standing again, the home comes back. It comes back through a flip
    // that eats taps; near its end the menu button already looks right, but
    // the flip still leaves black at the window's sides until it is over. So
    // the tap waits for the whole standing home: nothing beyond its width,
    // its menu button, both ends of the grey band under the navigation bar
    // (the bar itself is too dark to tell from black), and a frame that no
    // longer changes.
    client.typeWithControl(QLatin1Char('1'));
    const QRect bandEnds[] = {QRect(0, 66, 2, 24), QRect(318, 66, 2, 24)};
    const auto standingHome = [&](const QImage& f) {
        const QImage standing = f.copy(kStanding);
        return colours(f.copy(beyondStanding)) == 1 && likeness(standing, m_homeReference, m_menuButton) > 0.9
               && std::all_of(std::begin(bandEnds), std::end(bandEnds),
                              [&](const QRect& end) { return likeness(standing, m_homeReference, end) > 0.9; });
    };
    before = QImage();
    frame = frameWhere(client, [&](const QImage& f) { return standingHome(f) && std::exchange(before, f) == f; },
                       30000, QRect(QPoint(), client.size()));
    QVERIFY2(standingHome(frame), qPrintable(QStringLiteral("likeness %1, ends %2 and %3, colours beyond %4")
                                                 .arg(likeness(frame.copy(kStanding), m_homeReference, m_menuButton))
                                                 .arg(likeness(frame.copy(kStanding), m_homeReference, bandEnds[0]))
                                                 .arg(likeness(frame.copy(kStanding), m_homeReference, bandEnds[1]))
                                                 .arg(colours(frame.copy(beyondStanding)))));
    frame = frame.copy(kStanding);

    client.click(m_menuButton.center());
    frame = frameWhere(client, [this](const QImage& f) { return lightLikeness(f, m_menuReference, kMenuArea) > 0.8; }, 30000);
    saveShot(frame, QStringLiteral("run_headless_menu"));
    if (lightLikeness(frame, m_menuReference, kMenuArea) <= 0.8) {
        // What the app did with the tap, if anything, is in its log.
        const QStringList appLog = readText(run.logFile()).split(QLatin1Char('\n'));
        for (const QString& line : appLog.mid(std::max(0, int(appLog.size()) - 40)))
            qWarning().noquote() << "app log:" << line;
    }
    RUN_VERIFY(run, lightLikeness(frame, m_menuReference, kMenuArea) > 0.8,
               QStringLiteral("the menu did not open: likeness %1").arg(lightLikeness(frame, m_menuReference, kMenuArea)));
    client.close();

    // The feed failed more than once (the home's quotes and the index); the console says so once.
    const QString log = run.logFile();
    const QString notFound = QStringLiteral("Host %1 not found").arg(feedHost);
    RUN_VERIFY(run, QTest::qWaitFor([&] { return readText(log).count(notFound) >= 2; }, 60000),
               QStringLiteral("the app's log has %1 \"%2\"").arg(readText(log).count(notFound)).arg(notFound));
    const QString unreachable = QStringLiteral("quote feed %1 cannot be reached").arg(feedHost);
    RUN_VERIFY(run, QTest::qWaitFor([&] { return run.text().contains(unreachable); }, TESSALY_TEST_WAIT_MS),
               "the console did not say that the feed cannot be reached");
    RUN_VERIFY(run, run.text().count(QLatin1String("cannot be reached")) == 1, "the console said it more than once");
    RUN_VERIFY(run, run.text().contains(QLatin1String("--offline")), "the console did not name --offline");
    // The synchronisation reply is in the log file, not on the console.
    QVERIFY2(readText(log).contains(QLatin1String("REVEIVE RESPONSE FROM SERVICE[DataSync]")), qPrintable(log));
    RUN_VERIFY(run, !run.text().contains(QLatin1String("REVEIVE RESPONSE")), "the app's log went to the console");

    // The password is on no command line of the run's (which every user of
    // the machine sees), in none of its logs and in no file of its own folder.
    QString runFolder;
    for (const qint64 pid : processTree(run.process.processId())) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        for (qsizetype i = 0; i < args.size(); ++i) {
            QVERIFY2(!args.at(i).contains(password.toLatin1()), args.at(i).constData());
            if (args.at(i) == "-o" && args.value(0).endsWith("x11vnc"))
                runFolder = QFileInfo(QString::fromLocal8Bit(args.value(i + 1))).absolutePath();
        }
    }
    QVERIFY2(!runFolder.isEmpty(), "the VNC server's log names no folder of the run's");
    QVERIFY(!(QFile::permissions(runFolder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup
                                               | QFileDevice::ExeOther)));
    int files = 0;
    for (QDirIterator it(runFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        struct stat st;
        // A pipe would wait for a writer.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ++files;
        QVERIFY2(!readText(path).contains(password), qPrintable(path));
    }
    QVERIFY2(files >= 3, qPrintable(runFolder));
    QVERIFY(!readText(log).contains(password));

    stopAndCheck(run, SIGINT, true, 130);
}

// Whatever moment of its start a Ctrl+C (to the whole group, as a terminal
// sends it) or a SIGTERM (to the launcher) comes, on a machine whose
// processors the run shares with busy loops: the run ends within seconds,
// and nothing it started is left running or listening. The moment is a line
// the run prints, a few milliseconds after it, or the launcher's next child
// appearing after it (any, or the first that runs the command named: each
// server, the stand-in's console and the app, just started).
void TestRunHeadless::signalAtAnyMomentOfTheStartStopsEverything_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("signal");
    const struct
    {
        const char* line;
        QList<int> afterMs;
    } lines[] = {
        {"starting ", {0, 5}},
        {"server: ", {0, 5}},
        {"no display: ", {0, 5}},
        {"the app's log: ", {0, 1, 2, 3, 5, 20}},
    };
    int i = 0;
    for (const auto& l : lines)
        for (const int after : l.afterMs) {
            const int signal = i++ % 3 == 2 ? SIGTERM : SIGINT;
            QTest::addRow("%s+%d ms, %s", l.line, after, signal == SIGINT ? "Ctrl+C" : "SIGTERM")
                << QString::fromLatin1(l.line) << after << QString() << signal;
        }
    const struct
    {
        const char* line;
        const char* child;
        int signal;
    } children[] = {
        {"starting ", "", SIGINT},
        {"starting ", "", SIGTERM},
        {"starting ", "tessaly-devserv", SIGINT},
        {"starting ", "tail", SIGINT},
        {"starting ", "Xvfb", SIGTERM},
        {"starting ", "x11vnc", SIGINT},
        {"starting ", "websockify", SIGINT},
        {"the app's log: ", "tessaly", SIGINT},
        {"the app's log: ", "tessaly", SIGTERM},
    };
    for (const auto& c : children)
        QTest::addRow("%snext child%s%s, %s #%d", c.line, *c.child ? " " : "", c.child,
                      c.signal == SIGINT ? "Ctrl+C" : "SIGTERM", i++)
            << QString::fromLatin1(c.line) << 0 << QString::fromLatin1(c.child) << c.signal;
}

void TestRunHeadless::signalAtAnyMomentOfTheStartStopsEverything()
{
    QFETCH(QString, line);
    QFETCH(int, afterMs);
    QFETCH(QString, child);
    QFETCH(int, signal);
    Moment moment;
    moment.line = line;
    moment.afterMs = afterMs;
    moment.child = child;
    moment.signal = signal;
    moment.toGroup = signal == SIGINT;
    signalDuringStart(moment);
}

// A script that starts the run in the background starts it with SIGINT
// ignored (as a non-interactive shell starts its background jobs): a Ctrl+C
// to the group, or a SIGINT to the launcher alone, still stops it all.
void TestRunHeadless::signalToARunStartedWithSigintIgnoredStopsEverything_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<QString>("child");
    QTest::addColumn<bool>("toGroup");
    const QString starting = QStringLiteral("starting ");
    const QString server = QStringLiteral("server: ");
    const QString log = QStringLiteral("the app's log: ");
    const QString anyChild = QString::fromLatin1("");
    QTest::newRow("starting +0 ms, to the group") << starting << 0 << QString() << true;
    QTest::newRow("starting, next child, to the launcher") << starting << 0 << anyChild << false;
    QTest::newRow("server: +0 ms, to the launcher") << server << 0 << QString() << false;
    QTest::newRow("the app's log: +20 ms, to the group") << log << 20 << QString() << true;
    QTest::newRow("the app's log: +20 ms, to the launcher") << log << 20 << QString() << false;
    QTest::newRow("the app's log: next child tessaly, to the launcher") << log << 0 << QStringLiteral("tessaly") << false;
}

void TestRunHeadless::signalToARunStartedWithSigintIgnoredStopsEverything()
{
    QFETCH(QString, line);
    QFETCH(int, afterMs);
    QFETCH(QString, child);
    QFETCH(bool, toGroup);
    Moment moment;
    moment.line = line;
    moment.afterMs = afterMs;
    moment.child = child;
    moment.toGroup = toGroup;
    moment.sigint = Sigint::Ignored;
    signalDuringStart(moment);
}

// Beside a few thousand open loopback connections (a desktop with a browser
// open, a test suite), a signalled run still ends soon: its stop reads the
// socket tables to see its ports close, and waits on no port it lost to
// another listener. The bound is the very fault here, where stops took 30 to
// 60 s; a stop takes 0.2 to 1.6 s on a quiet machine, and the bound leaves
// room for a loaded one.
void TestRunHeadless::signalledStopBesideThousandsOfConnectionsEndsSoon_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("takeVncPort");
    const QString log = QStringLiteral("the app's log: ");
    QTest::newRow("Ctrl+C once the app starts") << log << 20 << int(SIGINT) << false;
    QTest::newRow("SIGTERM as the stand-in starts") << QStringLiteral("starting ") << 0 << int(SIGTERM) << false;
    QTest::newRow("Ctrl+C, the VNC port lost to another listener") << log << 20 << int(SIGINT) << true;
}

void TestRunHeadless::signalledStopBesideThousandsOfConnectionsEndsSoon()
{
    QFETCH(QString, line);
    QFETCH(int, afterMs);
    QFETCH(int, signal);
    QFETCH(bool, takeVncPort);
    LoopbackCrowd crowd(3750);
    QVERIFY2(crowd.error().isEmpty(), qPrintable(crowd.error()));
    // Both ends of each connection are in the table: the crowd is really there.
    const int lines = socketTableLines(loopback(crowd.port()));
    QVERIFY2(lines >= 7500, qPrintable(QString::number(lines)));
    Moment moment;
    moment.line = line;
    moment.afterMs = afterMs;
    moment.signal = signal;
    moment.toGroup = signal == SIGINT;
    moment.busy = false;
    moment.takeVncPort = takeVncPort;
    moment.stopWithinMs = 15000;
    signalDuringStart(moment);
}

// Two signals that land together while the run waits on its app (a Ctrl+C
// to the group with a SIGTERM to the launcher, or a Ctrl+C that reaches the
// launcher twice) are taken once: the run stops everything and ends as the
// one it took says, its code and its last line alike. A launcher whose
// traps ran in the shell aborted (a double free) in about one of forty such
// stops and left its whole run serving: each row stops many runs of the app
// alone (offscreen, against a closed port), a few seconds each, so that a
// fault of that rate seldom passes (see kTwoSignalStops).
void TestRunHeadless::twoSignalsAtOnceWhileTheAppRunsAreTakenOnce_data()
{
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("stops");
    QTest::newRow("Ctrl+C to the group, SIGTERM to the launcher") << int(SIGTERM) << kTwoSignalStops;
    QTest::newRow("Ctrl+C to the group, SIGINT to the launcher") << int(SIGINT) << kTwoSignalStops;
}

void TestRunHeadless::twoSignalsAtOnceWhileTheAppRunsAreTakenOnce()
{
    QFETCH(int, second);
    QFETCH(int, stops);
    const QString closed = QStringLiteral("http://127.0.0.1:9");
    const QStringList env{QStringLiteral("QT_QPA_PLATFORM=offscreen"),       QStringLiteral("TESSALY_SERVER=") + closed,
                          QStringLiteral("TESSALY_QUOTE_LIST_HOST=") + closed, QStringLiteral("TESSALY_QUOTE_SINGLE_HOST=") + closed,
                          QStringLiteral("TESSALY_SUGGEST_HOST=") + closed,    QStringLiteral("TESSALY_MARKET_LIST_HOST=") + closed};
    const QString interrupted = QStringLiteral("tessaly: interrupted (Ctrl+C); everything the run started has stopped");
    const QString terminated = QStringLiteral("tessaly: stopped by SIGTERM; everything the run started has stopped");
    int asInterrupt = 0;
    for (int i = 1; i <= stops; ++i) {
        Run run;
        startLauncher(run, QStringLiteral("twice"), freePorts(2), env);
        if (QTest::currentTestFailed())
            return;
        const QString log = run.waitFor(QRegularExpression(QStringLiteral("the app's log: (\\S+)")), 120000);
        RUN_VERIFY(run, !log.isEmpty(), QStringLiteral("stop %1: no app's log named").arg(i));
        // The app has written to its log: it runs, and the launcher waits on it.
        const bool wrote =
            QTest::qWaitFor([&] { return !readText(log).isEmpty() || run.process.state() == QProcess::NotRunning; }, 60000);
        RUN_VERIFY(run, wrote && run.process.state() == QProcess::Running, QStringLiteral("stop %1: the app wrote no log").arg(i));
        QVERIFY(::kill(-pid_t(run.pid), SIGINT) == 0);
        QVERIFY(::kill(pid_t(run.pid), second) == 0);
        RUN_VERIFY(run, run.process.waitForFinished(60000), QStringLiteral("stop %1: the run did not end within 60 s").arg(i));
        const QString out = run.text().trimmed();
        const bool normal = run.process.exitStatus() == QProcess::NormalExit;
        const bool asInt = normal && run.process.exitCode() == 130 && out.endsWith(interrupted);
        const bool asTerm = normal && run.process.exitCode() == 143 && out.endsWith(terminated) && second == SIGTERM;
        RUN_VERIFY(run, asInt || asTerm, QStringLiteral("stop %1: not one signal's code and last line").arg(i));
        RUN_VERIFY(run, out.count(QLatin1String("everything the run started has stopped")) == 1,
                   QStringLiteral("stop %1: more than one last line").arg(i));
        const QString left = leftRunning(run.mark);
        RUN_VERIFY(run, left.isEmpty(), QStringLiteral("stop %1: left running: %2").arg(i).arg(left));
        asInterrupt += asInt ? 1 : 0;
    }
    qInfo("%d stops, %d of them as a Ctrl+C", stops, asInterrupt);
}

// The run ends within the moment's bound of the signal, with the signal's
// code and last line, and nothing it started is left running or listening.
void TestRunHeadless::signalDuringStart(const Moment& moment)
{
    // The run shares two processors with four busy loops, from its start to its end.
    const cpu_set_t cpus = processors(2);
    std::optional<Load> load;
    if (moment.busy)
        load.emplace(cpus, 4);
    Run run;
    const QList<quint16> ports = freePorts(2);
    QTcpServer other;
    // One home for all: the stand-in makes the demo account once.
    startLauncher(run, QStringLiteral("signalled"), ports, {}, moment.busy ? &cpus : nullptr, moment.sigint);
    if (QTest::currentTestFailed())
        return;
    auto waitForLine = [&](const QByteArray& wanted) {
        const QDeadlineTimer start(120000);
        while (!run.output.contains(wanted) && run.process.state() != QProcess::NotRunning && !start.hasExpired()) {
            run.process.waitForReadyRead(int(std::max<qint64>(1, start.remainingTime())));
            run.output += run.process.readAll();
        }
        return run.output.contains(wanted);
    };
    if (moment.takeVncPort) {
        // The VNC port was chosen before the run says it starts; its server binds it only after the display's.
        RUN_VERIFY(run, waitForLine("tessaly: starting "), "no \"starting\" line");
        QVERIFY2(other.listen(QHostAddress::LocalHost, ports.at(0)), qPrintable(other.errorString()));
    }
    const QByteArray wanted = QByteArrayLiteral("tessaly: ") + moment.line.toLatin1();
    RUN_VERIFY(run, waitForLine(wanted), QStringLiteral("no line \"%1\"").arg(QString::fromLatin1(wanted)));
    if (moment.takeVncPort) {
        // It lost the port, and serves on another.
        RUN_VERIFY(run, !run.vncPort().isEmpty() && run.vncPort() != QString::number(ports.at(0)),
                   "the VNC port taken by another listener was printed");
    }
    const qint64 launcher = run.process.processId();
    if (!moment.child.isNull()) {
        const QString list = QStringLiteral("/proc/%1/task/%1/children").arg(launcher);
        // A command named may run already when the line is read: then the moment is now.
        const QStringList before = readText(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QDeadlineTimer appears(60000);
        bool seen = false;
        while (!seen && !appears.hasExpired() && run.process.state() != QProcess::NotRunning) {
            for (const QString& pid : readText(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                seen = seen
                    || (moment.child.isEmpty() ? !before.contains(pid)
                                               : readText(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed() == moment.child);
        }
        RUN_VERIFY(run, seen, QStringLiteral("no child \"%1\" appeared").arg(moment.child));
    } else if (moment.afterMs > 0) {
        QThread::msleep(moment.afterMs);
    }
    // What listens by then: nothing of it may listen once the run is over.
    const QList<Listener> open = listeners(marked(run.mark));
    QVERIFY(::kill(moment.toGroup ? -pid_t(launcher) : pid_t(launcher), moment.signal) == 0);
    QElapsedTimer stopping;
    stopping.start();
    // A stop gives each server a few seconds to go by itself before it is
    // killed, and under the sanitizers, with the whole suite and the busy
    // loops beside it, a stop once took over 15 s (0.3 to 1.3 s in a plain
    // build on a quiet machine): unless the moment bounds the stop itself,
    // the ceiling is the common one for a whole run, and a stop that hangs
    // still fails it.
    const bool ended = run.process.waitForFinished(moment.stopWithinMs);
    const QString out = run.text();
    const QString left = leftRunning(run.mark);
    RUN_VERIFY(run, ended, QStringLiteral("the run did not end within %1 s; running: %2").arg(moment.stopWithinMs / 1000).arg(left));
    qInfo("stopped in %lld ms", qint64(stopping.elapsed()));
    const int code = moment.signal == SIGINT ? 130 : 143;
    const QString ending = moment.signal == SIGINT ? QStringLiteral("interrupted (Ctrl+C)") : QStringLiteral("stopped by SIGTERM");
    RUN_VERIFY(run, run.process.exitStatus() == QProcess::NormalExit && run.process.exitCode() == code,
               QStringLiteral("not the exit code %1").arg(code));
    RUN_VERIFY(run, out.trimmed().endsWith(QStringLiteral("tessaly: %1; everything the run started has stopped").arg(ending)),
               QStringLiteral("the last line is not \"%1\"").arg(ending));
    RUN_VERIFY(run, left.isEmpty(), QStringLiteral("left running: %1").arg(left));
    other.close();
    for (const Listener& l : open) {
        const QString still = run.leftListening(l.address, {l.inode});
        RUN_VERIFY(run, still.isEmpty(), l.command + QStringLiteral(" still listens: ") + still);
    }
    // A server may have bound a port asked for after the moment above.
    for (const quint16 port : ports) {
        const QString still = run.leftListening(loopback(port), inodesOf(open));
        RUN_VERIFY(run, still.isEmpty(), QStringLiteral("%1 still listens: %2").arg(port).arg(still));
    }
}

TESSALY_TEST_MAIN(TestRunHeadless)
#include "tst_run_headless.moc"
