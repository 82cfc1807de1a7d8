#pragma once
#include <QByteArray>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The URL loading of the main thread: one access manager for every request.
class Network
{
public:
    static QNetworkAccessManager* manager();

    // Requests that reach the server at most once. Qt's HTTP layer quietly
    // sends a request again when the connection closes after the request went
    // out and before the reply began; for a POST that books a trade or issues
    // a token that means doing it twice. These give the request a body that
    // cannot be rewound, so such a close fails the request instead (the reply
    // finishes with a network error and no HTTP status). Use them for every
    // request of the app.
    //
    // A reply body larger than kMaxReplyBytes is not taken in: the request
    // is aborted (OperationCanceledError) as soon as the size is known.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;
    static QNetworkReply* post(QNetworkRequest request, const QByteArray& body);
    static QNetworkReply* get(QNetworkRequest request);

    // True when a finished reply is not a whole answer of the server: no
    // connection, no status, or a connection that broke off (closed early,
    // aborted, over the size bound). An HTTP error status with its body is
    // an answer, not a failure of the transport.
    static bool failedInTransport(const QNetworkReply* reply);

    // The layer follows redirects itself, apart from 307 and 308: those keep
    // the request's body, which refuses a second read, so the reply finishes
    // with the redirect. For a GET (its body is empty) the caller follows it
    // with a new get() to the address this returns; invalid when there is
    // nothing to follow or the target would be less safe (https to http).
    // A POST is never sent again on its own: such a redirect is its answer.
    static QUrl unfollowedRedirect(const QNetworkReply* reply);
    static constexpr int kMaxRedirects = 10;
};
