#pragma once
#include <QTcpServer>

// The listening socket of the stand-in. Every connection gets a guard that
// reads each request's head and the length of its body as the bytes arrive,
// ahead of the HTTP server, which would otherwise hold a whole body in memory
// before looking at it and drop a connection that does not speak HTTP
// without a word. The guard answers those itself:
// - a body over kMaxBody (declared, or counted chunk by chunk): 413;
// - a head that is not an HTTP/1.x request, or a chunk size that is not
//   plain hexadecimal: 400; a head over kMaxHead: 431;
// - a request (head and body) not whole within the request time-out of its
//   first byte: 408.
// Then it closes the connection, discarding whatever else arrives. A
// connection on which nothing moves either way for the idle time-out is
// closed without a word: a client that trickles its request, or holds a
// connection open and silent, would otherwise keep it for ever.
class DevTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBody = 1 << 20;
    static constexpr qint64 kMaxHead = 64 * 1024;
    static constexpr int kRequestTimeoutMs = 10000;
    static constexpr int kIdleTimeoutMs = 60000;

    using QTcpServer::QTcpServer;

    // For the connections accepted from now on.
    void setTimeouts(int requestMs, int idleMs);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    int m_requestTimeoutMs = kRequestTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
};
