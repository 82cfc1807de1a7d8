/*
 * Sends one form-encoded POST and turns the outcome into a return code and a success flag for the
 * delegate. sendRequest() starts the transfer and a timer, and both routes end in handleReply(),
 * which parses the body with readReply(), logs a masked copy and calls the delegate. The operation
 * name and the time-out flag wait in members between those steps, so an object serves a single
 * request.
 */
#include "TYHttpService.h"

#include "Clock.h"
#include "Endpoints.h"
#include "Gzip.h"
#include "Log.h"
#include "TYConfiguration.h"
#include "Network.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// Replies whose return code carries the sign-in token (percent-encoded JSON
// with "tessalytoken"), so a plain search for the token would miss it.
bool replyCarriesToken(const QString& operation)
{
    return operation == QLatin1String("MobileLogin") || operation == QLatin1String("MobileRegister")
        || operation == QLatin1String("MobileForgetPassword") || operation == QLatin1String("RemoteLogin");
}

// Accepts the code as a string, number or boolean. Seventeen significant digits let a double be
// read back unchanged, and 42 still comes out as "42". An absent, null or nested value gives a
// null string.
QString returnCodeText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}
} // namespace

QString kTYServiceURL()
{
    return Endpoints::serviceUrl();
}

TYHttpService::TYHttpService(QObject* parent)
    : QObject(parent)
{
}

void TYHttpService::setDelegate(QObject* delegate)
{
    m_delegate = delegate;
}

QByteArray TYHttpService::percentEncode(const QString& text)
{
    // QByteArray's unreserved set is exactly letters, digits and "-._~",
    // written with upper-case hexadecimal digits.
    return text.toUtf8().toPercentEncoding();
}

// Only p1 is percent-encoded, so "a b" travels as "a%20b". A null p2 is sent as the literal
// "(null)", while an empty but non-null p2 leaves nothing after "p2=".
QByteArray TYHttpService::requestBody(const QString& p1, const QString& p2)
{
    QByteArray body = "p1=" + percentEncode(p1) + "&p2=";
    if (p2.isNull()) {
        body += "(null)";
    } else {
        QByteArray ascii;
        ascii.reserve(p2.size());
        // Works on UTF-16 units, so a character outside the basic plane becomes two question
        // marks.
        for (const QChar c : p2)
            ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
        body += ascii;
    }
    return body;
}

void TYHttpService::sendRequest(const QString& url, const QString& operation, const QString& p1,
                                const QString& p2, double timeout)
{
    Q_UNUSED(timeout);
    m_operation = operation;
    QNetworkRequest request(QUrl(url + QStringLiteral("?op=") + operation));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setRawHeader("Accept-Encoding", "gzip");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    tyLog(QStringLiteral("START TO CALL REMOTE SERVICE[%1]").arg(operation));

    QNetworkReply* reply = Network::post(request, requestBody(p1, p2));
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
    Clock::callAfter(kFixedTimeoutSeconds, reply, [this, reply] {
        if (reply->isRunning()) {
            // Set before abort(), because abort() emits finished() and handleReply() reads this
            // flag.
            m_timedOut = true;
            reply->abort();
        }
    });
}

void TYHttpService::handleReply(QNetworkReply* reply)
{
    // The HTTP status is not looked at: a reply with any status is a reply.
    const bool transportFailed = m_timedOut || Network::failedInTransport(reply);
    // After a transport failure the bytes are dropped, so half a reply is not parsed as an answer.
    const QByteArray raw = !transportFailed && reply->isOpen() ? reply->readAll() : QByteArray();
    const QByteArray encoding = reply->rawHeader("Content-Encoding");
    reply->deleteLater();

    ReplyContent content = readReply(raw, encoding);
    if (transportFailed) {
        content.returnCode = QStringLiteral("REQUEST_TIMEOUT_ERROR");
        content.success = false;
        content.answered = false;
    }
    // Stored before the delegate is called, so that answeredByServer() is already right inside the
    // callback.
    m_answered = content.answered;
    // A reply can be large; its text is only put together when it is logged.
    if (lcTessaly().isInfoEnabled())
        tyLog(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[%1]: %2").arg(m_operation, logTextForReply(m_operation, content.body)));

    // A destroyed delegate has become null in the QPointer, and the cast also gives null for an
    // object without the interface; neither is called.
    auto* delegate = dynamic_cast<TYHttpServiceDelegate*>(m_delegate.data());
    if (delegate)
        delegate->serviceDidReceiveResponseForService(this, content.returnCode, m_operation, content.success);
    // Deferred, because this runs inside a signal handler and the delegate has just been given
    // this object.
    deleteLater();
}

TYHttpService::ReplyContent TYHttpService::readReply(const QByteArray& raw, const QByteArray& contentEncoding)
{
    QByteArray bytes = raw;
    if (contentEncoding.trimmed().toLower() == "gzip" || Gzip::isGzip(bytes)) {
        const QByteArray inflated = Gzip::inflate(bytes);
        if (!inflated.isNull())
            bytes = inflated;
    }
    ReplyContent content;
    if (!bytes.isEmpty())
        content.body = QString::fromUtf8(bytes);
    // A body that is not a JSON object leaves the defaults: null return code, no success, not
    // answered.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QJsonObject obj = doc.object();
        content.returnCode = returnCodeText(obj.value(QStringLiteral("returnCode")));
        const QJsonValue type = obj.value(QStringLiteral("returnType"));
        // toString() gives a null string for a value that is not a string, so success implies
        // answered.
        content.success = type.toString() == QLatin1String("SUCCESS");
        content.answered = type.isString();
    }
    return content;
}

QString TYHttpService::logTextForReply(const QString& operation, const QString& body)
{
    if (body.isNull())
        return QStringLiteral("(null)");
    QString text = body;
    if (replyCarriesToken(operation)) {
        QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
        if (doc.isObject()) {
            QJsonObject obj = doc.object();
            // A refusal keeps its return code in the log; only the code of a successful reply is
            // masked.
            if (obj.contains(QStringLiteral("returnCode")) && obj.value(QStringLiteral("returnType")).toString() == QLatin1String("SUCCESS"))
                obj.insert(QStringLiteral("returnCode"), QStringLiteral("<redacted>"));
            text = QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
        } else {
            // Without an object there is no field to mask, so the whole body is withheld.
            text = QStringLiteral("<redacted>");
        }
    }
    const QString token = TYConfiguration::getToken();
    // A very short token would match ordinary text, so it is not searched for.
    if (token.size() >= 4) {
        text.replace(token, QStringLiteral("<redacted>"));
        // A token with reserved characters looks different once encoded: "a+b=" becomes
        // "a%2Bb%3D".
        text.replace(QString::fromLatin1(percentEncode(token)), QStringLiteral("<redacted>"));
    }
    return text;
}
