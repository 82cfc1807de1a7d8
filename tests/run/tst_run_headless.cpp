// The run command on a machine without a display: the app's screen is served
// on 127.0.0.1 only, to a browser tab and to VNC viewers, with the stand-in
// server beside it, and nothing is left running or listening afterwards.
#include "AppDelegate.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "RevealController.h"
#include "TYConfiguration.h"
#include "Endpoints.h"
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
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

namespace {
// Where the side menu lists its screens.
const QRect kMenuArea(0, 44, 240, 436);

struct Listener
{
    qint64 pid;
    QString command;
    QString address; // "0100007F:170C" as the kernel's socket table writes it
    bool operator==(const Listener& o) const { return pid == o.pid && address == o.address; }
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
    for (const qint64 pid : pids) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (target.contains(QLatin1String("socket:[")))
                owner.insert(target.section(QLatin1Char('['), 1).chopped(1), pid);
        }
    }
    QList<Listener> out;
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        const QStringList lines = readText(table).split(QLatin1Char('\n'));
        for (const QString& line : lines.mid(1)) {
            const QStringList cols = line.simplified().split(QLatin1Char(' '));
            if (cols.size() > 9 && cols.at(3) == QLatin1String("0A") && owner.contains(cols.at(9))) {
                const qint64 pid = owner.value(cols.at(9));
                out.append({pid, readText(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed(), cols.at(1)});
            }
        }
    }
    return out;
}

bool listening(const QString& address)
{
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")})
        for (const QString& line : readText(table).split(QLatin1Char('\n')))
            if (line.simplified().split(QLatin1Char(' ')).value(1) == address
                && line.simplified().split(QLatin1Char(' ')).value(3) == QLatin1String("0A"))
                return true;
    return false;
}

// Stops a launcher a failed check left running, as Ctrl+C would.
struct Interrupt
{
    QProcess& process;
    ~Interrupt()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGINT);
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(5000);
    }
};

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

// Takes frames until one passes the test or the time is up (measured on
// the wall clock: a frame itself takes a while); the last frame taken.
QImage frameWhere(VncClient& client, const std::function<bool(const QImage&)>& test, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QImage frame;
    do {
        frame = client.frame(5000);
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
} // namespace

class TestRunHeadless : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dryRun_data();
    void dryRun();
    void quitAfterLeavesNothingListening();
    void browserViewServesTheAppWhichSignsIn();

private:
    void startLauncher(QProcess& p, const QStringList& extraEnv);
    // Waits for a line of the launcher's output that matches; its first capture.
    QString waitForLine(QProcess& p, const QRegularExpression& re, int timeoutMs);

    QTemporaryDir m_dir;
    QByteArray m_output;
    QImage m_signInReference;
    QImage m_homeReference;
    QImage m_menuReference;
    QRect m_menuButton;
    QPoint m_phoneField;
    QPoint m_passwordField;
    QPoint m_loginButton;
};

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

void TestRunHeadless::startLauncher(QProcess& p, const QStringList& extraEnv)
{
    // A first start: no settings, no database, no token.
    TestEnv::freshHome();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TESSALY_SERVER", "TESSALY_QUIT_AFTER_MS",
                             "TESSALY_VNC_PORT", "TESSALY_WEB_PORT", "XAUTHORITY", "TESSALY_QUOTE_LIST_HOST",
                             "TESSALY_QUOTE_SINGLE_HOST", "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("TESSALY_BUILD_DIR"), ProjectPaths::buildDir());
    // A state of its own per run, so the demo account is made afresh and printed with its password.
    static int runs = 0;
    env.insert(QStringLiteral("TESSALY_DEVSERVER_STATE"), m_dir.filePath(QStringLiteral("state%1.sqlite").arg(++runs)));
    for (const QString& kv : extraEnv)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    m_output.clear();
    p.start(QStringLiteral("bash"), {ProjectPaths::sourceDir() + QStringLiteral("/scripts/launch.sh")});
    QVERIFY(p.waitForStarted(10000));
}

QString TestRunHeadless::waitForLine(QProcess& p, const QRegularExpression& re, int timeoutMs)
{
    QString captured;
    [[maybe_unused]] const bool done = QTest::qWaitFor(
        [&] {
            m_output += p.readAll();
            const QRegularExpressionMatch m = re.match(QString::fromUtf8(m_output));
            if (m.hasMatch())
                captured = m.captured(1);
            return m.hasMatch() || p.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return captured;
}

void TestRunHeadless::dryRun_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("absent");
    QTest::newRow("no display") << QStringList{} << "open http://127.0.0.1:\\d+/vnc.html in a browser"
                                << "0.0.0.0";
    QTest::newRow("no display, ports asked for") << QStringList{"TESSALY_VNC_PORT=0", "TESSALY_WEB_PORT=0"}
                                                 << "127.0.0.1 only; open http://127.0.0.1:\\d{4,5}/vnc.html" << ":0/";
    QTest::newRow("the stand-in by default") << QStringList{} << "server: the development stand-in \\(tessaly-devserver --demo\\)"
                                             << "TESSALY_SERVER)";
    QTest::newRow("a server named") << QStringList{"TESSALY_SERVER=http://127.0.0.1:9"}
                                    << "server: maker's server http://127.0.0.1:9 \\(from TESSALY_SERVER\\)" << "stand-in";
    QTest::newRow("a desktop") << QStringList{"DISPLAY=:77"} << "desktop window on the current display" << "vnc.html";
}

void TestRunHeadless::dryRun()
{
    QFETCH(QStringList, env);
    QFETCH(QString, expected);
    QFETCH(QString, absent);
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TESSALY_SERVER"})
        e.remove(QLatin1String(name));
    for (const QString& kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {ProjectPaths::sourceDir() + QStringLiteral("/scripts/run.sh"), QStringLiteral("--dry-run")});
    QVERIFY(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAll());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(QRegularExpression(expected).match(out).hasMatch(), qPrintable(out));
    QVERIFY2(!out.contains(absent), qPrintable(out));
}

void TestRunHeadless::quitAfterLeavesNothingListening()
{
    QProcess launcher;
    const Interrupt guard{launcher};
    startLauncher(launcher, {QStringLiteral("TESSALY_QUIT_AFTER_MS=3000")});
    QList<Listener> seen;
    QList<qint64> started;
    // Watch every process of the run and every socket they listen on, until the app quits by itself.
    while (!launcher.waitForFinished(50)) {
        const QList<qint64> tree = processTree(launcher.processId());
        for (const qint64 pid : tree)
            if (!started.contains(pid))
                started.append(pid);
        for (const Listener& l : listeners(tree))
            if (!seen.contains(l))
                seen.append(l);
        m_output += launcher.readAll();
        QVERIFY2(started.size() < 1000 && m_output.size() < 10 << 20, "runaway launcher");
    }
    m_output += launcher.readAll();
    QVERIFY2(launcher.exitCode() == 0, m_output.constData());
    QVERIFY2(m_output.contains("showing TYLoginController"), m_output.constData());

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
    for (const Listener& l : seen)
        QVERIFY2(!listening(l.address), qPrintable(l.command + QStringLiteral(" still listens")));
    for (const qint64 pid : started)
        QVERIFY2(!alive(pid) || pid == launcher.processId(), qPrintable(QStringLiteral("process %1 left running").arg(pid)));
}

void TestRunHeadless::browserViewServesTheAppWhichSignsIn()
{
    QProcess launcher;
    const Interrupt guard{launcher};
    startLauncher(launcher, {});
    const QRegularExpression web(QStringLiteral("open http://127\\.0\\.0\\.1:(\\d+)/vnc\\.html"));
    const QRegularExpression vnc(QStringLiteral("VNC viewer: 127\\.0\\.0\\.1:(\\d+)"));
    const QString webPort = waitForLine(launcher, web, 90000);
    QVERIFY2(!webPort.isEmpty(), m_output.constData());
    const QString vncPort = waitForLine(launcher, vnc, 1000);
    QVERIFY2(!vncPort.isEmpty(), m_output.constData());
    const QRegularExpressionMatch demo =
        QRegularExpression(QStringLiteral("demo account: phone (\\d+) password (\\S+)")).match(QString::fromUtf8(m_output));
    QVERIFY2(demo.hasMatch(), m_output.constData());

    // The browser page comes from loopback.
    QNetworkAccessManager manager;
    QNetworkReply* page = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/vnc.html").arg(webPort))));
    QTRY_VERIFY_WITH_TIMEOUT(page->isFinished(), 20000);
    QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(page->readAll().contains("noVNC"));
    page->deleteLater();

    // A frame through the VNC port shows the sign-in screen as the app draws it.
    VncClient client;
    QVERIFY2(client.connectTo(quint16(vncPort.toUInt())), qPrintable(client.error()));
    QCOMPARE(client.size(), QSize(320, 480));
    QImage frame = frameWhere(client, [this](const QImage& f) { return likeness(f, m_signInReference) > 0.9; }, 60000);
    saveShot(frame, QStringLiteral("run_headless_signin"));
    QVERIFY2(likeness(frame, m_signInReference) > 0.9,
             qPrintable(QStringLiteral("likeness %1 %2").arg(likeness(frame, m_signInReference)).arg(client.error())));
    QVERIFY(colours(frame) > 20);

    // Signing in as a person at the viewer would: tap, type, tap.
    client.click(m_phoneField);
    client.type(demo.captured(1));
    client.click(m_passwordField);
    client.type(demo.captured(2));
    client.click(m_loginButton);
    QVERIFY2(!waitForLine(launcher, QRegularExpression(QStringLiteral("(op=DataSync -> SUCCESS)")), 60000).isEmpty(),
             m_output.constData());
    // The side-menu container then covers the sign-in screen: its menu button is there, and opens the menu.
    frame = frameWhere(client, [this](const QImage& f) { return likeness(f, m_homeReference, m_menuButton) > 0.9; }, 30000);
    saveShot(frame, QStringLiteral("run_headless_home"));
    QVERIFY2(likeness(frame, m_homeReference, m_menuButton) > 0.9,
             qPrintable(QStringLiteral("likeness %1").arg(likeness(frame, m_homeReference, m_menuButton))));
    client.click(m_menuButton.center());
    frame = frameWhere(client, [this](const QImage& f) { return lightLikeness(f, m_menuReference, kMenuArea) > 0.8; }, 30000);
    saveShot(frame, QStringLiteral("run_headless_menu"));
    QVERIFY2(lightLikeness(frame, m_menuReference, kMenuArea) > 0.8,
             qPrintable(QStringLiteral("likeness %1").arg(lightLikeness(frame, m_menuReference, kMenuArea))));
    client.close();

    // Interrupted as with Ctrl+C: everything the run started goes, nothing listens any more.
    const QList<qint64> tree = processTree(launcher.processId());
    const QList<Listener> open = listeners(tree);
    QVERIFY(open.size() >= 3);
    for (const Listener& l : open)
        QVERIFY2(l.address.startsWith(QLatin1String("0100007F:")), qPrintable(l.command + QLatin1Char(' ') + l.address));
    ::kill(pid_t(launcher.processId()), SIGINT);
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitCode(), 130);
    for (const Listener& l : open)
        QVERIFY2(!listening(l.address), qPrintable(l.command + QStringLiteral(" still listens")));
    for (const qint64 pid : tree)
        QVERIFY2(!alive(pid), qPrintable(QStringLiteral("process %1 left running").arg(pid)));
}

TESSALY_TEST_MAIN(TestRunHeadless)
#include "tst_run_headless.moc"
