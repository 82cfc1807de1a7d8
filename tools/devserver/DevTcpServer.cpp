#include "DevTcpServer.h"

#include <QPointer>
#include <cctype>
#include <cstring>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QList<QByteArray>& knownMethods()
{
    static const QList<QByteArray> methods{"GET", "POST", "HEAD", "PUT", "DELETE", "OPTIONS", "PATCH"};
    return methods;
}

bool isTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9')
        return true;
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Checks a line of a head byte by byte, so that a long line costs no more
// than its length: whether what came so far can still become a valid request
// line or header line. The line's end ("\r\n") is checked by the caller.
class LineCheck
{
public:
    enum Kind { RequestLine, HeaderLine };

    void reset(Kind kind)
    {
        m_kind = kind;
        m_phase = 0;
        m_part.clear();
        m_partLength = 0;
    }

    bool feed(char c)
    {
        return m_kind == RequestLine ? requestLine(c) : headerLine(c);
    }

private:
    bool requestLine(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        switch (m_phase) {
        case 0: // the method
            if (c == ' ') {
                m_phase = 1;
                const bool known = knownMethods().contains(m_part);
                m_part.clear();
                return known;
            }
            if (m_part.isEmpty() && c == '\r')
                return true; // an empty line ahead of a request
            m_part.append(c);
            for (const QByteArray& m : knownMethods()) {
                if (m.startsWith(m_part))
                    return true;
            }
            return false;
        case 1: // the target
            if (c == ' ') {
                m_phase = 2;
                return m_partLength > 0;
            }
            ++m_partLength;
            return u > 0x20 && u < 0x7f;
        default: // the version and the line's end
            m_part.append(c);
            return QByteArray("HTTP/1.1\r").startsWith(m_part) || QByteArray("HTTP/1.0\r").startsWith(m_part);
        }
    }

    bool headerLine(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        switch (m_phase) {
        case 0: // the name
            if (c == ':') {
                m_phase = 1;
                return m_partLength > 0;
            }
            if (c == '\r' && m_partLength == 0) {
                m_phase = 2; // the empty line that ends the head
                return true;
            }
            ++m_partLength;
            return isTokenChar(c);
        case 1: // the value
            if (c == '\r') {
                m_phase = 2;
                return true;
            }
            return u == '\t' || (u >= 0x20 && u != 0x7f);
        default: // nothing but the line feed may follow the carriage return
            return false;
        }
    }

    Kind m_kind = RequestLine;
    int m_phase = 0;
    QByteArray m_part;
    qsizetype m_partLength = 0;
};

// Follows one connection's requests byte by byte, ahead of the HTTP server.
class RequestGuard : public QObject
{
public:
    RequestGuard(QTcpSocket* socket, int requestTimeoutMs, int idleTimeoutMs)
        : QObject(socket)
        , m_socket(socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::inspect);
        m_requestTimer.setSingleShot(true);
        m_requestTimer.setInterval(requestTimeoutMs);
        connect(&m_requestTimer, &QTimer::timeout, this, [this] {
            if (m_state != State::Refused)
                refuse(408, "Request Timeout");
        });
        // Traffic either way keeps a connection: an answer still going out
        // to a slow reader counts as much as a request coming in.
        m_idleTimer.setSingleShot(true);
        m_idleTimer.setInterval(idleTimeoutMs);
        connect(&m_idleTimer, &QTimer::timeout, this, [this] { m_socket->abort(); });
        connect(socket, &QTcpSocket::bytesWritten, &m_idleTimer, qOverload<>(&QTimer::start));
        m_idleTimer.start();
    }

    // Called once the HTTP server has taken the socket, so that this slot
    // runs after the server's on every arrival: what the server leaves unread
    // then is what the guard has already followed.
    void followServer()
    {
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_inspected = m_socket->bytesAvailable(); });
    }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Refused };

    void inspect()
    {
        m_idleTimer.start();
        if (m_state == State::Refused) {
            drain();
            return;
        }
        // Peeked, not read: the HTTP server reads the same bytes after us.
        // What it left unread last time (the start of a pipelined request)
        // comes first and was followed then; only what came since is new.
        const QByteArray bytes = m_socket->peek(m_socket->bytesAvailable());
        qsizetype i = qMin<qsizetype>(m_inspected, bytes.size());
        while (i < bytes.size() && m_state != State::Refused)
            i = step(bytes, i);
        m_inspected = bytes.size();
    }

    // Consumes bytes from i on; returns where it stopped.
    qsizetype step(const QByteArray& bytes, qsizetype i)
    {
        switch (m_state) {
        case State::Body:
        case State::ChunkData: {
            const qint64 take = qMin<qint64>(m_remaining, bytes.size() - i);
            m_remaining -= take;
            if (m_remaining == 0) {
                if (m_state == State::Body) {
                    startRequest();
                } else {
                    m_state = State::ChunkEnd;
                    m_line.clear();
                }
            }
            return i + take;
        }
        default:
            break;
        }
        const char c = bytes.at(i);
        m_line.append(c);
        // The request's clock runs from the first byte of its head to the
        // last byte of its body: a body trickled a byte at a time holds the
        // connection no longer than a head would.
        if (m_state == State::Head && m_headBytes == 0)
            m_requestTimer.start();
        if (++m_headBytes > DevTcpServer::kMaxHead) {
            refuse(431, "Request Header Fields Too Large");
            return i + 1;
        }
        if (c == '\n') {
            lineDone();
        } else if (!byteOk(c)) {
            refuse(400, "Bad Request");
        }
        return i + 1;
    }

    bool byteOk(char c)
    {
        switch (m_state) {
        case State::Head:
        case State::Trailer:
            return m_check.feed(c);
        case State::ChunkSize:
            if (c == '\r')
                return chunkSizeLine(m_line.chopped(1), true);
            return m_line.size() <= 64 && chunkSizeLine(m_line, false);
        case State::ChunkEnd:
            return QByteArray("\r\n").startsWith(m_line);
        default:
            return true;
        }
    }

    void lineDone()
    {
        const QByteArray line = m_line;
        m_line.clear();
        if (!line.endsWith("\r\n")) {
            refuse(400, "Bad Request");
            return;
        }
        const QByteArray content = line.chopped(2);
        // The framing lines of a chunked body are no part of a head.
        if (m_state == State::ChunkSize || m_state == State::ChunkEnd)
            m_headBytes = 0;
        switch (m_state) {
        case State::Head:
            if (m_firstLine) {
                if (!content.isEmpty()) {
                    if (!content.endsWith(" HTTP/1.1") && !content.endsWith(" HTTP/1.0")) {
                        refuse(400, "Bad Request");
                        return;
                    }
                    m_firstLine = false;
                }
                m_check.reset(m_firstLine ? LineCheck::RequestLine : LineCheck::HeaderLine);
                return;
            }
            m_check.reset(LineCheck::HeaderLine);
            if (content.isEmpty()) {
                headDone();
                return;
            }
            header(content);
            return;
        case State::ChunkSize:
            chunkSize(content);
            return;
        case State::ChunkEnd:
            m_state = State::ChunkSize;
            return;
        case State::Trailer:
            if (content.isEmpty())
                startRequest();
            else
                m_check.reset(LineCheck::HeaderLine);
            return;
        default:
            return;
        }
    }

    void header(const QByteArray& content)
    {
        const qsizetype colon = content.indexOf(':');
        const QByteArray name = content.left(colon).toLower();
        const QByteArray value = content.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = value.size() <= 18 && !value.isEmpty();
            for (char c : value)
                ok = ok && c >= '0' && c <= '9';
            if (!ok || m_length >= 0) {
                refuse(400, "Bad Request");
                return;
            }
            m_length = value.toLongLong();
        } else if (name == "transfer-encoding") {
            if (value.toLower() != "chunked" || m_chunked) {
                refuse(400, "Bad Request");
                return;
            }
            m_chunked = true;
        }
    }

    void headDone()
    {
        m_headBytes = 0;
        if (m_chunked && m_length >= 0) {
            refuse(400, "Bad Request");
            return;
        }
        if (m_chunked) {
            m_bodyBytes = 0;
            m_state = State::ChunkSize;
            return;
        }
        // Refused on what the head announces, before a byte of the body.
        if (m_length > DevTcpServer::kMaxBody) {
            refuse(413, "Payload Too Large");
            return;
        }
        if (m_length > 0) {
            m_remaining = m_length;
            m_state = State::Body;
            return;
        }
        startRequest();
    }

    // Whether a chunk-size line, as far as it came, is hexadecimal digits,
    // then optional spaces and an extension after ";" (read and ignored, as
    // HTTP allows). A sign, a "0x", a space ahead of the digits or any other
    // byte is refused: the size is never read as anything but a plain count.
    static bool chunkSizeLine(const QByteArray& line, bool whole)
    {
        qsizetype i = 0;
        while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line.at(i))))
            ++i;
        if (i == 0)
            return !whole && line.isEmpty();
        while (i < line.size() && (line.at(i) == ' ' || line.at(i) == '\t'))
            ++i;
        if (i == line.size())
            return true;
        if (line.at(i) != ';')
            return false;
        for (++i; i < line.size(); ++i) {
            const auto u = static_cast<unsigned char>(line.at(i));
            if ((u < 0x20 && u != '\t') || u == 0x7f)
                return false;
        }
        return true;
    }

    void chunkSize(const QByteArray& content)
    {
        if (!chunkSizeLine(content, true)) {
            refuse(400, "Bad Request");
            return;
        }
        qsizetype digits = 0;
        while (digits < content.size() && std::isxdigit(static_cast<unsigned char>(content.at(digits))))
            ++digits;
        qsizetype first = 0;
        while (first + 1 < digits && content.at(first) == '0')
            ++first;
        // Past eight significant digits a size is over any body taken, and
        // soon past what a count holds: refused before it is read.
        if (digits - first > 8) {
            refuse(413, "Payload Too Large");
            return;
        }
        const qint64 size = content.mid(first, digits - first).toLongLong(nullptr, 16);
        m_bodyBytes += size;
        if (m_bodyBytes > DevTcpServer::kMaxBody) {
            refuse(413, "Payload Too Large");
            return;
        }
        if (size == 0) {
            m_state = State::Trailer;
            m_check.reset(LineCheck::HeaderLine);
            return;
        }
        m_remaining = size;
        m_state = State::ChunkData;
    }

    void startRequest()
    {
        m_requestTimer.stop();
        m_state = State::Head;
        m_firstLine = true;
        m_check.reset(LineCheck::RequestLine);
        m_headBytes = 0;
        m_length = -1;
        m_chunked = false;
    }

    void refuse(int status, const char* reason)
    {
        m_state = State::Refused;
        m_requestTimer.stop();
        const QByteArray body = QByteArray(reason) + '\n';
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                        + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        drain();
        // The client gets a moment to read the answer and stop sending; a
        // close with its bytes still arriving could reset the answer away.
        QPointer<QTcpSocket> socket(m_socket);
        QTimer::singleShot(1000, this, [socket] {
            if (socket)
                socket->disconnectFromHost();
        });
    }

    // What arrives after a refusal is read and dropped, so that neither the
    // HTTP server nor the socket's buffer ever holds it.
    void drain()
    {
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->skip(m_socket->bytesAvailable());
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
    }

    QTcpSocket* m_socket;
    QTimer m_requestTimer;
    QTimer m_idleTimer;
    State m_state = State::Head;
    QByteArray m_line;
    LineCheck m_check;
    bool m_firstLine = true;
    qint64 m_headBytes = 0;
    qint64 m_length = -1;
    bool m_chunked = false;
    qint64 m_remaining = 0;
    qint64 m_bodyBytes = 0;
    qint64 m_inspected = 0; // bytes at the front of the socket's buffer already followed
};

} // namespace

void DevTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP server takes the socket, so the guard sees
    // every byte first.
    auto* guard = new RequestGuard(socket, m_requestTimeoutMs, m_idleTimeoutMs);
    // The HTTP server takes the socket here and connects its reader.
    addPendingConnection(socket);
    guard->followServer();
}

void DevTcpServer::setTimeouts(int requestMs, int idleMs)
{
    m_requestTimeoutMs = requestMs;
    m_idleTimeoutMs = idleMs;
}
