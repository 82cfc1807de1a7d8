#pragma once
#include <QAbstractHttpServer>
#include <functional>

class DevService;

// Routes the requests: the service endpoint, the K-line endpoint and the FAQ
// page of the maker's server, and with feeds on, the four public quote feeds.
class DevHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    DevHttpServer(DevService& service, bool feeds, QObject* parent = nullptr);
    // One line per request for the console: method, path, operation and outcome; never a body.
    void setLogger(std::function<void(const QString&)> logger) { m_log = std::move(logger); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    static void write(QTcpSocket* socket, const QHttpServerRequest& request, int status, const QByteArray& type,
                      const QByteArray& body);
    DevService& m_service;
    bool m_feeds;
    std::function<void(const QString&)> m_log;
};
