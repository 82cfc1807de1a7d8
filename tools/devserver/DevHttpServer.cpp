/*
 * Routes each HTTP request by its path and writes one response to it. Service calls go to
 * DevService, K-line and feed requests to DevFeeds, the help page comes from a constant, and what
 * matches nothing gets a 404. The service, K-line and help paths answer whether or not the feeds
 * are switched on. handleRequest() reports each outcome through m_log when one is set.
 */
#include "DevHttpServer.h"

#include "DevFeeds.h"
#include "DevService.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QByteArray kJson = "application/json; charset=UTF-8";
const QString kServicePath = QStringLiteral("/tessaly/service.jsp");
const QString kKlinePath = QStringLiteral("/tessaly/kchart.jsp");
const QString kFaqPath = QStringLiteral("/tessaly/faq.html");
const QString kMarketListPath = QStringLiteral("/quotes_service/api/json_v2.php/Market_Center.getHQNodeData");

const char* const kFaqPage =
    "<html><head><meta charset=\"utf-8\"><title>常见问题</title></head><body>"
    "<h3>常见问题</h3>"
    "<p><b>这是哪个服务器？</b><br>这是开发用的本机替身服务器，只监听 127.0.0.1，数据保存在本机的状态文件里。</p>"
    "<p><b>行情从哪里来？</b><br>替身服务器按代码生成确定的每日价格，K线、报价和持仓估值彼此一致。</p>"
    "<p><b>验证码怎么收？</b><br>不发短信：验证码显示在替身服务器的控制台上。</p>"
    "</body></html>";

QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    default: return QStringLiteral("OTHER");
    }
}
} // namespace

void DevHttpServer::write(QTcpSocket* socket, const QHttpServerRequest& request, int status, const QByteArray& type,
                          const QByteArray& body)
{
    // The responder is tied to this request and socket and used for one reply. Callers return
    // after it, as a second write would put another response on the same connection.
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(body, type, static_cast<QHttpServerResponder::StatusCode>(status));
}

DevHttpServer::DevHttpServer(DevService& service, bool feeds, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_service(service)
    , m_feeds(feeds)
{
}

bool DevHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The path stays percent-encoded so that each feed can decode its own part: suggestions() must
    // still tell an encoded & from a separator.
    const QString path = request.url().path(QUrl::FullyEncoded);
    const QString method = methodName(request.method());
    // Holds method and path by reference, so it must not outlive this call.
    auto log = [this, &method, &path](const QString& what) {
        if (m_log)
            m_log(QStringLiteral("%1 %2 %3").arg(method, path.left(120), what));
    };

    if (path == kServicePath) {
        const QString op = request.query().queryItemValue(QStringLiteral("op"));
        DevService::Reply reply;
        // Other methods are refused before the service sees them, with the error in the service's
        // own reply shape and status 405.
        if (request.method() != QHttpServerRequest::Method::Post)
            reply = {false, QStringLiteral("METHOD_NOT_ALLOWED")};
        else
            reply = m_service.handle(op, request.body());
        // The app reads the reply whatever the status; 200 keeps ordinary clients reading it too.
        write(socket, request, request.method() == QHttpServerRequest::Method::Post ? 200 : 405, kJson, reply.body());
        log(QStringLiteral("op=%1 -> %2").arg(op.left(60), reply.success ? QStringLiteral("SUCCESS")
                                                                      : QStringLiteral("ERROR ") + reply.returnCode));
        return true;
    }
    if (path == kKlinePath) {
        const DevFeeds::Reply r = DevFeeds::kline(request.query());
        write(socket, request, r.status, r.contentType, r.body);
        log(QString::number(r.status));
        return true;
    }
    if (path == kFaqPath) {
        write(socket, request, 200, "text/html; charset=UTF-8", QByteArray(kFaqPage));
        log(QStringLiteral("200"));
        return true;
    }
    // With the feeds off, their paths fall through to the 404 below.
    if (m_feeds) {
        std::optional<DevFeeds::Reply> r;
        // The offsets 6, 3 and 9 are the lengths of the prefixes tested. Quote lists are decoded
        // here, while suggestions() decodes its values itself after splitting them.
        if (path.startsWith(QLatin1String("/list=")))
            r = DevFeeds::listQuotes(QUrl::fromPercentEncoding(path.mid(6).toUtf8()));
        else if (path.startsWith(QLatin1String("/q=")))
            r = DevFeeds::singleQuotes(QUrl::fromPercentEncoding(path.mid(3).toUtf8()));
        else if (path.startsWith(QLatin1String("/suggest/")))
            r = DevFeeds::suggestions(path.mid(9));
        else if (path == kMarketListPath)
            r = DevFeeds::marketList(request.query());
        if (r) {
            write(socket, request, r->status, r->contentType, r->body);
            log(QString::number(r->status));
            return true;
        }
    }
    write(socket, request, 404, "text/plain; charset=UTF-8", "not found\n");
    log(QStringLiteral("404"));
    // True even for a 404: false would tell Qt the request is still unanswered, and
    // missingHandler() would then write a second response.
    return true;
}

void DevHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    write(socket, request, 404, "text/plain; charset=UTF-8", "not found\n");
}
