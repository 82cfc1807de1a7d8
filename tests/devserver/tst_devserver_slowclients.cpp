// Clients that hold a connection of the stand-in without finishing a
// request: one that trickles its head a line at a time, one that trickles
// its body a byte at a time, and one that says nothing at all. Each is cut
// off by a time-out, the first two with an answer. And a client that sends
// its next request before the answer to the last, in pieces that fall
// anywhere in it: every request is answered.
#include "DevDatabase.h"
#include "DevHttpServer.h"
#include "DevService.h"
#include "DevTcpServer.h"
#include "TestEnv.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

class TestDevServerSlowClients : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trickledRequestIsAnsweredAndClosed_data();
    void trickledRequestIsAnsweredAndClosed();
    void silentConnectionIsClosed();
    void pipelinedRequestInTwoPiecesIsAnswered_data();
    void pipelinedRequestInTwoPiecesIsAnswered();

private:
    // A stand-in listening on a free loopback port with these time-outs.
    DevTcpServer* listen(int requestMs, int idleMs);

    QTemporaryDir m_dir;
    DevDatabase m_db;
    std::unique_ptr<DevService> m_service;
    std::unique_ptr<DevHttpServer> m_http;
};

void TestDevServerSlowClients::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_db.open(m_dir.filePath(QStringLiteral("state.sqlite"))));
    m_service = std::make_unique<DevService>(m_db);
    m_http = std::make_unique<DevHttpServer>(*m_service, false);
}

DevTcpServer* TestDevServerSlowClients::listen(int requestMs, int idleMs)
{
    auto* tcp = new DevTcpServer(m_http.get());
    tcp->setTimeouts(requestMs, idleMs);
    if (!tcp->listen(QHostAddress::LocalHost))
        return nullptr;
    m_http->bind(tcp);
    return tcp;
}

void TestDevServerSlowClients::trickledRequestIsAnsweredAndClosed_data()
{
    QTest::addColumn<QByteArray>("start"); // written at once
    QTest::addColumn<QByteArray>("piece"); // then written every 50 ms, for ever
    const QByteArray service = "POST /tessaly/service.jsp?op=DataSync HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    QTest::newRow("head, a line at a time") << QByteArray("GET /tessaly/faq.html HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                                            << QByteArray("X-Slow: a\r\n");
    QTest::newRow("declared body, a byte at a time") << service + "Content-Length: 100000\r\n\r\np1=" << QByteArray("a");
    QTest::newRow("chunked body, a byte at a time") << service + "Transfer-Encoding: chunked\r\n\r\nffff\r\np1="
                                                    << QByteArray("a");
}

void TestDevServerSlowClients::trickledRequestIsAnsweredAndClosed()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, piece);
    // The idle time-out is out of reach: each piece keeps the connection busy.
    DevTcpServer* tcp = listen(300, 600000);
    QVERIFY(tcp);
    QTcpSocket client;
    QByteArray reply;
    connect(&client, &QTcpSocket::readyRead, this, [&] { reply += client.readAll(); });
    client.connectToHost(QStringLiteral("127.0.0.1"), tcp->serverPort());
    QVERIFY(client.waitForConnected(TESSALY_TEST_WAIT_MS));
    client.write(start);
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, this, [&] {
        if (client.state() == QAbstractSocket::ConnectedState)
            client.write(piece);
    });
    trickle.start(50);
    QTRY_VERIFY(client.state() == QAbstractSocket::UnconnectedState);
    trickle.stop();
    reply += client.readAll();
    QVERIFY2(reply.startsWith("HTTP/1.1 408 "), reply.constData());
}

void TestDevServerSlowClients::silentConnectionIsClosed()
{
    DevTcpServer* tcp = listen(600000, 300);
    QVERIFY(tcp);
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), tcp->serverPort());
    QVERIFY(client.waitForConnected(TESSALY_TEST_WAIT_MS));
    QTRY_VERIFY(client.state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(client.readAll(), QByteArray());
}

namespace {
// The status of every whole answer in what arrived, in order.
QList<int> answers(const QByteArray& bytes)
{
    QList<int> statuses;
    qsizetype at = 0;
    while (true) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return statuses;
        const QByteArray head = bytes.mid(at, headEnd - at);
        const qsizetype field = head.toLower().indexOf("content-length:");
        const qint64 length = field < 0 ? 0 : head.mid(field + 15).split('\r').first().trimmed().toLongLong();
        if (bytes.size() < headEnd + 4 + length)
            return statuses;
        statuses.append(head.mid(9, 3).toInt());
        at = headEnd + 4 + length;
    }
}
} // namespace

void TestDevServerSlowClients::pipelinedRequestInTwoPiecesIsAnswered_data()
{
    QTest::addColumn<QByteArray>("cutAfter"); // the second request's first piece ends after this

    QTest::newRow("inside the request line") << QByteArray("POST /tessaly/serv");
    QTest::newRow("at the end of the request line") << QByteArray("HTTP/1.1\r\n");
    QTest::newRow("inside a header") << QByteArray("Content-Le");
    QTest::newRow("inside the body") << QByteArray("p1=%7B%22client");
    QTest::newRow("both whole in the first piece") << QByteArray("&p2=token");
}

void TestDevServerSlowClients::pipelinedRequestInTwoPiecesIsAnswered()
{
    QFETCH(QByteArray, cutAfter);
    const QByteArray body = "p1=%7B%22clientFromDate%22%3A%221980-01-01%2000%3A00%3A00%22%7D&p2=token";
    const QByteArray request = "POST /tessaly/service.jsp?op=DataSync HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const qsizetype cut = request.indexOf(cutAfter);
    QVERIFY(cut >= 0);
    const QByteArray first = request.left(cut + cutAfter.size());
    const QByteArray rest = request.mid(first.size());

    DevTcpServer* tcp = listen(600000, 600000);
    QVERIFY(tcp);
    QTcpSocket client;
    QByteArray reply;
    connect(&client, &QTcpSocket::readyRead, this, [&] { reply += client.readAll(); });
    client.connectToHost(QStringLiteral("127.0.0.1"), tcp->serverPort());
    QVERIFY(client.waitForConnected(TESSALY_TEST_WAIT_MS));
    // The first request and a piece of the second in one write: the first is
    // answered while the rest of the second is still on its way.
    client.write(request + first);
    QVERIFY(client.waitForBytesWritten(TESSALY_TEST_WAIT_MS));
    QTRY_VERIFY2(!answers(reply).isEmpty() || client.state() != QAbstractSocket::ConnectedState, reply.constData());
    if (!rest.isEmpty()) {
        QCOMPARE(answers(reply), QList<int>{200});
        client.write(rest);
        QVERIFY(client.waitForBytesWritten(TESSALY_TEST_WAIT_MS));
    }
    QTRY_VERIFY2(answers(reply).size() == 2 || client.state() != QAbstractSocket::ConnectedState, reply.constData());
    QCOMPARE(answers(reply), (QList<int>{200, 200}));
    QVERIFY2(reply.count("INVALID_TOKEN") == 2, reply.constData());
    QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
}

TESSALY_TEST_MAIN(TestDevServerSlowClients)
#include "tst_devserver_slowclients.moc"
