// The stand-in as a process: its port line, loopback only, a clean stop on
// SIGTERM, its state across restarts, and HTTP-level refusals.
#include "DevServerProcess.h"
#include "ProcSockets.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

namespace {
// The status stays 0 when the wait runs out or no HTTP answer came, so comparing it with an
// expected status then fails.
struct Http
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Sends one request and waits for its answer by running the event loop, so a test reads as a plain
// sequence of calls. Only the end of the reply is waited for and its error state is not looked at:
// a 404 or 405 is an ordinary result here, with status and body filled in. The form content type
// goes out with a GET too.
Http request(const QString& url, const QByteArray& method, const QByteArray& body = QByteArray())
{
    // One manager serves the calls of the whole run; it has to outlive each reply, which belongs
    // to it.
    static QNetworkAccessManager manager;
    QNetworkRequest r{QUrl(url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager.sendCustomRequest(r, method, body);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, TESSALY_TEST_WAIT_MS))
        return {};
    Http h;
    h.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    h.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    h.body = reply->readAll();
    // The manager lives until the program ends, so a finished reply is handed back here instead of
    // piling up in it.
    reply->deleteLater();
    return h;
}

// Posts one operation as a form and gives the reply's JSON object. A lost answer or a body that is
// no JSON object gives an empty object, so the callers' checks on its values fail.
QJsonObject service(quint16 port, const QString& op, const QString& p1, const QString& p2)
{
    // The JSON in p1 holds characters that mean something in a form or lie outside ASCII, so it is
    // percent-encoded as UTF-8. p2 goes in as it is and must hold nothing that needs encoding, as
    // "token" and the login tokens do.
    const Http h = request(QStringLiteral("http://127.0.0.1:%1/tessaly/service.jsp?op=%2").arg(port).arg(op), "POST",
                           "p1=" + QUrl::toPercentEncoding(p1) + "&p2=" + p2.toLatin1());
    return QJsonDocument::fromJson(h.body).object();
}

// What the stand-in answers to bytes written straight to its socket: the head,
// then up to bodyBytes of body (chunked when asked), stopping as soon as an
// answer arrives. sent counts the body bytes written before it did.
struct Raw
{
    // The bytes as they came, head and body together; empty when the connection was never made.
    QByteArray reply;
    // Counts whole pieces of 64 KiB, without the size lines around a chunk.
    qint64 sent = 0;
    bool closed = false;
};

// Whether a reply holds its head and as much body as its head announces.
bool wholeReply(const QByteArray& reply)
{
    // Until the blank line has come, the length header may still be missing or cut in two, so
    // nothing is decided before it.
    const qsizetype end = reply.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting at the line feed leaves a carriage return at the end of a line; trimmed() takes it
    // off before the number is read.
    for (const QByteArray& line : reply.left(end).split('\n')) {
        // 15 is the length of "content-length:", and 4 that of the blank line's bytes. With the
        // head ending at byte 100 and a length of 20, the reply is whole from 124 bytes on.
        if (line.toLower().startsWith("content-length:"))
            return reply.size() >= end + 4 + line.mid(15).trimmed().toLongLong();
    }
    // With no length announced, the head alone counts as whole.
    return true;
}

// Works with the socket's blocking waits and needs no event loop. It goes through three stages:
// write until an answer shows up, read until the answer is whole, then wait for the close if it
// was a refusal. Each single wait has its own time limit, and whatever was read by then is
// returned.
Raw rawExchange(quint16 port, const QByteArray& head, qint64 bodyBytes, bool chunked)
{
    Raw r;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(TESSALY_TEST_WAIT_MS))
        return r;
    socket.write(head);
    const QByteArray piece(64 * 1024, 'x');
    // 65536 is 10000 in hexadecimal, so a framed chunk is "10000", a line end, the piece and a
    // line end. The closing chunk of size 0 is never sent: a chunked body written here has no end
    // of its own.
    const QByteArray framed = chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
    // Bodies go out in whole pieces, so bodyBytes should be a multiple of 65536 to match an
    // announced length: 1048576 is exactly 16 pieces, 268435456 is 4096.
    while (r.sent < bodyBytes && socket.state() == QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) {
        socket.write(framed);
        r.sent += piece.size();
        // write() only queues in this process. Without the wait the loop would queue the whole
        // body at once, and sent would say nothing about what the server let through.
        if (!socket.waitForBytesWritten(TESSALY_TEST_WAIT_MS))
            break;
    }
    // The loop may have ended because the server answered and closed; what it said before closing
    // is still in the socket's buffer and is taken first.
    r.reply += socket.readAll();
    // An answer can come in several parts, so it is read until whole, until the connection closes
    // or until nothing comes within the limit.
    while (!wholeReply(r.reply) && socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(TESSALY_TEST_WAIT_MS))
        r.reply += socket.readAll();
    // A refusal closes the connection after its answer.
    if (!r.reply.startsWith("HTTP/1.1 200 ") && socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForDisconnected(TESSALY_TEST_WAIT_MS);
    // Picks up bytes that came along with the close. The state is looked at only afterwards, so
    // closed tells how the exchange ended.
    r.reply += socket.readAll();
    r.closed = socket.state() != QAbstractSocket::ConnectedState;
    return r;
}

// The largest buffer the kernel gives a TCP socket one way ("tcp_wmem" or
// "tcp_rmem": minimum, default, maximum); 0 when it cannot be read.
qint64 maxSocketBuffer(const char* name)
{
    // These files are Linux's own; on a system without them the result is 0, which the size check
    // in rawRequests() turns into a failure.
    QFile file(QStringLiteral("/proc/sys/net/ipv4/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The fields are parted by tabs; simplified() makes each gap one space and drops the line end.
    // "4096 131072 6291456" gives 6291456.
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return fields.size() == 3 ? fields.last().toLongLong() : 0;
}

// Unpacks what a successful reply carries: returnCode holds percent-encoded JSON. In a refusal it
// holds a bare word such as INVALID_REQUEST, which is no JSON, so the result is an empty object. A
// refused login is recognised by that.
QJsonObject payload(const QJsonObject& reply)
{
    return QJsonDocument::fromJson(QUrl::fromPercentEncoding(reply.value(QStringLiteral("returnCode")).toString().toUtf8()).toUtf8())
        .object();
}

} // namespace

// Each test starts processes of its own and names its own state file, so tests do not see each
// other's accounts and trades. The rows of one data-driven test do share a file and run one after
// the other on it.
class TestDevServerProcess : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails. A slot with a
    // matching _data function runs once for each row.
    void initTestCase();
    void listensOnLoopbackOnlyAndStopsCleanly();
    void bookSurvivesARestart();
    void httpRefusals_data();
    void httpRefusals();
    void rawRequests_data();
    void rawRequests();
    void badOptions_data();
    void badOptions();
    void feedsWriteNoRequestBack_data();
    void feedsWriteNoRequestBack();

private:
    // Holds the state files of all tests; the directory is removed together with the test object.
    QTemporaryDir m_dir;
};

void TestDevServerProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A server program that was not built is reported once, with the path looked at, and not by
    // every test in turn.
    QVERIFY2(QFile::exists(DevServerProcess::executable()), qPrintable(DevServerProcess::executable()));
}

// Checks the process from outside, through the kernel's socket tables: which listeners it holds
// while running, and that its listener is gone after the stop.
void TestDevServerProcess::listensOnLoopbackOnlyAndStopsCleanly()
{
    DevServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--feeds"), QStringLiteral("--state"), m_dir.filePath(QStringLiteral("a.sqlite"))}),
             server.output().constData());
    const QString address = QStringLiteral("0100007F:%1").arg(server.port(), 4, 16, QLatin1Char('0')).toUpper();
    // Its listeners, by inode, as the tables are read again until one shows
    // the port it printed: any other seen on the way is one too many.
    QHash<QString, QString> own;
    // The entries are kept by inode, so a listener seen in several rounds counts once, and one
    // that was seen and then closed again still counts.
    const bool found = QTest::qWaitFor(
        [&] {
            const QSet<QString> held = socketInodes(server.pid());
            // The tables list the sockets of other programs as well; only those whose inode the
            // server's process holds are its own.
            for (const auto& [local, inode] : listeningSockets())
                if (held.contains(inode))
                    own.insert(inode, local);
            return own.values().contains(address);
        },
        TESSALY_TEST_WAIT_MS);
    QVERIFY2(found, qPrintable(own.values().join(QLatin1Char(','))));
    // Comparing the whole list, not just looking for the address, makes a second listener of the
    // process a failure.
    QCOMPARE(own.values(), QStringList{address});
    // The state file is the owner's alone.
    QCOMPARE(QFile::permissions(m_dir.filePath(QStringLiteral("a.sqlite"))) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    const QString port = address.section(QLatin1Char(':'), 1);
    // The exit code must be 0; a process ended by a crash or with an error code fails here.
    QCOMPARE(server.stop(), 0);
    QVERIFY(server.output().contains("\nstopped\n"));
    // Its socket is gone. Another program may take the port as soon as it is
    // free (a test suite opens loopback listeners many times a second): a
    // listener there that is not the stand-in's is named, and no failure.
    for (const auto& [local, inode] : listeningSockets()) {
        // The socket is recognised by the inode noted while the server ran, since a port number
        // can pass to another program but tells nothing about who holds it.
        QVERIFY2(inode != own.key(address), qPrintable(QStringLiteral("socket %1 still listens").arg(inode)));
        if (local.endsWith(QLatin1Char(':') + port))
            qInfo("another program's listener at the port, not the stand-in's: socket %s at %s", qPrintable(inode),
                  qPrintable(local));
    }
}

// Runs the server twice on one state file. The first run adds a trade and counts the book, the
// second must show the same count, the same trade and the first password.
void TestDevServerProcess::bookSurvivesARestart()
{
    const QString state = m_dir.filePath(QStringLiteral("b.sqlite"));
    const QStringList args = {QStringLiteral("--demo"), QStringLiteral("--demo-password"), QStringLiteral("first-pass"),
                              QStringLiteral("--state"), state};
    const QString login = QStringLiteral("{\"userName\":\"13800138000\",\"pwd\":\"first-pass\"}");
    const QString sync = QStringLiteral("{\"clientFromDate\":\"1980-01-01 00:00:00\"}");
    // The count is taken from the running server and not written down, as the demo account may
    // bring trades of its own.
    int tradesBefore = 0;
    {
        // The inner block ends this server's life before the second one opens the same file.
        DevServerProcess server;
        QVERIFY2(server.start(args), server.output().constData());
        // Output arrives while the test goes on, so the line is waited for and not expected at
        // once.
        QTRY_VERIFY(server.output().contains("demo account: phone 13800138000 password first-pass\n"));
        const QString token = payload(service(server.port(), QStringLiteral("MobileLogin"), login, QStringLiteral("token")))
                                  .value(QStringLiteral("tessalytoken")).toString();
        // A refused login leaves the token an empty string, so the length also tells that the
        // login worked.
        QCOMPARE(token.size(), 64);
        const QJsonObject added = service(server.port(), QStringLiteral("MobileUserAddTrans"),
                                          QStringLiteral("{\"symbol\":\"sh601398\",\"name\":\"工商银行\",\"type\":\"BUY\","
                                                         "\"amount\":1000,\"price\":5.2,\"tr_time\":\"2024-05-06 10:00:00\","
                                                         "\"commission\":5}"),
                                          token);
        QCOMPARE(added.value(QStringLiteral("returnType")).toString(), QStringLiteral("SUCCESS"));
        // Counted after the trade was added, so the number includes it.
        tradesBefore = int(payload(service(server.port(), QStringLiteral("DataSync"), sync, token))
                               .value(QStringLiteral("transaction")).toArray().size());
        QCOMPARE(server.stop(), 0);
    }
    // Started again on the same file, even with --demo and another password: the book and the account are as they were.
    DevServerProcess again;
    QVERIFY2(again.start({QStringLiteral("--demo"), QStringLiteral("--demo-password"), QStringLiteral("other-pass"),
                          QStringLiteral("--state"), state}),
             again.output().constData());
    QTRY_VERIFY(again.output().contains("demo account: phone 13800138000 (kept from the state file"));
    QVERIFY(!again.output().contains("other-pass"));
    // The password given on the second start must not have replaced the stored one: logging in
    // with it yields no payload.
    QVERIFY(payload(service(again.port(), QStringLiteral("MobileLogin"),
                            QStringLiteral("{\"userName\":\"13800138000\",\"pwd\":\"other-pass\"}"), QStringLiteral("token")))
                .isEmpty());
    const QString token = payload(service(again.port(), QStringLiteral("MobileLogin"), login, QStringLiteral("token")))
                              .value(QStringLiteral("tessalytoken")).toString();
    QCOMPARE(token.size(), 64);
    const QJsonArray trades = payload(service(again.port(), QStringLiteral("DataSync"), sync, token))
                                  .value(QStringLiteral("transaction")).toArray();
    // An equal count shows that the restart neither lost trades nor added demo trades a second
    // time; the search below then looks for the added symbol itself.
    QCOMPARE(trades.size(), tradesBefore);
    bool found = false;
    for (const QJsonValue& t : trades)
        found = found || t.toObject().value(QStringLiteral("symbol")).toString() == QLatin1String("sh601398");
    QVERIFY(found);
    QCOMPARE(again.stop(), 0);
}

// Two kinds of refusal appear here. Wrong methods and paths get an HTTP error status, while a
// service call that is refused for its content gets 200 and says so in returnCode. An empty
// returnCode means only the status is checked.
void TestDevServerProcess::httpRefusals_data()
{
    QTest::addColumn<bool>("feeds");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("returnCode");

    QTest::newRow("GET on the service endpoint") << false << QByteArray("GET") << "/tessaly/service.jsp?op=DataSync"
                                                 << QByteArray() << 405 << "METHOD_NOT_ALLOWED";
    QTest::newRow("unknown operation") << false << QByteArray("POST") << "/tessaly/service.jsp?op=Shutdown"
                                       << QByteArray("p1=%7B%7D&p2=token") << 200 << "UNKNOWN_OPERATION";
    QTest::newRow("no operation") << false << QByteArray("POST") << "/tessaly/service.jsp" << QByteArray("p1=%7B%7D&p2=token")
                                  << 200 << "UNKNOWN_OPERATION";
    QTest::newRow("no p1") << false << QByteArray("POST") << "/tessaly/service.jsp?op=MobileLogin"
                           << QByteArray("p2=token") << 200 << "INVALID_REQUEST";
    // The same kind of path is answered with 200 in feedsWriteNoRequestBack(), where the server is
    // started with --feeds.
    QTest::newRow("quote feeds off") << false << QByteArray("GET") << "/list=sh600030" << QByteArray() << 404 << "";
    QTest::newRow("unknown path") << true << QByteArray("GET") << "/admin" << QByteArray() << 404 << "";
    // The stray quote in the code is what makes it malformed; the other parameters are well
    // formed.
    QTest::newRow("K-line of a malformed code") << false << QByteArray("GET")
                                                << "/tessaly/kchart.jsp?op=StocksHistoryData&fullcode=sh60'&period=DAY&num=5"
                                                << QByteArray() << 400 << "";
}

void TestDevServerProcess::httpRefusals()
{
    QFETCH(bool, feeds);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, returnCode);
    DevServerProcess server;
    QStringList args = {QStringLiteral("--state"), m_dir.filePath(QStringLiteral("c.sqlite"))};
    if (feeds)
        args << QStringLiteral("--feeds");
    QVERIFY2(server.start(args), server.output().constData());
    const Http h = request(server.baseUrl() + path, method, body);
    QCOMPARE(h.status, status);
    if (!returnCode.isEmpty()) {
        const QJsonObject reply = QJsonDocument::fromJson(h.body).object();
        QCOMPARE(reply.value(QStringLiteral("returnType")).toString(), QStringLiteral("ERROR"));
        QCOMPARE(reply.value(QStringLiteral("returnCode")).toString(), returnCode);
    }
    QCOMPARE(server.stop(), 0);
}

// Rows with bodyBytes 0 carry all they send in head. The others let rawExchange() write the body
// after it, in chunks if chunked is set.
void TestDevServerProcess::rawRequests_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("bodyBytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QByteArray>("status");

    // Ends without the blank line on purpose: each row adds its own headers and then closes the
    // head itself.
    const QByteArray service = "POST /tessaly/service.jsp?op=MobileLogin HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Not HTTP: an answer, then the close.
    QTest::newRow("a line of text") << QByteArray("hello there\r\n\r\n") << qint64(0) << false << QByteArray("400");
    // The length has to be given, because the bytes include zeros: taken as a C string, the array
    // would end after four bytes. There is no line end in it either, so the answer must come
    // without one.
    QTest::newRow("binary") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) << qint64(0) << false
                            << QByteArray("400");
    QTest::newRow("unknown version") << QByteArray("GET / HTTP/7.3\r\n\r\n") << qint64(0) << false << QByteArray("400");
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << qint64(0) << false << QByteArray("400");
    QTest::newRow("header without a colon") << QByteArray("GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n") << qint64(0)
                                            << false << QByteArray("400");
    QTest::newRow("bare line feeds") << QByteArray("GET / HTTP/1.1\nHost: a\n\n") << qint64(0) << false
                                     << QByteArray("400");
    QTest::newRow("length not a number") << service + "Content-Length: 12abc\r\n\r\n" << qint64(0) << false
                                         << QByteArray("400");
    QTest::newRow("length and chunks") << service + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       << qint64(0) << false << QByteArray("400");
    // 70000 bytes are more than 65536, and the head never ends, so the refusal has to come while
    // it is still being read.
    QTest::newRow("head past 64 KiB") << QByteArray("GET / HTTP/1.1\r\nX-Long: ") + QByteArray(70000, 'a')
                                      << qint64(0) << false << QByteArray("431");
    // Bodies over 1 MiB: refused while they arrive, not after.
    QTest::newRow("256 MiB announced") << service + "Content-Length: 268435456\r\n\r\n" << qint64(268435456) << false
                                       << QByteArray("413");
    // No total is announced, so the limit can only be found by counting: 16 chunks of 65536 bytes
    // are exactly 1 MiB, and the 17th goes past it.
    QTest::newRow("chunks past 1 MiB") << service + "Transfer-Encoding: chunked\r\n\r\n" << qint64(268435456) << true
                                       << QByteArray("413");
    // Still served: a body of 1 MiB exactly, and a small chunked one.
    QTest::newRow("1 MiB announced") << service + "Connection: close\r\nContent-Length: 1048576\r\n\r\n" << qint64(1048576) << false
                                     << QByteArray("200");
    // A chunk size is plain hexadecimal: no sign, no "0x", nothing ahead of
    // the digits; a size too long to count is too large.
    const QByteArray chunks = service + "Transfer-Encoding: chunked\r\n\r\n";
    // 400 in hexadecimal is 1024, the number of bytes that follow, so only the sign is wrong.
    QTest::newRow("chunk size -400") << chunks + "-400\r\n" + QByteArray(1024, 'x') << qint64(0) << false << QByteArray("400");
    QTest::newRow("chunk size -2") << chunks + "-2\r\nab\r\n0\r\n\r\n" << qint64(0) << false << QByteArray("400");
    // 10 in hexadecimal is 16, and 16 bytes follow. The message would be complete if the prefix
    // were accepted, so the refusal can only be for the size line; the next three rows are built
    // the same way.
    QTest::newRow("chunk size 0x10") << chunks + "0x10\r\n" + QByteArray(16, 'x') + "\r\n0\r\n\r\n" << qint64(0) << false
                                     << QByteArray("400");
    QTest::newRow("chunk size +10") << chunks + "+10\r\n" + QByteArray(16, 'x') + "\r\n0\r\n\r\n" << qint64(0) << false
                                    << QByteArray("400");
    QTest::newRow("space ahead of a chunk size") << chunks + " 10\r\n" + QByteArray(16, 'x') + "\r\n0\r\n\r\n" << qint64(0)
                                                 << false << QByteArray("400");
    QTest::newRow("text after a chunk size") << chunks + "10 x\r\n" + QByteArray(16, 'x') + "\r\n0\r\n\r\n" << qint64(0)
                                             << false << QByteArray("400");
    QTest::newRow("empty chunk size") << chunks + "\r\n0\r\n\r\n" << qint64(0) << false << QByteArray("400");
    // 100000 is 1048576, the whole allowance, and -fffff is -1048575. Added up with its sign, the
    // total would fall to 1 and the limit would no longer hold.
    QTest::newRow("a 1 MiB chunk, then -fffff") << chunks + "100000\r\n" + QByteArray(1048576, 'x') + "\r\n-fffff\r\n"
                                                << qint64(0) << false << QByteArray("400");
    // A one with 30 zeros behind it is 2 to the power of 120. It is a valid number that is too
    // large, hence 413 and not 400.
    QTest::newRow("chunk size past 64 bits") << chunks + "1" + QByteArray(30, '0') + "\r\n" << qint64(0) << false
                                             << QByteArray("413");
    // This size fits 64 bits without a sign, but read as a signed number it is -1; it must still
    // count as too large.
    QTest::newRow("chunk size of 2^64 - 1") << chunks + "ffffffffffffffff\r\n" << qint64(0) << false << QByteArray("413");
    // What HTTP allows after the digits: leading zeros, spaces, an extension.
    QTest::newRow("chunk extensions")
        << service + "Connection: close\r\nTransfer-Encoding: chunked\r\n\r\n5;name=value\r\np1=%7\r\n000000000000000D \r\n"
               "B%7D&p2=token\r\n0 ; last\r\n\r\n"
        << qint64(0) << false << QByteArray("200");
}

void TestDevServerProcess::rawRequests()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, bodyBytes);
    QFETCH(bool, chunked);
    QFETCH(QByteArray, status);
    DevServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--state"), m_dir.filePath(QStringLiteral("r.sqlite"))}), server.output().constData());
    // The server is fresh for each row, and the same process must also answer the second exchange
    // below, so a refusal may not bring it down.
    const Raw r = rawExchange(server.port(), head, bodyBytes, chunked);
    QVERIFY2(r.reply.startsWith("HTTP/1.1 " + status + ' '), r.reply.left(200).constData());
    // Every refusal must end the connection, because what follows on it could not be told apart
    // from a new request. A 200 may leave it open.
    QVERIFY(r.closed || status == "200");
    // The 413 rows for a chunk size send no body after the head, so there is nothing to measure
    // for them.
    if (status == "413" && bodyBytes > 0) {
        // What the client counts as sent includes what the kernel holds on
        // the way: its send buffer, the server's receive buffer, and one read
        // of the server's socket (which takes all the kernel has). A server
        // that read on to the end would count the whole 256 MiB.
        const qint64 inFlight = maxSocketBuffer("tcp_wmem") + 2 * maxSocketBuffer("tcp_rmem");
        // The bound below proves something only if the buffers are small beside the body. With
        // maxima of 4194304 and 6291456, inFlight is 16777216 and the sum 17825792, far below half
        // of 256 MiB, 134217728. Unreadable limits or huge buffers fail here instead of letting
        // the check pass for nothing.
        QVERIFY2(inFlight > 0 && 1048576 + inFlight < bodyBytes / 2,
                 qPrintable(QStringLiteral("this machine's socket buffers (%1 bytes) hide a body read to its end").arg(inFlight)));
        // The two extra pieces are slack: sent grows by a whole piece before the wait for it, so a
        // piece may be counted that the kernel has not fully taken.
        QVERIFY2(r.sent <= 1048576 + inFlight + 2 * 64 * 1024,
                 qPrintable(QStringLiteral("%1 bytes sent, %2 in the kernel's buffers").arg(r.sent).arg(inFlight)));
    }

    // A small chunked request is read as before.
    const Raw chunkedOk = rawExchange(
        server.port(),
        "POST /tessaly/service.jsp?op=Shutdown HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Transfer-Encoding: chunked\r\n\r\n5\r\np1=%7\r\nD\r\nB%7D&p2=token\r\n0\r\n\r\n",
        0, false);
    // The two chunks split the text inside "%7B", so the body has to be joined before it is
    // decoded. UNKNOWN_OPERATION shows that the request got as far as the service.
    QVERIFY2(chunkedOk.reply.startsWith("HTTP/1.1 200 ") && chunkedOk.reply.contains("UNKNOWN_OPERATION"),
             chunkedOk.reply.constData());
    QCOMPARE(server.stop(), 0);
}

// Bad option values end with 2, a state file that cannot be opened with 1.
void TestDevServerProcess::badOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("port not a number") << QStringList{"--port", "http"} << 2;
    QTest::newRow("date not a date") << QStringList{"--today", "soon"} << 2;
    QTest::newRow("demo password too short") << QStringList{"--demo", "--demo-password", "123"} << 2;
    // Directories cannot be made under /proc, not even by root, so this path fails for every user.
    QTest::newRow("state file out of reach") << QStringList{"--state", "/proc/no-such/state.sqlite"} << 1;
}

void TestDevServerProcess::badOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    // Rows that name no state file get a usable one, so the option under test is the only thing
    // wrong.
    if (!args.contains(QStringLiteral("--state")))
        args << QStringLiteral("--state") << m_dir.filePath(QStringLiteral("d.sqlite"));
    // Started directly and not through DevServerProcess, because here the program is meant to exit
    // and not to come up.
    QProcess p;
    p.start(DevServerProcess::executable(), args);
    // A server that accepted the option would go on running, and the wait would run out and fail
    // the test.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), exitCode);
    // The port line announces a server that is ready; a refused start must not print it.
    QVERIFY(!p.readAllStandardOutput().startsWith("PORT"));
}

void TestDevServerProcess::feedsWriteNoRequestBack_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");    // the whole body, or empty to check only what it holds
    QTest::addColumn<QByteArray>("holds");   // a piece the body has
    QTest::addColumn<QByteArray>("lacks");   // a piece it never has

    const QByteArray quotes = "text/html; charset=GBK";
    const QByteArray script = "application/javascript; charset=GBK";
    // An unknown code: the single-quote feed's "no match", the list feed no piece at all.
    QTest::newRow("single quote of a script") << "/q=<script>alert(1)</script>" << quotes
                                              << QByteArray("v_pv_none_match=\"1\";\n") << QByteArray() << QByteArray("script");
    // The known code stands between two unknown ones, so an unknown code must neither end the
    // answer nor show up in it.
    QTest::newRow("single quotes, one known") << "/q=sh600030,<b>x</b>,s_jjsh600030" << quotes << QByteArray()
                                              << QByteArray("v_sh600030=\"1~") << QByteArray("<b>");
    QTest::newRow("code with a line feed") << "/q=sh600030%0A<i>" << quotes
                                           << QByteArray("v_pv_none_match=\"1\";\n") << QByteArray() << QByteArray("<i>");
    // With body and holds both empty, the answer itself must be empty.
    QTest::newRow("list quote of a script") << "/list=<script>alert(1)</script>" << script << QByteArray()
                                            << QByteArray() << QByteArray("script");
    QTest::newRow("list quotes, one known") << "/list=f_000001,sz'1,of000001" << script << QByteArray()
                                            << QByteArray("var hq_str_f_000001=\"") << QByteArray("sz'1");
    // Pages far past the end are empty, never before the start.
    const QString market = QStringLiteral("/quotes_service/api/json_v2.php/Market_Center.getHQNodeData?node=hs_a");
    // The entries before this page number 2147483646 times 40, far more than 32 bits can count.
    QTest::newRow("market list page 2147483647") << market + "&page=2147483647&num=40" << script << QByteArray("[]")
                                                 << QByteArray() << QByteArray();
    // The start, 21474836 times 100, is 2147483600 and still fits a signed 32-bit number; the end,
    // 100 further on, does not.
    QTest::newRow("market list page 21474837 of 100") << market + "&page=21474837&num=100" << script << QByteArray("[]")
                                                      << QByteArray() << QByteArray();
    // Here one page size alone is the largest signed 32-bit number, so page 2 would start at that
    // number and end beyond it.
    QTest::newRow("market list num 2147483647") << market + "&page=2&num=2147483647" << script << QByteArray("[]")
                                                << QByteArray() << QByteArray();
}

void TestDevServerProcess::feedsWriteNoRequestBack()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, holds);
    QFETCH(QByteArray, lacks);
    DevServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--feeds"), QStringLiteral("--state"), m_dir.filePath(QStringLiteral("f.sqlite"))}),
             server.output().constData());
    const Http h = request(server.baseUrl() + path, "GET");
    QCOMPARE(h.status, 200);
    QCOMPARE(h.contentType, contentType);
    // The body is compared in full if the row gives one, and also if it gives neither body nor
    // holds, where empty means empty. A row with only holds skips this.
    if (!body.isEmpty() || holds.isEmpty())
        QCOMPARE(h.body, body);
    if (!holds.isEmpty())
        QVERIFY2(h.body.contains(holds), h.body.constData());
    if (!lacks.isEmpty())
        QVERIFY2(!h.body.contains(lacks), h.body.constData());
    // Still there to answer the next request.
    QCOMPARE(request(server.baseUrl() + QStringLiteral("/tessaly/faq.html"), "GET").status, 200);
    QCOMPARE(server.stop(), 0);
}

TESSALY_TEST_MAIN(TestDevServerProcess)
#include "tst_devserver_process.moc"
