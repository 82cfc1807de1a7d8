/*
 * Runs HttpRequestOperation against a local FakeServer and checks decoding, delivery, failure,
 * lifetime and redirects. A typical test scripts a reply, starts an operation and lets the event
 * loop run until a completion block has written to an Outcome. Qt Test calls init() and cleanup()
 * around each data row too, so request counts start afresh. Clock speed is shared by the whole
 * process and is therefore reset on both sides.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "FakeServer.h"
#include "HttpRequestOperation.h"
#include "Network.h"

#include <QPointer>
#include <QThread>

class TestHttpRequestOperation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gbkFixtureWritesRealGbk();
    void decodesByDeclaredCharset_data();
    void decodesByDeclaredCharset();
    void deliversReplyOnMainThread();
    void failures_data();
    void failures();
    void timesOutOnTheClock();
    void unusableUrlFails();
    void droppedWhenOwnerIsGone();
    void ownerMayDieInsideCallback();
    void sendsNoHeadersOfItsOwn();
    void brokenConnectionIsOneRequest_data();
    void brokenConnectionIsOneRequest();
    void redirectIsFollowed_data();
    void redirectIsFollowed();

private:
    // Filled in by the completion blocks. Successes and failures are counted, not flagged, so a
    // second delivery or one of the wrong kind shows up.
    struct Outcome
    {
        int successes = 0;
        int failures = 0;
        QString text;
        QString error;
        QThread* thread = nullptr;
    };
    // Starts a GET for a path on the fake server. The blocks hold a reference to out, so it must
    // live until the operation has delivered or been destroyed.
    HttpRequestOperation* get(const QString& path, Outcome& out, QObject* owner = nullptr);

    FakeServer* m_server = nullptr;
};

void TestHttpRequestOperation::init()
{
    m_server = new FakeServer(this);
    QVERIFY(m_server->start());
    Clock::setSpeed(1.0);
}

// Runs even when a check has ended the test early, so a speed of 1000 cannot leak into the next
// test.
void TestHttpRequestOperation::cleanup()
{
    delete m_server;
    m_server = nullptr;
    Clock::setSpeed(1.0);
}

HttpRequestOperation* TestHttpRequestOperation::get(const QString& path, Outcome& out, QObject* owner)
{
    auto* op = new HttpRequestOperation(QUrl(m_server->baseUrl() + path), owner);
    op->setCompletionBlock(
        [&out](HttpRequestOperation*, const QString& text) {
            ++out.successes;
            out.text = text;
            out.thread = QThread::currentThread();
        },
        [&out](HttpRequestOperation*, const QString& error) {
            ++out.failures;
            out.error = error;
            out.thread = QThread::currentThread();
        });
    op->start();
    // The operation deletes itself after delivery, so a caller that keeps this pointer should hold
    // it in a QPointer, as the tests below do.
    return op;
}

// Five characters at two bytes each and one plain space make 11 bytes.
void TestHttpRequestOperation::gbkFixtureWritesRealGbk()
{
    // Two bytes a character, not UTF-8's three: the feeds' replies in tests
    // are what the feeds send.
    QCOMPARE(FakeServer::gbk(QStringLiteral("中信证券 名")), QByteArray("\xD6\xD0\xD0\xC5\xD6\xA4\xC8\xAF \xC3\xFB"));
}

void TestHttpRequestOperation::decodesByDeclaredCharset_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    const QString text = QStringLiteral("var hq_str_sh600030=\"中信证券,21.50\";");
    // The bytes a feed really sends, written out so that no codec of ours made them.
    QTest::newRow("GBK as the feed sends it")
        << QByteArray("var hq_str_sh600030=\"\xD6\xD0\xD0\xC5\xD6\xA4\xC8\xAF,21.50\";")
        << QByteArray("application/x-javascript; charset=GBK");
    QTest::newRow("GBK") << FakeServer::gbk(text) << QByteArray("application/x-javascript; charset=GBK");
    // Same bytes under another label, and with no space after the semicolon.
    QTest::newRow("gb2312 label, GBK bytes") << FakeServer::gbk(text) << QByteArray("text/html;charset=gb2312");
    // The quotes belong to the header's syntax and must be taken off before the charset is looked
    // up.
    QTest::newRow("GB18030 quoted") << FakeServer::gbk(text) << QByteArray("text/plain; charset=\"GB18030\"");
    QTest::newRow("utf-8") << text.toUtf8() << QByteArray("text/plain; charset=utf-8");
    // With no charset, or one that is not known, the body is read as UTF-8; this row and the next
    // both rely on that.
    QTest::newRow("no charset") << text.toUtf8() << QByteArray("text/plain");
    QTest::newRow("unknown charset") << text.toUtf8() << QByteArray("text/plain; charset=x-no-such-set");
}

void TestHttpRequestOperation::decodesByDeclaredCharset()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    const QString expected = QStringLiteral("var hq_str_sh600030=\"中信证券,21.50\";");
    // Decoding is checked on its own first, so a failure here is known not to come from the
    // network path.
    QCOMPARE(HttpRequestOperation::decode(body, contentType), expected);

    // And the same through a real reply.
    m_server->serveGet(QStringLiteral("/list="), FakeReply::raw(body, contentType));
    Outcome out;
    get(QStringLiteral("/list=sh600030"), out);
    // QTRY_COMPARE keeps the event loop turning while it waits; a plain QCOMPARE would look before
    // the reply could arrive.
    QTRY_COMPARE(out.successes, 1);
    QCOMPARE(out.text, expected);
}

void TestHttpRequestOperation::deliversReplyOnMainThread()
{
    m_server->serveGet(QStringLiteral("/q="), FakeReply::raw(FakeServer::gbk(QStringLiteral("v_x=\"1~名\";")), "text/plain; charset=GBK"));
    Outcome out;
    QPointer<HttpRequestOperation> op = get(QStringLiteral("/q=x"), out);
    QTRY_COMPARE(out.successes, 1);
    QCOMPARE(out.failures, 0);
    // The block recorded the thread it ran on, which must be the application's own.
    QCOMPARE(out.thread, qApp->thread());
    QTRY_VERIFY(!op); // deletes itself once delivered
}

void TestHttpRequestOperation::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    QTest::newRow("not found") << 404 << false;
    QTest::newRow("server error") << 500 << false;
    // The status is a good 200, so the failure has to come from the lost connection.
    QTest::newRow("connection dropped") << 200 << true;
}

void TestHttpRequestOperation::failures()
{
    QFETCH(int, status);
    QFETCH(bool, drop);
    FakeReply reply = FakeReply::raw("body");
    reply.status = status;
    reply.drop = drop;
    m_server->serveGet(QStringLiteral("/list="), reply);
    Outcome out;
    get(QStringLiteral("/list=a"), out);
    QTRY_COMPARE(out.failures, 1);
    QCOMPARE(out.successes, 0);
    QVERIFY(!out.error.isEmpty());
    // Failures are held to the same thread rule as successes.
    QCOMPARE(out.thread, qApp->thread());
}

void TestHttpRequestOperation::timesOutOnTheClock()
{
    FakeReply reply;
    // The server gives no answer, which leaves the operation's own timeout to end the request.
    reply.hang = true;
    m_server->serveGet(QStringLiteral("/slow"), reply);
    // Set before start(), so the whole interval runs at the fast speed. At normal speed, 60
    // seconds would outlast the few seconds that QTRY_COMPARE waits.
    Clock::setSpeed(1000.0); // 60 clock seconds pass in 60 ms
    Outcome out;
    auto* slow = new HttpRequestOperation(QUrl(m_server->baseUrl() + QStringLiteral("/slow")));
    slow->setTimeoutInterval(60.0);
    slow->setCompletionBlock([&out](HttpRequestOperation*, const QString&) { ++out.successes; },
                             [&out](HttpRequestOperation*, const QString& e) { ++out.failures; out.error = e; });
    slow->start();
    QTRY_COMPARE(out.failures, 1);
    QCOMPARE(out.successes, 0);
    QVERIFY(out.error.contains(QStringLiteral("timed out")));
}

void TestHttpRequestOperation::unusableUrlFails()
{
    // A feed host left empty in the configuration gives a URL without a scheme.
    Outcome out;
    auto* op = new HttpRequestOperation(QUrl(QStringLiteral("/list=,sh600030")));
    op->setCompletionBlock([&out](HttpRequestOperation*, const QString&) { ++out.successes; },
                           [&out](HttpRequestOperation*, const QString& e) { ++out.failures; out.error = e; });
    op->start();
    // The event loop has not run since start(), so a count of 1 here would mean the block was
    // called directly.
    QCOMPARE(out.failures, 0); // reported later, never from inside start()
    QTRY_COMPARE(out.failures, 1);
    QCOMPARE(out.successes, 0);
}

void TestHttpRequestOperation::droppedWhenOwnerIsGone()
{
    FakeReply reply = FakeReply::raw("late");
    reply.hold = true; // sent only once the owner is gone
    m_server->serveGet(QStringLiteral("/late"), reply);
    auto* owner = new QObject;
    Outcome out;
    // Giving the operation an owner ties its life to that object, which the check after the delete
    // relies on.
    QPointer<HttpRequestOperation> op = get(QStringLiteral("/late"), out, owner);
    // Waits until the server holds the request, so that the owner dies with the request under way
    // and not before it was sent.
    QTRY_COMPARE(m_server->heldCount(), 1);
    delete owner;
    QVERIFY(!op);
    m_server->releaseHeld();
    QVERIFY(m_server->waitForMarker()); // the reply has arrived by now and found nobody
    QCOMPARE(out.successes, 0);
    QCOMPARE(out.failures, 0);
}

void TestHttpRequestOperation::ownerMayDieInsideCallback()
{
    m_server->serveGet(QStringLiteral("/q="), FakeReply::raw("ok"));
    QPointer<QObject> owner = new QObject;
    int calls = 0;
    auto* op = new HttpRequestOperation(QUrl(m_server->baseUrl() + QStringLiteral("/q=a")), owner);
    // Deleting the owner destroys the operation while its own block is still running, so the
    // operation must not touch its members after the block returns. The failure block is left
    // empty.
    op->setCompletionBlock([&](HttpRequestOperation*, const QString&) { ++calls; delete owner.data(); }, {});
    op->start();
    QTRY_COMPARE(calls, 1);
    QVERIFY(!owner);
}

void TestHttpRequestOperation::sendsNoHeadersOfItsOwn()
{
    m_server->serveGet(QStringLiteral("/q="), FakeReply::raw("ok"));
    Outcome out;
    get(QStringLiteral("/q=a"), out);
    QTRY_COMPARE(out.successes, 1);
    // value(0) yields a default request if none was recorded, so the method check fails instead of
    // the list access crashing.
    const RecordedRequest request = m_server->requests().value(0);
    QCOMPARE(request.method, QByteArray("GET"));
    // Names the transport may add by itself. They are in lower case because the comparison below
    // is exact, and a header outside this set fails the test under its own name.
    const QSet<QByteArray> transportHeaders = {"host", "connection", "accept-encoding", "accept-language", "user-agent"};
    for (const QByteArray& name : request.headers.keys()) {
        // The empty body that keeps the request from being sent twice.
        if (name == "content-length") {
            QCOMPARE(request.header(name), QByteArray("0"));
            continue;
        }
        QVERIFY2(transportHeaders.contains(name), name.constData());
    }
}

void TestHttpRequestOperation::brokenConnectionIsOneRequest_data()
{
    // Minus one closes the connection without a reply; other values are the number of reply bytes
    // sent first. Seven bytes reach just past "HTTP/1.", still inside the status line.
    QTest::addColumn<int>("cutAfter");
    QTest::newRow("closed unanswered") << -1;
    QTest::newRow("closed inside the status line") << 7;
    QTest::newRow("closed inside the body") << 120;
}

void TestHttpRequestOperation::brokenConnectionIsOneRequest()
{
    QFETCH(int, cutAfter);
    int seen = 0;
    m_server->setHandler([&seen, cutAfter](const RecordedRequest&) -> std::optional<FakeReply> {
        // Only the first request breaks; a second one would be answered.
        FakeReply reply = FakeReply::raw(QByteArray(400, 'q'));
        // The counter is read before it is raised: the first request sees 0 and breaks, while a
        // resend would see 1 and get all 400 bytes. A hidden retry would thus show up as a success
        // and as a second request.
        if (seen++ == 0) {
            reply.drop = cutAfter < 0;
            reply.cutAfter = cutAfter;
        }
        return reply;
    });
    Outcome out;
    QPointer<HttpRequestOperation> op = get(QStringLiteral("/list=sh600000"), out);
    // Waits for the operation to be gone, not just for a failure, so the counts below are final.
    QTRY_VERIFY(op.isNull());
    QCOMPARE(out.successes, 0);
    QCOMPARE(out.failures, 1);
    QCOMPARE(m_server->requestCount(), 1);
}

void TestHttpRequestOperation::redirectIsFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("loop");
    QTest::newRow("301") << 301 << false;
    QTest::newRow("302") << 302 << false;
    // These keep the (empty) body that stops a resend, so the operation follows them itself.
    QTest::newRow("307") << 307 << false;
    QTest::newRow("308") << 308 << false;
    // The reply points back at its own address, so that just the redirect limit can end the chain.
    QTest::newRow("307 to itself, without end") << 307 << true;
}

void TestHttpRequestOperation::redirectIsFollowed()
{
    QFETCH(int, status);
    QFETCH(bool, loop);
    FakeReply moved = FakeReply::raw("moved");
    moved.status = status;
    // The looping target falls under the "/list=" route again, while the other one starts with
    // "/new/" and reaches the final reply.
    const QString target = loop ? QStringLiteral("/list=sh600000") : QStringLiteral("/new/list=sh600000");
    moved.headers.append({"Location", (m_server->baseUrl() + target).toUtf8()});
    m_server->serveGet(QStringLiteral("/list="), moved);
    m_server->serveGet(QStringLiteral("/new/"), FakeReply::raw("var hq_str_sh600000=\"x\";"));
    Outcome out;
    get(QStringLiteral("/list=sh600000"), out);
    // Waiting for the sum lets either outcome end the wait, so an unexpected failure is reported
    // at once with its error text.
    QTRY_COMPARE(out.successes + out.failures, 1);
    if (loop) {
        QCOMPARE(out.failures, 1);
        // The first request comes on top of the redirects allowed: a limit of 5 would give 6
        // requests.
        QCOMPARE(m_server->requestCount(), 1 + Network::kMaxRedirects);
        return;
    }
    QVERIFY2(out.failures == 0, qPrintable(out.error));
    QCOMPARE(out.text, QStringLiteral("var hq_str_sh600000=\"x\";"));
    // One request to the old address and one to the new; a resend of either would raise the count.
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(m_server->requests().last().method, QByteArray("GET"));
}

TESSALY_TEST_MAIN(TestHttpRequestOperation)
#include "tst_httprequestoperation.moc"
