#include "VncClient.h"

#include <QDeadlineTimer>
#include <QtEndian>

namespace {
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
} // namespace

VncClient::~VncClient()
{
    close();
}

void VncClient::close()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.abort();
    }
}

bool VncClient::readExactly(char* into, qint64 count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    qint64 got = 0;
    while (got < count) {
        if (m_socket.bytesAvailable() == 0
            && !m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            m_error = QStringLiteral("read timed out or failed: %1").arg(m_socket.errorString());
            return false;
        }
        const qint64 n = m_socket.read(into + got, count - got);
        if (n < 0) {
            m_error = m_socket.errorString();
            return false;
        }
        got += n;
    }
    return true;
}

bool VncClient::send(const QByteArray& bytes)
{
    if (m_socket.write(bytes) != bytes.size())
        return false;
    return m_socket.waitForBytesWritten(5000) || m_socket.bytesToWrite() == 0;
}

bool VncClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(timeoutMs)) {
        m_error = m_socket.errorString();
        return false;
    }
    char version[12];
    if (!readExactly(version, 12, timeoutMs))
        return false;
    if (QByteArray(version, 4) != "RFB ") {
        m_error = QStringLiteral("not a VNC server");
        return false;
    }
    send("RFB 003.008\n");
    quint8 count = 0;
    if (!readExactly(reinterpret_cast<char*>(&count), 1, timeoutMs))
        return false;
    if (count == 0) {
        m_error = QStringLiteral("the server refused the connection");
        return false;
    }
    QByteArray types(count, 0);
    if (!readExactly(types.data(), count, timeoutMs))
        return false;
    if (!types.contains(char(1))) {
        m_error = QStringLiteral("the server wants a password");
        return false;
    }
    send(QByteArray(1, char(1)));
    char result[4];
    if (!readExactly(result, 4, timeoutMs) || qFromBigEndian<quint32>(result) != 0) {
        m_error = QStringLiteral("security handshake failed");
        return false;
    }
    send(QByteArray(1, char(1))); // shared: other viewers stay connected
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
    format += char(0);
    format += QByteArray(3, 0);
    format += char(32);
    format += char(24);
    format += char(0);
    format += char(1);
    format += u16(255) + u16(255) + u16(255);
    format += char(16);
    format += char(8);
    format += char(0);
    format += QByteArray(3, 0);
    send(format);
    send(QByteArray(1, char(2)) + QByteArray(1, 0) + u16(1) + u32(0)); // raw pixels only
    return true;
}

QImage VncClient::frame(int timeoutMs)
{
    QImage image(m_width, m_height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray request(1, char(3));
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
            QByteArray text(int(qFromBigEndian<quint32>(head + 3)), 0);
            if (!readExactly(text.data(), text.size(), int(deadline.remainingTime())))
                return {};
            continue;
        }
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
            if (encoding != 0 || x + w > m_width || y + h > m_height) {
                m_error = QStringLiteral("unexpected rectangle encoding %1").arg(encoding);
                return {};
            }
            QByteArray pixels(w * h * 4, 0);
            if (!readExactly(pixels.data(), pixels.size(), int(deadline.remainingTime())))
                return {};
            for (int row = 0; row < h; ++row)
                memcpy(image.scanLine(y + row) + x * 4, pixels.constData() + row * w * 4, size_t(w) * 4);
        }
        return image;
    }
    m_error = QStringLiteral("no frame in time");
    return {};
}

void VncClient::pointer(const QPoint& at, quint8 buttons)
{
    QByteArray m(1, char(5));
    m += char(buttons);
    m += u16(quint16(at.x())) + u16(quint16(at.y()));
    send(m);
}

void VncClient::click(const QPoint& at)
{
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

void VncClient::type(const QString& text)
{
    for (const QChar c : text) {
        // Printable ASCII keysyms are the characters' own codes.
        key(c.unicode(), true);
        key(c.unicode(), false);
    }
}
