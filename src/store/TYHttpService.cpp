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

QByteArray TYHttpService::requestBody(const QString& p1, const QString& p2)
{
    QByteArray body = "p1=" + percentEncode(p1) + "&p2=";
    if (p2.isNull()) {
        body += "(null)";
    } else {
        QByteArray ascii;
        ascii.reserve(p2.size());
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

    QNetworkReply* reply = Network::manager()->post(request, requestBody(p1, p2));
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
    Clock::callAfter(kFixedTimeoutSeconds, reply, [this, reply] {
        if (reply->isRunning()) {
            m_timedOut = true;
            reply->abort();
        }
    });
}

void TYHttpService::handleReply(QNetworkReply* reply)
{
    // The HTTP status is not looked at: a reply with any status is a reply.
    const bool transportFailed = m_timedOut
        || (reply->error() != QNetworkReply::NoError
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0);
    QByteArray raw = reply->isOpen() ? reply->readAll() : QByteArray();
    reply->deleteLater();

    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding == "gzip" || Gzip::isGzip(raw)) {
        const QByteArray inflated = Gzip::inflate(raw);
        if (!inflated.isNull())
            raw = inflated;
    }

    QString body;
    if (!transportFailed && !raw.isEmpty())
        body = QString::fromUtf8(raw);
    tyLog(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[%1]: %2").arg(m_operation, logTextForReply(body)));

    QString returnCode;
    bool success = false;
    if (transportFailed) {
        returnCode = QStringLiteral("REQUEST_TIMEOUT_ERROR");
    } else {
        const QJsonDocument doc = QJsonDocument::fromJson(raw);
        if (doc.isObject()) {
            const QJsonObject obj = doc.object();
            returnCode = returnCodeText(obj.value(QStringLiteral("returnCode")));
            success = obj.value(QStringLiteral("returnType")).toString() == QLatin1String("SUCCESS");
        }
    }

    auto* delegate = dynamic_cast<TYHttpServiceDelegate*>(m_delegate.data());
    if (delegate)
        delegate->serviceDidReceiveResponseForService(this, returnCode, m_operation, success);
    deleteLater();
}

QString TYHttpService::logTextForReply(const QString& body) const
{
    if (body.isNull())
        return QStringLiteral("(null)");
    QString text = body;
    if (replyCarriesToken(m_operation)) {
        QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
        if (doc.isObject()) {
            QJsonObject obj = doc.object();
            if (obj.contains(QStringLiteral("returnCode")) && obj.value(QStringLiteral("returnType")).toString() == QLatin1String("SUCCESS"))
                obj.insert(QStringLiteral("returnCode"), QStringLiteral("<redacted>"));
            text = QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
        } else {
            text = QStringLiteral("<redacted>");
        }
    }
    const QString token = TYConfiguration::getToken();
    if (token.size() >= 4) {
        text.replace(token, QStringLiteral("<redacted>"));
        text.replace(QString::fromLatin1(percentEncode(token)), QStringLiteral("<redacted>"));
    }
    return text;
}
