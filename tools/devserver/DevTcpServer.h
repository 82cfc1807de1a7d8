#pragma once
#include <QTcpServer>

// The listening socket of the stand-in. Every connection gets a guard that
// reads each request's head and the length of its body as the bytes arrive,
// ahead of the HTTP server, which would otherwise hold a whole body in memory
// before looking at it and drop a connection that does not speak HTTP
// without a word. The guard answers those itself:
// - a body over kMaxBody (declared, or counted chunk by chunk): 413;
// - a head that is not an HTTP/1.x request, or one over kMaxHead: 400.
// Then it closes the connection, discarding whatever else arrives.
class DevTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBody = 1 << 20;
    static constexpr qint64 kMaxHead = 64 * 1024;

    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
