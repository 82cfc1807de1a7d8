// A process that exits while a request is still out: the access manager goes
// before the application object, the request aborted, and the exit is clean
// (under the sanitizers too, which halt with a non-zero status on a finding).
#include "TestEnv.h"

#include "Network.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
const char* const kTargetVariable = "TESSALY_EXIT_WITH_REQUEST_TO";
constexpr int kRuns = 25;

// The child: posts to the server, which never answers, and returns from
// main as soon as the whole request has gone out.
int exitWithRequestInFlight(int argc, char** argv, const QUrl& url)
{
    QCoreApplication app(argc, argv);
    QNetworkReply* reply = Network::post(QNetworkRequest(url), QByteArray(4096, 'x'));
    QObject::connect(reply, &QNetworkReply::uploadProgress, &app, [&app](qint64 sent, qint64 total) {
        if (total > 0 && sent == total)
            app.exit(0);
    });
    // The server holds the request: a reply means the test proves nothing.
    QObject::connect(reply, &QNetworkReply::finished, &app, [&app] { app.exit(3); });
    QTimer::singleShot(60000, &app, [&app] { app.exit(4); });
    return app.exec();
}
} // namespace

class TestNetworkExit : public QObject
{
    Q_OBJECT
private slots:
    void exitWithARequestHeldByTheServer();
};

void TestNetworkExit::exitWithARequestHeldByTheServer()
{
    // Accepts every request and answers none.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    int requestsSeen = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            held.append(socket);
            auto seen = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, seen, &requestsSeen] {
                const bool before = seen->startsWith("POST ");
                *seen += socket->readAll();
                if (!before && seen->startsWith("POST "))
                    ++requestsSeen;
            });
        }
    });

    const QString url = QStringLiteral("http://127.0.0.1:%1/tessaly/service.jsp?op=DataSync").arg(server.serverPort());
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kTargetVariable), url);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // The event loop keeps serving the server meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 120000);
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
        QVERIFY2(child.exitCode() == 0, (QByteArray::number(child.exitCode()) + "\n" + err).constData());
        QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), err.constData());
    }
    QTRY_COMPARE(requestsSeen, kRuns);
    qDeleteAll(held);
}

int main(int argc, char** argv)
{
    const QByteArray target = qgetenv(kTargetVariable);
    if (!target.isEmpty())
        return exitWithRequestInFlight(argc, argv, QUrl(QString::fromLatin1(target)));
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::prepareApp();
    TestNetworkExit tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_network_exit.moc"
