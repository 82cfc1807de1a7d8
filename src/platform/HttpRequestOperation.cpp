/*
 * Performs one GET and hands the decoded text to the success block or a message to the failure
 * block. start() sends the request, handleFinished() follows redirects and then checks transport,
 * status and charset in that order. Completion, timeout and cancel() compete, and m_finished lets
 * only the first of them act. The operation deletes itself afterwards, so it must live on the heap
 * and not be used once it has reported.
 */
#include "HttpRequestOperation.h"

#include "Clock.h"
#include "Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

namespace {
// Takes the value from a header such as text/html; charset="GBK", which gives GBK without its
// quotes; empty when no charset is named.
QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset=")) {
            QByteArray name = item.mid(8).trimmed();
            if (name.size() >= 2 && (name.startsWith('"') || name.startsWith('\'')) && name.endsWith(name.front()))
                name = name.mid(1, name.size() - 2);
            return name.trimmed();
        }
    }
    return {};
}
} // namespace

HttpRequestOperation::HttpRequestOperation(const QUrl& url, QObject* owner)
    : QObject(owner)
    , m_url(url)
{
}

HttpRequestOperation::~HttpRequestOperation()
{
    if (m_reply) {
        // Disconnected first because abort() emits finished(), which would otherwise call back
        // into an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpRequestOperation::setCompletionBlock(SuccessBlock success, FailureBlock failure)
{
    m_success = std::move(success);
    m_failure = std::move(failure);
}

QString HttpRequestOperation::decode(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray charset = charsetOf(contentType).toLower();
    // GB18030 extends these older encodings, so one decoder reads them all.
    if (charset == "gbk" || charset == "gb2312" || charset == "x-gbk" || charset == "cp936")
        charset = "GB18030";
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        // A charset the decoder does not know falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

void HttpRequestOperation::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_url.isValid() || m_url.scheme().isEmpty()) {
        // Reported like any other failure: on the next turn of the event loop.
        Clock::callAfter(0, this, [this] { deliverFailure(QStringLiteral("invalid URL: ") + m_url.toString()); });
        return;
    }
    QNetworkRequest request(m_url);
    m_reply = Network::get(request);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequestOperation::handleFinished);
    // Armed once, not again for each redirect, so the limit covers the whole chain. It is not
    // stopped on completion; a late call finds m_finished set.
    Clock::callAfter(m_timeout, this, [this] { handleTimeout(); });
}

// Neither block runs after this, and the operation is deleted from the event loop.
void HttpRequestOperation::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    deleteLater();
}

void HttpRequestOperation::handleTimeout()
{
    if (m_finished)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    deliverFailure(QStringLiteral("The request timed out."));
}

void HttpRequestOperation::handleFinished()
{
    if (m_finished || !m_reply)
        return;
    QNetworkReply* reply = m_reply;
    // Let go of here so that the timeout and the destructor leave this reply alone; deleteLater()
    // keeps it readable for the rest of the method.
    m_reply = nullptr;
    reply->deleteLater();
    const QUrl next = Network::unfollowedRedirect(reply);
    // Once the redirects are used up, the reply is judged like any other, and a 3xx status ends as
    // a failure.
    if (next.isValid() && m_redirects < Network::kMaxRedirects) {
        ++m_redirects;
        m_reply = Network::get(QNetworkRequest(next));
        connect(m_reply, &QNetworkReply::finished, this, &HttpRequestOperation::handleFinished);
        return;
    }
    // Stored before the checks, so a failed reply leaves its status and body on the operation.
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_body = reply->readAll();
    if (Network::failedInTransport(reply)) {
        deliverFailure(reply->errorString());
        return;
    }
    if (m_status < 200 || m_status > 299) {
        deliverFailure(QStringLiteral("Expected status code in (200-299), got %1").arg(m_status));
        return;
    }
    m_text = decode(m_body, reply->rawHeader("Content-Type"));
    // Set before the block runs, so that cancel() called from inside it does nothing.
    m_finished = true;
    // The callback may destroy the owner, and with it this operation.
    QPointer<HttpRequestOperation> self(this);
    if (m_success)
        m_success(this, m_text);
    if (self)
        deleteLater();
}

void HttpRequestOperation::deliverFailure(const QString& error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    // As on success, the block may destroy this operation, so it is touched afterwards only if it
    // still exists.
    QPointer<HttpRequestOperation> self(this);
    if (m_failure)
        m_failure(this, error);
    if (self)
        deleteLater();
}
