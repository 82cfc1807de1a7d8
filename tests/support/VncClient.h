#pragma once
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTcpSocket>

#include "TestEnv.h"

// A small client of the remote framebuffer protocol, enough to look at a
// served screen and work it as a person at a VNC viewer would: take a full
// frame, move and click the pointer, press keys. It speaks to the VNC port
// itself, or through a web proxy over a WebSocket as a browser page does.
// Blocking, with time-outs.
class VncClient
{
public:
    ~VncClient();
    // Connects and does the handshake: with the password, VNC authentication;
    // without, only a server that asks for none. False with error() set otherwise.
    bool connectTo(quint16 port, const QString& password = QString(), int timeoutMs = TESSALY_TEST_WAIT_MS);
    // The same through a WebSocket to http://127.0.0.1:port/path, opened by a
    // page of the origin given.
    bool connectThroughWeb(quint16 port, const QString& path, const QByteArray& origin,
                           const QString& password = QString(), int timeoutMs = TESSALY_TEST_WAIT_MS);
    QString error() const { return m_error; }
    // The security types the server offered (1 none, 2 VNC authentication).
    QByteArray securityTypes() const { return m_securityTypes; }
    QSize size() const { return QSize(m_width, m_height); }
    QString desktopName() const { return m_name; }

    // The whole screen as it is now; a null image on failure.
    QImage frame(int timeoutMs = TESSALY_TEST_WAIT_MS);
    void click(const QPoint& at);
    // Types plain ASCII text, one key press and release per character.
    void type(const QString& text);
    // One ASCII key pressed with Control held.
    void typeWithControl(QChar c);
    void close();

private:
    bool open(quint16 port, int timeoutMs);
    bool upgrade(const QString& path, const QByteArray& origin, int timeoutMs);
    bool handshake(const QString& password, int timeoutMs);
    // Fills m_in with at least count bytes of the protocol.
    bool readExactly(char* into, qint64 count, int timeoutMs);
    bool receive(int timeoutMs);
    bool send(const QByteArray& bytes);
    void pointer(const QPoint& at, quint8 buttons);
    void key(quint32 keysym, bool down);

    QTcpSocket m_socket;
    bool m_web = false;
    QByteArray m_wire; // bytes from the socket not yet taken apart into frames (web only)
    QByteArray m_in;   // protocol bytes received and not yet read
    QString m_error;
    QByteArray m_securityTypes;
    int m_width = 0;
    int m_height = 0;
    QString m_name;
};
