/*
 * Answers HTTP requests on a loopback socket from replies a test sets up, and records what came
 * in. Bytes gather per socket until onReadyRead can cut out a whole request, which is then
 * recorded, announced by requestReceived, matched to a reply by replyFor and handed to answer,
 * which sends, delays or holds it. This runs on the event loop, so a test must let the loop turn
 * for a reply to go out. start() has to come before baseUrl() and the useAs methods, as they need
 * the port.
 */
#include "FakeServer.h"

#include "Endpoints.h"
#include "Gzip.h"
#include "Network.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <utility>

FakeReply FakeReply::success(const QString& returnCode)
{
    QJsonObject o;
    o.insert(QStringLiteral("returnType"), QStringLiteral("SUCCESS"));
    // A null code leaves the field out; an empty but non-null one is still written.
    if (!returnCode.isNull())
        o.insert(QStringLiteral("returnCode"), returnCode);
    FakeReply r;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

FakeReply FakeReply::failure(const QString& returnCode)
{
    QJsonObject o;
    o.insert(QStringLiteral("returnType"), QStringLiteral("ERROR"));
    o.insert(QStringLiteral("returnCode"), returnCode);
    FakeReply r;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

FakeReply FakeReply::raw(const QByteArray& body, const QByteArray& contentType)
{
    FakeReply r;
    r.body = body;
    r.contentType = contentType;
    return r;
}

FakeReply FakeReply::dropped()
{
    FakeReply r;
    r.drop = true;
    return r;
}

namespace {
// Reserved for waitForMarker: onReadyRead answers it before recording or matching, so scripts and
// handlers do not see it.
const char* const kMarkerPath = "/fake-server-marker";
} // namespace

FakeServer::FakeServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeServer::onNewConnection);
}

FakeServer::~FakeServer() = default;

// A second call keeps the port already in use. Port 0 lets the system pick a free one.
bool FakeServer::start()
{
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeServer::port() const
{
    return m_server->serverPort();
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeServer::useAsMakerServer()
{
    useAsHost("TESSALY_SERVER");
}

void FakeServer::useAsHost(const char* environmentVariable)
{
    qputenv(environmentVariable, baseUrl().toUtf8());
    Endpoints::reload();
}

void FakeServer::scriptOp(const QString& op, const FakeReply& reply)
{
    m_opScripts[op].append(reply);
}

// Wins over replies queued with scriptOp for the same operation.
void FakeServer::setOpHandler(const QString& op, std::function<FakeReply(const RecordedRequest&)> handler)
{
    m_opHandlers.insert(op, std::move(handler));
}

void FakeServer::serveGet(const QString& pathPrefix, const FakeReply& reply)
{
    // Prepended, so the newest rule is tried first. Register "/q" and then "/q?x=1" to have the
    // second one reachable; in the other order "/q" would catch both.
    m_gets.prepend({pathPrefix, reply});
}

void FakeServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

// Recorded requests and held replies are left as they are.
void FakeServer::clearScripts()
{
    m_opScripts.clear();
    m_opHandlers.clear();
    m_gets.clear();
    m_handler = nullptr;
}

QList<RecordedRequest> FakeServer::requestsFor(const QString& op) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : m_requests)
        if (r.op == op)
            out.append(r);
    return out;
}

QByteArray FakeServer::gbk(const QString& text)
{
    // Never a quiet stand-in: UTF-8 bytes here would let a client that cannot
    // decode GBK pass every test that reads a feed.
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid())
        qFatal("FakeServer::gbk: this Qt has no GB18030 codec, so no GBK reply can be made");
    // The encoder converts lazily, when its result becomes a QByteArray, so hasError() has to be
    // asked after this line.
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        qFatal("FakeServer::gbk: the text cannot be written in GB18030");
    return bytes;
}

// False on a timeout, a network error or a body other than the marker's. The server must already
// be listening.
bool FakeServer::waitForMarker()
{
    // What is already posted runs first, and what that posts in turn, a few
    // turns of the loop deep: a request sent from there goes out before the
    // marker.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QNetworkReply* reply = Network::get(QNetworkRequest(QUrl(baseUrl() + QLatin1String(kMarkerPath))));
    const bool answered = QTest::qWaitFor([reply] { return reply->isFinished(); }, TESSALY_TEST_WAIT_MS);
    const bool ok = answered && reply->error() == QNetworkReply::NoError && reply->readAll() == "marker";
    if (!answered)
        reply->abort();
    delete reply;
    // What the replies before the marker's started on the loop has run too.
    QCoreApplication::processEvents();
    return ok;
}

void FakeServer::onNewConnection()
{
    // One newConnection signal can stand for several waiting connections, so the queue is emptied
    // here.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// A request may arrive in pieces, or several at once. An incomplete one stays in the buffer and is
// parsed again from its start on the next readyRead; the loop takes complete ones in turn.
void FakeServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest req;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        req.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const int q = target.indexOf('?');
        req.path = QString::fromUtf8(q >= 0 ? target.left(q) : target);
        req.query = q >= 0 ? QString::fromUtf8(target.mid(q + 1)) : QString();
        req.op = QUrlQuery(req.query).queryItemValue(QStringLiteral("op"), QUrl::FullyDecoded);
        for (int i = 1; i < lines.size(); ++i) {
            // Trimming drops the carriage return that splitting at the newline leaves behind.
            // Names are stored in lower case, and a repeated header keeps its last value.
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const int length = req.headers.value("content-length", "0").toInt();
        // With headerEnd at 100 and a Content-Length of 5 the request is whole at 100 + 4 + 5 =
        // 109 bytes. Without that header the body counts as empty.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        req.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        // For "p1=a%20b&p2=xy" the split is at 8: rawP1 is the five bytes "a%20b", p1 is "a b" and
        // p2 is "xy", left undecoded. A plus sign in p1 stays a plus sign.
        if (req.body.startsWith("p1=")) {
            const int split = req.body.indexOf("&p2=");
            req.rawP1 = split >= 0 ? req.body.mid(3, split - 3) : req.body.mid(3);
            req.p1 = QString::fromUtf8(QByteArray::fromPercentEncoding(req.rawP1));
            req.p2 = split >= 0 ? QString::fromLatin1(req.body.mid(split + 4)) : QString();
        }
        if (req.path == QLatin1String(kMarkerPath)) {
            send(socket, FakeReply::raw("marker"));
            continue;
        }
        // Recorded and announced before a reply is chosen, so a handler already finds this request
        // in requests().
        m_requests.append(req);
        emit requestReceived(req);
        answer(socket, replyFor(req));
    }
}

// The first match decides: the general handler, then the operation's own handler, then its queue,
// then the path prefixes, and last a 404. An operation with nothing scripted falls through to the
// prefixes.
FakeReply FakeServer::replyFor(const RecordedRequest& request)
{
    if (m_handler) {
        if (std::optional<FakeReply> r = m_handler(request))
            return *r;
    }
    if (!request.op.isEmpty() && request.path.endsWith(QLatin1String("/service.jsp"))) {
        if (auto h = m_opHandlers.find(request.op); h != m_opHandlers.end())
            return (*h)(request);
        QList<FakeReply>& queue = m_opScripts[request.op];
        // The last reply is copied rather than taken: with A and B queued, the first request gets
        // A and later ones get B.
        if (!queue.isEmpty())
            return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }
    for (const auto& [prefix, reply] : m_gets) {
        // The query is part of the text compared, so a prefix can tell apart requests to one path
        // by their parameters.
        if ((request.path + (request.query.isEmpty() ? QString() : QLatin1Char('?') + request.query)).startsWith(prefix))
            return reply;
    }
    FakeReply notFound;
    notFound.status = 404;
    notFound.contentType = "text/plain";
    notFound.body = "not scripted";
    return notFound;
}

void FakeServer::send(QTcpSocket* socket, const FakeReply& reply)
{
    // Null when the client went away while the reply was delayed or held, since both keep the
    // socket in a QPointer.
    if (!socket)
        return;
    if (reply.drop) {
        socket->abort();
        return;
    }
    if (reply.hang)
        return;
    // Compressed before the head is built, because Content-Length has to count the bytes really
    // sent.
    QByteArray body = reply.gzip ? Gzip::compress(reply.body) : reply.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (reply.gzip)
        head += "Content-Encoding: gzip\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    // The count covers head and body together, while Content-Length still names the full body, so
    // the client can see that the answer is short. disconnectFromHost lets the written bytes go
    // out before closing.
    if (reply.cutAfter >= 0) {
        socket->write((head + body).left(reply.cutAfter));
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + body);
    socket->disconnectFromHost();
}

// hold is looked at before delayMs, so a held reply goes out at once when released, without its
// delay.
void FakeServer::answer(QTcpSocket* socket, const FakeReply& reply)
{
    if (reply.hold) {
        m_held.append({QPointer<QTcpSocket>(socket), reply});
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, [guard, reply] { send(guard, reply); });
    else
        send(socket, reply);
}

void FakeServer::releaseHeldAt(int index)
{
    if (index < 0 || index >= m_held.size())
        return;
    // Later replies move down by one: with A, B and C held, releasing index 0 makes B the new
    // index 0. An index out of range does nothing.
    const auto [socket, reply] = m_held.takeAt(index);
    send(socket, reply);
}

void FakeServer::releaseHeld()
{
    // The list is emptied before sending, so a reply held in the meantime waits for the next
    // release.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, reply] : held)
        send(socket, reply);
}
