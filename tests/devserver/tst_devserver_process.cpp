// The stand-in as a process: its port line, loopback only, a clean stop on
// SIGTERM, its state across restarts, and HTTP-level refusals.
#include "DevServerProcess.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>

namespace {
struct Http
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

Http request(const QString& url, const QByteArray& method, const QByteArray& body = QByteArray())
{
    static QNetworkAccessManager manager;
    QNetworkRequest r{QUrl(url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager.sendCustomRequest(r, method, body);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000))
        return {};
    Http h;
    h.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    h.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    h.body = reply->readAll();
    reply->deleteLater();
    return h;
}

QJsonObject service(quint16 port, const QString& op, const QString& p1, const QString& p2)
{
    const Http h = request(QStringLiteral("http://127.0.0.1:%1/tessaly/service.jsp?op=%2").arg(port).arg(op), "POST",
                           "p1=" + QUrl::toPercentEncoding(p1) + "&p2=" + p2.toLatin1());
    return QJsonDocument::fromJson(h.body).object();
}

QJsonObject payload(const QJsonObject& reply)
{
    return QJsonDocument::fromJson(QUrl::fromPercentEncoding(reply.value(QStringLiteral("returnCode")).toString().toUtf8()).toUtf8())
        .object();
}

// Listening TCP sockets of a process, as "address:port" in hexadecimal as
// the kernel's socket table writes them.
QStringList listeningSockets(qint64 pid)
{
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.contains(QLatin1String("socket:[")))
            inodes.insert(target.section(QLatin1Char('['), 1).chopped(1));
    }
    QStringList out;
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine();
        while (!f.atEnd()) {
            const QStringList cols = QString::fromLatin1(f.readLine()).simplified().split(QLatin1Char(' '));
            if (cols.size() > 9 && cols.at(3) == QLatin1String("0A") && inodes.contains(cols.at(9)))
                out << cols.at(1);
        }
    }
    return out;
}

bool portListening(quint16 port)
{
    const QString suffix = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QStringList cols = QString::fromLatin1(f.readLine()).simplified().split(QLatin1Char(' '));
            if (cols.size() > 3 && cols.at(1).endsWith(suffix) && cols.at(3) == QLatin1String("0A"))
                return true;
        }
    }
    return false;
}
} // namespace

class TestDevServerProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listensOnLoopbackOnlyAndStopsCleanly();
    void bookSurvivesARestart();
    void httpRefusals_data();
    void httpRefusals();
    void badOptions_data();
    void badOptions();

private:
    QTemporaryDir m_dir;
};

void TestDevServerProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(DevServerProcess::executable()), qPrintable(DevServerProcess::executable()));
}

void TestDevServerProcess::listensOnLoopbackOnlyAndStopsCleanly()
{
    DevServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--feeds"), QStringLiteral("--state"), m_dir.filePath(QStringLiteral("a.sqlite"))}),
             server.output().constData());
    const QStringList sockets = listeningSockets(server.pid());
    QCOMPARE(sockets, QStringList{QStringLiteral("0100007F:%1").arg(server.port(), 4, 16, QLatin1Char('0')).toUpper()});
    // The state file is the owner's alone.
    QCOMPARE(QFile::permissions(m_dir.filePath(QStringLiteral("a.sqlite"))) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    const quint16 port = server.port();
    QCOMPARE(server.stop(), 0);
    QVERIFY(server.output().contains("\nstopped\n"));
    QVERIFY(!portListening(port));
}

void TestDevServerProcess::bookSurvivesARestart()
{
    const QString state = m_dir.filePath(QStringLiteral("b.sqlite"));
    const QStringList args = {QStringLiteral("--demo"), QStringLiteral("--demo-password"), QStringLiteral("first-pass"),
                              QStringLiteral("--state"), state};
    const QString login = QStringLiteral("{\"userName\":\"13800138000\",\"pwd\":\"first-pass\"}");
    const QString sync = QStringLiteral("{\"clientFromDate\":\"1980-01-01 00:00:00\"}");
    int tradesBefore = 0;
    {
        DevServerProcess server;
        QVERIFY2(server.start(args), server.output().constData());
        QTRY_VERIFY(server.output().contains("demo account: phone 13800138000 password first-pass\n"));
        const QString token = payload(service(server.port(), QStringLiteral("MobileLogin"), login, QStringLiteral("token")))
                                  .value(QStringLiteral("tessalytoken")).toString();
        QCOMPARE(token.size(), 64);
        const QJsonObject added = service(server.port(), QStringLiteral("MobileUserAddTrans"),
                                          QStringLiteral("{\"symbol\":\"sh601398\",\"name\":\"工商银行\",\"type\":\"BUY\","
                                                         "\"amount\":1000,\"price\":5.2,\"tr_time\":\"2024-05-06 10:00:00\","
                                                         "\"commission\":5}"),
                                          token);
        QCOMPARE(added.value(QStringLiteral("returnType")).toString(), QStringLiteral("SUCCESS"));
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
    QVERIFY(payload(service(again.port(), QStringLiteral("MobileLogin"),
                            QStringLiteral("{\"userName\":\"13800138000\",\"pwd\":\"other-pass\"}"), QStringLiteral("token")))
                .isEmpty());
    const QString token = payload(service(again.port(), QStringLiteral("MobileLogin"), login, QStringLiteral("token")))
                              .value(QStringLiteral("tessalytoken")).toString();
    QCOMPARE(token.size(), 64);
    const QJsonArray trades = payload(service(again.port(), QStringLiteral("DataSync"), sync, token))
                                  .value(QStringLiteral("transaction")).toArray();
    QCOMPARE(trades.size(), tradesBefore);
    bool found = false;
    for (const QJsonValue& t : trades)
        found = found || t.toObject().value(QStringLiteral("symbol")).toString() == QLatin1String("sh601398");
    QVERIFY(found);
    QCOMPARE(again.stop(), 0);
}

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
    QTest::newRow("quote feeds off") << false << QByteArray("GET") << "/list=sh600030" << QByteArray() << 404 << "";
    QTest::newRow("unknown path") << true << QByteArray("GET") << "/admin" << QByteArray() << 404 << "";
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

void TestDevServerProcess::badOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("port not a number") << QStringList{"--port", "http"} << 2;
    QTest::newRow("date not a date") << QStringList{"--today", "soon"} << 2;
    QTest::newRow("demo password too short") << QStringList{"--demo", "--demo-password", "123"} << 2;
    QTest::newRow("state file out of reach") << QStringList{"--state", "/proc/no-such/state.sqlite"} << 1;
}

void TestDevServerProcess::badOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    if (!args.contains(QStringLiteral("--state")))
        args << QStringLiteral("--state") << m_dir.filePath(QStringLiteral("d.sqlite"));
    QProcess p;
    p.start(DevServerProcess::executable(), args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY(!p.readAllStandardOutput().startsWith("PORT"));
}

TESSALY_TEST_MAIN(TestDevServerProcess)
#include "tst_devserver_process.moc"
