#include "TessalyWidget.h"

#include "Clock.h"
#include "Gzip.h"
#include "HttpRequestOperation.h"
#include "TYHttpService.h"
#include "TYIOException.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
struct RemoteOutcome
{
    QByteArray body;
    bool failed = false;
    QString errorName;
};

QString errorName(QNetworkReply::NetworkError error)
{
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("UnknownNetworkError");
}

// Runs on a thread of its own with its own access manager: the caller's
// thread stays blocked, as a synchronous call must, without a nested event
// loop that would run its timers, replies and input meanwhile.
RemoteOutcome post(const QUrl& url, const QByteArray& body, int timeoutMs)
{
    RemoteOutcome outcome;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setRawHeader("Accept-Encoding", "gzip");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager.post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to a twentieth early; a time-out must not.
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        outcome.failed = true;
        outcome.errorName = errorName(QNetworkReply::TimeoutError);
    } else if (reply->error() != QNetworkReply::NoError && status == 0) {
        // An HTTP error status is still a reply; only a failed transfer raises.
        outcome.failed = true;
        outcome.errorName = errorName(reply->error());
    } else {
        outcome.body = reply->readAll();
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        // The request names its own encoding, so the reply is inflated here.
        if (encoding == "gzip" || Gzip::isGzip(outcome.body)) {
            const QByteArray inflated = Gzip::inflate(outcome.body);
            if (!inflated.isNull())
                outcome.body = inflated;
        }
    }
    delete reply;
    return outcome;
}
} // namespace

QString TessalyWidget::SendRemoteCommand(const QString& url, const QString& p1, const QString& p2, double timeout)
{
    // A blocked thread cannot be advanced by hand, so the time-out runs at
    // the clock's speed even while the clock is manual.
    const double seconds = timeout > 0 ? timeout : HttpRequestOperation::kDefaultTimeoutSeconds;
    const int timeoutMs = std::max(1, Clock::toRealMs(seconds));
    const QByteArray body = TYHttpService::requestBody(p1, p2);
    const QUrl target(url);
    RemoteOutcome outcome;
    std::unique_ptr<QThread> thread(QThread::create([&] { outcome = post(target, body, timeoutMs); }));
    thread->start();
    thread->wait();
    if (outcome.failed)
        throw TYIOException(outcome.errorName);
    return QString::fromUtf8(outcome.body);
}
