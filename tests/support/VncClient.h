#pragma once
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTcpSocket>

// A small client of the remote framebuffer protocol, enough to look at a
// served screen and work it as a person at a VNC viewer would: take a full
// frame, move and click the pointer, press keys. Blocking, with time-outs.
class VncClient
{
public:
    ~VncClient();
    // Connects and does the handshake (no password); false with error() set otherwise.
    bool connectTo(quint16 port, int timeoutMs = 10000);
    QString error() const { return m_error; }
    QSize size() const { return QSize(m_width, m_height); }
    QString desktopName() const { return m_name; }

    // The whole screen as it is now; a null image on failure.
    QImage frame(int timeoutMs = 10000);
    void click(const QPoint& at);
    // Types plain ASCII text, one key press and release per character.
    void type(const QString& text);
    void close();

private:
    bool readExactly(char* into, qint64 count, int timeoutMs);
    bool send(const QByteArray& bytes);
    void pointer(const QPoint& at, quint8 buttons);
    void key(quint32 keysym, bool down);

    QTcpSocket m_socket;
    QString m_error;
    int m_width = 0;
    int m_height = 0;
    QString m_name;
};
