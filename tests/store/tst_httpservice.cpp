#include "TestEnv.h"

#include "Clock.h"
#include "FakeServer.h"
#include "Gzip.h"
#include "LogCapture.h"
#include "Network.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"

#include <QSignalSpy>

namespace {
struct Call
{
    QString returnCode;
    QString operation;
    bool success = false;
    bool answered = false;
};

class RecordingDelegate : public QObject, public TYHttpServiceDelegate
{
public:
    QList<Call> calls;
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode, const QString& operation,
                                             bool success) override
    {
        calls.append({returnCode, operation, success, service->answeredByServer()});
    }
};

// A delegate that records into a list it does not own.
class ForwardingDelegate : public QObject, public TYHttpServiceDelegate
{
public:
    explicit ForwardingDelegate(QList<Call>* calls)
        : m_calls(calls)
    {
    }
    void serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode, const QString& operation,
                                             bool success) override
    {
        m_calls->append({returnCode, operation, success});
    }

private:
    QList<Call>* m_calls;
};

// Answers to the callback's name without being a delegate.
class LookAlike : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    Q_INVOKABLE void serviceDidReceiveResponseForService(TYHttpService*, const QString&, const QString&, bool)
    {
        ++calls;
    }
};

TYHttpService* send(QObject* delegate, const QString& op, const QString& p1 = QStringLiteral("{}"),
                    const QString& p2 = QStringLiteral("token"), double timeout = 5.0)
{
    auto* service = new TYHttpService;
    service->setDelegate(delegate);
    service->sendRequest(kTYServiceURL(), op, p1, p2, timeout);
    return service;
}
} // namespace

class TestHttpService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestShape();
    void absentTokenIsNullText();
    void replies_data();
    void replies();
    void gzipReplyIsInflated();
    void brokenConnectionIsOneRequest_data();
    void brokenConnectionIsOneRequest();
    void oversizedRepliesFail_data();
    void oversizedRepliesFail();
    void fixedTimeoutWinsOverArgument();
    void silentServerTimesOut();
    void destroyedDelegateIsNotCalled();
    void delegateWithoutCallbackIsIgnored();
    void tokenNeverLogged();

private:
    FakeServer m_server;
};

void TestHttpService::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.useAsMakerServer();
    QCOMPARE(kTYServiceURL(), m_server.baseUrl() + QStringLiteral("/tessaly/service.jsp"));
}

void TestHttpService::init()
{
    m_server.clearScripts();
    m_server.clearRequests();
    Clock::setSpeed(1.0);
}

void TestHttpService::cleanup()
{
    Clock::setManual(false);
    Clock::setSpeed(1.0);
}

void TestHttpService::requestShape()
{
    m_server.scriptOp(QStringLiteral("MobileLogin"), FakeReply::success(QStringLiteral("ok")));
    RecordingDelegate d;
    const QString p1 = QStringLiteral("{\"a\": \"你好 -._~\"}");
    send(&d, QStringLiteral("MobileLogin"), p1, QStringLiteral("token"));
    QTRY_COMPARE(d.calls.size(), 1);
    const RecordedRequest r = m_server.requests().value(0);
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/tessaly/service.jsp"));
    QCOMPARE(r.query, QStringLiteral("op=MobileLogin"));
    QCOMPARE(r.header("Accept-Encoding"), QByteArray("gzip"));
    QCOMPARE(r.rawP1, QByteArray("%7B%22a%22%3A%20%22%E4%BD%A0%E5%A5%BD%20-._~%22%7D"));
    QCOMPARE(r.p1, p1);
    QCOMPARE(r.p2, QStringLiteral("token"));
    QCOMPARE(d.calls[0].operation, QStringLiteral("MobileLogin"));
    QCOMPARE(d.calls[0].returnCode, QStringLiteral("ok"));
    QVERIFY(d.calls[0].success);
}

void TestHttpService::absentTokenIsNullText()
{
    m_server.scriptOp(QStringLiteral("MobileSavePushInfo"), FakeReply::success());
    RecordingDelegate d;
    QVERIFY(TYConfiguration::getToken().isNull());
    send(&d, QStringLiteral("MobileSavePushInfo"), QStringLiteral("{}"), TYConfiguration::getToken());
    QTRY_COMPARE(d.calls.size(), 1);
    QVERIFY(m_server.requests().value(0).body.endsWith("&p2=(null)"));
    // A success without a return code hands on an absent code.
    QVERIFY(d.calls[0].returnCode.isNull());
    QVERIFY(d.calls[0].success);
}

void TestHttpService::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<bool>("expectedSuccess");
    // The service answered, success or refusal: only then did a failed
    // request surely do nothing.
    QTest::addColumn<bool>("answered");

    QTest::newRow("success") << 200 << QByteArray(R"({"returnType":"SUCCESS","returnCode":"abc"})") << false
                             << QStringLiteral("abc") << true << true;
    QTest::newRow("server error key") << 200 << QByteArray(R"({"returnType":"FAIL","returnCode":"USER_NOT_FOUND"})")
                                      << false << QStringLiteral("USER_NOT_FOUND") << false << true;
    QTest::newRow("500 with an HTML page") << 500 << QByteArray("<html><body>Internal error</body></html>") << false
                                           << QString() << false << false;
    QTest::newRow("500 carrying SUCCESS") << 500 << QByteArray(R"({"returnType":"SUCCESS","returnCode":"x"})") << false
                                          << QStringLiteral("x") << true << true;
    QTest::newRow("array body") << 200 << QByteArray(R"(["SUCCESS"])") << false << QString() << false << false;
    QTest::newRow("empty body") << 200 << QByteArray() << false << QString() << false << false;
    QTest::newRow("returnType not text") << 200 << QByteArray(R"({"returnType":1,"returnCode":"c"})") << false
                                         << QStringLiteral("c") << false << false;
    QTest::newRow("connection dropped") << 200 << QByteArray() << true << QStringLiteral("REQUEST_TIMEOUT_ERROR")
                                        << false << false;
}

void TestHttpService::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(QString, expectedCode);
    QFETCH(bool, expectedSuccess);
    QFETCH(bool, answered);
    FakeReply reply = FakeReply::raw(body, "text/html");
    reply.status = status;
    reply.drop = drop;
    m_server.scriptOp(QStringLiteral("DataSync"), reply);
    RecordingDelegate d;
    send(&d, QStringLiteral("DataSync"));
    QTRY_COMPARE(d.calls.size(), 1);
    QCOMPARE(d.calls[0].returnCode, expectedCode);
    QCOMPARE(d.calls[0].returnCode.isNull(), expectedCode.isNull());
    QCOMPARE(d.calls[0].success, expectedSuccess);
    QCOMPARE(d.calls[0].answered, answered);
}

void TestHttpService::gzipReplyIsInflated()
{
    FakeReply reply = FakeReply::success(QStringLiteral("压缩的回复"));
    reply.gzip = true;
    m_server.scriptOp(QStringLiteral("DataSync"), reply);
    RecordingDelegate d;
    send(&d, QStringLiteral("DataSync"));
    QTRY_COMPARE(d.calls.size(), 1);
    QCOMPARE(d.calls[0].returnCode, QStringLiteral("压缩的回复"));
    QVERIFY(d.calls[0].success);
}

void TestHttpService::brokenConnectionIsOneRequest_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<QString>("expectedCode");
    // -1: closed after reading the request, before a byte of the answer.
    QTest::newRow("sign-in, closed unanswered") << QStringLiteral("MobileLogin") << -1
                                                << QStringLiteral("REQUEST_TIMEOUT_ERROR");
    QTest::newRow("trade, closed unanswered") << QStringLiteral("MobileUserAddTrans") << -1
                                              << QStringLiteral("REQUEST_TIMEOUT_ERROR");
    QTest::newRow("sync, closed inside the status line") << QStringLiteral("DataSync") << 7
                                                         << QStringLiteral("REQUEST_TIMEOUT_ERROR");
    QTest::newRow("sync, closed inside the body") << QStringLiteral("DataSync") << 140
                                                  << QStringLiteral("REQUEST_TIMEOUT_ERROR");
}

void TestHttpService::brokenConnectionIsOneRequest()
{
    QFETCH(QString, op);
    QFETCH(int, cutAfter);
    QFETCH(QString, expectedCode);
    // A second request would meet the second script and succeed.
    FakeReply broken = FakeReply::success(QStringLiteral("first-%1").arg(QString(600, u'x')));
    broken.drop = cutAfter < 0;
    broken.cutAfter = cutAfter;
    m_server.scriptOp(op, broken);
    m_server.scriptOp(op, FakeReply::success(QStringLiteral("second")));
    RecordingDelegate d;
    QPointer<TYHttpService> service = send(&d, op);
    QTRY_VERIFY(service.isNull());
    QCOMPARE(d.calls.size(), 1);
    QCOMPARE(d.calls[0].returnCode, expectedCode);
    QVERIFY(!d.calls[0].success);
    QCOMPARE(m_server.requestsFor(op).size(), 1);
}

void TestHttpService::oversizedRepliesFail_data()
{
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<QString>("expectedCode");
    // Both would be a success with an enormous return code if taken in whole.
    QTest::newRow("gzip unpacking past its bound") << true << QString();
    QTest::newRow("body past the reply bound") << false << QStringLiteral("REQUEST_TIMEOUT_ERROR");
}

void TestHttpService::oversizedRepliesFail()
{
    QFETCH(bool, gzip);
    QFETCH(QString, expectedCode);
    const qsizetype padding = gzip ? Gzip::kMaxInflatedBytes : qsizetype(Network::kMaxReplyBytes);
    FakeReply reply = FakeReply::raw("{\"returnType\":\"SUCCESS\",\"returnCode\":\"" + QByteArray(padding, '0') + "\"}");
    reply.gzip = gzip;
    m_server.scriptOp(QStringLiteral("DataSync"), reply);
    LogCapture log;
    RecordingDelegate d;
    QPointer<TYHttpService> service = send(&d, QStringLiteral("DataSync"));
    QTRY_VERIFY(service.isNull());
    QCOMPARE(d.calls.size(), 1);
    QVERIFY(!d.calls[0].success);
    QCOMPARE(d.calls[0].returnCode, expectedCode);
    QCOMPARE(d.calls[0].returnCode.isNull(), expectedCode.isNull());
    QCOMPARE(log.count(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[DataSync]")), 1);
}

void TestHttpService::fixedTimeoutWinsOverArgument()
{
    // The server answers after 5 clock seconds: past the 3 s asked for, inside the fixed 10 s.
    Clock::setManual(true);
    FakeReply reply = FakeReply::success(QStringLiteral("late"));
    reply.hold = true;
    m_server.scriptOp(QStringLiteral("DataSync"), reply);
    RecordingDelegate d;
    send(&d, QStringLiteral("DataSync"), QStringLiteral("{}"), QStringLiteral("t"), 3.0);
    QTRY_COMPARE(m_server.heldCount(), 1);
    Clock::advance(5.0);
    m_server.releaseHeld();
    QTRY_COMPARE(d.calls.size(), 1);
    QCOMPARE(d.calls[0].returnCode, QStringLiteral("late"));
    QVERIFY(d.calls[0].success);
}

void TestHttpService::silentServerTimesOut()
{
    Clock::setManual(true);
    FakeReply reply;
    reply.hang = true;
    m_server.scriptOp(QStringLiteral("DataSync"), reply);
    RecordingDelegate d;
    send(&d, QStringLiteral("DataSync"));
    QTRY_COMPARE(m_server.requestCount(), 1);
    // Not before the fixed ten clock seconds.
    Clock::advance(TYHttpService::kFixedTimeoutSeconds - 0.01);
    QVERIFY(d.calls.isEmpty());
    Clock::advance(0.02);
    QTRY_COMPARE(d.calls.size(), 1);
    QCOMPARE(d.calls[0].returnCode, QStringLiteral("REQUEST_TIMEOUT_ERROR"));
    QVERIFY(!d.calls[0].success);
}

void TestHttpService::destroyedDelegateIsNotCalled()
{
    FakeReply reply = FakeReply::success(QStringLiteral("x"));
    reply.hold = true;
    m_server.scriptOp(QStringLiteral("DataSync"), reply);
    LogCapture log;
    // The calls land in a list that outlives the delegate, so a call after
    // its destruction shows up here instead of depending on a crash.
    QList<Call> heard;
    auto* d = new ForwardingDelegate(&heard);
    QPointer<TYHttpService> service = send(d, QStringLiteral("DataSync"));
    QTRY_COMPARE(m_server.heldCount(), 1);
    delete d; // the screen closes while the request is out
    m_server.releaseHeld();
    QTRY_VERIFY(service.isNull()); // the reply was handled and the service let go
    QVERIFY(log.contains(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[DataSync]")));
    QVERIFY(heard.isEmpty());

    // The same delegate alive hears the same reply: the list does record.
    ForwardingDelegate alive(&heard);
    send(&alive, QStringLiteral("DataSync"));
    QTRY_COMPARE(m_server.heldCount(), 1);
    m_server.releaseHeld();
    QTRY_COMPARE(heard.size(), 1);
    QCOMPARE(heard[0].returnCode, QStringLiteral("x"));
}

void TestHttpService::delegateWithoutCallbackIsIgnored()
{
    m_server.scriptOp(QStringLiteral("DataSync"), FakeReply::success(QStringLiteral("y")));
    // Has a member of the callback's name, but does not take the protocol.
    LookAlike plain;
    LogCapture log;
    QPointer<TYHttpService> service = send(&plain, QStringLiteral("DataSync"));
    QTRY_VERIFY(service.isNull());
    // Delivered: the reply was read and handled, then ignored.
    QCOMPARE(m_server.requestsFor(QStringLiteral("DataSync")).size(), 1);
    const QStringList received = log.lines().filter(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[DataSync]: "));
    QCOMPARE(received.size(), 1);
    QVERIFY2(received[0].contains(QStringLiteral("\"returnCode\":\"y\"")), qPrintable(received[0]));
    QCOMPARE(plain.calls, 0);
}

void TestHttpService::tokenNeverLogged()
{
    const QString token = QStringLiteral("T0KEN-5ecret-abc");
    // The sign-in reply carries the token inside its percent-encoded return code.
    const QString payload = QStringLiteral("{\"tessalytoken\":\"%1\",\"userId\":12,\"displayName\":\"小明\"}").arg(token);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(payload));
    m_server.scriptOp(QStringLiteral("MobileLogin"), FakeReply::success(encoded));
    m_server.scriptOp(QStringLiteral("MobileRegister"), FakeReply::success(encoded));
    m_server.scriptOp(QStringLiteral("MobileForgetPassword"), FakeReply::success(encoded));
    m_server.scriptOp(QStringLiteral("DataSync"), FakeReply::success(encoded));
    LogCapture log;
    RecordingDelegate d;
    send(&d, QStringLiteral("MobileLogin"));
    send(&d, QStringLiteral("MobileRegister"));
    send(&d, QStringLiteral("MobileForgetPassword"));
    QTRY_COMPARE(d.calls.size(), 3);
    QCOMPARE(d.calls[0].returnCode, encoded); // the delegate still gets the whole code
    // Once stored, the token is masked in any other reply and request as well.
    TYConfiguration::setToken(token);
    send(&d, QStringLiteral("DataSync"), QStringLiteral("{}"), token);
    QTRY_COMPARE(d.calls.size(), 4);
    const QStringList lines = log.lines();
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(token), qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(QUrl::toPercentEncoding(token))), qPrintable(line));
    }
    QCOMPARE(log.count(QStringLiteral("START TO CALL REMOTE SERVICE[")), 4);
    QCOMPARE(log.count(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[")), 4);
    TYConfiguration::setToken(QString());
}

TESSALY_TEST_MAIN(TestHttpService)
#include "tst_httpservice.moc"
