// Starts the real executable to its first painted frame and lets it quit,
// with a fresh profile (first launch) and with the profile a launch left
// (second launch), beside a minimal Qt Widgets program of the same build (this
// program, showing one phone-sized window) started the same way. Medians of
// several runs and the ratio of each launch to the minimal program.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
const char kMinimalFlag[] = "--minimal-window";
constexpr int kRuns = 31;

class FirstFrameQuit : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_quitting) {
            m_quitting = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_quitting = false;
};

int minimalWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.installEventFilter(new FirstFrameQuit(&app));
    QWidget window;
    window.resize(320, 480);
    window.show();
    return app.exec();
}

// One start in the given profile folder; the milliseconds until the process
// has quit, or a negative value when it failed.
double timedStart(const QString& program, const QStringList& arguments, const QString& profile)
{
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(profile + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(profile + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), profile);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), profile + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), profile + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    env.insert(QStringLiteral("TESSALY_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    // Nothing listens there: the app starts without a server to talk to.
    env.insert(QStringLiteral("TESSALY_SERVER"), QStringLiteral("http://127.0.0.1:9"));
    env.remove(QStringLiteral("TESSALY_QUIT_AFTER_MS"));
    env.remove(QStringLiteral("TESSALY_PUSH_LAUNCH"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

struct Program
{
    QString path;
    QStringList arguments;
    QTemporaryDir kept; // the profile its second launches start in
    QList<double> first, second;
};

// Rounds in which every program starts once with a new profile (a first
// launch) and once with the profile its earlier launches left (a second
// launch), one program after the other: a machine that speeds up or slows
// down during the run weighs on all of them alike.
bool measure(QList<Program*> programs)
{
    for (Program* p : programs) {
        if (timedStart(p->path, p->arguments, p->kept.path()) < 0)
            return false;
    }
    for (int r = 0; r < kRuns; ++r) {
        for (Program* p : programs) {
            QTemporaryDir profile;
            const double a = timedStart(p->path, p->arguments, profile.path());
            const double b = timedStart(p->path, p->arguments, p->kept.path());
            if (a < 0 || b < 0)
                return false;
            p->first << a;
            p->second << b;
        }
    }
    return true;
}

// The median of the rounds' ratios, each taken within one round.
double medianRatio(const QList<double>& app, const QList<double>& minimal)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < app.size() && i < minimal.size(); ++i)
        ratios << app.at(i) / minimal.at(i);
    return median(ratios);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == kMinimalFlag)
        return minimalWindow(argc, argv);
    QCoreApplication app(argc, argv);
    Program minimal, tessaly;
    minimal.path = QCoreApplication::applicationFilePath();
    minimal.arguments = {QString::fromLatin1(kMinimalFlag)};
    tessaly.path = QStringLiteral(TESSALY_APP_EXE);
    if (!measure({&minimal, &tessaly})) {
        std::fprintf(stderr, "%s or the minimal program did not reach its first frame and quit\n", TESSALY_APP_EXE);
        return 1;
    }
    std::printf("start to first painted frame and quit, offscreen; medians of %d rounds, each round\n"
                "starting both programs in turn; the ratio is the median of the rounds' own ratios\n",
                kRuns);
    std::printf("%16s %12s %12s %10s %8s\n", "", "app ms", "minimal ms", "ratio", "goal");
    std::printf("%16s %12.1f %12.1f %9.2fx %8s\n", "first launch", median(tessaly.first), median(minimal.first),
                medianRatio(tessaly.first, minimal.first), "<= 1.5x");
    std::printf("%16s %12.1f %12.1f %9.2fx %8s\n", "second launch", median(tessaly.second), median(minimal.second),
                medianRatio(tessaly.second, minimal.second), "<= 1.3x");
    return 0;
}
