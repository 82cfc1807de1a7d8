/*
 * Sends real HTTP requests through TessalyWidget::SendRemoteCommand to a fake server and checks
 * the bytes sent, the text returned and the exception thrown on a failed transfer. Each test
 * creates a ServerThread, installs a handler, makes the blocking call and then, where needed, asks
 * for the recorded requests. Work on the running server is passed to its own thread by blocking
 * calls, so results are complete when the caller goes on. Timing is measured on Clock, whose speed
 * one test raises and cleanup() restores.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "FakeServer.h"
#include "Gzip.h"
#include "TYIOException.h"
#include "TessalyWidget.h"

#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {
// The fake server on a thread of its own: the command blocks the test's
// thread until the reply, so a server living there could never answer.
class ServerThread
{
public:
    ServerThread()
        : m_server(new FakeServer)
    {
        // The move must come before the first blocking call: such a call to an object living in
        // the caller's own thread would deadlock.
        m_server->moveToThread(&m_thread);
        m_thread.start();
        bool started = false;
        // start() runs on the server's thread so that its sockets belong there. The call blocks,
        // so the captured local is set before it is read.
        QMetaObject::invokeMethod(m_server, [&] { started = m_server->start(); }, Qt::BlockingQueuedConnection);
        if (!started)
            qFatal("the fake server did not start");
        // Kept as a copy, so that tests can ask for the address without going to the server's
        // thread.
        m_base = m_server->baseUrl();
    }
    ~ServerThread()
    {
        // The server is deleted on its own thread while that thread's event loop still runs. After
        // quit() nothing would carry out this call and it would block for good. wait() then ends
        // the thread before the QThread member is destroyed.
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString baseUrl() const { return m_base; }
    void setHandler(FakeServer::Handler handler)
    {
        // The handler is in place when this returns, so a request sent afterwards meets the new
        // one. Capturing the parameter by reference works because the call blocks.
        QMetaObject::invokeMethod(m_server, [&] { m_server->setHandler(std::move(handler)); },
                                  Qt::BlockingQueuedConnection);
    }
    QList<RecordedRequest> requests()
    {
        QList<RecordedRequest> out;
        // The list is copied on the server's thread, so it is not read while a request is being
        // recorded.
        QMetaObject::invokeMethod(m_server, [&] { out = m_server->requests(); }, Qt::BlockingQueuedConnection);
        return out;
    }

private:
    QThread m_thread;
    FakeServer* m_server;
    QString m_base;
};

// A loopback port on which nothing listens.
QString refusingUrl()
{
    // Listening on port 0 lets the system pick a free port. Its number has to be read before
    // close(), after which serverPort() gives 0.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free loopback port");
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/tessaly/service.jsp").arg(port);
}
} // namespace

class TestRemoteCommand : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void replies_data();
    void replies();
    void blocksWithoutRunningTheEventLoop();
    void transferErrorsThrow_data();
    void transferErrorsThrow();
};

void TestRemoteCommand::cleanup()
{
    // Qt Test calls this after each test function and data row, even when a check has failed and
    // returned early, so a raised speed cannot leak into the next one.
    Clock::setSpeed(1.0);
}

void TestRemoteCommand::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<QString>("body");
    const QString json = QStringLiteral("{\"returnType\":\"SUCCESS\",\"returnCode\":\"已保存\"}");
    QTest::newRow("reply text") << 200 << false << json;
    QTest::newRow("gzip reply") << 200 << true << json;
    QTest::newRow("an error status is still a reply") << 500 << false << QStringLiteral("服务器忙");
    // QString compares null and empty as equal, so this row accepts either form.
    QTest::newRow("empty reply") << 200 << false << QString();
}

void TestRemoteCommand::replies()
{
    QFETCH(int, status);
    QFETCH(bool, gzip);
    QFETCH(QString, body);
    ServerThread server;
    FakeReply reply = FakeReply::raw(body.toUtf8(), "application/json;charset=UTF-8");
    reply.status = status;
    reply.gzip = gzip;
    server.setHandler([reply](const RecordedRequest&) -> std::optional<FakeReply> { return reply; });

    // The URL goes out exactly as passed: no operation is appended.
    const QString url = server.baseUrl() + QStringLiteral("/tessaly/service.jsp?op=MobileLogin");
    const QString text = TessalyWidget::SendRemoteCommand(url, QStringLiteral("{\"userName\":\"张三 & co\"}"),
                                                          QStringLiteral("tok-1"), 5.0);
    // The expected text is the same with and without gzip, so the command has to unpack the reply
    // itself.
    QCOMPARE(text, body);

    const QList<RecordedRequest> requests = server.requests();
    // One call makes exactly one request, even for the error status.
    QCOMPARE(requests.size(), 1);
    const RecordedRequest& r = requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/tessaly/service.jsp"));
    QCOMPARE(r.query, QStringLiteral("op=MobileLogin"));
    QCOMPARE(r.header("accept-encoding"), QByteArray("gzip"));
    // The JSON is percent-encoded as UTF-8: { becomes %7B, 张 becomes %E5%BC%A0, a space becomes
    // %20 and not a plus. The & inside the name becomes %26, so the one bare & is the separator
    // between p1 and p2.
    QCOMPARE(r.body, QByteArray("p1=%7B%22userName%22%3A%22%E5%BC%A0%E4%B8%89%20%26%20co%22%7D&p2=tok-1"));
    QCOMPARE(r.p1, QStringLiteral("{\"userName\":\"张三 & co\"}"));
}

void TestRemoteCommand::blocksWithoutRunningTheEventLoop()
{
    ServerThread server;
    server.setHandler([](const RecordedRequest&) -> std::optional<FakeReply> { return FakeReply::success(); });
    bool ranMeanwhile = false;
    // A zero timer fires as soon as this thread's event loop turns, so it would reveal a nested
    // loop inside the command.
    QTimer::singleShot(0, [&] { ranMeanwhile = true; });
    const QString text = TessalyWidget::SendRemoteCommand(server.baseUrl() + QStringLiteral("/x"), QString(),
                                                          QString(), 5.0);
    QCOMPARE(text, QStringLiteral("{\"returnType\":\"SUCCESS\"}"));
    // Nothing of this thread ran while it waited.
    QVERIFY(!ranMeanwhile);
    // The two null arguments differ on the wire: a null body is sent as an empty value, a null
    // token as the text "(null)".
    QCOMPARE(server.requests().first().body, QByteArray("p1=&p2=(null)"));
    // Running the loop now lets the timer fire, which proves it was pending all along, and does so
    // while the local it refers to still exists.
    QTRY_VERIFY(ranMeanwhile);
}

void TestRemoteCommand::transferErrorsThrow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The reasons are spelled like the enumerators of QNetworkReply::NetworkError.
    QTest::newRow("time-out") << "hang" << "TimeoutError";
    QTest::newRow("refused connection") << "refused" << "ConnectionRefusedError";
    QTest::newRow("dropped connection") << "drop" << "RemoteHostClosedError";
    QTest::newRow("not a URL") << "nonsense" << "ProtocolUnknownError";
}

void TestRemoteCommand::transferErrorsThrow()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    ServerThread server;
    FakeReply reply = FakeReply::success();
    // For the kinds "refused" and "nonsense" both flags stay false, since those requests go to
    // another URL and never reach this server.
    reply.hang = kind == QLatin1String("hang");
    reply.drop = kind == QLatin1String("drop");
    server.setHandler([reply](const RecordedRequest&) -> std::optional<FakeReply> { return reply; });
    QString url = server.baseUrl() + QStringLiteral("/tessaly/service.jsp");
    if (kind == QLatin1String("refused"))
        url = refusingUrl();
    else if (kind == QLatin1String("nonsense"))
        url = QStringLiteral("nonsense");
    // The thirty clock seconds of the time-out pass in a third of a real one;
    // the other failures come at once, so at the real speed, a stalled machine
    // cannot make them look like a time-out.
    const bool hang = kind == QLatin1String("hang");
    Clock::setSpeed(hang ? 100.0 : 1.0);
    const double started = Clock::elapsed();
    // Needed because the checks inside the catch block would be skipped without a trace if nothing
    // were thrown.
    bool thrown = false;
    try {
        TessalyWidget::SendRemoteCommand(url, QStringLiteral("{}"), QStringLiteral("t"), 30.0);
    } catch (const TYIOException& e) {
        thrown = true;
        QCOMPARE(TYIOException::name(), QStringLiteral("IOEXCEPTION"));
        QCOMPARE(e.reason(), reason);
        QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("IOEXCEPTION: ") + reason);
    }
    QVERIFY(thrown);
    // Measured on the same clock as the time-out, so the bound of 30 holds at either speed.
    const double waited = Clock::elapsed() - started;
    // A time-out comes no sooner than asked; the other failures do not wait for it.
    if (hang)
        QVERIFY2(waited >= 30.0, qPrintable(QString::number(waited)));
    else
        QVERIFY2(waited < 30.0, qPrintable(QString::number(waited)));
}

TESSALY_TEST_MAIN(TestRemoteCommand)
#include "tst_remote_command.moc"
