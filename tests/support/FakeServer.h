#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A scripted reply of the fake server.
struct FakeReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json;charset=UTF-8";
    bool gzip = false;        // send the body gzip-compressed with "Content-Encoding: gzip"
    int delayMs = 0;          // real milliseconds before answering
    bool drop = false;        // close the connection without answering
    int cutAfter = -1;        // send only this many bytes of the answer, then close
    bool hang = false;        // keep the connection open and never answer
    bool hold = false;        // answer only when the test calls FakeServer::releaseHeld()
    QList<QPair<QByteArray, QByteArray>> headers;

    // {"returnType":"SUCCESS","returnCode":code}
    static FakeReply success(const QString& returnCode = QString());
    // {"returnType":"ERROR","returnCode":code}
    static FakeReply failure(const QString& returnCode);
    static FakeReply raw(const QByteArray& body, const QByteArray& contentType = "text/plain");
    // The connection closed without an answer: a reply lost on the way.
    static FakeReply dropped();
};

// One request as the fake server saw it.
struct RecordedRequest
{
    QByteArray method;
    QString path;          // without the query
    QString query;         // raw query text
    QString op;            // the "op" query value
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString p1;            // form field, percent-decoded (UTF-8)
    QString p2;            // form field as sent
    QByteArray rawP1;      // form field as sent

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QUrlQuery queryItems() const { return QUrlQuery(query); }
};

// A loopback HTTP server that plays the maker's service endpoint
// ("/tessaly/service.jsp?op=NAME", answered per operation from scripted
// replies), and plain GET paths (the K-line endpoint, the quote feeds).
class FakeServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<std::optional<FakeReply>(const RecordedRequest&)>;

    explicit FakeServer(QObject* parent = nullptr);
    ~FakeServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool start();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:PORT"
    // Points the app's maker server (TESSALY_SERVER) at this server.
    void useAsMakerServer();
    // Points one of the feed host variables (TESSALY_QUOTE_LIST_HOST, ...) at this server.
    void useAsHost(const char* environmentVariable);

    // Replies to an operation: queued in order; the last one keeps answering.
    void scriptOp(const QString& op, const FakeReply& reply);
    void setOpHandler(const QString& op, std::function<FakeReply(const RecordedRequest&)> handler);
    // GET (or any method) whose path starts with the prefix.
    void serveGet(const QString& pathPrefix, const FakeReply& reply);
    // Tried first for every request; std::nullopt passes on.
    void setHandler(Handler handler);
    void clearScripts();

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsFor(const QString& op) const;
    int requestCount() const { return m_requests.size(); }
    void clearRequests() { m_requests.clear(); }

    // Waits for a marker: a request of its own, sent through the app's
    // network manager once the events already posted (and those they post,
    // ten turns of the loop deep) have run, and answered by this server. A request the app sent before it has reached this
    // server by then (the manager sends a host's requests in order), and a
    // reply sent before has reached the app. The way to check that nothing
    // was sent, without a fixed wait. The marker is not recorded.
    [[nodiscard]] bool waitForMarker();

    // Replies scripted with hold wait here until released, so a test decides
    // exactly when they arrive instead of betting on a real delay.
    int heldCount() const { return m_held.size(); }
    void releaseHeld();
    // Answers only the held reply at index (in the order they were held).
    void releaseHeldAt(int index);

    // Encodes text the way the Chinese quote feeds do (GBK, through the real
    // GB18030 codec); aborts the test program when this Qt has none.
    static QByteArray gbk(const QString& text);

signals:
    void requestReceived(const RecordedRequest& request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    FakeReply replyFor(const RecordedRequest& request);
    void answer(QTcpSocket* socket, const FakeReply& reply);
    static void send(QTcpSocket* socket, const FakeReply& reply);

    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QString, QList<FakeReply>> m_opScripts;
    QHash<QString, std::function<FakeReply(const RecordedRequest&)>> m_opHandlers;
    QList<QPair<QString, FakeReply>> m_gets;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    QList<QPair<QPointer<QTcpSocket>, FakeReply>> m_held;
};
