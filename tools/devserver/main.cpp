// tessaly-devserver: a development stand-in of the maker's server on 127.0.0.1.
#include "DevAccounts.h"
#include "DevDatabase.h"
#include "DevFeeds.h"
#include "DevHttpServer.h"
#include "DevSeed.h"
#include "DevService.h"
#include "DevTcpServer.h"
#include "DevTime.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Read end first, write end second. Both stay -1 until pipe() succeeds, and the handlers are
// installed only after that, so onSignal() has a real descriptor to write to.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls and stdio are not allowed but write() is. It therefore
// only passes one byte to the event loop, which does the actual quitting.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Flushes every line, because stdout is block-buffered when it goes to a pipe and a parent process
// waiting for the PORT line would otherwise not see it.
void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString defaultStatePath()
{
    // Beside the app's own data, in a folder of its own.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tessaly-devserver/state.sqlite"));
}
} // namespace

// Exit codes: 2 for an option value that is refused, 1 for a step that fails at startup, otherwise
// the event loop's result.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaly-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Development stand-in of the maker's server: the service and K-line endpoints (and with --feeds the "
        "public quote feeds) on 127.0.0.1, with its state in a SQLite file of its own."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1; 0 picks a free one."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("The state file."),
                                         QStringLiteral("file"), defaultStatePath());
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Seed the demo account and the community."));
    const QCommandLineOption phoneOption(QStringLiteral("demo-phone"), QStringLiteral("The demo account's phone number."),
                                         QStringLiteral("phone"), QStringLiteral("13800138000"));
    const QCommandLineOption passwordOption(QStringLiteral("demo-password"),
                                            QStringLiteral("The demo account's password when it is first made."),
                                            QStringLiteral("password"), QStringLiteral("tessaly2024"));
    const QCommandLineOption feedsOption(QStringLiteral("feeds"), QStringLiteral("Also serve the four public quote feeds."));
    const QCommandLineOption todayOption(QStringLiteral("today"), QStringLiteral("Pin the market's today (yyyy-MM-dd)."),
                                         QStringLiteral("date"));
    const QCommandLineOption replyOption(QStringLiteral("reply-delay-ms"),
                                         QStringLiteral("How long customer service takes to answer."),
                                         QStringLiteral("ms"), QStringLiteral("2000"));
    parser.addOptions({portOption, stateOption, demoOption, phoneOption, passwordOption, feedsOption, todayOption,
                       replyOption});
    // Ends the process itself for --help or an unknown option, so neither gets as far as opening
    // the state file.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The upper bound keeps the later quint16 cast exact: 65536 would wrap to 0 and quietly pick a
    // free port. Text such as "abc" or "-1" clears ok.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "tessaly-devserver: --port needs a number from 0 to 65535\n");
        return 2;
    }
    const qint64 replyDelay = parser.value(replyOption).toLongLong(&ok);
    if (!ok || replyDelay < 0) {
        std::fprintf(stderr, "tessaly-devserver: --reply-delay-ms needs a number of milliseconds\n");
        return 2;
    }
    if (parser.isSet(todayOption)) {
        const QDate today = QDate::fromString(parser.value(todayOption), Qt::ISODate);
        if (!today.isValid()) {
            std::fprintf(stderr, "tessaly-devserver: --today needs a date yyyy-MM-dd\n");
            return 2;
        }
        // Pinned before the database is opened and seeded, so whatever asks for today() from there
        // on gets the same day.
        DevTime::setToday(today);
    }
    const bool feeds = parser.isSet(feedsOption);
    // Checked ahead of the state file, so a Qt build without GBK fails before that file is opened
    // or seeded.
    if (feeds && !DevFeeds::canEncode()) {
        std::fprintf(stderr, "tessaly-devserver: this Qt cannot write GBK, so the quote feeds cannot be served\n");
        return 1;
    }

    // Before anything is announced: a stop that comes early still ends cleanly.
    if (::pipe(signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        // The notifier fires only while the event loop runs. A signal during startup leaves its
        // byte waiting in the pipe, and the quit follows as soon as exec() begins.
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char byte = 0;
            // Takes the byte out of the pipe; left there, it would keep the descriptor readable
            // and the notifier firing.
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
            QCoreApplication::quit();
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }

    // Declared before the service and the server, which are built on it, so it is destroyed after
    // both.
    DevDatabase db;
    const QString statePath = parser.value(stateOption);
    if (!db.open(statePath)) {
        std::fprintf(stderr, "tessaly-devserver: cannot open the state file %s\n", qPrintable(statePath));
        return 1;
    }
    DevService service(db);
    service.setReplyDelayMs(replyDelay);
    // No message is really sent: the verification code appears on stdout, where the developer can
    // read it.
    service.setCodeSink([](const QString& phone, const QString& code) {
        say(QStringLiteral("verification code for %1: %2").arg(phone, code));
    });
    bool demoCreated = false;
    {
        // The service data and the demo account share one transaction and are committed together.
        // The block ends the transaction object's life before the server is created.
        DevTransaction seed(db);
        bool seeded = seed.isActive() && DevSeed::seedService(service.accounts());
        const DevSeed::Demo demo{parser.value(phoneOption), parser.value(passwordOption)};
        // The demo phone and password are checked only with --demo; without it their values are
        // ignored.
        if (seeded && parser.isSet(demoOption)) {
            if (!DevAccounts::isValidPhone(demo.phone) || !DevAccounts::isValidPassword(demo.password)) {
                std::fprintf(stderr, "tessaly-devserver: the demo phone needs 11 digits from 1, the password 6 to 20 characters\n");
                return 2;
            }
            seeded = DevSeed::seedDemo(db, service.accounts(), demo, &demoCreated);
        }
        // The commit is tried only when every seeding step succeeded, and a failure here stops the
        // program before it listens.
        if (!seeded || !seed.commit()) {
            std::fprintf(stderr, "tessaly-devserver: cannot seed the state file: %s\n", qPrintable(db.errorText()));
            return 1;
        }
    }

    DevHttpServer server(service, feeds);
    server.setLogger([](const QString& line) { say(line); });
    auto* tcp = new DevTcpServer(&server);
    // Binds to the loopback address only, so other machines cannot connect. Port 0 lets the system
    // choose, which is why the lines below print serverPort() and not the option's value.
    if (!tcp->listen(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "tessaly-devserver: cannot listen on 127.0.0.1:%u: %s\n", port,
                     qPrintable(tcp->errorString()));
        return 1;
    }
    server.bind(tcp);
    // Printed once listening has succeeded, as a short fixed form that a script can parse, ahead
    // of the readable line.
    say(QStringLiteral("PORT %1").arg(tcp->serverPort()));
    say(QStringLiteral("serving http://127.0.0.1:%1 (state %2%3)")
            .arg(tcp->serverPort())
            .arg(QDir::toNativeSeparators(statePath), feeds ? QStringLiteral(", quote feeds on") : QString()));
    // The password is shown only for an account made in this run. For one already in the state
    // file, the option's value may differ from the stored password, so it is left out.
    if (demoCreated)
        say(QStringLiteral("demo account: phone %1 password %2")
                .arg(parser.value(phoneOption), parser.value(passwordOption)));
    else if (parser.isSet(demoOption))
        say(QStringLiteral("demo account: phone %1 (kept from the state file, with the password it was made with)")
                .arg(parser.value(phoneOption)));

    const int rc = app.exec();
    // Closed after the loop has ended and before "stopped" is printed, so whoever reads that line
    // knows the close call has returned.
    db.close();
    say(QStringLiteral("stopped"));
    return rc;
}
