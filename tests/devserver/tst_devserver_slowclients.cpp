// Clients that hold a connection of the stand-in without finishing a
// request: one that trickles its head a line at a time, one that trickles
// its body a byte at a time, and one that says nothing at all. Each is cut
// off by a time-out, the first two with an answer.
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

TESSALY_TEST_MAIN(TestDevServerSlowClients)
#include "tst_devserver_slowclients.moc"
