#include "Network.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {
// Readable once from start to end. The HTTP layer asks the body to rewind
// before any resend; the refusal turns the resend into an error.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(const QByteArray& data)
        : m_data(data)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 size() const override { return m_data.size(); }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_data.size()) - m_read);
        if (n <= 0)
            return m_read >= m_data.size() ? -1 : 0;
        memcpy(out, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

QNetworkReply* sendOnce(QNetworkRequest request, const QByteArray& verb, const QByteArray& body)
{
    auto* device = new OneShotBody(body);
    // Without buffering the layer reads the body from the device itself, and
    // the device decides whether it may be read a second time.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkAccessManager* nam = Network::manager();
    QNetworkReply* reply = verb == "POST" ? nam->post(request, device) : nam->sendCustomRequest(request, verb, device);
    device->setParent(reply);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > Network::kMaxReplyBytes || total > Network::kMaxReplyBytes)
            reply->abort();
    });
    return reply;
}
} // namespace

namespace {
QPointer<QNetworkAccessManager>& theManager()
{
    static QPointer<QNetworkAccessManager> nam;
    return nam;
}

// Run as the application object begins to go. Left to the application's
// children, the manager would go after the application itself was half torn
// down, while Qt's network thread still served a request in flight; an exit
// during a request crashed there. Requests still out are aborted here, while
// everything is whole, and their replies go with the manager.
void tearDownManager()
{
    QNetworkAccessManager* nam = theManager();
    if (!nam)
        return;
    // Held weakly: a reply's finished handler may delete another.
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply* reply : nam->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        replies.append(reply);
    for (const QPointer<QNetworkReply>& reply : replies) {
        if (reply && reply->isRunning())
            reply->abort();
    }
    delete nam;
}
} // namespace

QNetworkAccessManager* Network::manager()
{
    QPointer<QNetworkAccessManager>& nam = theManager();
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        qAddPostRoutine(tearDownManager);
    }
    return nam;
}

QNetworkReply* Network::post(QNetworkRequest request, const QByteArray& body)
{
    return sendOnce(std::move(request), QByteArrayLiteral("POST"), body);
}

QNetworkReply* Network::get(QNetworkRequest request)
{
    return sendOnce(std::move(request), QByteArrayLiteral("GET"), QByteArray());
}

bool Network::failedInTransport(const QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    // Qt numbers the errors of the connection and the proxy below 200 and
    // maps HTTP error statuses to 200 and above.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 0 || error < QNetworkReply::ContentAccessDenied;
}

QUrl Network::unfollowedRedirect(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 307 && status != 308)
        return {};
    const QByteArray location = reply->rawHeader("Location");
    if (location.isEmpty())
        return {};
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // As the layer's own policy: never from https down to http.
    if (reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http"))
        return {};
    return target;
}
