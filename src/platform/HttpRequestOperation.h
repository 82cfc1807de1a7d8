#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkReply;

// One plain HTTP GET, the request operation of the quote screens. The reply
// body is decoded by the charset its content type declares (the Chinese quote
// feeds answer in GBK) and handed to the success callback; a network error,
// an HTTP error status or the time-out goes to the failure callback instead.
// Exactly one of the two runs, on the main thread.
//
// An operation with an owner lives as the owner's child: when the owner is
// destroyed first, the request is aborted and neither callback runs. Either
// way the operation deletes itself once it has delivered its outcome.
class HttpRequestOperation : public QObject
{
    Q_OBJECT
public:
    // The platform's default time-out, in clock seconds.
    static constexpr double kDefaultTimeoutSeconds = 60.0;

    using SuccessBlock = std::function<void(HttpRequestOperation* operation, const QString& responseText)>;
    using FailureBlock = std::function<void(HttpRequestOperation* operation, const QString& error)>;

    explicit HttpRequestOperation(const QUrl& url, QObject* owner = nullptr);
    ~HttpRequestOperation() override;

    QUrl url() const { return m_url; }
    void setTimeoutInterval(double seconds) { m_timeout = seconds; }
    double timeoutInterval() const { return m_timeout; }
    void setCompletionBlock(SuccessBlock success, FailureBlock failure);

    // Sends the request; an operation starts once.
    void start();
    // Aborts without calling back.
    void cancel();

    bool isFinished() const { return m_finished; }
    int statusCode() const { return m_status; }
    QByteArray responseData() const { return m_body; }
    QString responseString() const { return m_text; }
    QString errorString() const { return m_error; }

    // Decodes a body by the charset named in a Content-Type value; GBK and
    // GB2312 go through GB18030 (their superset, as the feeds really send it);
    // no charset or one this platform does not know falls back to UTF-8.
    static QString decode(const QByteArray& body, const QByteArray& contentType);

private:
    void handleFinished();
    void handleTimeout();
    void deliverFailure(const QString& error);

    QUrl m_url;
    double m_timeout = kDefaultTimeoutSeconds;
    SuccessBlock m_success;
    FailureBlock m_failure;
    QPointer<QNetworkReply> m_reply;
    int m_redirects = 0;
    bool m_started = false;
    bool m_finished = false;
    int m_status = 0;
    QByteArray m_body;
    QString m_text;
    QString m_error;
};
