#pragma once
#include "TYHttpServiceDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

// The endpoint of the maker's service ("/tessaly/service.jsp" on the configured server).
QString kTYServiceURL();

// Posts one request to the maker's service and hands the reply to its delegate
// on the main thread. One object per request: it deletes itself once the
// reply has been handled. The delegate is not owned; a destroyed delegate is
// not called.
class TYHttpService : public QObject
{
    Q_OBJECT
public:
    // Every request waits this long, whatever time-out the caller asks for.
    static constexpr double kFixedTimeoutSeconds = 10.0;

    explicit TYHttpService(QObject* parent = nullptr);

    void setDelegate(QObject* delegate);
    QObject* delegate() const { return m_delegate; }

    // timeout is accepted and never read; the fixed time-out applies.
    void sendRequest(const QString& url, const QString& operation, const QString& p1, const QString& p2,
                     double timeout);

    // p1 as it travels: every byte but letters, digits and "-._~" as %XX.
    static QByteArray percentEncode(const QString& text);
    static QByteArray requestBody(const QString& p1, const QString& p2);

    // What a reply body says, apart from the transport: the body as text
    // (null when empty; a gzip body inflated within Gzip's bound, otherwise
    // taken as it came), its "returnCode" and whether "returnType" is
    // "SUCCESS".
    struct ReplyContent
    {
        QString body;
        QString returnCode;
        bool success = false;
        // The body is the service's answer: a JSON object with a
        // "returnType" string, whether it says success or refusal.
        bool answered = false;
    };
    static ReplyContent readReply(const QByteArray& raw, const QByteArray& contentEncoding);
    // The reply as logged: return codes that carry the sign-in token are
    // masked, and so is the stored token anywhere in the text.
    static QString logTextForReply(const QString& operation, const QString& body);

    // Once the reply is handed over: whether the service answered (see
    // ReplyContent::answered). A failure it did not answer (a transport
    // failure, a time-out, a body that is no answer of the service) leaves
    // open whether the server did what was asked; a refusal it answered
    // means it did nothing.
    bool answeredByServer() const { return m_answered; }

private:
    void handleReply(QNetworkReply* reply);

    QPointer<QObject> m_delegate;
    QString m_operation;
    bool m_timedOut = false;
    bool m_answered = false;
};
