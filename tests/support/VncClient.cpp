/*
 * Speaks the client side of the remote framebuffer protocol (RFB) over a blocking socket, directly
 * or wrapped in WebSocket frames. Incoming bytes gather in m_in, from which readExactly() hands
 * out fixed-size pieces; in web mode they pass through m_wire first, where receive() unpacks the
 * frames. Outgoing messages go through send(), which adds the framing when m_web is set. Either
 * connect method opens the socket and runs handshake(), and this must succeed before frame() or
 * the pointer and key messages make sense. The stream has no resynchronising marks, so each
 * message must be read to its exact length.
 */
#include "VncClient.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QtEndian>

// VNC authentication is DES, which OpenSSL keeps only among its older calls.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

namespace {
// RFB fields and WebSocket lengths are both big-endian: 300 becomes the bytes 01 2C on any host.
QByteArray u16(quint16 v)
{
    QByteArray b(2, 0);
    qToBigEndian(v, b.data());
    return b;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

// A frame a browser would send: binary, masked.
QByteArray webFrame(const QByteArray& payload)
{
    // 0x82 is the final-fragment bit with opcode 2, binary, so each message travels as one
    // unfragmented frame.
    QByteArray out(1, char(0x82));
    // The second byte carries the mask bit and a length up to 125; 126 and 127 announce a 16-bit
    // or 64-bit length after it. A payload of 300 bytes starts 82 FE 01 2C.
    if (payload.size() < 126) {
        out += char(0x80 | payload.size());
    } else if (payload.size() < 65536) {
        out += char(0x80 | 126);
        out += u16(quint16(payload.size()));
    } else {
        out += char(0x80 | 127);
        // The 64-bit length is written as two halves with the upper one zero, so a payload has to
        // stay below 4 GiB.
        out += u32(0) + u32(quint32(payload.size()));
    }
    // WebSocket requires frames from a client to be masked. The four mask bytes go out ahead of
    // the payload, and the same bytes in the same order are XORed over it, counted from the
    // payload's start.
    const quint32 mask = QRandomGenerator::global()->generate();
    const QByteArray maskBytes = u32(mask);
    out += maskBytes;
    for (qsizetype i = 0; i < payload.size(); ++i)
        out += char(payload.at(i) ^ maskBytes.at(i % 4));
    return out;
}

// The answer to the server's challenge: the challenge encrypted under the
// password, each key byte's bits in reverse order as the protocol has it.
QByteArray vncResponse(const QByteArray& challenge, const QString& password)
{
    // The key starts as zeros, so a password shorter than eight characters is padded with zero
    // bytes; characters after the eighth have no effect.
    DES_cblock key{};
    const QByteArray latin = password.toLatin1().left(8);
    for (qsizetype i = 0; i < latin.size(); ++i) {
        // Bit 0 moves to bit 7 and so on: 'a' is 0x61, 01100001, and becomes 10000110, 0x86.
        quint8 b = quint8(latin.at(i));
        quint8 reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed |= quint8(((b >> bit) & 1) << (7 - bit));
        key[i] = reversed;
    }
    DES_key_schedule schedule;
    // The unchecked call takes the key as it is. Key bytes made from a password do not follow DES
    // parity, which a checked call would refuse.
    DES_set_key_unchecked(&key, &schedule);
    QByteArray out(16, 0);
    // The 16-byte challenge is encrypted as two independent 8-byte blocks under the same key,
    // without chaining. The caller must pass all 16 bytes.
    for (int block = 0; block < 2; ++block) {
        DES_cblock in;
        DES_cblock encrypted;
        memcpy(in, challenge.constData() + 8 * block, 8);
        DES_ecb_encrypt(&in, &encrypted, &schedule, DES_ENCRYPT);
        memcpy(out.data() + 8 * block, encrypted, 8);
    }
    return out;
}
} // namespace

VncClient::~VncClient()
{
    close();
}

// abort() drops the connection without waiting for unsent data. Both buffers are emptied so that
// leftovers of one session are not read as the start of the next; the error text is kept for the
// caller.
void VncClient::close()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.abort();
    }
    m_wire.clear();
    m_in.clear();
}

// Returns true once m_in has grown, by however much; callers loop until they have enough. Data
// already buffered is looked at before the deadline, so it is delivered even when no time is left.
bool VncClient::receive(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (!m_web) {
            if (m_socket.bytesAvailable() > 0) {
                m_in += m_socket.readAll();
                return true;
            }
        } else {
            // m_wire may already hold a frame left by upgrade() or an earlier read, so it is
            // parsed even if the socket brought nothing new.
            m_wire += m_socket.readAll();
            // Takes apart the frames that are whole; returns once one brought data.
            bool got = false;
            for (;;) {
                if (m_wire.size() < 2)
                    break;
                // The final-fragment bit is masked off: pieces of a fragmented message are simply
                // joined in m_in, as the protocol is a byte stream.
                const quint8 opcode = quint8(m_wire.at(0)) & 0x0F;
                const bool masked = quint8(m_wire.at(1)) & 0x80;
                qint64 length = quint8(m_wire.at(1)) & 0x7F;
                qsizetype head = 2;
                // With a length field of 126 and then 01 2C, the payload is 300 bytes and starts
                // at offset 4; with 127 it starts at offset 10. If those length bytes are still on
                // the way, parsing waits for more.
                if (length == 126) {
                    if (m_wire.size() < 4)
                        break;
                    length = qFromBigEndian<quint16>(m_wire.constData() + 2);
                    head = 4;
                } else if (length == 127) {
                    if (m_wire.size() < 10)
                        break;
                    length = qint64(qFromBigEndian<quint64>(m_wire.constData() + 2));
                    head = 10;
                }
                // Servers send unmasked frames, and the offsets here leave no room for a mask. A
                // 64-bit length with its top bit set turns negative and is refused, as is one
                // above 64 MiB.
                if (masked || length < 0 || length > (64 << 20)) {
                    m_error = QStringLiteral("a frame no server sends");
                    return false;
                }
                // A partial frame stays in m_wire untouched and its head is parsed again after the
                // next read.
                if (m_wire.size() < head + length)
                    break;
                if (opcode == 0x8) {
                    // What came before the close is read first; the close
                    // stays for the read after.
                    if (got)
                        return true;
                    m_error = QStringLiteral("the web proxy closed the WebSocket");
                    return false;
                }
                const QByteArray payload = m_wire.mid(head, length);
                m_wire.remove(0, head + length);
                // Continuation, text and binary frames feed the same stream; other opcodes have
                // been removed above and are ignored. An empty payload does not count as data, or
                // the caller would be told m_in had grown when it had not.
                if (opcode == 0x0 || opcode == 0x1 || opcode == 0x2) {
                    m_in += payload;
                    got = got || !payload.isEmpty();
                }
            }
            if (got)
                return true;
        }
        // The remaining time can reach 0 between the two calls, hence the minimum wait of 1 ms.
        if (deadline.hasExpired() || !m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            m_error = QStringLiteral("read timed out or failed: %1").arg(m_socket.errorString());
            return false;
        }
    }
}

// The time-out covers the whole read, not each piece. On failure nothing is taken from m_in; on
// success surplus bytes stay there for the next read.
bool VncClient::readExactly(char* into, qint64 count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_in.size() < count)
        if (!receive(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    memcpy(into, m_in.constData(), size_t(count));
    m_in.remove(0, count);
    return true;
}

bool VncClient::send(const QByteArray& bytes)
{
    const QByteArray wire = m_web ? webFrame(bytes) : bytes;
    if (m_socket.write(wire) != wire.size())
        return false;
    // waitForBytesWritten() also gives false when nothing is left to write, so an empty send
    // buffer counts as success.
    return m_socket.waitForBytesWritten(TESSALY_TEST_WAIT_MS) || m_socket.bytesToWrite() == 0;
}

// Lets one object connect repeatedly: the old connection, error and offered types are cleared
// before the new attempt. Only loopback is reached.
bool VncClient::open(quint16 port, int timeoutMs)
{
    close();
    m_error.clear();
    m_securityTypes.clear();
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(timeoutMs)) {
        m_error = m_socket.errorString();
        return false;
    }
    return true;
}

bool VncClient::connectTo(quint16 port, const QString& password, int timeoutMs)
{
    m_web = false;
    return open(port, timeoutMs) && handshake(password, timeoutMs);
}

bool VncClient::connectThroughWeb(quint16 port, const QString& path, const QByteArray& origin,
                                  const QString& password, int timeoutMs)
{
    // The HTTP request and its answer are plain bytes, so m_web stays false until the upgrade is
    // done and must be true before the first RFB byte is read.
    m_web = false;
    if (!open(port, timeoutMs) || !upgrade(path, origin, timeoutMs))
        return false;
    m_web = true;
    return handshake(password, timeoutMs);
}

bool VncClient::upgrade(const QString& path, const QByteArray& origin, int timeoutMs)
{
    // Sixteen random bytes in Base64 are what the WebSocket opening asks for; the answer is
    // checked against this key below.
    QByteArray nonce(16, 0);
    for (char& c : nonce)
        c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray key = nonce.toBase64();
    // The slash before the path is added here, so path is passed without one.
    const QByteArray request = "GET /" + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_socket.peerPort())
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key
        + "\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: binary\r\nOrigin: " + origin + "\r\n\r\n";
    if (!send(request))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_in.contains("\r\n\r\n")) {
        // Checked before each further read, so an answer without a blank line ends in an error
        // once more than 16 KiB have come.
        if (m_in.size() > 16384) {
            m_error = QStringLiteral("no end to the web proxy's answer");
            return false;
        }
        if (!receive(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    const qsizetype end = m_in.indexOf("\r\n\r\n") + 4;
    const QByteArray answer = m_in.left(end);
    // What came after the answer is the first frame's start.
    m_wire = m_in.mid(end);
    // Emptied only after the tail was copied to m_wire: the tail is WebSocket framing, which
    // handshake() would otherwise read as RFB data.
    m_in.clear();
    // The server proves it understood the request by returning the Base64 SHA-1 of the key joined
    // to the protocol's fixed GUID. Both sides are lower-cased below because header names may come
    // in any case.
    const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                       QCryptographicHash::Sha1).toBase64();
    if (!answer.startsWith("HTTP/1.1 101") || !answer.toLower().contains("sec-websocket-accept: " + accept.toLower())) {
        m_error = QStringLiteral("the web proxy did not open a WebSocket: %1").arg(QString::fromLatin1(answer.left(200)));
        return false;
    }
    return true;
}

// Runs the RFB 3.8 opening in its fixed order: version, security type, result, shared flag, screen
// description. Each read depends on the one before having taken its exact length.
bool VncClient::handshake(const QString& password, int timeoutMs)
{
    char version[12];
    if (!readExactly(version, 12, timeoutMs))
        return false;
    if (QByteArray(version, 4) != "RFB ") {
        m_error = QStringLiteral("not a VNC server");
        return false;
    }
    // The answer is 3.8 whatever version the server named, so a list of types and a result word
    // are expected from here on, the latter even without a password.
    send("RFB 003.008\n");
    quint8 count = 0;
    if (!readExactly(reinterpret_cast<char*>(&count), 1, timeoutMs))
        return false;
    if (count == 0) {
        m_error = QStringLiteral("the server refused the connection");
        return false;
    }
    m_securityTypes = QByteArray(count, 0);
    if (!readExactly(m_securityTypes.data(), count, timeoutMs))
        return false;
    // The password alone picks the type, with no falling back: none given needs type 1 on offer,
    // one given needs type 2, even if the server would also take type 1.
    if (password.isEmpty()) {
        if (!m_securityTypes.contains(char(1))) {
            m_error = QStringLiteral("the server wants a password");
            return false;
        }
        send(QByteArray(1, char(1)));
    } else {
        if (!m_securityTypes.contains(char(2))) {
            m_error = QStringLiteral("the server takes no password");
            return false;
        }
        send(QByteArray(1, char(2)));
        QByteArray challenge(16, 0);
        if (!readExactly(challenge.data(), 16, timeoutMs))
            return false;
        send(vncResponse(challenge, password));
    }
    char result[4];
    if (!readExactly(result, 4, timeoutMs))
        return false;
    if (qFromBigEndian<quint32>(result) != 0) {
        m_error = QStringLiteral("security handshake failed");
        return false;
    }
    send(QByteArray(1, char(1))); // shared: other viewers stay connected
    // Width and height take two bytes each, then come 16 bytes of the server's own pixel format,
    // passed over since another is set below, then the name's length at offset 20.
    char init[24];
    if (!readExactly(init, 24, timeoutMs))
        return false;
    m_width = qFromBigEndian<quint16>(init);
    m_height = qFromBigEndian<quint16>(init + 2);
    const quint32 nameLength = qFromBigEndian<quint32>(init + 20);
    QByteArray name(int(std::min<quint32>(nameLength, 4096)), 0);
    if (!readExactly(name.data(), name.size(), timeoutMs))
        return false;
    m_name = QString::fromUtf8(name);

    // 32-bit true colour, little-endian, 0x00RRGGBB: QImage::Format_RGB32 as it lies in memory.
    QByteArray format;
    // Message type 0 and three padding bytes, followed by the 16-byte pixel format: 20 bytes in
    // all.
    format += char(0);
    format += QByteArray(3, 0);
    format += char(32);
    format += char(24);
    format += char(0);
    format += char(1);
    // Largest value, then shift, for red, green and blue. Pure red is 0x00FF0000 and arrives as
    // the bytes 00 00 FF 00. frame() copies pixels unconverted, so a change here needs another
    // image format there.
    format += u16(255) + u16(255) + u16(255);
    format += char(16);
    format += char(8);
    format += char(0);
    format += QByteArray(3, 0);
    send(format);
    send(QByteArray(1, char(2)) + QByteArray(1, 0) + u16(1) + u32(0)); // raw pixels only
    return true;
}

// Needs a completed handshake for the screen size. Asks for one full update and paints its
// rectangles on a black image, skipping other known messages that arrive first; areas the update
// leaves out stay black.
QImage VncClient::frame(int timeoutMs)
{
    QImage image(m_width, m_height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray request(1, char(3));
    // 0 means not incremental: the server is to send the area even if it has not changed since the
    // last request.
    request += char(0);
    request += u16(0) + u16(0) + u16(quint16(m_width)) + u16(quint16(m_height));
    if (!send(request))
        return {};
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        quint8 type = 0;
        if (!readExactly(reinterpret_cast<char*>(&type), 1, int(deadline.remainingTime())))
            return {};
        if (type == 2) // bell
            continue;
        if (type == 3) { // cut text
            char head[7];
            if (!readExactly(head, 7, int(deadline.remainingTime())))
                return {};
            // The text is of no use here but must be read off, or its bytes would be taken for the
            // next message type.
            QByteArray text(int(qFromBigEndian<quint32>(head + 3)), 0);
            if (!readExactly(text.data(), text.size(), int(deadline.remainingTime())))
                return {};
            continue;
        }
        // The length of an unknown message is unknown too, so the stream cannot be followed past
        // it.
        if (type != 0) {
            m_error = QStringLiteral("unexpected message %1").arg(type);
            return {};
        }
        char head[3];
        if (!readExactly(head, 3, int(deadline.remainingTime())))
            return {};
        const int rects = qFromBigEndian<quint16>(head + 1);
        for (int r = 0; r < rects; ++r) {
            char rect[12];
            if (!readExactly(rect, 12, int(deadline.remainingTime())))
                return {};
            const int x = qFromBigEndian<quint16>(rect);
            const int y = qFromBigEndian<quint16>(rect + 2);
            const int w = qFromBigEndian<quint16>(rect + 4);
            const int h = qFromBigEndian<quint16>(rect + 6);
            const qint32 encoding = qFromBigEndian<qint32>(rect + 8);
            // Only raw pixels can be copied as they come, and a rectangle reaching outside the
            // image would make the copy below write past its rows.
            if (encoding != 0 || x + w > m_width || y + h > m_height) {
                m_error = QStringLiteral("unexpected rectangle encoding %1").arg(encoding);
                return {};
            }
            QByteArray pixels(w * h * 4, 0);
            if (!readExactly(pixels.data(), pixels.size(), int(deadline.remainingTime())))
                return {};
            // Rows are packed in the message but placed by scan line in the image. For a rectangle
            // 20 wide at x 10, 80 bytes go to offset 40 of each scan line.
            for (int row = 0; row < h; ++row)
                memcpy(image.scanLine(y + row) + x * 4, pixels.constData() + row * w * 4, size_t(w) * 4);
        }
        return image;
    }
    m_error = QStringLiteral("no frame in time");
    return {};
}

// The message carries the full button state, bit 0 being the left button, not a change.
// Coordinates are sent unsigned, so they must not be negative.
void VncClient::pointer(const QPoint& at, quint8 buttons)
{
    QByteArray m(1, char(5));
    m += char(buttons);
    m += u16(quint16(at.x())) + u16(quint16(at.y()));
    send(m);
}

void VncClient::click(const QPoint& at)
{
    // Moves there with no button first, so that the press is not seen as a drag from the old
    // position; the last message lets the button go.
    pointer(at, 0);
    pointer(at, 1);
    pointer(at, 0);
}

void VncClient::key(quint32 keysym, bool down)
{
    QByteArray m(1, char(4));
    m += char(down ? 1 : 0);
    m += QByteArray(2, 0);
    m += u32(keysym);
    send(m);
}

// No Shift is sent for capitals: 'A' goes out as its own keysym, 0x41.
void VncClient::type(const QString& text)
{
    for (const QChar c : text) {
        // Printable ASCII keysyms are the characters' own codes.
        key(c.unicode(), true);
        key(c.unicode(), false);
    }
}

void VncClient::typeWithControl(QChar c)
{
    // The X11 keysym of the left Control key. It goes down first and up last, so the character is
    // both pressed and released under it.
    const quint32 controlL = 0xffe3;
    key(controlL, true);
    key(c.unicode(), true);
    key(c.unicode(), false);
    key(controlL, false);
}
